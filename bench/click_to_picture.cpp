// Run Turtle as the user feels it: from the click on Run Turtle to the finished picture on
// the screen, through the real windows, their work on worker threads (offscreen unless
// QT_QPA_PLATFORM says else), for the Koch curve at 12 iterations (ten million characters).
// The time is split at the events the user sees: the expansion's progress dialog, the
// measuring pass's progress dialog, the turtle window's first show, the end of the drawing
// and the last paint of the picture. The work runs on worker threads: the processor time they
// were given during the click (the process's less the window thread's) is the work of the
// click itself, and what the click took beyond it is the waiting (for the processor, for the
// event loop) and the handing over. Then the same work is timed alone in the same process,
// each part the best of three (expansion, measuring and drawing passes on the window's own
// turtle), to show how the work divides.
//
//   bench_click_to_picture [repetitions]
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "WindowHarness.h"
#include "documents/MDIEdit.h"
#include "documents/ProgramEditor.h"
#include "render/FrmTurtle.h"
#include "render/frmShowProgress.h"

namespace {

using namespace ramiflor;

// The Koch curve of examples/classics.lin.
const StringList kKoch = {"KochCurve {", "  Dirs = 6", "  Axiom F", "  F = F+F--F+F", "}"};
constexpr int kIterations = 12;

struct Times {
  double expanded = -1;  // the expansion's dialog has gone (expansion and hand-over done)
  double measured = -1;  // the measuring dialog has gone
  double shown = -1;     // the turtle window is shown
  double drawn = -1;     // the drawing pass that finished the picture has ended
  double painted = -1;   // the last paint of the picture after the drawing
  double work = 0;       // processor time of the worker threads during the click
  double expandAlone = 0, measureAlone = 0, drawAlone = 0;
  std::size_t length = 0;
};

// Notes the moments the user sees, from the events of the windows involved.
class Watcher : public QObject {
 public:
  Watcher(QElapsedTimer& clock, Times& t) : FClock(clock), FTimes(t) {}
  bool drawn = false;
  QPointer<TEditForm> editor;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const double now = static_cast<double>(FClock.nsecsElapsed()) / 1e6;
    if (event->type() == QEvent::Hide) {
      if (auto* d = qobject_cast<TShowProgress*>(watched)) {
        if (d->parent() == editor.data())
          FTimes.expanded = now;
        else
          FTimes.measured = now;
      }
    } else if (event->type() == QEvent::Show) {
      if (qobject_cast<TTurtleForm*>(watched) && FTimes.shown < 0) FTimes.shown = now;
    } else if (event->type() == QEvent::Paint && drawn) {
      if (qobject_cast<TTurtleView*>(watched)) FTimes.painted = now;
    }
    return false;
  }

 private:
  QElapsedTimer& FClock;
  Times& FTimes;
};

double Ms(const QElapsedTimer& c) { return static_cast<double>(c.nsecsElapsed()) / 1e6; }

// Processor time in ms of the clock named: the whole process's or the calling thread's.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
// Processor time in ms of the process's threads other than the calling one.
double WorkerMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID) - CpuMs(CLOCK_THREAD_CPUTIME_ID); }

// The best of three runs of `work`, in ms.
template <typename Work>
double BestOfThree(Work&& work) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer alone;
    alone.start();
    work();
    best = std::min(best, Ms(alone));
  }
  return best;
}

Times RunOnce() {
  Times t;
  TStandaloneHost host;
  QPointer<TEditForm> editor = new TEditForm(&host);
  editor->show();
  editor->Editor->SetLines(kKoch);
  editor->EditNrOfIterations->setText(QString::number(kIterations));
  // Everything the window had to do before the click is done.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

  QElapsedTimer clock;
  Watcher watcher(clock, t);
  watcher.editor = editor;
  qApp->installEventFilter(&watcher);
  QEventLoop loop;
  QPointer<TTurtleForm> turtle;

  double workersBefore = 0;
  QTimer::singleShot(0, &loop, [&] {
    workersBefore = WorkerMs();
    clock.start();
    editor->btnRun->click();
    turtle =
        editor ? editor->findChild<TTurtleForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!turtle) {
      loop.quit();
      return;
    }
    QObject::connect(turtle, &TTurtleForm::drawingEnded, &loop, [&] {
      // A drawing cut short by a new size is no picture yet: the one that follows is.
      if (watcher.drawn || !turtle->PictureWhole()) return;
      watcher.drawn = true;
      t.drawn = Ms(clock);
      // The picture is finished once the window has shown it: the paints that follow.
      QTimer::singleShot(30, &loop, &QEventLoop::quit);
    });
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a safety net, never reached
  loop.exec();
  qApp->removeEventFilter(&watcher);
  t.work = WorkerMs() - workersBefore;
  // No paint after the end of the drawing: the window had shown the whole picture as it grew.
  if (t.painted < 0) t.painted = t.drawn;

  if (turtle && turtle->Turtle()) {
    t.length = turtle->ExpandedString().size();
    // The same work alone, in this process: the expansion, and both passes on the
    // window's own turtle and surface.
    t.expandAlone = BestOfThree([&] { editor->LSystemEngine().Expand(); });
    t.measureAlone = BestOfThree([&] { turtle->Turtle()->Measure(); });
    t.drawAlone = BestOfThree([&] {
      turtle->DrawPicture();  // on its worker: the window thread waits for its end
      while (turtle && turtle->PassRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
  }
  if (editor) {
    editor->ApproveClose();
    delete editor.data();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  bench::WindowHarness harness(argc, argv, "clicktopicture");
  const int repetitions = argc > 1 ? bench::RunCount(argv[0], argv[1]) : 5;

  std::printf("Koch curve, %d iterations, click on Run Turtle to the finished picture (ms)\n",
              kIterations);
  std::printf("%9s %9s %9s %9s %9s %9s | %9s %9s | %9s %9s %9s\n", "expanded", "measured", "shown",
              "drawn", "painted", "length", "work", "waiting", "expand", "measure", "draw");
  std::printf("%9s %9s %9s %9s %9s %9s | %9s %9s | %9s %9s %9s\n", "", "", "", "", "(felt)", "",
              "(workers)", "+handover", "alone", "alone", "alone");
  std::vector<double> felt, work, handover;
  for (int i = 0; i < repetitions; ++i) {
    const Times t = RunOnce();
    std::printf("%9.1f %9.1f %9.1f %9.1f %9.1f %9zu | %9.1f %9.1f | %9.1f %9.1f %9.1f\n",
                t.expanded, t.measured, t.shown, t.drawn, t.painted, t.length, t.work,
                t.painted - t.work, t.expandAlone, t.measureAlone, t.drawAlone);
    std::fflush(stdout);
    felt.push_back(t.painted);
    work.push_back(t.work);
    handover.push_back(t.painted - t.work);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "click to picture: %.1f-%.1f ms (median %.1f); work on the workers median %.1f ms; "
      "waiting + handover median %.1f ms\n",
      *std::min_element(felt.begin(), felt.end()), *std::max_element(felt.begin(), felt.end()),
      median(felt), median(work), median(handover));
  return 0;
}
