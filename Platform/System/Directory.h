#pragma once
// Directory and path-level operations on the operating system's file tree. Paths are
// UTF-8; relative paths resolve against the current directory.

#include <string>
#include <vector>

namespace platform {

enum class PathType { Missing, File, Directory };

struct DirectoryEntry {
  std::string name;
  // Symbolic links report their target's type; a link to a directory is listed as one,
  // but recursive walks do not follow it.
  bool isDirectory = false;
  bool isSymlink = false;
};

PathType GetPathType(const std::string& path);

// The entries of a folder, without "." and "..", sorted by name (bytewise). False when
// the folder cannot be read.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// Each returns true on success.
bool MakeDirectory(const std::string& path);  // fails when the path exists
bool RemoveDirectory(const std::string& path);  // the directory must be empty
bool RemoveFile(const std::string& path);
// Replaces the target atomically when it exists.
bool RenameFile(const std::string& from, const std::string& to);
bool ChangeDirectory(const std::string& path);
// Absolute; empty when it cannot be read.
std::string GetCurrentDirectory();

}  // namespace platform
