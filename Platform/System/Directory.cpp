/*
 * Wraps POSIX calls for path queries, listing, creating, removing, renaming and the working
 * directory, each reporting success as a bool. Listing reads entries with readdir, checks each one
 * with lstat and then stat, and sorts the result by name.
 */
#include "Directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace platform {

PathType GetPathType(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return PathType::Missing;
  return S_ISDIR(info.st_mode) ? PathType::Directory : PathType::File;
}

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  // The deleter closes the stream on every return path. An empty path lists the current directory.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.empty() ? "." : path.c_str()), &::closedir);
  if (!dir) return false;
  // Turns "a" into "a/" and leaves "a/" as it is. An empty path stays empty, so each name resolves
  // against the current directory.
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + '/';
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name.empty() || name == "." || name == "..") continue;
    DirectoryEntry item;
    item.name = std::move(name);
    struct stat info {};
    const std::string full = prefix + item.name;
    if (::lstat(full.c_str(), &info) != 0) continue;  // vanished while listing
    item.isSymlink = S_ISLNK(info.st_mode);
    // For a link, stat follows it, so isDirectory reports the target's type. When the target is
    // missing, the mode is set to a regular file.
    if (item.isSymlink && ::stat(full.c_str(), &info) != 0) {
      info.st_mode = S_IFREG;  // a dangling link lists as a file that cannot be opened
    }
    item.isDirectory = S_ISDIR(info.st_mode);
    entries.push_back(std::move(item));
  }
  // std::string's operator< compares bytes, so "B" sorts before "a".
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool RemoveDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool ChangeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string GetCurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      // The buffer is larger than the path, so it is trimmed back to the terminating NUL that
      // getcwd wrote.
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return {};
    // ERANGE means the buffer was too short. It retries with 256, then 512, then 1024 bytes, and
    // so on.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
