#pragma once
// Picture files: the surface copied into a monochrome bitmap and written as a Windows
// bitmap (1 bit per pixel), a JPEG (quality 90, colour, baseline), a GIF, or a PNG.

#include <QImage>
#include <QString>
#include <functional>

namespace ramiflor {

// Percentage done, 0 to 100; called as the work goes on.
using PictureProgress = std::function<void(int percent)>;

enum class PictureType { Bitmap = 1, Jpeg = 2, Gif = 3, Png = 4 };

// The largest sides the formats hold, and the most pixels a picture may have at all (its
// 8-bit surface then takes 256 MB).
inline constexpr int kGifMaxSide = 65535;
inline constexpr int kJpegMaxSide = 65500;
inline constexpr long long kMaxPicturePixels = 256ll * 1024 * 1024;

// Why a picture of this size cannot be made in this type, or empty when it can. Checked
// before any work is done for it.
QString PictureSizeProblem(long long width, long long height, PictureType type);

// The message when memory does not suffice to copy, encode or write a picture.
inline constexpr const char* kNoMemoryToSave = "There is not enough memory to save the picture.";

// The picture types of the turtle window's save dialog, in filter order (index 1 Bitmap,
// 2 JPEG, 3 GIF), and their extensions.
inline constexpr const char* PictureSaveFilter =
    "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|GIF(*.gif)|*.gif";
QString PictureExtension(PictureType type);  // ".bmp", ".jpg", ".gif", ".png"

// The file name to write: the chosen name when it is longer than four characters and ends in
// the type's extension (in any case), otherwise the chosen name with the lower-case
// extension appended ("a.bmp" saved as GIF becomes "a.bmp.gif").
QString TargetFileName(const QString& chosen, PictureType type);

// The type a file name's extension names (any case), if any.
bool PictureTypeOfFile(const QString& fileName, PictureType& type);

// Copies a picture into a 1-bit black-and-white image (colour 0 black, 1 white), column by
// column, reporting x * 100 / width before each column.
QImage MonochromeCopy(const QImage& picture, const PictureProgress& progress = {});

// Encodes the monochrome picture as the type's file content. Empty on failure, with the
// reason in *error.
QByteArray EncodePicture(const QImage& mono, PictureType type, const PictureProgress& progress,
                         QString* error);

// Encodes and writes the file; the old file is replaced only when the whole new one has been
// written. False with the reason in *error.
bool WritePicture(const QImage& mono, PictureType type, const QString& fileName,
                  const PictureProgress& progress, QString* error);

}  // namespace ramiflor
