#include "Core/Base/TextFile.h"

#include <cstring>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"

namespace base {
namespace {

// The whole file's bytes; false when it is missing, cannot be opened or reads short.
bool ReadWhole(const std::wstring& path, std::string& bytes) {
  std::unique_ptr<file::FileInfo> info = file::FileManager::Instance()->Open(path);
  if (!info) return false;
  std::unique_ptr<Stream> stream = info->OpenStream();
  if (!stream) {
    QS_LOG(L"%s(0): cannot open\n") << path;
    return false;
  }
  const std::uint32_t size = stream->GetSize();  // a 32-bit size: no overflow in size_t
  bytes.resize(size);
  if (stream->Read(bytes.data(), size) != size) {
    QS_LOG(L"%s(0): short read\n") << path;
    bytes.clear();
    return false;
  }
  return true;
}

std::string UpToNul(std::string text) {
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

std::string ReadTextFile(const std::wstring& path, bool* hadBom) {
  if (hadBom) *hadBom = false;
  std::string bytes;
  if (!ReadWhole(path, bytes)) return {};
  if (bytes.size() >= 3 && HasUtf8Bom(bytes.data())) {
    if (hadBom) *hadBom = true;
    bytes.erase(0, 3);
  }
  return UpToNul(std::move(bytes));
}

std::string ReadFileToString(const std::wstring& path) {
  std::string bytes;
  if (!ReadWhole(path, bytes)) return {};
  return UpToNul(std::move(bytes));
}

}  // namespace base
