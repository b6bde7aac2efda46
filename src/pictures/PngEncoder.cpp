// PNG files through libpng (see PictureEncoders.h).
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "pictures/PictureEncoders.h"

namespace ramiflor {

namespace {

// Everything the encoder touches lives here, outside the frame that calls setjmp, as for
// JPEG: a libpng error comes back by a long jump.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string* bytes = nullptr;
  bool outOfMemory = false;
  char message[200] = {};
  int width = 0, height = 0;
  int bitDepth = 1;  // of the palette's indexes, or of each colour
  int colorType = PNG_COLOR_TYPE_PALETTE;
  const png_color* palette = nullptr;
  int colours = 0;
  // Row y of the picture as the PNG stores it.
  const std::uint8_t* (*row)(const void* picture, int y) noexcept = nullptr;
  const void* picture = nullptr;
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

// A palette (or RGB) PNG with the bitmap's resolution. Nothing in here may throw.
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
  const int w = job->width, h = job->height;
  png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h),
               job->bitDepth, job->colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  if (job->palette) png_set_PLTE(job->png, job->info, job->palette, job->colours);
  png_set_pHYs(job->png, job->info, kPictureDotsPerMeter, kPictureDotsPerMeter,
               PNG_RESOLUTION_METER);
  png_write_info(job->png, job->info);
  for (int y = 0; y < h; ++y) {
    try {
      if (*job->progress) (*job->progress)(static_cast<int>(static_cast<long long>(y) * 100 / h));
    } catch (...) {
    }
    // libpng reads the row and does not change it.
    png_write_row(job->png, const_cast<png_bytep>(job->row(job->picture, y)));
  }
  png_write_end(job->png, job->info);
  png_destroy_write_struct(&job->png, &job->info);
  return true;
}

system::TResult<std::string> EncodePng(PngJob& job, const PictureProgress& progress) {
  std::string bytes;
  job.bytes = &bytes;
  job.progress = &progress;
  if (!CompressPng(&job)) {
    if (job.outOfMemory) throw std::bad_alloc();
    return system::Failure(std::string("PNG encoder: ") + job.message);
  }
  if (progress) progress(100);
  return bytes;
}

}  // namespace

// One-bit palette PNG, black then white: what the program wrote before it had an encoder of
// its own.
system::TResult<std::string> EncodePng(const MonoPicture& mono, const PictureProgress& progress) {
  static const png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
  auto job = std::make_unique<PngJob>();
  job->width = mono.Width();
  job->height = mono.Height();
  job->bitDepth = 1;
  job->palette = palette;
  job->colours = 2;
  job->row = [](const void* picture, int y) noexcept {
    return static_cast<const MonoPicture*>(picture)->Row(y);
  };
  job->picture = &mono;
  return EncodePng(*job, progress);
}

// Eight bits a pixel and all 256 entries of the palette: the indexes are the surface's bytes.
system::TResult<std::string> EncodeColorPng(const PictureSurface& surface,
                                            const PictureProgress& progress) {
  png_color palette[256];
  const TPalette& colours = *surface.Palette();
  for (std::size_t i = 0; i < colours.size(); ++i)
    palette[i] = {colours[i].r, colours[i].g, colours[i].b};
  auto job = std::make_unique<PngJob>();
  job->width = surface.Width();
  job->height = surface.Height();
  job->bitDepth = 8;
  job->palette = palette;
  job->colours = 256;
  job->row = [](const void* picture, int y) noexcept {
    return static_cast<const PictureSurface*>(picture)->Row(y);
  };
  job->picture = &surface;
  return EncodePng(*job, progress);
}

// Eight bits a colour, three colours a pixel, rows without padding.
system::TResult<std::string> EncodeRgbPng(const std::uint8_t* pixels, int width, int height,
                                          const PictureProgress& progress) {
  struct TRows {
    const std::uint8_t* pixels;
    std::size_t stride;
  } rows{pixels, static_cast<std::size_t>(width) * 3};
  auto job = std::make_unique<PngJob>();
  job->width = width;
  job->height = height;
  job->bitDepth = 8;
  job->colorType = PNG_COLOR_TYPE_RGB;
  job->row = [](const void* picture, int y) noexcept {
    const auto* r = static_cast<const TRows*>(picture);
    return r->pixels + r->stride * static_cast<std::size_t>(y);
  };
  job->picture = &rows;
  return EncodePng(*job, progress);
}

}  // namespace ramiflor
