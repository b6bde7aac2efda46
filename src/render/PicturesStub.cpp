// Keeps the pictures library non-empty while its first sources are written.
namespace ramiflor::detail {
int PicturesLibraryAnchor = 0;
}
