#include "render/PictureWriters.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <csetjmp>
#include <cstdio>
#include <vector>

// libjpeg's header needs the standard types declared first.
#include <gif_lib.h>
#include <jpeglib.h>

namespace ramiflor {

QString PictureExtension(PictureType type) {
  switch (type) {
    case PictureType::Bitmap:
      return ".bmp";
    case PictureType::Jpeg:
      return ".jpg";
    case PictureType::Gif:
      return ".gif";
    case PictureType::Png:
      return ".png";
  }
  return ".bmp";
}

namespace {
// A name longer than the extension that ends in it, in any case.
bool EndsInExtension(const QString& name, PictureType type) {
  return name.size() > 4 && name.right(4).compare(PictureExtension(type), Qt::CaseInsensitive) == 0;
}
}  // namespace

QString TargetFileName(const QString& chosen, PictureType type) {
  return EndsInExtension(chosen, type) ? chosen : chosen + PictureExtension(type);
}

bool PictureTypeOfFile(const QString& fileName, PictureType& type) {
  for (PictureType t :
       {PictureType::Bitmap, PictureType::Jpeg, PictureType::Gif, PictureType::Png}) {
    if (EndsInExtension(fileName, t)) {
      type = t;
      return true;
    }
  }
  return false;
}

QImage MonochromeCopy(const QImage& picture, const PictureProgress& progress) {
  const int w = picture.width(), h = picture.height();
  QImage mono(w, h, QImage::Format_Mono);
  if (mono.isNull()) return mono;
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(1);
  const QImage grey = picture.format() == QImage::Format_Grayscale8
                          ? picture
                          : picture.convertToFormat(QImage::Format_Grayscale8);
  for (int x = 0; x < w; ++x) {
    if (progress) progress(static_cast<int>(static_cast<long long>(x) * 100 / w));
    const int byte = x >> 3;
    const uchar mask = static_cast<uchar>(0x80u >> (x & 7));
    for (int y = 0; y < h; ++y)
      if (grey.constScanLine(y)[x] < 128) mono.scanLine(y)[byte] &= static_cast<uchar>(~mask);
  }
  return mono;
}

namespace {

// Colour index 0 is black: a clear bit of the monochrome image, most significant bit first.
bool IsBlack(const uchar* line, int x) { return (line[x >> 3] & (0x80u >> (x & 7))) == 0; }

// ---- JPEG through libjpeg ------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

QByteArray EncodeJpeg(const QImage& mono, const PictureProgress& progress, QString* error) {
  const int w = mono.width(), h = mono.height();
  // A libjpeg error comes back to the setjmp below by a long jump, within this frame: the
  // row buffer and the output buffer are released there.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.manager);
  err.manager.error_exit = OnJpegError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    if (error) *error = QString("JPEG encoder: %1").arg(QString::fromLocal8Bit(err.message));
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);  // baseline, not progressive
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    if (progress) progress(static_cast<int>(static_cast<long long>(y) * 100 / h));
    const uchar* line = mono.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      const JSAMPLE v = IsBlack(line, x) ? 0 : 255;
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  std::free(buffer);
  if (progress) progress(100);
  return bytes;
}

// ---- GIF through giflib --------------------------------------------------------------------

int WriteToByteArray(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

QByteArray EncodeGif(const QImage& mono, const PictureProgress& progress, QString* error) {
  const int w = mono.width(), h = mono.height();
  if (w > 65535 || h > 65535) {
    if (error) *error = "A GIF picture can be at most 65535 pixels wide and high.";
    return {};
  }
  QByteArray bytes;
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToByteArray, &code);
  if (!gif) {
    if (error) *error = QString("GIF encoder: %1").arg(GifErrorString(code));
    return {};
  }
  const auto fail = [&](int c) {
    int closeCode = 0;
    EGifCloseFile(gif, &closeCode);
    if (error) *error = QString("GIF encoder: %1").arg(GifErrorString(c));
    return QByteArray();
  };
  GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  if (!map) return fail(E_GIF_ERR_NOT_ENOUGH_MEM);
  const int screen = EGifPutScreenDesc(gif, w, h, 1, 1, map);
  GifFreeMapObject(map);
  if (screen == GIF_ERROR) return fail(gif->Error);
  if (EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR) return fail(gif->Error);
  std::vector<GifPixelType> line(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    if (progress) progress(static_cast<int>(static_cast<long long>(y) * 100 / h));
    const uchar* bits = mono.constScanLine(y);
    for (int x = 0; x < w; ++x) line[x] = IsBlack(bits, x) ? 0 : 1;
    if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) return fail(gif->Error);
  }
  if (EGifCloseFile(gif, &code) == GIF_ERROR) {
    if (error) *error = QString("GIF encoder: %1").arg(GifErrorString(code));
    return {};
  }
  if (progress) progress(100);
  return bytes;
}

QByteArray EncodeWithQt(const QImage& mono, const char* format, const PictureProgress& progress,
                        QString* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (progress) progress(0);
  if (!mono.save(&buffer, format)) {
    if (error) *error = QString("Could not encode the picture as %1.").arg(format);
    return {};
  }
  if (progress) progress(100);
  return bytes;
}

}  // namespace

QByteArray EncodePicture(const QImage& mono, PictureType type, const PictureProgress& progress,
                         QString* error) {
  if (mono.isNull() || mono.width() == 0 || mono.height() == 0) {
    if (error) *error = "The picture is empty: it has no pixels to save.";
    return {};
  }
  switch (type) {
    case PictureType::Bitmap:
      return EncodeWithQt(mono, "BMP", progress, error);
    case PictureType::Jpeg:
      return EncodeJpeg(mono, progress, error);
    case PictureType::Gif:
      return EncodeGif(mono, progress, error);
    case PictureType::Png:
      return EncodeWithQt(mono, "PNG", progress, error);
  }
  return {};
}

bool WritePicture(const QImage& mono, PictureType type, const QString& fileName,
                  const PictureProgress& progress, QString* error) {
  const QByteArray bytes = EncodePicture(mono, type, progress, error);
  if (bytes.isEmpty()) return false;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = QString("Cannot write \"%1\": %2").arg(fileName, file.errorString());
    return false;
  }
  return true;
}

}  // namespace ramiflor
