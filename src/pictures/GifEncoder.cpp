// GIF files through giflib (see PictureEncoders.h).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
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

// The palette as a GIF colour table of 256 entries.
void ColourTable(const TPalette& palette, GifColorType (&colours)[256]) {
  for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
    colours[i] = {palette[i].r, palette[i].g, palette[i].b};
}

// A GIF file that goes into `bytes`, its screen w x h with the colour table as the global one
// (colourResolution bits a primary in the original, background the index of the screen's
// background); GIF89a when it is to carry extensions. Null, with the reason, when giflib fails.
GifFileType* OpenScreen(std::string& bytes, int w, int h, const GifColorType* colours, int count,
                        int colourResolution, int background, bool gif89, std::string& why) {
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToString, &code);
  if (!gif) {
    why = GifError(code);
    return nullptr;
  }
  if (gif89) EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(count, colours);
  code = E_GIF_ERR_NOT_ENOUGH_MEM;
  if (map) {
    const int screen = EGifPutScreenDesc(gif, w, h, colourResolution, background, map);
    GifFreeMapObject(map);
    if (screen != GIF_ERROR) return gif;
    code = gif->Error;
  }
  int closeCode = 0;
  EGifCloseFile(gif, &closeCode);
  why = GifError(code);
  return nullptr;
}

// A GIF of one image with the colour table as the global one (see OpenScreen); fillLine gives
// row y's indexes.
template <typename FillLine>
system::TResult<std::string> EncodeGif(int w, int h, const GifColorType* colours, int count,
                                       int colourResolution, int background,
                                       const FillLine& fillLine, const PictureProgress& progress) {
  if (const std::string problem = PictureSizeProblem(w, h, PictureType::Gif); !problem.empty())
    return system::Failure(problem);
  std::string bytes, why;
  GifFileType* gif =
      OpenScreen(bytes, w, h, colours, count, colourResolution, background, false, why);
  if (!gif) return system::Failure(why);
  int code = 0;
  const auto fail = [&](int c) {
    int closeCode = 0;
    EGifCloseFile(gif, &closeCode);
    return system::Failure(GifError(c));
  };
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
  ColourTable(*surface.Palette(), colours);
  const std::size_t w = static_cast<std::size_t>(surface.Width());
  // giflib may change the line it is given, so it gets a copy of the row.
  return EncodeGif(
      surface.Width(), surface.Height(), colours, 256, 8, 0,
      [&](int y, GifPixelType* line) { std::memcpy(line, surface.Row(y), w); }, progress);
}

struct TGifAnimation::TState {
  std::string bytes;
  GifFileType* gif = nullptr;
  int width = 0, height = 0;
  bool colour = false;
  std::string failed;  // the first fault; the animation stops there

  ~TState() {
    int code = 0;
    if (gif) EGifCloseFile(gif, &code);
  }
  system::TResult<void> Fail(const std::string& why) {
    if (failed.empty()) failed = why;
    return system::Failure(failed);
  }
  // The screen of the first frame: its size and colour table, and the loop that repeats it.
  system::TResult<void> Open(const PictureSurface& surface) {
    width = surface.Width();
    height = surface.Height();
    colour = surface.Palette() != nullptr;
    GifColorType colours[256] = {};
    if (colour)
      ColourTable(*surface.Palette(), colours);
    else
      colours[1] = {255, 255, 255};
    std::string why;
    gif = OpenScreen(bytes, width, height, colours, colour ? 256 : 2, colour ? 8 : 1,
                     colour ? 0 : 1, true, why);
    if (!gif) return Fail(why);
    // The application extension that browsers read as "repeat for ever" (a count of 0).
    static const unsigned char netscape[] = "NETSCAPE2.0";
    static const unsigned char loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
      return Fail(GifError(gif->Error));
    return {};
  }
};

TGifAnimation::TGifAnimation() : F(std::make_unique<TState>()) {}
TGifAnimation::~TGifAnimation() = default;

system::TResult<void> TGifAnimation::AddFrame(const PictureSurface& surface, int delay) {
  if (!F->failed.empty()) return system::Failure(F->failed);
  if (surface.Empty()) return F->Fail("GIF encoder: an empty picture");
  if (!F->gif) {
    if (const std::string problem =
            PictureSizeProblem(surface.Width(), surface.Height(), PictureType::Gif);
        !problem.empty())
      return F->Fail(problem);
    if (auto opened = F->Open(surface); !opened) return opened;
  }
  GifFileType* const gif = F->gif;
  if (surface.Width() != F->width || surface.Height() != F->height)
    return F->Fail("GIF encoder: every frame must be the size of the first");
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = std::max(0, std::min(delay, 65535));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, F->width, F->height, false, nullptr) == GIF_ERROR)
    return F->Fail(GifError(gif->Error));
  std::vector<GifPixelType> line(static_cast<std::size_t>(F->width));
  const bool colour = F->colour;
  for (int y = 0; y < F->height; ++y) {
    const std::uint8_t* row = surface.Row(y);
    // In colour the pixels are the palette's indexes; in black and white 0 is black and
    // anything else white (entry 1).
    for (int x = 0; x < F->width; ++x) line[x] = colour ? row[x] : row[x] != 0;
    if (EGifPutLine(gif, line.data(), F->width) == GIF_ERROR) return F->Fail(GifError(gif->Error));
  }
  return {};
}

system::TResult<std::string> TGifAnimation::Finish() {
  if (!F->failed.empty()) return system::Failure(F->failed);
  if (!F->gif) return system::Failure("GIF encoder: an animation without a frame");
  int code = 0;
  const int closed = EGifCloseFile(F->gif, &code);
  F->gif = nullptr;
  if (closed == GIF_ERROR) return system::Failure(GifError(code));
  return std::move(F->bytes);
}

}  // namespace ramiflor
