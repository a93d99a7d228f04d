#pragma once
// Whole files of the virtual file system, as bytes or as narrow text.

#include <cstdint>
#include <string>

namespace file {
class Container;
class FileInfo;
}

namespace base {

// The whole file at `path` in `container`. False when there is no such file, and, with a
// log line, when it cannot be opened, is larger than `maxSize`, or does not read whole (it
// reads short, or holds more than its size said: past 4 GiB, or still growing).
bool ReadWholeFile(file::Container& container, const std::wstring& path, std::string& bytes,
                   std::uint32_t maxSize = UINT32_MAX);
// The whole of a file already found, from the container that found it (a pack entry is not
// on disk under its name): as above, every failure logged.
bool ReadWholeFile(const file::FileInfo& info, std::string& bytes, std::uint32_t maxSize = UINT32_MAX);

// The file as text up to its first NUL byte, a leading UTF-8 byte-order mark dropped
// (`hadBom` tells whether there was one). Empty for a missing file, one that cannot be
// opened and a short read.
std::string ReadTextFile(const std::wstring& path, bool* hadBom = nullptr);
// As ReadTextFile, keeping a byte-order mark.
std::string ReadFileToString(const std::wstring& path);

}  // namespace base
