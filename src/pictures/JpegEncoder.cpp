// JPEG files through libjpeg (see PictureEncoders.h).
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pictures/PictureEncoders.h"

// libjpeg's header needs the standard types declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace ramiflor {

namespace {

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
  int width, height;
  // Fills row y of the picture with red, green and blue samples; it must not throw.
  void (*fillRow)(const void* picture, int y, int width, JSAMPLE* row) noexcept;
  const void* picture;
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
  const int w = job->width, h = job->height;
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
    job->fillRow(job->picture, y, w, job->row);
    JSAMPROW rows[1] = {job->row};
    jpeg_write_scanlines(info, rows, 1);
  }
  jpeg_finish_compress(info);
  jpeg_destroy_compress(info);
  return true;
}

void MonoJpegRow(const void* picture, int y, int width, JSAMPLE* row) noexcept {
  const auto* mono = static_cast<const MonoPicture*>(picture);
  for (int x = 0; x < width; ++x) {
    const JSAMPLE v = mono->IsBlack(x, y) ? 0 : 255;
    row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
  }
}

void ColorJpegRow(const void* picture, int y, int width, JSAMPLE* row) noexcept {
  const auto* surface = static_cast<const PictureSurface*>(picture);
  const TPalette& palette = *surface->Palette();
  const std::uint8_t* pixel = surface->Row(y);
  for (int x = 0; x < width; ++x, row += 3) {
    const TRgb& c = palette[pixel[x]];
    row[0] = c.r;
    row[1] = c.g;
    row[2] = c.b;
  }
}

// Colour, quality 90, baseline, whatever the picture: fillRow gives its rows in RGB.
system::TResult<std::string> EncodeJpeg(int width, int height,
                                        void (*fillRow)(const void*, int, int, JSAMPLE*) noexcept,
                                        const void* picture, const PictureProgress& progress) {
  if (const std::string problem = PictureSizeProblem(width, height, PictureType::Jpeg);
      !problem.empty())
    return system::Failure(problem);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  auto job = std::make_unique<JpegJob>();
  job->width = width;
  job->height = height;
  job->fillRow = fillRow;
  job->picture = picture;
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
  if (!ok) return system::Failure(std::string("JPEG encoder: ") + job->message);
  if (progress) progress(100);
  return bytes;
}

}  // namespace

system::TResult<std::string> EncodeJpeg(const MonoPicture& mono, const PictureProgress& progress) {
  return EncodeJpeg(mono.Width(), mono.Height(), MonoJpegRow, &mono, progress);
}

system::TResult<std::string> EncodeColorJpeg(const PictureSurface& surface,
                                             const PictureProgress& progress) {
  return EncodeJpeg(surface.Width(), surface.Height(), ColorJpegRow, &surface, progress);
}

}  // namespace ramiflor
