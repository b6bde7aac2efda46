// GIF files through giflib (see PictureEncoders.h).
#include <gif_lib.h>

#include <cstring>
#include <string>
#include <vector>

#include "pictures/PictureEncoders.h"

namespace ramiflor {

namespace {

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

// A GIF of one image with the colour table as the global one (colourResolution bits a primary
// in the original, background the index of the screen's background); fillLine gives row y's
// indexes.
template <typename FillLine>
system::TResult<std::string> EncodeGif(int w, int h, const GifColorType* colours, int count,
                                       int colourResolution, int background,
                                       const FillLine& fillLine, const PictureProgress& progress) {
  if (const std::string problem = PictureSizeProblem(w, h, PictureType::Gif); !problem.empty())
    return system::Failure(problem);
  std::string bytes;
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToString, &code);
  if (!gif) return system::Failure(GifError(code));
  const auto fail = [&](int c) {
    int closeCode = 0;
    EGifCloseFile(gif, &closeCode);
    return system::Failure(GifError(c));
  };
  ColorMapObject* map = GifMakeMapObject(count, colours);
  if (!map) return fail(E_GIF_ERR_NOT_ENOUGH_MEM);
  const int screen = EGifPutScreenDesc(gif, w, h, colourResolution, background, map);
  GifFreeMapObject(map);
  if (screen == GIF_ERROR) return fail(gif->Error);
  if (EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR) return fail(gif->Error);
  std::vector<GifPixelType> line(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    if (progress) progress(static_cast<int>(static_cast<long long>(y) * 100 / h));
    fillLine(y, line.data());
    if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) return fail(gif->Error);
  }
  if (EGifCloseFile(gif, &code) == GIF_ERROR) return system::Failure(GifError(code));
  if (progress) progress(100);
  return bytes;
}

}  // namespace

system::TResult<std::string> EncodeGif(const MonoPicture& mono, const PictureProgress& progress) {
  const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  const int w = mono.Width();
  return EncodeGif(
      w, mono.Height(), colours, 2, 1, 1,
      [&](int y, GifPixelType* line) {
        for (int x = 0; x < w; ++x) line[x] = mono.IsBlack(x, y) ? 0 : 1;
      },
      progress);
}

// 8 bits a pixel, the palette as the global colour table; the background is entry 0.
system::TResult<std::string> EncodeColorGif(const PictureSurface& surface,
                                            const PictureProgress& progress) {
  GifColorType colours[256];
  const TPalette& palette = *surface.Palette();
  for (std::size_t i = 0; i < palette.size(); ++i)
    colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  const std::size_t w = static_cast<std::size_t>(surface.Width());
  // giflib may change the line it is given, so it gets a copy of the row.
  return EncodeGif(
      surface.Width(), surface.Height(), colours, 256, 8, 0,
      [&](int y, GifPixelType* line) { std::memcpy(line, surface.Row(y), w); }, progress);
}

}  // namespace ramiflor
