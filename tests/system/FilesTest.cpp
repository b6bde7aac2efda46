#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScratchDir.h"
#include "support/SystemLimits.h"
#include "system/Files.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ramiflor {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    return scratch_.Write(name, bytes);
  }
  test::ScratchDir scratch_{"ramiflor-files"};
};

TEST_F(FilesTest, ReadsRegularFilesAndTurnsAwayEverythingElse) {
  Write("doc.lin", "Koch {\r\n}\r\n");
  Write("empty.lin", "");
  Write("eleven.lin", "01234567890");
  fs::create_directory(Path("folder.lin"));
#if defined(__linux__)
  ASSERT_EQ(::mkfifo(Path("fifo.lin").c_str(), 0600), 0);
#endif
  const struct {
    std::string path;
    std::uint64_t limit;
    bool ok;
    std::string bytesOrError;
  } cases[] = {
    {Path("doc.lin"), 100, true, "Koch {\r\n}\r\n"},
    {Path("empty.lin"), 100, true, ""},
    {Path("eleven.lin"), 11, true, "01234567890"},
    {Path("eleven.lin"), 10, false,
     "The file is 11 bytes, more than the 10 bytes a document may have"},
    {Path("missing.lin"), 100, false, "No such file or directory"},
    {Path("folder.lin"), 100, false, "Is a directory"},
#if defined(__linux__)
    // A device and a pipe with no writer: neither may block or be read without end.
    {"/dev/zero", system::DefaultReadLimit, false,
     "Not a regular file: a device, a pipe or a socket is no document"},
    {Path("fifo.lin"), system::DefaultReadLimit, false,
     "Not a regular file: a device, a pipe or a socket is no document"},
    // A regular file that cannot be read from its start: a read error, never success.
    {"/proc/self/mem", system::DefaultReadLimit, false, "Input/output error"},
#endif
  };
  for (const auto& c : cases) {
    const system::TResult<std::string> read = system::ReadFileBytes(c.path, c.limit);
    EXPECT_EQ(read.ok(), c.ok) << c.path;
    EXPECT_EQ(read ? read.value() : read.Error(), c.bytesOrError) << c.path;
  }
}

TEST_F(FilesTest, TheDefaultLimitIsNamedInMegabytes) {
  // A sparse file one megabyte over the limit: turned away before a byte is read.
  const std::string big = Write("big.lin", "");
  fs::resize_file(big, system::DefaultReadLimit + 1024 * 1024);
  const system::TResult<std::string> read = system::ReadFileBytes(big, system::DefaultReadLimit);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.Error(), "The file is 257 MB, more than the 256 MB a document may have");
  EXPECT_EQ(system::SizeText(1536), "1.5 KB");
  EXPECT_EQ(system::SizeText(100), "100 bytes");
}

#if defined(__linux__)
TEST_F(FilesTest, ReadsAPipeUpToTheLimit) {
  const auto readPipe = [](const std::string& data, std::uint64_t limit) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(fds[1]);
    system::TResult<std::string> read = system::ReadDescriptorBytes(fds[0], limit);
    ::close(fds[0]);
    return read;
  };
  const system::TResult<std::string> whole = readPipe("Koch {\n}\n", 9);
  ASSERT_TRUE(whole) << whole.Error();
  EXPECT_EQ(whole.value(), "Koch {\n}\n");
  const system::TResult<std::string> over = readPipe("Koch {\n}\n", 8);
  EXPECT_FALSE(over);
  EXPECT_EQ(over.Error(), "The input is more than the 8 bytes a document may have");

  const int folder = ::open(scratch_.Folder().c_str(), O_RDONLY);
  const system::TResult<std::string> read = system::ReadDescriptorBytes(folder, 100);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.Error(), "Is a directory");
  ::close(folder);
}
#endif

#if defined(__linux__)
// A file that says it is empty and then holds more than the limit (as a file that grows while
// it is read does): the message claims no size that was never measured.
TEST_F(FilesTest, AFileThatGrowsPastTheLimitIsRefusedWithoutASize) {
  const system::TResult<std::string> read = system::ReadFileBytes("/proc/self/maps", 10);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.Error(), "The file is more than the 10 bytes a document may have");
}
#endif

