#pragma once
// A scratch folder of one test's own below the system's temporary folder, removed with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace ramiflor::test {

// The scratch folders alive in this process. A test's child that ends without returning
// (RunUnderMemoryLimit's) removes its own before it ends, since no destructor runs then.
inline std::vector<std::filesystem::path>& LiveScratchDirs() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}

// Removes a scratch folder, also one whose rights a test took away from its owner.
inline void RemoveScratchDir(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(folder, ec);
}

inline void RemoveLiveScratchDirs() {
  for (const auto& folder : LiveScratchDirs()) RemoveScratchDir(folder);
  LiveScratchDirs().clear();
}

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FPath = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::create_directories(FPath);
    LiveScratchDirs().push_back(FPath);
  }
  ~ScratchDir() {
    RemoveScratchDir(FPath);
    auto& live = LiveScratchDirs();
    live.erase(std::remove(live.begin(), live.end(), FPath), live.end());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Folder() const { return FPath; }
  std::string Path(const std::string& name) const { return (FPath / name).string(); }
  // Writes the bytes to a file of the folder; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

 private:
  std::filesystem::path FPath;
};

}  // namespace ramiflor::test
