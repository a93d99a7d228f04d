// libFuzzer entry: any bytes as the mounted pack "data.dat". The directory is read from
// memory, then through the file manager: listed, looked up and read, entry by entry, without
// a crash, a hang or a read outside the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/MemoryStream.h"
#include "Core/Base/Stream.h"
#include "Core/File/Archive.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const wchar_t* kPack = L"data.dat";
constexpr std::size_t kMaxEntries = 64;

void ReadWhole(base::Stream& stream) {
  const std::uint32_t size = stream.GetSize();
  std::uint8_t buffer[4096];
  std::uint32_t total = 0;
  while (std::uint32_t got = stream.Read(buffer, sizeof buffer)) {
    total += got;
    if (total > size) fuzz::Fail("an entry stream gave more than its size");
  }
  stream.Seek(-1, base::SeekEnd);
  stream.Read(buffer, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    // As the game mounts its pack: "td/..." is looked up inside "data.dat".
    file::FileManager::Instance()->Mount(L"td/", kPack);
    return true;
  }();
  (void)started;

  // The directory alone.
  {
    base::MemoryStream stream(data, static_cast<std::uint32_t>(size));
    file::ArchiveIndex index;
    index.Read(stream);
    index.GetByteSize();
  }

  // The mounted pack: written anew, so the next lookup opens it again.
  fuzz::WriteFile(fuzz::ScratchPath("data.dat"), data, size);
  file::FileManager& files = *file::FileManager::Instance();
  files.ReleaseArchive(kPack);
  std::vector<std::wstring> names, folders;
  files.FindFiles(L"td/", true, names, false);
  files.FindFolders(L"td/", folders, false);
  files.FindFiles(L"td/data", false, names, true);
  if (names.size() > kMaxEntries) names.resize(kMaxEntries);
  for (const std::wstring& folder : folders) files.IsDirectory(folder);
  for (const std::wstring& name : names) {
    files.Exists(name);
    std::unique_ptr<file::FileInfo> info = files.Open(name);
    if (!info) continue;
    if (std::unique_ptr<base::Stream> stream = info->OpenStream()) ReadWhole(*stream);
  }
  // Names a pack may hold to confuse the mount: itself, and a path that repeats the prefix.
  for (const wchar_t* name : {L"td/data.dat", L"td/td/td/td/x", L"td/", L"td"}) {
    files.Exists(name);
    files.IsDirectory(name);
    if (std::unique_ptr<file::FileInfo> info = files.Open(name))
      if (std::unique_ptr<base::Stream> stream = info->OpenStream()) ReadWhole(*stream);
  }
  return 0;
}
