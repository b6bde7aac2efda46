#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <random>
#include <utility>

#include "pictures/PictureSurface.h"
#include "pictures/PictureWriters.h"
#include "support/Pixels.h"
#include "support/SystemLimits.h"
#include "support/TestSupport.h"

namespace ramiflor {
namespace {

using test::BlackPixels;

TEST(PictureSurface, LinesLeaveOutTheirEndPixelAndJoinUp) {
  PictureSurface s(10, 10);
  s.MoveTo(1, 1);
  s.LineTo(5, 1);
  EXPECT_EQ(BlackPixels(s.Image()), 4);
  EXPECT_EQ(s.Image().pixelColor(5, 1), QColor(Qt::white));
  s.LineTo(5, 4);  // the corner pixel comes with the next line
  EXPECT_EQ(s.Image().pixelColor(5, 1), QColor(Qt::black));
  EXPECT_EQ(BlackPixels(s.Image()), 7);
  const auto before = s.ChangeCount();
  s.LineTo(5, 4);  // zero length: nothing drawn
  EXPECT_EQ(s.ChangeCount(), before);
  s.FillWhite();
  EXPECT_EQ(BlackPixels(s.Image()), 0);
}

TEST(PictureSurface, LinesReachingFarOutsideAreClippedNotWalked) {
  PictureSurface s(20, 10);
  s.MoveTo(-2000000000, 5);
  s.LineTo(2000000000, 5);  // would be four billion steps unclipped
  EXPECT_EQ(BlackPixels(s.Image()), 20);
  s.FillWhite();
  s.MoveTo(-50, -50);
  s.LineTo(-10, -40);
  EXPECT_EQ(BlackPixels(s.Image()), 0);
}

// Clipping must not move a line: the part of it inside a small picture has to light the same
// pixels as the whole line drawn on a picture large enough to hold it, shifted into place.
class PictureSurfaceClipping : public ::testing::Test {
 protected:
  static constexpr int kWidth = 23, kHeight = 17;  // the small picture
  static constexpr int kMargin = 60;               // how far round it the large one reaches
  PictureSurface small{kWidth, kHeight};
  PictureSurface large{kWidth + 2 * kMargin, kHeight + 2 * kMargin};

