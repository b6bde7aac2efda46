// How well the program answers while Run Turtle works on strings at the 10,000,000-character
// limit: the whole run goes through the real windows (document window, progress dialogs,
// turtle window, their work on worker threads), while a 1 ms timer records every gap between two
// turns of the event loop. Reported per phase of the run (expanding, measuring, drawing):
// the longest gap, the progress the dialogs showed, and how long Cancel (expanding,
// measuring) and Close (drawing) took from the moment their click was due until the work
// had stopped.
//
// Then the view: once the picture is whole, a series of zoom steps (wheel notches) or a drag
// that pans, each one a real event on the picture. Reported: the longest gap while the view
// changes, how soon after a step its new drawing begins, and how soon the new view is whole
// (for the steps no later step overtook).
//
//   bench_run_responsiveness [repetitions] [--view]   (offscreen unless QT_QPA_PLATFORM says
//                                                       else; --view: only the view part)
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "WindowHarness.h"
#include "documents/MDIEdit.h"
#include "documents/ProgramEditor.h"
#include "render/FrmTurtle.h"
#include "render/frmShowProgress.h"

namespace {

using namespace ramiflor;

struct System {
  const char* name;
  StringList source;
  int iterations;  // enough to reach the expansion limit
};

const System kSystems[] = {
    {"Koch", {"Koch {", "Dirs 6", "Axiom F", "F=F+F--F+F", "}"}, 12},
    {"Dragon", {"Dragon {", "Dirs 4", "Axiom FX", "X=X+YF+", "Y=-FX-Y", "}"}, 23},
    {"Plant", {"Plant {", "Dirs 14", "Axiom X", "X=F[+X][-X]FX", "F=FF", "}"}, 14},
    {"Hilbert", {"Hilbert {", "Dirs 4", "Axiom X", "X=-YF+XFX+FY-", "Y=+XF-YFY-FX+", "}"}, 11},
};

enum class Action { None, CancelExpansion, CancelMeasuring, CloseTurtle, CloseDocument };

const char* ActionName(Action a) {
  switch (a) {
    case Action::None:
      return "full run";
    case Action::CancelExpansion:
      return "Cancel while expanding";
    case Action::CancelMeasuring:
      return "Cancel while measuring";
    case Action::CloseTurtle:
      return "Close while drawing";
    case Action::CloseDocument:
      return "document window closed while drawing";
  }
  return "";
}

struct PhaseRecord {
  double maxGapMs = 0;
  double durationMs = 0;
  qint64 firstSeen = -1, lastSeen = -1;
  int progressValues = 0;  // different bar positions seen
  int lastProgress = -1;
};

struct Result {
  std::map<std::string, PhaseRecord> phases;
  double maxGapMs = 0;
  double latencyMs = -1;  // from the click's due time until the work had stopped
  bool actionMissed = false;
  std::size_t length = 0;
  std::vector<double> gaps;
};

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// A document window holding the system, shown, ready for Run Turtle.
QPointer<TEditForm> OpenDocument(TStandaloneHost& host, const System& system) {
  QPointer<TEditForm> editor = new TEditForm(&host);
  editor->show();
  editor->Editor->SetLines(system.source);
  editor->EditNrOfIterations->setText(QString::number(system.iterations));
  return editor;
}

void CloseDocument(QPointer<TEditForm>& editor) {
  if (editor) {
    editor->ApproveClose();
    delete editor.data();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Result RunOnce(const System& system, Action action) {
  Result result;
  TStandaloneHost host;
  QPointer<TEditForm> editor = OpenDocument(host, system);

  QElapsedTimer clock;
  clock.start();
  qint64 last = -1, due = -1, stopped = -1;
  bool runReturned = false, drawn = false, acted = false;
  QPointer<TTurtleForm> turtle;
  QEventLoop loop;

  const auto phase = [&]() -> std::string {
    if (!editor) return "after";
    if (editor->Busy()) return "expanding";
    if (!turtle) turtle = editor->findChild<TTurtleForm*>(QString(), Qt::FindDirectChildrenOnly);
    if (turtle && turtle->PassRunning()) return turtle->isVisible() ? "drawing" : "measuring";
    return "between";
  };
  const auto progressBar = [&]() -> QProgressBar* {
    if (!editor) return nullptr;
    if (auto* d = editor->findChild<TShowProgress*>(QString(), Qt::FindDirectChildrenOnly))
      if (d->isVisible()) return d->ProgressBar1;
    if (turtle)
      if (auto* d = turtle->findChild<TShowProgress*>())
        if (d->isVisible()) return d->ProgressBar1;
    return nullptr;
  };
  const auto schedule = [&](int delayMs, std::function<void()> click) {
    acted = true;
    due = clock.nsecsElapsed() + qint64(delayMs) * 1000000;
    QTimer::singleShot(delayMs, Qt::PreciseTimer, &loop, std::move(click));
  };

  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const std::string p = phase();
    if (last >= 0) {
      const double gap = Ms(now - last);
      result.gaps.push_back(gap);
      result.maxGapMs = std::max(result.maxGapMs, gap);
      PhaseRecord& r = result.phases[p];
      r.maxGapMs = std::max(r.maxGapMs, gap);
    }
    last = now;
    PhaseRecord& r = result.phases[p];
    if (r.firstSeen < 0) r.firstSeen = now;
    r.lastSeen = now;
    if (QProgressBar* bar = progressBar(); bar && bar->value() != r.lastProgress) {
      r.lastProgress = bar->value();
      ++r.progressValues;
    }
    if (acted) return;
    if (action == Action::CancelExpansion && p == "expanding") {
      schedule(2, [&] {
        if (auto* d = editor->findChild<TShowProgress*>(QString(), Qt::FindDirectChildrenOnly))
          d->btnCancel->click();
      });
    } else if (action == Action::CancelMeasuring && p == "measuring") {
      schedule(10, [&] {
        if (turtle)
          if (auto* d = turtle->findChild<TShowProgress*>()) d->btnCancel->click();
      });
    } else if (action == Action::CloseTurtle && p == "drawing") {
      schedule(20, [&] {
        if (turtle) turtle->btnClose->click();
      });
    } else if (action == Action::CloseDocument && p == "drawing") {
      schedule(20, [&] {
        if (!editor) return;
        editor->ApproveClose();
        editor->close();
      });
    }
  });
  ticker.start();

  QTimer::singleShot(0, &loop, [&] {
    const QPointer<TEditForm> e = editor;
    e->btnRunClick();
    runReturned = true;
    if (e) result.length = e->LSystemEngine().ExpandedString().size();
    if (action == Action::CancelExpansion || action == Action::CancelMeasuring) {
      stopped = clock.nsecsElapsed();
      loop.quit();
      return;
    }
    turtle = e ? e->findChild<TTurtleForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!turtle) {
      loop.quit();
      return;
    }
    QObject::connect(turtle, &TTurtleForm::drawingEnded, &loop, [&] {
      drawn = true;
      if (action == Action::None || action == Action::CloseTurtle) {
        stopped = clock.nsecsElapsed();
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
      }
    });
    QObject::connect(turtle, &QObject::destroyed, &loop, [&] {
      if (action == Action::CloseDocument) {
        stopped = clock.nsecsElapsed();
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
      }
    });
  });
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a safety net, never reached
  loop.exec();
  ticker.stop();
  (void)runReturned;
  (void)drawn;

