// Run Turtle as the user feels it: from the click on Run Turtle to the finished picture on
// the screen, through the real windows, their work on worker threads (offscreen unless
// QT_QPA_PLATFORM says else), for the Koch curve at 12 iterations (ten million characters).
// The time is split at the events the user sees: the expansion's progress dialog, the
// measuring pass's progress dialog, the turtle window's first show, the end of the drawing
// and the last paint of the picture. Then the same work is timed alone in the same process
// (expansion, measuring and drawing passes on the window's own turtle), and what the click
// took beyond it is the waiting and handing over.
//
//   bench_click_to_picture [repetitions]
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

  QTimer::singleShot(0, &loop, [&] {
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

  if (turtle && turtle->Turtle()) {
    t.length = turtle->ExpandedString().size();
    // The same work alone, in this process: the expansion, and both passes on the
    // window's own turtle and surface.
    QElapsedTimer alone;
    alone.start();
    editor->LSystemEngine().Expand();
    t.expandAlone = Ms(alone);
    alone.restart();
    turtle->Turtle()->Measure();
    t.measureAlone = Ms(alone);
    alone.restart();
    turtle->DrawPicture();  // on its worker: the window thread waits for its end
    while (turtle && turtle->PassRunning())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    t.drawAlone = Ms(alone);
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
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  std::printf("Koch curve, %d iterations, click on Run Turtle to the finished picture (ms)\n",
              kIterations);
  std::printf("%9s %9s %9s %9s %9s %9s | %9s %9s %9s %9s\n", "expanded", "measured", "shown",
              "drawn", "painted", "length", "expand", "measure", "draw", "waiting");
  std::printf("%9s %9s %9s %9s %9s %9s | %9s %9s %9s %9s\n", "", "", "", "", "(felt)", "", "alone",
              "alone", "alone", "+handover");
  std::vector<double> felt, work;
  for (int i = 0; i < repetitions; ++i) {
    const Times t = RunOnce();
    const double alone = t.expandAlone + t.measureAlone + t.drawAlone;
    std::printf("%9.1f %9.1f %9.1f %9.1f %9.1f %9zu | %9.1f %9.1f %9.1f %9.1f\n", t.expanded,
                t.measured, t.shown, t.drawn, t.painted, t.length, t.expandAlone, t.measureAlone,
                t.drawAlone, t.painted - alone);
    std::fflush(stdout);
    felt.push_back(t.painted);
    work.push_back(alone);
  }
  std::sort(felt.begin(), felt.end());
  std::sort(work.begin(), work.end());
  std::printf("click to picture: %.1f-%.1f ms (median %.1f); work alone %.1f-%.1f ms\n",
              felt.front(), felt.back(), felt[felt.size() / 2], work.front(), work.back());
  return 0;
}
