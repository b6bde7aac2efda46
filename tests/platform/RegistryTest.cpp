#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

namespace ramiflor::platform {
namespace {

// Each test works in an application store of its own.
QString TestKey(const QString& sub = {}) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return QStringLiteral("\\Software\\RamiflorTests\\") + QString::fromLatin1(info->name()) +
         QLatin1Char('\\') + sub;
}

bool IsBelow(const QString& path, const QString& folder) {
  const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
  const QString canonicalPath = QFileInfo(path).canonicalFilePath();
  return !canonicalPath.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

TEST(Registry, ValuesRoundTripInAFileBelowTheScratchFolder) {
  QString file;
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(TestKey(QStringLiteral("Frame")), true));
    registry.WriteString(QStringLiteral("DataPath"), QStringLiteral("/home/a b/Tree, 2.lin"));
    registry.WriteString(QStringLiteral("Empty"), QString());
    registry.WriteString(QStringLiteral("At"), QStringLiteral("@home"));
    registry.WriteInteger(QStringLiteral("Left"), -8);
    registry.WriteInteger(QStringLiteral("Big"), 2147483647);
    registry.WriteBool(QStringLiteral("UseAssistant"), false);
    registry.WriteBool(QStringLiteral("UseDefaultColors"), true);
    file = registry.FileName();
  }
  EXPECT_TRUE(IsBelow(file, test::ScratchFolder())) << file.toStdString();

  test::ScriptedDialogs dialogs;
  TRegistry registry;
  ASSERT_TRUE(registry.KeyExists(TestKey(QStringLiteral("Frame"))));
  ASSERT_TRUE(registry.OpenKey(TestKey(QStringLiteral("Frame")), false));
  EXPECT_EQ(registry.ReadString(QStringLiteral("DataPath")),
            QStringLiteral("/home/a b/Tree, 2.lin"));
  EXPECT_EQ(registry.ReadString(QStringLiteral("Empty")), QString());
  EXPECT_EQ(registry.ReadString(QStringLiteral("At")), QStringLiteral("@home"));
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Left")), -8);
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Big")), 2147483647);
  EXPECT_EQ(registry.ReadBool(QStringLiteral("UseAssistant")), false);
  EXPECT_EQ(registry.ReadBool(QStringLiteral("UseDefaultColors")), true);
  // Booleans are integers 0 and 1; any other integer reads as true.
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("UseDefaultColors")), 1);
  EXPECT_EQ(registry.ReadBool(QStringLiteral("Left")), true);
  EXPECT_TRUE(registry.LastError().isEmpty());
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(Registry, ReadersCreateNothingAndWritersCreateTheKey) {
  TRegistry registry;
  const QString key = TestKey(QStringLiteral("Settings"));
  EXPECT_FALSE(registry.KeyExists(TestKey()));
  EXPECT_FALSE(registry.KeyExists(key));
  EXPECT_FALSE(registry.OpenKey(key, false));
  EXPECT_FALSE(registry.KeyExists(key));
  EXPECT_FALSE(registry.ValueExists(QStringLiteral("UseAssistant")));

  ASSERT_TRUE(registry.OpenKey(key, true));
  registry.WriteBool(QStringLiteral("UseAssistant"), true);
  EXPECT_TRUE(registry.ValueExists(QStringLiteral("UseAssistant")));
  EXPECT_FALSE(registry.ValueExists(QStringLiteral("ColorMapFile")));
  registry.CloseKey();
  EXPECT_TRUE(registry.KeyExists(key));
  EXPECT_TRUE(registry.KeyExists(TestKey()));  // the parent came with it
  EXPECT_FALSE(registry.KeyExists(TestKey(QStringLiteral("Frame"))));

  // Values stored in the application's own key.
  ASSERT_TRUE(registry.OpenKey(TestKey(), false));
  registry.WriteString(QStringLiteral("DataPath"), QStringLiteral("x.lin"));
  registry.CloseKey();
  ASSERT_TRUE(registry.OpenKey(TestKey(), false));
  EXPECT_TRUE(registry.ValueExists(QStringLiteral("DataPath")));
  EXPECT_FALSE(registry.ValueExists(QStringLiteral("UseAssistant")));  // that one is in Settings
}

