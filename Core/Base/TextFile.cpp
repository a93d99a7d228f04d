/*
 * Reads whole files through the file manager's containers. A path is opened in a container, and
 * its stream is read to the byte in one call. The text readers then cut the bytes at the first
 * NUL, and ReadTextFile also drops a leading UTF-8 byte-order mark.
 */
#include "Core/Base/TextFile.h"

#include <cstring>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"

namespace base {
namespace {

std::string UpToNul(std::string text) {
  // strlen stops at the first NUL or at the terminator c_str always adds, so text without a NUL
  // keeps its size.
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

bool ReadWholeFile(file::Container& container, const std::wstring& path, std::string& bytes,
                   std::uint32_t maxSize) {
  bytes.clear();
  std::unique_ptr<file::FileInfo> info = container.Open(path);
  return info && ReadWholeFile(*info, bytes, maxSize);
}

bool ReadWholeFile(const file::FileInfo& info, std::string& bytes, std::uint32_t maxSize) {
  bytes.clear();
  const std::wstring shown = info.GetContainer().GetRootPath() + info.GetFullPath();
  std::unique_ptr<Stream> stream = info.OpenStream();
  if (!stream) {
    QS_LOG(L"%s(0): cannot open\n") << shown;
    return false;
  }
  const std::uint32_t size = stream->GetSize();  // a 32-bit size: no overflow in size_t
  if (size > maxSize) {
    QS_LOG(L"%s(0): larger than %d bytes\n") << shown << maxSize;
    return false;
  }
  bytes.resize(size);
  char beyond = 0;
  // One more byte is asked for after the full size: getting it means the file holds more than its
  // size said.
  if (stream->Read(bytes.data(), size) != size || stream->Read(&beyond, 1) != 0) {
    QS_LOG(L"%s(0): does not read whole\n") << shown;
    bytes.clear();
    return false;
  }
  return true;
}

std::string ReadTextFile(const std::wstring& path, bool* hadBom) {
  if (hadBom) *hadBom = false;
  std::string bytes;
  if (!ReadWholeFile(*file::FileManager::Instance(), path, bytes)) return {};
  // The size check comes first so that three bytes are there for HasUtf8Bom and the erase.
  if (bytes.size() >= 3 && HasUtf8Bom(bytes.data())) {
    if (hadBom) *hadBom = true;
    bytes.erase(0, 3);
  }
  return UpToNul(std::move(bytes));
}

std::string ReadFileToString(const std::wstring& path) {
  std::string bytes;
  if (!ReadWholeFile(*file::FileManager::Instance(), path, bytes)) return {};
  return UpToNul(std::move(bytes));
}

}  // namespace base
