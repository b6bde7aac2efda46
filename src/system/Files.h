#pragma once
// Reading and writing whole files as bytes, the way every document and picture of the
// program goes to and from the disk. Free of any UI toolkit: the windows and ramiflor-cli
// use the same two calls.
//
// Reading takes regular files only (a device, a pipe or a folder is no document: it is
// opened without blocking and turned away before a byte is read) and at most a size limit.
// Writing never destroys the old file: the new content goes to a temporary file beside it,
// every write, the flush to disk and the close are checked, and only then does the new
// file take the old one's name. Any failure leaves the old file as it was and no temporary
// file behind. Failures come back as the system's own words ("No space left on device").

#include <cstdint>
#include <string>
#include <string_view>

namespace ramiflor::platform {

// The largest document that is read: 256 MB.
inline constexpr std::uint64_t DefaultReadLimit = 256ull * 1024 * 1024;

// "256 MB", "12 KB", "300 bytes": a size as a user reads it (units of 1024).
std::string SizeText(std::uint64_t bytes);

// Reads the whole regular file at `path` (bytes, in the system's own encoding). False with
// the reason in `error` when it cannot be opened, is not a regular file, is larger than
// `limit`, cannot be read to its end, or memory does not suffice.
bool ReadFileBytes(const std::string& path, std::uint64_t limit, std::string& bytes,
                   std::string& error);

// Reads an open descriptor (standard input: 0) to its end, at most `limit` bytes.
bool ReadDescriptorBytes(int fd, std::uint64_t limit, std::string& bytes, std::string& error);

// Replaces the file at `path` by `bytes` (see above). A link is followed: the file it
// names is replaced. An existing file keeps its permissions; a new one gets the usual
// ones for new files.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// True when the two names lead to the same existing file (through links, too).
bool SameFile(const std::string& a, const std::string& b);

// True when the descriptor is a terminal (standard output: 1).
bool IsTerminal(int fd);

}  // namespace ramiflor::platform