  for (auto& [name, r] : result.phases) r.durationMs = Ms(r.lastSeen - r.firstSeen);
  if (action != Action::None) {
    if (due < 0 || stopped < 0 || stopped < due)
      result.actionMissed = true;
    else
      result.latencyMs = Ms(stopped - due);
  }
  CloseDocument(editor);
  return result;
}

// ---- The view -----------------------------------------------------------------------------------

enum class ViewMove { Wheel, Drag };

struct ViewScenario {
  const char* name;
  ViewMove move;
  int steps;
  int intervalMs;  // between two steps
};

const ViewScenario kViewScenarios[] = {
    {"10 wheel notches in, 100 ms apart", ViewMove::Wheel, 10, 100},
    {"10 wheel notches in, 20 ms apart", ViewMove::Wheel, 10, 20},
    {"drag: 30 moves of 8 px, 16 ms apart", ViewMove::Drag, 30, 16},
};

struct ViewResult {
  double maxGapMs = 0;
  std::vector<double> gaps;
  std::vector<double> beginMs;  // per step: until its drawing began
  std::vector<double> wholeMs;  // per step no later step overtook: until its view was whole
  int passes = 0;               // drawings begun while the view changed
  double zoom = 1;              // at the end
  bool missed = false;          // a step never took effect
};

