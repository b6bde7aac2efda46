// main() of the window tests: a QApplication on the offscreen platform, and settings and
// home in a scratch folder, so no test can touch the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

#include "render/Worker.h"
#include "support/ScratchDir.h"
#include "support/TestSupport.h"
#include "support/WindowThread.h"

namespace {
QTemporaryDir* gScratch = nullptr;

// A drawing whose window has gone ends alone on its worker: the next test starts when it has.
class WaitForWorkers : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (!ramiflor::test::WaitFor([] { return ramiflor::WorkersRunning() == 0; }, 10000))
      ADD_FAILURE() << test.name() << " left work running";
  }
};
}  // namespace

namespace ramiflor::test {
QString ScratchFolder() { return gScratch->path(); }

QString FreshTestFolder(const QString& prefix) {
  const QString folder =
      ScratchFolder() + "/" + prefix +
      QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return QDir::toNativeSeparators(folder);
}
}  // namespace ramiflor::test

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir scratch(QDir::tempPath() + "/ramiflor-test-XXXXXX");
  gScratch = &scratch;
  // A child of a test that ends without returning removes it too.
  ramiflor::test::LiveScratchDirs().push_back(scratch.path().toStdString());
  const QByteArray root = scratch.path().toLocal8Bit();
  qputenv("HOME", root);
  qputenv("XDG_CONFIG_HOME", root + "/config");
  qputenv("XDG_DATA_HOME", root + "/data");
  qputenv("XDG_CACHE_HOME", root + "/cache");
  QStandardPaths::setTestModeEnabled(true);

  QApplication app(argc, argv);
  QApplication::setOrganizationName("RamiflorTests");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new WaitForWorkers);
  const int rc = RUN_ALL_TESTS();
  gScratch = nullptr;
  return rc;
}
