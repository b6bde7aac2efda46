#include "pictures/PictureWriters.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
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
#include <png.h>

namespace ramiflor {

const char* PictureExtension(PictureType type) {
  switch (type) {
    case PictureType::Bitmap:
      return ".bmp";
    case PictureType::Jpeg:
      return ".jpg";
    case PictureType::Gif:
      return ".gif";
    case PictureType::Png:
      return ".png";
    case PictureType::Svg:
      return ".svg";
  }
  return ".bmp";
}

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A name longer than the extension that ends in it, in any case.
bool EndsInExtension(const std::string& name, PictureType type) {
  const char* extension = PictureExtension(type);
  const std::size_t n = std::strlen(extension);
  if (name.size() <= n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (LowerAscii(name[name.size() - n + i]) != extension[i]) return false;
  return true;
}
}  // namespace

std::string TargetFileName(const std::string& chosen, PictureType type) {
  return EndsInExtension(chosen, type) ? chosen : chosen + PictureExtension(type);
}

bool PictureTypeOfFile(const std::string& fileName, PictureType& type) {
  for (PictureType t :
       {PictureType::Bitmap, PictureType::Jpeg, PictureType::Gif, PictureType::Png}) {
    if (EndsInExtension(fileName, t)) {
      type = t;
      return true;
    }
  }
  return false;
}

std::string PictureSizeProblem(long long width, long long height, PictureType type) {
  if (width < 1 || height < 1) return "A picture must be at least 1 pixel wide and high.";
  const int side = type == PictureType::Gif    ? kGifMaxSide
                   : type == PictureType::Jpeg ? kJpegMaxSide
                                               : 0;
  if (side > 0 && (width > side || height > side))
    return std::string("A ") + (type == PictureType::Gif ? "GIF" : "JPEG") +
           " picture can be at most " + std::to_string(side) + " pixels wide and high.";
  if (width > kMaxPicturePixels / height)
    return "A picture can have at most " + std::to_string(kMaxPicturePixels) + " pixels; " +
           std::to_string(width) + "x" + std::to_string(height) + " is " +
           std::to_string(width * height) + ".";
  return {};
}

bool MonoPicture::Allocate(int width, int height) {
  FBits.reset();
  FStride = 0;
  FWidth = FHeight = 0;
  if (width <= 0 || height <= 0) return false;
  const std::ptrdiff_t stride = (std::ptrdiff_t{width} + 31) / 32 * 4;
  if (stride > PTRDIFF_MAX / height) return false;
  FBits.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(stride * height)]);
  if (!FBits) return false;
  FStride = stride;
  FWidth = width;
  FHeight = height;
  // White: every bit of the row's bytes set, the bytes past them zero.
  const std::size_t used = (static_cast<std::size_t>(width) + 7) / 8;
  for (int y = 0; y < height; ++y) {
    std::memset(Row(y), 0xff, used);
    std::memset(Row(y) + used, 0, static_cast<std::size_t>(stride) - used);
  }
  return true;
}

MonoPicture MonochromeCopy(const std::uint8_t* grey, int width, int height, std::ptrdiff_t stride,
                           const PictureProgress& progress) {
  MonoPicture mono;
  if (!grey || !mono.Allocate(width, height)) return mono;
  for (int x = 0; x < width; ++x) {
    if (progress) progress(static_cast<int>(static_cast<long long>(x) * 100 / width));
    const std::uint8_t* pixel = grey + x;
    for (int y = 0; y < height; ++y, pixel += stride)
      if (*pixel < 128) mono.SetBlack(x, y);
  }
  return mono;
}

namespace {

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
  const MonoPicture* mono;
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
  const int w = job->mono->Width(), h = job->mono->Height();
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
    for (int x = 0; x < w; ++x) {
      const JSAMPLE v = job->mono->IsBlack(x, y) ? 0 : 255;
      job->row[3 * x] = job->row[3 * x + 1] = job->row[3 * x + 2] = v;
    }
    JSAMPROW rows[1] = {job->row};
    jpeg_write_scanlines(info, rows, 1);
  }
  jpeg_finish_compress(info);
  jpeg_destroy_compress(info);
  return true;
}