TEST_F(FilesTest, WritingReplacesTheWholeFileOrNothing) {
  // A new file, then a replacement: nothing is left beside it.
  for (const char* bytes : {"first", "second\r\n"}) {
    const system::TResult<void> written = system::WriteFileAtomically(Path("a.lin"), bytes);
    ASSERT_TRUE(written) << written.Error();
  }
  EXPECT_EQ(test::FileBytes(Path("a.lin")), "second\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.Folder()), fs::directory_iterator()), 1);

#if defined(__linux__)
  // The file keeps its permissions; a link stays a link and its file is replaced.
  ::chmod(Path("a.lin").c_str(), 0640);
  fs::create_symlink(Path("a.lin"), Path("link.lin"));
  const system::TResult<void> written = system::WriteFileAtomically(Path("link.lin"), "third");
  ASSERT_TRUE(written) << written.Error();
  EXPECT_TRUE(fs::is_symlink(Path("link.lin")));
  EXPECT_EQ(test::FileBytes(Path("a.lin")), "third");
  struct stat st {};
  ::stat(Path("a.lin").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(system::SameFile(Path("link.lin"), Path("a.lin")));
  EXPECT_FALSE(system::SameFile(Path("link.lin"), Path("missing")));
#endif

  // Failures say why and leave nothing behind.
  fs::create_directory(Path("folder"));
  const struct {
    std::string path;
    std::string error;
  } failures[] = {
      {Path("gone/b.lin"), "No such file or directory"},
      {Path("folder"), "Is a directory"},
  };
  for (const auto& f : failures) {
    const system::TResult<void> written = system::WriteFileAtomically(f.path, "text");
    EXPECT_FALSE(written) << f.path;
    EXPECT_EQ(written.Error(), f.error) << f.path;
  }
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_EQ(test::FileBytes(Path("a.lin")), "third");
}

// A disk that is full to the byte: the write that needs one page more than is left fails
// with the system's words and leaves the old file as it was; with that page it succeeds.
TEST_F(FilesTest, AFullDiskKeepsTheOldFile) {
  test::SmallDisk disk;
  RAMIFLOR_SKIP_UNLESS_USABLE(disk);
  for (const std::size_t size : {std::size_t(10000), std::size_t(300000)}) {
    const std::string old = std::string(size / 2, 'o');
    const std::string content(size, 'n');
    fs::remove(disk.Path("filler"));
    const system::TResult<void> first = system::WriteFileAtomically(disk.Path("doc.lin"), old);
    ASSERT_TRUE(first) << first.Error();

    disk.LeavePages(test::SmallDisk::PagesFor(size) - 1);
    const system::TResult<void> full = system::WriteFileAtomically(disk.Path("doc.lin"), content);
    EXPECT_FALSE(full) << size;
    EXPECT_EQ(full.Error(), "No space left on device");
    EXPECT_EQ(test::FileBytes(disk.Path("doc.lin")), old) << size;
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.Path("")), fs::directory_iterator()), 2)
        << "only the old file and the filler";

    disk.LeavePages(test::SmallDisk::PagesFor(size));
    const system::TResult<void> room = system::WriteFileAtomically(disk.Path("doc.lin"), content);
    EXPECT_TRUE(room) << room.Error();
    EXPECT_EQ(test::FileBytes(disk.Path("doc.lin")), content) << size;
  }
}

// Bytes made piece by piece arrive whole and in order, small pieces and pieces larger than
// any buffer alike. On a full disk the sink says so while the producer still works, so that a
// long writer can stop, and the old file stays.
TEST_F(FilesTest, PiecesAreWrittenInOrderAndAFullDiskStopsTheProducer) {
  std::string expected;
  int made = 0;
  const auto produce = [&](system::TByteSink& sink) {
    for (int k = 0; k < 3000 && !sink.Failed(); ++k, ++made) {
      const std::string piece =
          k % 1000 == 999 ? std::string(3 << 20, char('a' + k % 26)) : std::to_string(k) + ",";
      expected += piece;
      sink.Write(piece);
    }
  };
  const system::TResult<void> written = system::WriteFileAtomically(Path("pieces"), produce);
  ASSERT_TRUE(written) << written.Error();
  EXPECT_EQ(test::FileBytes(Path("pieces")), expected);

  test::SmallDisk disk;
  RAMIFLOR_SKIP_UNLESS_USABLE(disk);
  std::ofstream(disk.Path("pieces")) << "old";
  made = 0;
  const system::TResult<void> full = system::WriteFileAtomically(disk.Path("pieces"), produce);
  EXPECT_EQ(full.Error(), "No space left on device");
  // The disk holds 2 MB: the first piece of 3 MB fills it, and no piece is made after it.
  EXPECT_EQ(made, 1000);
  EXPECT_EQ(test::FileBytes(disk.Path("pieces")), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(disk.Path("")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace ramiflor