ViewResult RunView(const System& system, const ViewScenario& scenario) {
  ViewResult result;
  TStandaloneHost host;
  QPointer<TEditForm> editor = OpenDocument(host, system);
  QPointer<TTurtleForm> turtle;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();

  struct Step {
    qint64 sent = -1, begun = -1, whole = -1;
    std::uint64_t passesBefore = 0;
  };
  std::vector<Step> steps;
  bool viewing = false, finished = false;
  qint64 last = -1;
  std::uint64_t passesAtStart = 0;

  // Notes the first drawing begun after each step.
  const auto look = [&](qint64 now) {
    if (!turtle) return;
    for (Step& step : steps)
      if (step.begun < 0 && turtle->DrawingsStarted() > step.passesBefore) step.begun = now;
  };
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    look(now);
    if (last >= 0) {
      const double gap = Ms(now - last);
      result.gaps.push_back(gap);
      result.maxGapMs = std::max(result.maxGapMs, gap);
    }
    last = now;
  });

  QTimer stepper;
  stepper.setTimerType(Qt::PreciseTimer);
  stepper.setInterval(scenario.intervalMs);
  const auto send = [&] {
    if (!turtle) return;
    QWidget* view = turtle->TurtleImage;
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    Step step;
    step.passesBefore = turtle->DrawingsStarted();
    step.sent = clock.nsecsElapsed();
    const int i = static_cast<int>(steps.size());
    steps.push_back(step);
    if (scenario.move == ViewMove::Wheel) {
      // About a point off the centre, as a pointer would rarely sit on it.
      const QPointF at(view->width() * 0.4, view->height() * 0.55);
      QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(view, &wheel);
    } else {
      const QPointF from = centre + QPointF(8.0 * i, 0), to = centre + QPointF(8.0 * (i + 1), 0);
      if (i == 0) {
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
      }
      QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(view, &move);
      if (i + 1 == scenario.steps) {
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
      }
    }
    if (static_cast<int>(steps.size()) == scenario.steps) stepper.stop();
  };
  QObject::connect(&stepper, &QTimer::timeout, &loop, send);

  QTimer::singleShot(0, &loop, [&] {
    const QPointer<TEditForm> e = editor;
    e->btnRunClick();
    turtle = e ? e->findChild<TTurtleForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!turtle) {
      loop.quit();
      return;
    }
    QObject::connect(turtle, &TTurtleForm::drawingEnded, &loop, [&] {
      const qint64 now = clock.nsecsElapsed();
      look(now);
      if (!turtle->PictureWhole()) return;
      if (!viewing) {
        // The run's own picture is whole: the view starts to change.
        viewing = true;
        passesAtStart = turtle->DrawingsStarted();
        ticker.start();
        send();
        stepper.start();
        return;
      }
      for (Step& step : steps)
        if (step.whole < 0 && step.begun >= 0) step.whole = now;
      if (static_cast<int>(steps.size()) == scenario.steps && !finished) {
        finished = true;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
      }
    });
  });
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a safety net, never reached
  loop.exec();
  ticker.stop();
  stepper.stop();

  if (turtle) {
    result.passes = static_cast<int>(turtle->DrawingsStarted() - passesAtStart);
    result.zoom = turtle->Zoom();
  }
  result.missed = !finished;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.begun < 0) {
      result.missed = true;
      continue;
    }
    result.beginMs.push_back(Ms(step.begun - step.sent));
    const bool overtaken = i + 1 < steps.size() && steps[i + 1].sent < step.whole;
    if (!overtaken) result.wholeMs.push_back(Ms(step.whole - step.sent));
  }
  CloseDocument(editor);
  return result;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void RunTable(int repetitions) {
  std::printf("%-8s %-38s %9s %10s %10s %10s %10s %9s %9s\n", "system", "scenario", "length",
              "expand", "measure", "draw", "max gap", "p99 gap", "latency");
  std::printf("%-8s %-38s %9s %10s %10s %10s %10s %9s %9s\n", "", "", "", "max gap", "max gap",
              "max gap", "overall", "", "");
  for (const System& system : kSystems) {
    for (const Action action : {Action::None, Action::CancelExpansion, Action::CancelMeasuring,
                                Action::CloseTurtle, Action::CloseDocument}) {
      Result worst;
      std::vector<double> gaps;
      double worstLatency = -1;
      int missed = 0;
      std::map<std::string, int> progress;
      std::map<std::string, double> duration;
      for (int i = 0; i < repetitions; ++i) {
        Result r = RunOnce(system, action);
        worst.length = r.length;
        worst.maxGapMs = std::max(worst.maxGapMs, r.maxGapMs);
        for (auto& [name, rec] : r.phases) {
          auto& w = worst.phases[name];
          w.maxGapMs = std::max(w.maxGapMs, rec.maxGapMs);
          progress[name] = std::max(progress[name], rec.progressValues);
          duration[name] = std::max(duration[name], rec.durationMs);
        }
        gaps.insert(gaps.end(), r.gaps.begin(), r.gaps.end());
        if (r.actionMissed)
          ++missed;
        else
          worstLatency = std::max(worstLatency, r.latencyMs);
      }
      const auto gap = [&](const char* phase) {
        const auto it = worst.phases.find(phase);
        return it == worst.phases.end() ? 0.0 : it->second.maxGapMs;
      };
      char latency[32] = "-";
      if (action != Action::None) {
        if (missed == repetitions)
          std::snprintf(latency, sizeof latency, "missed");
        else
          std::snprintf(latency, sizeof latency, "%.1f ms", worstLatency);
      }
      std::printf("%-8s %-38s %9zu %7.1f ms %7.1f ms %7.1f ms %7.1f ms %6.1f ms %9s\n", system.name,
                  ActionName(action), worst.length, gap("expanding"), gap("measuring"),
                  gap("drawing"), worst.maxGapMs, Percentile(gaps, 0.99), latency);
      if (action == Action::None) {
        std::printf(
            "%-8s   phases: expanding %.0f ms (%d bar positions), measuring %.0f ms (%d), "
            "drawing %.0f ms\n",
            "", duration["expanding"], progress["expanding"], duration["measuring"],
            progress["measuring"], duration["drawing"]);
      }
      std::fflush(stdout);
    }
  }
}