std::string EncodeJpeg(const MonoPicture& mono, const PictureProgress& progress,
                       std::string* error) {
  if (const std::string problem =
          PictureSizeProblem(mono.Width(), mono.Height(), PictureType::Jpeg);
      !problem.empty()) {
    if (error) *error = problem;
    return {};
  }
  std::vector<JSAMPLE> row(static_cast<std::size_t>(mono.Width()) * 3);
  auto job = std::make_unique<JpegJob>();
  job->mono = &mono;
  job->progress = &progress;
  job->row = row.data();
  const bool ok = CompressJpeg(job.get());
  std::string bytes;
  if (ok) {
    try {
      bytes.assign(reinterpret_cast<const char*>(job->output.data), job->output.size);
    } catch (...) {
      std::free(job->output.data);
      throw;
    }
  }
  std::free(job->output.data);
  if (!ok) {
    if (error) *error = std::string("JPEG encoder: ") + job->message;
    return {};
  }
  if (progress) progress(100);
  return bytes;
}

// ---- GIF through giflib --------------------------------------------------------------------

// Called from inside giflib: no exception may leave it. A short count makes giflib fail with
// a write error, which the encoder then reports.
int WriteToString(GifFileType* gif, const GifByteType* data, int length) noexcept {
  try {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
  } catch (...) {
    return 0;
  }
}

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF encoder: ") + (text ? text : "unknown error");
}

std::string EncodeGif(const MonoPicture& mono, const PictureProgress& progress,
                      std::string* error) {
  const int w = mono.Width(), h = mono.Height();
  if (const std::string problem = PictureSizeProblem(w, h, PictureType::Gif); !problem.empty()) {
    if (error) *error = problem;
    return {};
  }
  std::string bytes;
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToString, &code);
  if (!gif) {
    if (error) *error = GifError(code);
    return {};
  }
  const auto fail = [&](int c) {
    int closeCode = 0;
    EGifCloseFile(gif, &closeCode);
    if (error) *error = GifError(c);
    return std::string();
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
    for (int x = 0; x < w; ++x) line[x] = mono.IsBlack(x, y) ? 0 : 1;
    if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) return fail(gif->Error);
  }
  if (EGifCloseFile(gif, &code) == GIF_ERROR) {
    if (error) *error = GifError(code);
    return {};
  }
  if (progress) progress(100);
  return bytes;
}

// ---- Windows bitmap, 1 bit per pixel -------------------------------------------------------

void PutLE(std::string& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The file header, the 40-byte info header and the two-colour table (black, white), then the
// rows bottom up, each padded with zero bytes to a multiple of four: the monochrome picture's
// rows as they are.
std::string EncodeBitmap(const MonoPicture& mono, const PictureProgress& progress) {
  const int w = mono.Width(), h = mono.Height();
  const std::size_t stride = static_cast<std::size_t>(mono.Stride());
  const std::size_t headers = 14 + 40 + 2 * 4;
  const std::size_t total = headers + stride * static_cast<std::size_t>(h);
  if (progress) progress(0);
  std::string b(total, '\0');
  b[0] = 'B';
  b[1] = 'M';
  PutLE(b, 2, static_cast<std::uint32_t>(total), 4);
  PutLE(b, 10, static_cast<std::uint32_t>(headers), 4);
  PutLE(b, 14, 40, 4);
  PutLE(b, 18, static_cast<std::uint32_t>(w), 4);
  PutLE(b, 22, static_cast<std::uint32_t>(h), 4);
  PutLE(b, 26, 1, 2);  // planes
  PutLE(b, 28, 1, 2);  // bits per pixel
  PutLE(b, 34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(h)), 4);
  PutLE(b, 38, kPictureDotsPerMeter, 4);
  PutLE(b, 42, kPictureDotsPerMeter, 4);
  PutLE(b, 46, 2, 4);  // colours used
  PutLE(b, 50, 2, 4);  // colours important
  // Black is all zero already; white is blue, green, red 255 and a zero byte.
  b[58] = b[59] = b[60] = static_cast<char>(0xff);
  char* out = b.data() + headers;
  for (int y = h - 1; y >= 0; --y, out += stride) std::memcpy(out, mono.Row(y), stride);
  if (progress) progress(100);
  return b;
}

