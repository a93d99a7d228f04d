#pragma once

#include <map>
#include <string>

#include "Core/Base/Encoding.h"
#include "Core/Base/Singletone.h"
#include "Core/File/FileManagerWin32.h"

namespace file {

// The program's files: loose files relative to the current directory, and the packs
// mounted for path prefixes ("td/" -> "data.dat").
class FileManager : public base::Singletone<FileManager>, public FileManagerWin32 {
 public:
  // Prefix -> pack file name, ordered by UTF-16 units of the prefix.
  using MountTable = std::map<std::wstring, std::wstring, base::Utf16Less>;

  MountTable& GetMounts() { return mMounts; }
  void Mount(const std::wstring& prefix, const std::wstring& packFile) { mMounts[prefix] = packFile; }

 private:
  MountTable mMounts;
};

}  // namespace file