TEST(Registry, PathsOutsideAnApplicationsStoreNameNoKey) {
  TRegistry registry;
  for (const char* key : {"", "\\", "\\Software\\", "\\Software\\RamiflorTests",
                          "\\Hardware\\RamiflorTests\\App\\"}) {
    EXPECT_FALSE(registry.OpenKey(QString::fromLatin1(key), true)) << key;
    EXPECT_FALSE(registry.KeyExists(QString::fromLatin1(key))) << key;
  }
  registry.WriteInteger(QStringLiteral("Top"), 1);  // no key open: nothing happens
  EXPECT_FALSE(registry.ValueExists(QStringLiteral("Top")));
}

// Both read errors are shown in the standard error box, and the read gives no value.
TEST(Registry, MissingValuesAndValuesOfAnotherTypeFailWithTheirMessages) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(TestKey(QStringLiteral("Frame")), true));
    registry.WriteString(QStringLiteral("Top"), QStringLiteral("abc"));
    registry.WriteString(QStringLiteral("Left"), QStringLiteral("12.5"));
    registry.WriteString(QStringLiteral("Width"), QStringLiteral("99999999999"));
  }
  test::ScriptedDialogs dialogs;
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(TestKey(QStringLiteral("Frame")), false));
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Top")), std::nullopt);
  EXPECT_EQ(registry.LastError(), QStringLiteral("Invalid data type for 'Top'"));
  EXPECT_EQ(registry.ReadBool(QStringLiteral("Left")), std::nullopt);
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Width")), std::nullopt);
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Height")), std::nullopt);
  EXPECT_EQ(registry.ReadString(QStringLiteral("ImagePath")), std::nullopt);
  EXPECT_EQ(registry.LastError(), QStringLiteral("Failed to get data for 'ImagePath'"));
  EXPECT_EQ(registry.ReadString(QStringLiteral("Top")), QStringLiteral("abc"));
  EXPECT_TRUE(registry.LastError().isEmpty());
  EXPECT_EQ(dialogs.Texts(DialogKind::Error),
            (QStringList{"Invalid data type for 'Top'", "Invalid data type for 'Left'",
                         "Failed to get data for 'Width'", "Failed to get data for 'Height'",
                         "Failed to get data for 'ImagePath'"}));
}

// A settings file edited by hand may hold anything; every odd value gives the message, never
// a crash, and the well-formed values around it still read.
TEST(Registry, HandEditedFileWithOddValuesGivesTheMessages) {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
  GTEST_SKIP() << "the store is a text file only on Linux and the other Unix systems";
#endif
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/RamiflorTests");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile file(folder + QStringLiteral("/HandEdited.conf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[Frame]\n"
      "ScreenHeight=768\n"
      "Top=true\n"
      "Left=@ByteArray(\\x1\\x2)\n"
      "Width=600, 450\n"
      "Height=\n"
      "ImagePath=@Rect(1 2 3 4)\n"
      "Garbage line without equals sign\n"
      "[Settings\n");
  file.close();

  test::ScriptedDialogs dialogs;
  TRegistry registry;
  ASSERT_TRUE(
      registry.OpenKey(QStringLiteral("\\Software\\RamiflorTests\\HandEdited\\Frame"), false));
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("ScreenHeight")), 768);
  for (const char* name : {"Top", "Left", "Width", "Height", "ImagePath"})
    EXPECT_EQ(registry.ReadInteger(QString::fromLatin1(name)), std::nullopt) << name;
  for (const char* name : {"Left", "Width", "ImagePath"})
    EXPECT_EQ(registry.ReadString(QString::fromLatin1(name)), std::nullopt) << name;
  EXPECT_EQ(dialogs.Texts(DialogKind::Error),
            (QStringList{"Invalid data type for 'Top'", "Invalid data type for 'Left'",
                         "Invalid data type for 'Width'", "Invalid data type for 'Height'",
                         "Invalid data type for 'ImagePath'", "Invalid data type for 'Left'",
                         "Invalid data type for 'Width'", "Invalid data type for 'ImagePath'"}));
}

}  // namespace
}  // namespace ramiflor::platform
