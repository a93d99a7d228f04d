#pragma once
// A temporary folder for a benchmark's files. While it lives the current directory is the
// folder itself, or another one the benchmark names; both are undone when it goes.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

class TempFolder {
 public:
  explicit TempFolder(const char* prefix, const std::filesystem::path& workDir = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    mRoot = pattern;
    mPrevious = std::filesystem::current_path();
    std::filesystem::current_path(workDir.empty() ? mRoot : workDir);
  }
  ~TempFolder() {
    std::filesystem::current_path(mPrevious);
    std::filesystem::remove_all(mRoot);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& root() const { return mRoot; }

 private:
  std::filesystem::path mRoot;
  std::filesystem::path mPrevious;
};

}  // namespace bench
