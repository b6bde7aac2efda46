#include "system/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ramiflor::platform {

namespace {

std::string SystemMessage(int code) { return std::strerror(code); }

std::string TooLarge(std::uint64_t size, std::uint64_t limit) {
  return "The file is " + SizeText(size) + ", more than the " + SizeText(limit) +
         " a document may have";
}

const char* const kNoMemory = "Not enough memory to read the file";

// A name beside `path` that no file has yet.
std::string TemporaryName(const std::string& path) {
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx~",
                static_cast<unsigned long long>(random() & 0xffffffffffffull));
  return path + suffix;
}

}  // namespace

std::string SizeText(std::uint64_t bytes) {
  const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
  int unit = 0;
  double value = static_cast<double>(bytes);
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0 || value >= 100 || value == static_cast<double>(static_cast<std::uint64_t>(value)))
    std::snprintf(text, sizeof text, "%llu %s",
                  static_cast<unsigned long long>(unit == 0 ? bytes : std::uint64_t(value)),
                  units[unit]);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

#if !defined(_WIN32)

bool ReadDescriptorBytes(int fd, std::uint64_t limit, std::string& bytes, std::string& error) {
  bytes.clear();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = SystemMessage(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = SystemMessage(EISDIR);
    return false;
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) {
    error = TooLarge(static_cast<std::uint64_t>(st.st_size), limit);
    return false;
  }
  try {
    // A regular file is read into a string of its size at once; anything else (a pipe, a
    // file whose size the system does not know) a block at a time.
    std::size_t room = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
    bytes.resize(room);
    std::size_t length = 0;
    for (;;) {
      if (length == bytes.size()) {
        if (length > limit) break;
        bytes.resize(std::min<std::uint64_t>(std::uint64_t(length) * 2, limit + 1));
      }
      const ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
      if (got < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          // A pipe opened without blocking that has nothing yet: wait for it.
          const int flags = ::fcntl(fd, F_GETFL);
          if (flags != -1 && (flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            continue;
        }
        error = SystemMessage(errno);
        bytes.clear();
        return false;
      }
      if (got == 0) break;
      length += static_cast<std::size_t>(got);
    }
    if (length > limit) {
      error = TooLarge(length, limit);
      if (!S_ISREG(st.st_mode))
        error = "The input is more than the " + SizeText(limit) + " a document may have";
      bytes.clear();
      return false;
    }
    bytes.resize(length);
    bytes.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    std::string().swap(bytes);
    error = kNoMemory;
    return false;
  } catch (const std::length_error&) {
    std::string().swap(bytes);
    error = kNoMemory;
    return false;
  }
  return true;
}

bool ReadFileBytes(const std::string& path, std::uint64_t limit, std::string& bytes,
                   std::string& error) {
  bytes.clear();
  // Without blocking: a FIFO with no writer would otherwise hang here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = SystemMessage(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = SystemMessage(errno);
  } else if (S_ISDIR(st.st_mode)) {
    ok = false;
    error = SystemMessage(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    ok = false;
    error = "Not a regular file: a device, a pipe or a socket is no document";
  } else {
    ok = ReadDescriptorBytes(fd, limit, bytes, error);
  }
  ::close(fd);
  return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  // A link is followed, so that the file it names is replaced and the link stays.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = SystemMessage(EISDIR);
    return false;
  }

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = SystemMessage(errno);
    return false;
  }
  const auto fail = [&](int code) {
    error = SystemMessage(code);
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0 && errno != EPERM) return fail(errno);

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (written == 0) return fail(ENOSPC);
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // Only a file whose every byte reached the disk takes the old one's name.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0 && errno != EINTR) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

#else  // Windows: the standard library's files, each step checked.

bool ReadDescriptorBytes(int fd, std::uint64_t limit, std::string& bytes, std::string& error) {
  bytes.clear();
  try {
    char block[65536];
    for (;;) {
      const int got = ::_read(fd, block, sizeof block);
      if (got < 0) {
        error = SystemMessage(errno);
        return false;
      }
      if (got == 0) return true;
      bytes.append(block, static_cast<std::size_t>(got));
      if (bytes.size() > limit) {
        error = "The input is more than the " + SizeText(limit) + " a document may have";
        bytes.clear();
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    std::string().swap(bytes);
    error = kNoMemory;
    return false;
  }
}

bool ReadFileBytes(const std::string& path, std::uint64_t limit, std::string& bytes,
                   std::string& error) {
  bytes.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) {
    error = SystemMessage(EISDIR);
    return false;
  }
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = "Not a regular file: a device, a pipe or a socket is no document";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > limit) {
    error = TooLarge(size, limit);
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = SystemMessage(errno);
    return false;
  }
  const bool ok = ReadDescriptorBytes(::_fileno(file), limit, bytes, error);
  std::fclose(file);
  return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  const std::string temporary = TemporaryName(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (!file) {
    error = SystemMessage(errno);
    return false;
  }
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  const int code = errno;
  if (std::fclose(file) != 0 || !written) {
    error = SystemMessage(written ? errno : code);
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool IsTerminal(int fd) { return ::_isatty(fd) != 0; }

#endif

}  // namespace ramiflor::platform
