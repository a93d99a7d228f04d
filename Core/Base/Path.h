#pragma once
// Path strings: '/' and '\' both separate; the last separator is the later of the two.

#include <string>

#include "Core/Base/Result.h"

namespace base {

// Everything after the last separator; the whole string without one.
std::wstring GetFileName(const std::wstring& path);
// The file name without its extension; a leading dot does not start one (".cfg").
std::wstring GetFileTitle(const std::wstring& path);
// From the last '.' of the file name to the end, dot included; empty without one.
std::wstring GetExtension(const std::wstring& path);
// Up to and including the last separator; empty without one.
std::wstring GetDirectory(const std::wstring& path);
// GetDirectory after a drive prefix ("X:/a/b.png" gives "/a/", "X:a/b.png" gives "").
std::wstring GetDirectoryWithoutDrive(const std::wstring& path);
std::wstring StripTrailingSeparators(const std::wstring& path);
// '/' separators and exactly one trailing '/'; empty for an empty or separators-only path.
std::wstring NormalizeDirectory(const std::wstring& path);

// The path as the operating system takes it (UTF-8).
std::string NativePath(const std::wstring& path);

// Creates the folder and every missing parent. Stops at the first parent that exists (the
// root of an absolute path always does).
QSResultEnum CreateDirectoryRecursive(const std::wstring& path);
// NormalizeDirectory, then CreateDirectoryRecursive.
QSResultEnum EnsureDirectory(const std::wstring& path);

// The three bytes at `bytes` are the UTF-8 byte-order mark.
bool HasUtf8Bom(const void* bytes);

}  // namespace base
