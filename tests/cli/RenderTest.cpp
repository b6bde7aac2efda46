#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/Cli.h"

namespace ramiflor {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out, err;
};

Result Render(std::vector<std::string> args) {
  args.insert(args.begin(), {"ramiflor-cli", "render"});
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int status = cli::Run(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {status, out.str(), err.str()};
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ramiflor-render-test-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    doc_ = (dir_ / "doc.lin").string();
    std::ofstream(doc_) << "Line {\nDirs 4\nAxiom FFF\n}\n"
                           "Square {\nDirs 4\nAxiom F-F-F-F\n}\n"
                           "Broken {\nDirs 4\nAxiom F]F\n}\n"
                           "Wide {\nDirs 51\nAxiom F\n}\n"
                           "Bad {\nDirs 4\n}\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
  std::string doc_;
};

TEST_F(RenderTest, WritesEveryTypeAtTheGivenSize) {
  for (const char* ext : {"bmp", "jpg", "gif", "png", "BMP"}) {
    const std::string out = Out(std::string("square.") + ext);
    const auto r = Render({doc_, "--lsystem", "Square", "--size", "120x80", "-o", out});
    ASSERT_EQ(r.status, 0) << ext << ": " << r.err;
    EXPECT_EQ(QImageReader(QString::fromStdString(out)).size(), QSize(120, 80)) << ext;
  }
  const QImage png(QString::fromStdString(Out("square.png")));
  EXPECT_EQ(png.pixelColor(0, 0), QColor(Qt::black));  // the square starts top-left
  EXPECT_EQ(png.pixelColor(119, 79), QColor(Qt::white));
}

TEST_F(RenderTest, StatsGiveTheMeasuredExtentsAndTheStep) {
  const auto r = Render({doc_, "--index", "0", "--size", "300x200", "-o", Out("l.svg"), "--stats"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "MinX: 0\nMaxX: 3\nMinY: 0\nMaxY: 1\nTurtleStep: 97\nlines: 3\n");
  std::ifstream svg(Out("l.svg"));
  const std::string text{std::istreambuf_iterator<char>(svg), {}};
  EXPECT_NE(text.find("d=\"M0 0L97 0L194 0L291 0\""), std::string::npos) << text;
  EXPECT_NE(text.find("width=\"300\" height=\"200\""), std::string::npos);
}

TEST_F(RenderTest, FailuresWriteNothing) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* error;
  } cases[] = {
      {{"--lsystem", "Broken"}, 1, "Turtle stack error\n"},
      {{"--lsystem", "Wide"},
       1,
       "Illegal number of turtle directions: 51.\nMust be in range of 1 to 50.\n"},
      {{"--lsystem", "Bad"}, 1, "Bad: Error in line number 3 : Missing \"Axiom\"\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{doc_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", Out("x.png")});
    const auto r = Render(args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_EQ(r.err, c.error);
    EXPECT_FALSE(fs::exists(Out("x.png"))) << c.args[1];
  }
}

TEST_F(RenderTest, UsageAndFileErrors) {
  const struct {
    std::vector<std::string> args;
    std::string errorPart;
  } cases[] = {
      {{doc_, "--index", "0", "-o", Out("x.tiff")}, "cannot tell the picture type"},
      {{doc_, "--index", "0"}, "expected -o OUT"},
      {{doc_, "--index", "0", "--size", "12", "-o", Out("x.png")}, "--size must be"},
      {{doc_, "--index", "0", "--size", "-3x4", "-o", Out("x.png")}, "--size must be"},
      {{doc_, "--index", "0", "-o", Out("missing/x.png")},
       "cannot write '" + Out("missing/x.png") + "': No such file or directory"},
      {{doc_, "--index", "0", "--size", "0x0", "-o", Out("x.png")}, "at least 1 pixel"},
      {{doc_, "--index", "0", "--size", "0x5", "-o", Out("x.svg")}, "at least 1 pixel"},
      {{doc_, "--index", "0", "--size", "2000000000x2000000000", "-o", Out("x.png")},
       "at most 268435456 pixels"},
      {{doc_, "--index", "0", "--size", "65536x10", "-o", Out("x.gif")},
       "A GIF picture can be at most 65535 pixels"},
      {{doc_, "--index", "0", "--size", "10x65501", "-o", Out("x.jpg")},
       "A JPEG picture can be at most 65500 pixels"},
      // Sizes are turned away before the document is even read.
      {{Out("nothing.lin"), "--index", "0", "--size", "70000x1", "-o", Out("x.gif")},
       "--size 70000x1: A GIF picture"},
  };
  for (const auto& c : cases) {
    const auto r = Render(c.args);
    EXPECT_EQ(r.status, 2) << c.errorPart;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
  }
  EXPECT_EQ(Render({doc_, "--index", "0", "--size", "1x1", "-o", Out("one.gif")}).status, 0);
}

TEST_F(RenderTest, EveryExampleRenders) {
  const fs::path examples = RAMIFLOR_EXAMPLES_DIR;
  for (int k = 0; k < 13; ++k) {
    const auto r = Render({(examples / "classics.lin").string(), "--index", std::to_string(k),
                           "--size", "160x120", "-o", Out("e.png"), "--stats"});
    EXPECT_EQ(r.status, 0) << k << ": " << r.err;
    EXPECT_EQ(r.out.find("lines: 0\n"), std::string::npos) << k;
  }
}

}  // namespace
}  // namespace ramiflor