  // Draws (x0, y0)-(x1, y1) on the small picture and (mx0, my0)-(mx1, my1), which must light
  // the same pixels near it, unclipped on the large one; true when the small picture's pixels
  // match.
  ::testing::AssertionResult SamePixels(int x0, int y0, int x1, int y1, int mx0, int my0, int mx1,
                                        int my1) {
    small.FillWhite();
    large.FillWhite();
    small.MoveTo(x0, y0);
    small.LineTo(x1, y1);
    large.MoveTo(mx0 + kMargin, my0 + kMargin);
    large.LineTo(mx1 + kMargin, my1 + kMargin);
    const QImage expected = large.Image().copy(kMargin, kMargin, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (small.Image().pixelColor(x, y) != expected.pixelColor(x, y))
          return ::testing::AssertionFailure() << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                                               << ") differs first at (" << x << "," << y << ")";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult SamePixels(int x0, int y0, int x1, int y1) {
    return SamePixels(x0, y0, x1, y1, x0, y0, x1, y1);
  }
};

TEST_F(PictureSurfaceClipping, KeepTheWholeLinesPixels) {
  const int w = kWidth, h = kHeight;
  const struct {
    int x0, y0, x1, y1;
  } cases[] = {
      // leaving, then the same lines entering
      {5, 8, 40, 13},
      {5, 8, -30, 1},
      {5, 8, 9, -25},
      {5, 8, 2, 50},
      {40, 13, 5, 8},
      {-30, 1, 5, 8},
      {9, -25, 5, 8},
      {2, 50, 5, 8},
      // crossing, some nearly level or upright, some from corner to corner just outside
      {-20, -3, 45, 20},
      {45, 20, -20, -3},
      {-5, 40, 30, -21},
      {30, -21, -5, 40},
      {-7, 3, 30, 6},
      {11, -9, 14, 30},
      {-1, -1, w, h},
      {w, -1, -1, h},
      // ending on the border, inside it or just outside
      {3, 4, w, 9},
      {3, 4, 15, h},
      {3, 4, -1, 0},
      {3, 4, 0, -1},
      {3, 4, w - 1, 30},
      {3, 4, 30, h - 1},
      {3, 4, 0, -20},
      {-20, 0, 3, 4},
      // a corner clipped off; running along the border just outside
      {-3, -2, 2, 1},
      {w + 2, -3, w - 3, 1},
      {-10, h + 1, 1, h - 1},
      {-10, -1, 40, -1},
      {-1, -10, -1, 40},
      {-10, h, 40, h},
      {w, -10, w, 40},
  };
  for (const auto& c : cases) EXPECT_TRUE(SamePixels(c.x0, c.y0, c.x1, c.y1));
}

TEST_F(PictureSurfaceClipping, RandomLinesAroundThePictureKeepTheirPixels) {
  // Endpoints inside, outside and on the rows and columns either side of the border, so that
  // lines leave, enter, cross, miss and end exactly on it, in every octant.
  std::mt19937 random(20240611);
  const auto coordinate = [&](int size) {
    const int border[] = {-1, 0, size - 1, size};
    if (random() % 4 == 0) return border[random() % 4];
    return static_cast<int>(random() % (size + 2 * 50)) - 50;
  };
  int failures = 0;
  for (int i = 0; i < 3000 && failures < 10; ++i) {
    const int x0 = coordinate(kWidth), y0 = coordinate(kHeight);
    const int x1 = coordinate(kWidth), y1 = coordinate(kHeight);
    const auto same = SamePixels(x0, y0, x1, y1);
    EXPECT_TRUE(same);
    failures += !same;
  }
}

TEST_F(PictureSurfaceClipping, EndpointsTwoBillionAwayKeepTheirPixels) {
  // A line's pixels depend only on its start and its direction in lowest terms, so a line
  // running n·(u, v) from a point lights, near the picture, what one running a few (u, v) does.
  const struct {
    int u, v;
  } directions[] = {{1, 0}, {0, 1}, {1, 1}, {3, 1}, {1, 3}, {7, 5}, {5, 7}, {7, 2}, {2, 7}};
  const struct {
    int x, y;
  } anchors[] = {{0, 0}, {11, 8}, {kWidth - 1, 3}, {4, kHeight - 1}, {kWidth, -1}};
  int failures = 0;
  for (const auto& d : directions)
    for (const int sx : {1, -1})
      for (const int sy : {1, -1})
        for (const auto& p : anchors) {
          const int u = sx * d.u, v = sy * d.v, longest = std::max(d.u, d.v);
          const int far = 2000000000 / longest, near = (kMargin - 5) / longest;
          const auto same = [&](int from, int to) {
            return SamePixels(p.x + from * u, p.y + from * v, p.x + to * u, p.y + to * v,
                              p.x + (from ? (from < 0 ? -near : near) : 0) * u,
                              p.y + (from ? (from < 0 ? -near : near) : 0) * v,
                              p.x + (to ? (to < 0 ? -near : near) : 0) * u,
                              p.y + (to ? (to < 0 ? -near : near) : 0) * v);
          };
          for (const auto& [from, to] : {std::pair{-far, far}, {-far, 0}, {0, far}}) {
            const auto result = same(from, to);
            EXPECT_TRUE(result) << "direction " << u << "," << v;
            failures += !result;
          }
          if (failures >= 10) return;
        }
}

TEST(PictureSurface, EmptyAndImpossibleSizes) {
  PictureSurface empty(0, 0);
  EXPECT_EQ(empty.Width(), 0);
  empty.MoveTo(0, 0);
  empty.LineTo(3, 3);
  EXPECT_TRUE(empty.Image().isNull());
  PictureSurface one(1, 1);
  one.MoveTo(0, 0);
  one.LineTo(1, 1);
  EXPECT_EQ(BlackPixels(one.Image()), 1);
  PictureSurface s;
  EXPECT_FALSE(s.Resize(-1, 5));
  EXPECT_FALSE(s.Resize(2000000000, 2000000000));
  EXPECT_EQ(s.Width(), 0);
}

TEST(PictureFiles, TargetNameKeepsOrAppendsTheTypesExtension) {
  const struct {
    const char* chosen;
    PictureType type;
    const char* target;
  } cases[] = {
      {"Koch(4)", PictureType::Bitmap, "Koch(4).bmp"},
      {"Koch.JPG", PictureType::Jpeg, "Koch.JPG"},
      {"Koch.jpg", PictureType::Jpeg, "Koch.jpg"},
      {"Koch.bmp", PictureType::Gif, "Koch.bmp.gif"},
      {".gif", PictureType::Gif, ".gif.gif"},  // not longer than four characters
      {"a.Gif", PictureType::Gif, "a.Gif"},
      {"/tmp/x.jpeg", PictureType::Jpeg, "/tmp/x.jpeg.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(TargetFileName(c.chosen, c.type), c.target) << c.chosen;
}

// A picture with a known pattern, and its monochrome copy.
QImage Pattern() {
  PictureSurface s(37, 21);
  s.MoveTo(0, 0);
  s.LineTo(36, 20);
  s.MoveTo(0, 20);
  s.LineTo(36, 0);
  return s.Image();
}

TEST(PictureFiles, MonochromeCopyKeepsEveryPixelAndReportsColumns) {
  std::vector<int> progress;
  const QImage grey = Pattern();
  const QImage mono = MonochromeCopy(grey, [&](int p) { progress.push_back(p); });
  EXPECT_EQ(mono.format(), QImage::Format_Mono);
  ASSERT_EQ(progress.size(), 37u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 36 * 100 / 37);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x)
      EXPECT_EQ(mono.pixelIndex(x, y) == 0, grey.constScanLine(y)[x] == 0) << x << "," << y;
}

TEST(PictureFiles, BitmapIsAOneBitWindowsBitmap) {
  const QImage mono = MonochromeCopy(Pattern());
  QString error;
  const QByteArray bmp = EncodePicture(mono, PictureType::Bitmap, {}, &error);
  ASSERT_FALSE(bmp.isEmpty()) << error.toStdString();
  EXPECT_EQ(bmp.left(2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 1);  // bits per pixel
  QImage back;
  ASSERT_TRUE(back.loadFromData(bmp, "BMP"));
  EXPECT_EQ(back.size(), mono.size());
  EXPECT_EQ(back.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(back.pixelColor(1, 0), QColor(Qt::white));
}

TEST(PictureFiles, JpegIsBaselineColourQualityNinety) {
  const QImage mono = MonochromeCopy(Pattern());
  QString error;
  std::vector<int> progress;
  const QByteArray jpg = EncodePicture(
      mono, PictureType::Jpeg, [&](int p) { progress.push_back(p); }, &error);
  ASSERT_FALSE(jpg.isEmpty()) << error.toStdString();
  // Baseline: a SOF0 frame with three components; no progressive SOF2.
  const int sof0 = jpg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GE(sof0, 0);
  EXPECT_EQ(jpg.indexOf(QByteArray("\xFF\xC2", 2)), -1);
  EXPECT_EQ(static_cast<unsigned char>(jpg[sof0 + 9]), 3);
  // Quality 90 scales the standard luminance table's first entry, 16, to 3.
  const int dqt = jpg.indexOf(QByteArray("\xFF\xDB", 2));
  ASSERT_GE(dqt, 0);
  EXPECT_EQ(static_cast<unsigned char>(jpg[dqt + 5]), 3);
  EXPECT_EQ(progress.back(), 100);
  QImage back;
  ASSERT_TRUE(back.loadFromData(jpg, "JPG"));
  EXPECT_EQ(back.size(), mono.size());
}

int ReadFromByteArray(GifFileType* gif, GifByteType* out, int length) {
  auto* buffer = static_cast<QBuffer*>(gif->UserData);
  return static_cast<int>(buffer->read(reinterpret_cast<char*>(out), length));
}

TEST(PictureFiles, GifDecodesToTheSamePixels) {
  const QImage mono = MonochromeCopy(Pattern());
  QString error;
  QByteArray gifBytes = EncodePicture(mono, PictureType::Gif, {}, &error);
  ASSERT_FALSE(gifBytes.isEmpty()) << error.toStdString();
  EXPECT_TRUE(gifBytes.startsWith("GIF8"));
  QBuffer buffer(&gifBytes);
  buffer.open(QIODevice::ReadOnly);
  int code = 0;
  GifFileType* gif = DGifOpen(&buffer, ReadFromByteArray, &code);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 1);
  EXPECT_EQ(gif->SWidth, 37);
  EXPECT_EQ(gif->SHeight, 21);
  const ColorMapObject* map = gif->SColorMap;
  const GifByteType* raster = gif->SavedImages[0].RasterBits;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) {
      const GifColorType c = map->Colors[raster[y * 37 + x]];
      EXPECT_EQ(c.Red == 0, mono.pixelIndex(x, y) == 0) << x << "," << y;
    }
  DGifCloseFile(gif, &code);
}

TEST(PictureFiles, WritingReplacesOnlyWhenComplete) {
  const QString name = test::ScratchFolder() + "/picture.gif";
  QFile old(name);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  QString error;
  EXPECT_FALSE(WritePicture(QImage(), PictureType::Gif, name, {}, &error));
  EXPECT_FALSE(error.isEmpty());
  QFile check(name);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), "old");  // a failed write leaves the old file
  check.close();
  EXPECT_TRUE(WritePicture(MonochromeCopy(Pattern()), PictureType::Gif, name, {}, &error));
  EXPECT_EQ(QImageReader(name).size(), QSize(37, 21));
  EXPECT_FALSE(WritePicture(MonochromeCopy(Pattern()), PictureType::Png,
                            test::ScratchFolder() + "/no/such/folder/p.png", {}, &error));
  EXPECT_TRUE(error.contains("no/such/folder")) << error.toStdString();
}

// The bitmap carries the headers Qt's own writer gives a monochrome image, the same rows,
// and zero bytes where each row is padded to four bytes: saving the same picture twice gives
// the same file, in every format.
TEST(PictureFiles, BitmapHeadersAreQtsAndThePaddingIsZero) {
  const QImage mono = MonochromeCopy(Pattern());  // 37 pixels: 5 bytes a row, 3 of padding
  QString error;
  const QByteArray ours = EncodePicture(mono, PictureType::Bitmap, {}, &error);
  QByteArray qts;
  QBuffer buffer(&qts);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(mono.save(&buffer, "BMP"));
  ASSERT_EQ(ours.size(), qts.size());
  EXPECT_EQ(ours.left(62), qts.left(62));
  const int stride = 8;
  for (int row = 0; row < mono.height(); ++row) {
    const int at = 62 + row * stride;
    EXPECT_EQ(ours.mid(at, 5), qts.mid(at, 5)) << row;
    EXPECT_EQ(ours.mid(at + 5, 3), QByteArray(3, '\0')) << row;
  }
  for (const PictureType type :
       {PictureType::Bitmap, PictureType::Jpeg, PictureType::Gif, PictureType::Png})
    EXPECT_EQ(EncodePicture(mono, type, {}, &error),
              EncodePicture(MonochromeCopy(Pattern()), type, {}, &error))
        << static_cast<int>(type);
}

// A full disk: writing a picture fails with the system's words and keeps the old file, for a
// small picture and a large one; with the one page more it needs, it succeeds.
TEST(PictureFiles, AFullDiskKeepsTheOldPicture) {
  test::SmallDisk disk;
  RAMIFLOR_SKIP_UNLESS_USABLE(disk);
  const QString name = QString::fromStdString(disk.Path("picture.bmp"));
  for (const QSize size : {QSize(37, 21), QSize(2000, 1000)}) {
    QFile::remove(QString::fromStdString(disk.Path("filler")));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(255);
    const QImage mono = MonochromeCopy(grey);
    QString error;
    const QByteArray bytes = EncodePicture(mono, PictureType::Bitmap, {}, &error);

    disk.LeavePages(test::SmallDisk::PagesFor(bytes.size()) - 1);
    EXPECT_FALSE(WritePicture(mono, PictureType::Bitmap, name, {}, &error));
    EXPECT_EQ(error, "Cannot write \"" + name + "\": No space left on device");
    EXPECT_EQ(test::FileBytes(name.toStdString()), "old");

    disk.LeavePages(test::SmallDisk::PagesFor(bytes.size()));
    EXPECT_TRUE(WritePicture(mono, PictureType::Bitmap, name, {}, &error)) << error.toStdString();
    EXPECT_EQ(test::FileBytes(name.toStdString()), bytes.toStdString());
  }
}

// Encoding with too little memory fails with a message; no exception leaves the encoders
// (none may cross giflib's or libjpeg's frames) and nothing crashes.
TEST(PictureFiles, EncodersReportMemoryThatRunsOut) {
  QImage grey(6000, 6000, QImage::Format_Grayscale8);
  grey.fill(255);
  for (int i = 0; i < 6000; i += 7) grey.scanLine(i)[(i * 13) % 6000] = 0;
  const QImage mono = MonochromeCopy(grey);
  grey = QImage();
  const QString name = test::ScratchFolder() + "/tight";
  for (const PictureType type :
       {PictureType::Bitmap, PictureType::Jpeg, PictureType::Gif, PictureType::Png}) {
    const int status = test::RunUnderMemoryLimit(256 * 1024, [&] {
      QString error;
      const bool written = WritePicture(mono, type, name + PictureExtension(type), {}, &error);
      if (written) return type == PictureType::Bitmap ? 2 : 0;  // 4.5 MB cannot fit
      return error.isEmpty() ? 1 : 0;
    });
    if (status == -1) GTEST_SKIP() << "no child processes here";
    EXPECT_EQ(status, 0) << static_cast<int>(type);
  }
}

}  // namespace
}  // namespace ramiflor
