/*
 * Splits path strings by searching for the last '/' or '\' and the last '.', and creates folders
 * through the platform layer. CreateDirectoryRecursive recurses on the stripped parent before
 * making its own folder, so missing folders are made from the outermost one inward.
 */
#include "Core/Base/Path.h"

#include <algorithm>

#include "Core/Base/Encoding.h"
#include "Platform/System/Directory.h"

namespace base {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

std::size_t NameStart(const std::wstring& path) {
  std::size_t sep = LastSeparator(path);
  return sep == std::wstring::npos ? 0 : sep + 1;
}

}  // namespace

std::wstring GetFileName(const std::wstring& path) { return path.substr(NameStart(path)); }

std::wstring GetFileTitle(const std::wstring& path) {
  std::size_t start = NameStart(path);
  std::size_t dot = path.rfind(L'.');
  // A dot at the name's start or in the directory part starts no extension: for "a.b/c" the dot
  // lies before start, so "c" is returned whole.
  if (dot != std::wstring::npos && dot > start) return path.substr(start, dot - start);
  return path.substr(start);
}

std::wstring GetExtension(const std::wstring& path) {
  std::size_t dot = path.rfind(L'.');
  std::size_t sep = LastSeparator(path);
  // A dot before the last separator lies in a folder name, so "a.b/c" gives empty.
  if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep)) return {};
  return path.substr(dot);
}

std::wstring GetDirectory(const std::wstring& path) {
  std::size_t sep = LastSeparator(path);
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

std::wstring GetDirectoryWithoutDrive(const std::wstring& path) {
  std::size_t sep = LastSeparator(path);
  if (sep == std::wstring::npos) return {};
  std::size_t start = 0;
  // Only the first ':' ends a drive prefix, and a separator must follow it, else the result is
  // empty, as for "X:a/b.png".
  if (std::size_t colon = path.find(L':'); colon != std::wstring::npos) {
    start = colon + 1;
    if (start < path.size() && !IsSeparator(path[start])) return {};
  }
  // The last separator may lie before the colon, as in "a/b:", which gives empty.
  if (sep < start) return {};
  return path.substr(start, sep + 1 - start);
}

std::wstring StripTrailingSeparators(const std::wstring& path) {
  std::size_t end = path.size();
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::wstring NormalizeDirectory(const std::wstring& path) {
  std::wstring out = path;
  std::replace(out.begin(), out.end(), L'\\', L'/');
  while (!out.empty() && out.back() == L'/') out.pop_back();
  if (!out.empty()) out.push_back(L'/');
  return out;
}

std::string NativePath(const std::wstring& path) { return ToNarrow(path, EncodingUtf8); }

QSResultEnum CreateDirectoryRecursive(const std::wstring& path) {
  // An existing folder succeeds at once, which also ends the recursion at the first existing
  // parent.
  if (platform::GetPathType(NativePath(path)) == platform::PathType::Directory) return QS_OK;
  std::wstring own = StripTrailingSeparators(path);
  if (own.empty()) return QS_FAIL;  // nothing to create
  // The parent of "/a" strips to "": the root exists, so the walk ends there.
  std::wstring parent = StripTrailingSeparators(GetDirectory(own));
  if (!parent.empty()) {
    if (QSResultEnum r = CreateDirectoryRecursive(parent); r != QS_OK) return r;
  }
  return platform::MakeDirectory(NativePath(own)) ? QS_OK : QS_FAIL;
}

QSResultEnum EnsureDirectory(const std::wstring& path) {
  // The trailing '/' added by NormalizeDirectory is stripped again, so "a\b\" becomes "a/b".
  return CreateDirectoryRecursive(StripTrailingSeparators(NormalizeDirectory(path)));
}

bool HasUtf8Bom(const void* bytes) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  // The caller must supply at least three readable bytes; nothing is checked.
  return b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
}

}  // namespace base
