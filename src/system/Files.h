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
#include <functional>
#include <string>
#include <string_view>

#include "system/Result.h"

namespace ramiflor::system {

// The largest document that is read: 256 MB.
inline constexpr std::uint64_t DefaultReadLimit = 256ull * 1024 * 1024;

// "256 MB", "12 KB", "300 bytes": a size as a user reads it (units of 1024).
std::string SizeText(std::uint64_t bytes);

// Reads the whole regular file at `path` (bytes, in the system's own encoding). Fails, with
// the reason, when it cannot be opened, is not a regular file, is larger than `limit`, cannot
// be read to its end, or memory does not suffice.
TResult<std::string> ReadFileBytes(const std::string& path, std::uint64_t limit);

// Reads an open descriptor (standard input: 0) to its end, at most `limit` bytes.
TResult<std::string> ReadDescriptorBytes(int fd, std::uint64_t limit);

// Replaces the file at `path` by `bytes` (see above). Links are followed: the file they
// name is replaced, or made when it does not exist, and the links stay. An existing file
// keeps its permissions, and its owner and group where the user may set them; a new one gets
// the usual ones for new files. Refused, with the reason, and nothing written: a folder, a
// target that is not a regular file ("Not a regular file: PATH": a device, a FIFO or a
// socket is never replaced), and a file the user may not write ("Permission denied", as cp
// says; the folder's permission alone does not do).
//
// The temporary file ("FOLDER/.ramiflor-PID-XXXXXXXX.tmp", short whatever the target's
// name) is removed when SIGTERM, SIGINT or SIGHUP ends the program during the save; one that
// a process killed outright left behind goes at the next save of another process into the
// same folder.
TResult<void> WriteFileAtomically(const std::string& path, std::string_view bytes);

// Where a file's bytes go when they are made piece by piece (a large model need not be held
// whole in memory): Write takes each piece in turn. After a failure the pieces that follow are
// dropped, and Failed() says so, so that a long writer may stop early.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual bool Failed() const = 0;
};

// WriteFileAtomically for bytes made piece by piece: `produce` hands them to the sink, in
// order. The same checks and the same guarantee: the old file stays unless every byte was
// written.
TResult<void> WriteFileAtomically(const std::string& path,
                                  const std::function<void(TByteSink&)>& produce);

// True when the two names lead to the same existing file (through links, too).
bool SameFile(const std::string& a, const std::string& b);

// True when the descriptor is a terminal (standard output: 1).
bool IsTerminal(int fd);

}  // namespace ramiflor::system
