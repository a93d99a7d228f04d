#pragma once
// Whole files of the virtual file system as narrow text.

#include <string>

namespace base {

// The file as text up to its first NUL byte, a leading UTF-8 byte-order mark dropped
// (`hadBom` tells whether there was one). Empty for a missing file, one that cannot be
// opened and a short read.
std::string ReadTextFile(const std::wstring& path, bool* hadBom = nullptr);
// As ReadTextFile, keeping a byte-order mark.
std::string ReadFileToString(const std::wstring& path);

}  // namespace base