void ViewTable(int repetitions) {
  std::printf("\n%-8s %-38s %6s %9s %9s %9s %9s %9s %9s %8s\n", "system", "view scenario", "passes",
              "max gap", "p99 gap", "begins", "begins", "whole", "whole", "zoom");
  std::printf("%-8s %-38s %6s %9s %9s %9s %9s %9s %9s %8s\n", "", "", "", "", "", "median", "worst",
              "median", "worst", "");
  for (const System& system : kSystems) {
    for (const ViewScenario& scenario : kViewScenarios) {
      std::vector<double> gaps, begins, wholes;
      double maxGap = 0, zoom = 1;
      int passes = 0, missed = 0;
      for (int i = 0; i < repetitions; ++i) {
        ViewResult r = RunView(system, scenario);
        maxGap = std::max(maxGap, r.maxGapMs);
        gaps.insert(gaps.end(), r.gaps.begin(), r.gaps.end());
        begins.insert(begins.end(), r.beginMs.begin(), r.beginMs.end());
        wholes.insert(wholes.end(), r.wholeMs.begin(), r.wholeMs.end());
        passes = std::max(passes, r.passes);
        zoom = r.zoom;
        if (r.missed) ++missed;
      }
      const auto worst = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
      };
      std::printf(
          "%-8s %-38s %6d %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.1f ms %7.0f%%%s\n",
          system.name, scenario.name, passes, maxGap, Percentile(gaps, 0.99),
          Percentile(begins, 0.5), worst(begins), Percentile(wholes, 0.5), worst(wholes),
          zoom * 100, missed ? "  (a step missed)" : "");
      std::fflush(stdout);
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  bench::WindowHarness harness(argc, argv, "responsiveness");
  int repetitions = 3;
  bool viewOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--view")
      viewOnly = true;
    else
      repetitions = bench::RunCount(argv[0], argv[i]);
  }
  if (!viewOnly) RunTable(repetitions);
  ViewTable(repetitions);
  return 0;
}
