#include <gtest/gtest.h>
#include <gif_lib.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "render/PictureSurface.h"
#include "render/PictureWriters.h"
#include "support/TestSupport.h"

namespace ramiflor {
namespace {

int BlackPixels(const QImage& grey) {
  int n = 0;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) n += grey.constScanLine(y)[x] == 0;
  return n;
}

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
  const QByteArray jpg =
      EncodePicture(mono, PictureType::Jpeg, [&](int p) { progress.push_back(p); }, &error);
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

}  // namespace
}  // namespace ramiflor
