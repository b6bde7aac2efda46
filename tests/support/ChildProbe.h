#pragma once
// Runs one test of the running test program again in a child process with an environment of
// its own: a display that this process does not have, a scale factor the application object
// takes only when it is created. The test run there is a disabled one, so that it runs only
// when asked for by name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace ramiflor::test {

// Runs "suite.DISABLED_name" in a child with `environment` added to this process's, and fails
// with the child's output when that test fails there.
inline void RunProbe(const QString& suite, const QString& name,
                     const QProcessEnvironment& environment) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& key : environment.keys()) env.insert(key, environment.value(key));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=" + suite + ".DISABLED_" + name, "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(child.waitForStarted(10000));
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished(5000);
    FAIL() << "the probe did not end\n" << child.readAll().toStdString();
  }
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace ramiflor::test
