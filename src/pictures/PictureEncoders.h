#pragma once
// The encoders behind PictureWriters, a file per format: each turns a monochrome picture, or a
// surface with a palette, into the bytes of its format's file. PictureWriters checks what they
// are given (a picture that is not empty; a palette for the colour ones) before it calls them.
// Those that can fail give the reason.

#include <string>

#include "pictures/PictureSurface.h"
#include "pictures/PictureWriters.h"
#include "system/Result.h"

namespace ramiflor {

// Windows bitmaps, written directly: 1 bit a pixel, or 8 with the palette as colour table.
std::string EncodeBitmap(const MonoPicture& mono, const PictureProgress& progress);
std::string EncodeColorBitmap(const PictureSurface& surface, const PictureProgress& progress);

// JPEG through libjpeg: quality 90, baseline, three colour components.
system::TResult<std::string> EncodeJpeg(const MonoPicture& mono, const PictureProgress& progress);
system::TResult<std::string> EncodeColorJpeg(const PictureSurface& surface,
                                             const PictureProgress& progress);

// GIF through giflib: one image, with black and white or the palette as global colour table.
system::TResult<std::string> EncodeGif(const MonoPicture& mono, const PictureProgress& progress);
system::TResult<std::string> EncodeColorGif(const PictureSurface& surface,
                                            const PictureProgress& progress);

// PNG through libpng: a palette PNG of 1 bit (black, white) or 8 bits a pixel.
system::TResult<std::string> EncodePng(const MonoPicture& mono, const PictureProgress& progress);
system::TResult<std::string> EncodeColorPng(const PictureSurface& surface,
                                            const PictureProgress& progress);

}  // namespace ramiflor