// ---- PNG through libpng --------------------------------------------------------------------

// Everything the encoder touches lives here, outside the frame that calls setjmp, as for
// JPEG: a libpng error comes back by a long jump.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string* bytes = nullptr;
  bool outOfMemory = false;
  char message[200] = {};
  const MonoPicture* mono = nullptr;
  const PictureProgress* progress = nullptr;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message ? message : "error");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Called from inside libpng: no exception may leave it.
void WritePngData(png_structp png, png_bytep data, png_size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  try {
    job->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    job->outOfMemory = true;
  }
  // Outside the handler: the long jump must not leave a caught exception behind.
  if (job->outOfMemory) png_error(png, "out of memory");
}

void FlushPngData(png_structp) {}

// One-bit palette PNG, black then white, with the bitmap's resolution: what the program
// wrote before it had an encoder of its own. Nothing in here may throw.
bool CompressPng(PngJob* job) noexcept {
  job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning);
  if (!job->png) {
    std::snprintf(job->message, sizeof job->message, "cannot start the encoder");
    return false;
  }
  job->info = png_create_info_struct(job->png);
  if (!job->info) {
    png_destroy_write_struct(&job->png, nullptr);
    std::snprintf(job->message, sizeof job->message, "cannot start the encoder");
    return false;
  }
  if (setjmp(png_jmpbuf(job->png))) {
    png_destroy_write_struct(&job->png, &job->info);
    return false;
  }
  png_set_write_fn(job->png, job, WritePngData, FlushPngData);
  const int w = job->mono->Width(), h = job->mono->Height();
  png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 1,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
  png_set_PLTE(job->png, job->info, palette, 2);
  png_set_pHYs(job->png, job->info, kPictureDotsPerMeter, kPictureDotsPerMeter,
               PNG_RESOLUTION_METER);
  png_write_info(job->png, job->info);
  for (int y = 0; y < h; ++y) {
    try {
      if (*job->progress) (*job->progress)(static_cast<int>(static_cast<long long>(y) * 100 / h));
    } catch (...) {
    }
    // libpng reads the row and does not change it.
    png_write_row(job->png, const_cast<png_bytep>(job->mono->Row(y)));
  }
  png_write_end(job->png, job->info);
  png_destroy_write_struct(&job->png, &job->info);
  return true;
}

std::string EncodePng(const MonoPicture& mono, const PictureProgress& progress,
                      std::string* error) {
  std::string bytes;
  auto job = std::make_unique<PngJob>();
  job->bytes = &bytes;
  job->mono = &mono;
  job->progress = &progress;
  if (!CompressPng(job.get())) {
    if (job->outOfMemory) throw std::bad_alloc();
    if (error) *error = std::string("PNG encoder: ") + job->message;
    return {};
  }
  if (progress) progress(100);
  return bytes;
}

}  // namespace

std::string EncodePicture(const MonoPicture& mono, PictureType type,
                          const PictureProgress& progress, std::string* error) {
  if (mono.Empty()) {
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
      return EncodePng(mono, progress, error);
    case PictureType::Svg:
      if (error) *error = "An SVG picture is drawn as lines, not encoded from pixels.";
      return {};
  }
  return {};
}

bool WritePicture(const MonoPicture& mono, PictureType type, const std::string& fileName,
                  const PictureProgress& progress, std::string* error) {
  std::string bytes;
  try {
    bytes = EncodePicture(mono, type, progress, error);
  } catch (const std::bad_alloc&) {
    if (error) *error = kNoMemoryToSave;
    return false;
  }
  if (bytes.empty()) return false;
  std::string reason;
  if (!platform::WriteFileAtomically(fileName, bytes, reason)) {
    if (error) *error = "Cannot write \"" + fileName + "\": " + reason;
    return false;
  }
  return true;
}

}  // namespace ramiflor
