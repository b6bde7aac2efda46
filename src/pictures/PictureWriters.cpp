#include "pictures/PictureWriters.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "system/Files.h"

// libjpeg's header needs the standard types declared first.
#include <gif_lib.h>
#include <jerror.h>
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

QString PictureSizeProblem(long long width, long long height, PictureType type) {
  if (width < 1 || height < 1) return "A picture must be at least 1 pixel wide and high.";
  const int side = type == PictureType::Gif    ? kGifMaxSide
                   : type == PictureType::Jpeg ? kJpegMaxSide
                                               : 0;
  if (side > 0 && (width > side || height > side))
    return QString("A %1 picture can be at most %2 pixels wide and high.")
        .arg(type == PictureType::Gif ? "GIF" : "JPEG")
        .arg(side);
  if (width > kMaxPicturePixels / height)
    return QString("A picture can have at most %1 pixels; %2x%3 is %4.")
        .arg(kMaxPicturePixels)
        .arg(width)
        .arg(height)
        .arg(width * height);
  return {};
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

// The encoder's output: one buffer of our own that grows by doubling. (libjpeg's memory
// destination frees a buffer it has outgrown while the caller's pointer still names it, so
// after an error the caller cannot tell what to free.)
struct JpegOutput {
  jpeg_destination_mgr manager;
  unsigned char* data;
  std::size_t capacity;
  std::size_t size;
};

void StartJpegOutput(j_compress_ptr info) {
  auto* out = reinterpret_cast<JpegOutput*>(info->dest);
  constexpr std::size_t kFirst = 64 * 1024;
  out->data = static_cast<unsigned char*>(std::malloc(kFirst));
  if (!out->data) ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
  out->capacity = kFirst;
  out->manager.next_output_byte = out->data;
  out->manager.free_in_buffer = kFirst;
}

boolean GrowJpegOutput(j_compress_ptr info) {
  auto* out = reinterpret_cast<JpegOutput*>(info->dest);
  const std::size_t capacity = out->capacity * 2;
  auto* grown = static_cast<unsigned char*>(std::realloc(out->data, capacity));
  if (!grown) ERREXIT1(info, JERR_OUT_OF_MEMORY, 2);
  out->data = grown;
  // The whole old buffer is full when libjpeg asks for more.
  out->manager.next_output_byte = grown + out->capacity;
  out->manager.free_in_buffer = capacity - out->capacity;
  out->capacity = capacity;
  return TRUE;
}

void EndJpegOutput(j_compress_ptr info) {
  auto* out = reinterpret_cast<JpegOutput*>(info->dest);
  out->size = out->capacity - out->manager.free_in_buffer;
}

// Everything the encoder touches lives here, outside the frame that calls setjmp: a libjpeg
// error comes back by a long jump, and no local of that frame is read after it.
struct JpegJob {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  jpeg_compress_struct info;
  JpegOutput output;
  const QImage* mono;
  const PictureProgress* progress;
  JSAMPLE* row;
};

void OnJpegError(j_common_ptr info) {
  auto* job = reinterpret_cast<JpegJob*>(info->err);
  (*info->err->format_message)(info, job->message);
  std::longjmp(job->jump, 1);
}

// Nothing in here may throw: a C++ exception must not cross libjpeg's frames. The progress
// callback is called between libjpeg's calls, never from inside one.
bool CompressJpeg(JpegJob* job) noexcept {
  if (setjmp(job->jump)) {
    jpeg_destroy_compress(&job->info);
    return false;
  }
  jpeg_compress_struct* info = &job->info;
  info->err = jpeg_std_error(&job->manager);
  job->manager.error_exit = OnJpegError;
  jpeg_create_compress(info);
  job->output.manager.init_destination = StartJpegOutput;
  job->output.manager.empty_output_buffer = GrowJpegOutput;
  job->output.manager.term_destination = EndJpegOutput;
  info->dest = &job->output.manager;
  const int w = job->mono->width(), h = job->mono->height();
  info->image_width = static_cast<JDIMENSION>(w);
  info->image_height = static_cast<JDIMENSION>(h);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  jpeg_set_defaults(info);  // baseline, not progressive
  jpeg_set_quality(info, 90, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    const int y = static_cast<int>(info->next_scanline);
    // The bar is only a courtesy: whatever goes wrong in it must not unwind through here.
    try {
      if (*job->progress) (*job->progress)(static_cast<int>(static_cast<long long>(y) * 100 / h));
    } catch (...) {
    }
    const uchar* line = job->mono->constScanLine(y);
    for (int x = 0; x < w; ++x) {
      const JSAMPLE v = IsBlack(line, x) ? 0 : 255;
      job->row[3 * x] = job->row[3 * x + 1] = job->row[3 * x + 2] = v;
    }
    JSAMPROW rows[1] = {job->row};
    jpeg_write_scanlines(info, rows, 1);
  }
  jpeg_finish_compress(info);
  jpeg_destroy_compress(info);
  return true;
}

QByteArray EncodeJpeg(const QImage& mono, const PictureProgress& progress, QString* error) {
  if (const QString problem = PictureSizeProblem(mono.width(), mono.height(), PictureType::Jpeg);
      !problem.isEmpty()) {
    if (error) *error = problem;
    return {};
  }
  std::vector<JSAMPLE> row(static_cast<std::size_t>(mono.width()) * 3);
  auto job = std::make_unique<JpegJob>();
  job->mono = &mono;
  job->progress = &progress;
  job->row = row.data();
  const bool ok = CompressJpeg(job.get());
  QByteArray bytes;
  if (ok) {
    try {
      bytes = QByteArray(reinterpret_cast<const char*>(job->output.data),
                         static_cast<qsizetype>(job->output.size));
    } catch (...) {
      std::free(job->output.data);
      throw;
    }
  }
  std::free(job->output.data);
  if (!ok) {
    if (error) *error = QString("JPEG encoder: %1").arg(QString::fromLocal8Bit(job->message));
    return {};
  }
  if (progress) progress(100);
  return bytes;
}

// ---- GIF through giflib --------------------------------------------------------------------

// Called from inside giflib: no exception may leave it. A short count makes giflib fail with
// a write error, which the encoder then reports.
int WriteToByteArray(GifFileType* gif, const GifByteType* data, int length) noexcept {
  try {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
  } catch (...) {
    return 0;
  }
}

QByteArray EncodeGif(const QImage& mono, const PictureProgress& progress, QString* error) {
  const int w = mono.width(), h = mono.height();
  if (const QString problem = PictureSizeProblem(w, h, PictureType::Gif); !problem.isEmpty()) {
    if (error) *error = problem;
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

// ---- Windows bitmap, 1 bit per pixel -------------------------------------------------------

void PutLE(QByteArray& b, qsizetype at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The file header, the 40-byte info header and the two-colour table, then the rows bottom
// up, each padded with zero bytes to a multiple of four.
QByteArray EncodeBitmap(const QImage& mono, const PictureProgress& progress) {
  const int w = mono.width(), h = mono.height();
  const qsizetype rowBytes = (w + 7) / 8;
  const qsizetype stride = ((static_cast<qsizetype>(w) + 31) / 32) * 4;
  const qsizetype headers = 14 + 40 + 2 * 4;
  const qsizetype total = headers + stride * h;
  if (progress) progress(0);
  QByteArray b(total, '\0');
  b[0] = 'B';
  b[1] = 'M';
  PutLE(b, 2, static_cast<std::uint32_t>(total), 4);
  PutLE(b, 10, static_cast<std::uint32_t>(headers), 4);
  PutLE(b, 14, 40, 4);
  PutLE(b, 18, static_cast<std::uint32_t>(w), 4);
  PutLE(b, 22, static_cast<std::uint32_t>(h), 4);
  PutLE(b, 26, 1, 2);  // planes
  PutLE(b, 28, 1, 2);  // bits per pixel
  PutLE(b, 34, static_cast<std::uint32_t>(stride * h), 4);
  PutLE(b, 38, static_cast<std::uint32_t>(mono.dotsPerMeterX()), 4);
  PutLE(b, 42, static_cast<std::uint32_t>(mono.dotsPerMeterY()), 4);
  PutLE(b, 46, 2, 4);  // colours used
  PutLE(b, 50, 2, 4);  // colours important
  for (int i = 0; i < 2; ++i) {
    const QRgb c = mono.color(i);
    b[54 + 4 * i] = static_cast<char>(qBlue(c));
    b[55 + 4 * i] = static_cast<char>(qGreen(c));
    b[56 + 4 * i] = static_cast<char>(qRed(c));
  }
  char* out = b.data() + headers;
  for (int y = h - 1; y >= 0; --y, out += stride)
    std::memcpy(out, mono.constScanLine(y), static_cast<std::size_t>(rowBytes));
  if (progress) progress(100);
  return b;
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
      return EncodeBitmap(mono, progress);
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
  QByteArray bytes;
  try {
    bytes = EncodePicture(mono, type, progress, error);
  } catch (const std::bad_alloc&) {
    if (error) *error = kNoMemoryToSave;
    return false;
  }
  if (bytes.isEmpty()) return false;
  std::string reason;
  if (!platform::WriteFileAtomically(QFile::encodeName(fileName).toStdString(),
                                     std::string_view(bytes.constData(), bytes.size()), reason)) {
    if (error)
      *error = QString("Cannot write \"%1\": %2").arg(fileName, QString::fromLocal8Bit(reason));
    return false;
  }
  return true;
}

}  // namespace ramiflor
