#pragma once
// What the harnesses that drive the real windows share: offscreen unless QT_QPA_PLATFORM says
// otherwise, settings in a scratch folder of their own (the turtle windows store their
// placement), and any dialog that would wait for a user reported on
// standard error instead of shown.

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Dialogs.h"
#include "settings/LSystemTypes.h"

namespace ramiflor::bench {

// The count of runs a harness is given, a whole number from 1 to 1000; anything else (another
// tool's option, such as --benchmark_min_time=0.5) ends the harness with a usage message
// rather than being read as some other count.
inline int RunCount(const char* program, const std::string& text) {
  if (!text.empty() && text.size() <= 4 &&
      text.find_first_not_of("0123456789") == std::string::npos) {
    const int n = std::atoi(text.c_str());
    if (n >= 1 && n <= 1000) return n;
  }
  std::fprintf(stderr, "usage: %s [RUNS], RUNS a whole number from 1 to 1000, not \"%s\"\n",
               program, text.c_str());
  std::exit(2);
}

class WindowHarness {
 public:
  // `name` keeps the harness's settings apart from the program's and the other harnesses'.
  WindowHarness(int& argc, char** argv, const char* name)
      : FPrepared(Prepare(FScratch)), FApplication(argc, argv), FDialogs([](const QString& fault) {
          std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(fault));
        }) {
    SetApplicationKey(QString("\\Software\\RamiflorBench\\%1\\").arg(name));
  }

 private:
  // Before the application is made: it reads both.
  static bool Prepare(const QTemporaryDir& scratch) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", scratch.path().toLocal8Bit());
    return true;
  }
  QTemporaryDir FScratch;
  bool FPrepared;
  QApplication FApplication;
  platform::DialogScript FDialogs;
};

}  // namespace ramiflor::bench
