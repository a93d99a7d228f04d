#include "Core/File/FileContainer.h"

#include <span>
#include <string_view>

#include "Core/Base/Path.h"
#include "Core/File/Archiver.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/PsdFile.h"
#include "Core/File/PsdFolder.h"

namespace file {

FileContainer::FileContainer(bool isArchive) : mIsArchive(isArchive) {}

FileContainer::~FileContainer() = default;

Archiver* FileContainer::FindArchive(const std::wstring& path, std::wstring& rest) {
  // A pack holding an entry named like its own file would otherwise mount itself again for
  // every repeat of the prefix in a path.
  if (mIsArchive) return nullptr;
  for (const auto& [prefix, packFile] : FileManager::Instance()->GetMounts()) {
    if (!path.starts_with(prefix)) continue;
    // An archiver, once made, holds its pack open and answers from then on (even when its
    // directory could not be read); only before that is the pack file looked for.
    auto cached = mPackCache.find(packFile);
    if (cached == mPackCache.end()) {
      if (!NativeExists(packFile, {}, nullptr)) continue;
      cached = mPackCache.emplace(packFile, std::make_shared<Archiver>(prefix, packFile, *this)).first;
    }
    rest = path.substr(prefix.size());
    return cached->second.get();
  }
  return nullptr;
}

void FileContainer::ReleaseArchive(const std::wstring& packFile) { mPackCache.erase(packFile); }

std::unique_ptr<FileInfo> FileContainer::Open(const std::wstring& path, ExtensionList extensions, int* index) {
  std::wstring rest;
  if (Archiver* archiver = FindArchive(path, rest)) return archiver->Open(rest, extensions, index);
  int found = 0;
  if (!NativeExists(path, extensions, &found)) return nullptr;
  if (index) *index = found;
  std::wstring fullPath = path;
  if (!extensions.empty()) fullPath += extensions[static_cast<std::size_t>(found)];
  return std::make_unique<FileInfo>(base::GetFileName(path), std::move(fullPath), *this, mIsArchive);
}

bool FileContainer::Exists(const std::wstring& path, ExtensionList extensions, int* index) {
  std::wstring rest;
  if (Archiver* archiver = FindArchive(path, rest)) return archiver->Exists(rest, extensions, index);
  return NativeExists(path, extensions, index);
}

bool FileContainer::IsDirectory(const std::wstring& path) {
  std::wstring rest;
  if (Archiver* archiver = FindArchive(path, rest)) return archiver->IsDirectory(rest);
  return NativeIsDirectory(path);
}

QSResultEnum FileContainer::FindFiles(const std::wstring& folder, bool recursive, std::vector<std::wstring>& list,
                                      bool relativeNames) {
  const std::wstring normalized = base::NormalizeDirectory(folder);
  std::wstring rest;
  // Names outside relative form carry the folder as asked for, pack or not, so that they
  // can be opened again through this container.
  if (Archiver* archiver = FindArchive(normalized, rest)) {
    return archiver->EnumerateFiles(normalized, rest, L"", recursive, list, relativeNames);
  }
  return EnumerateFiles(normalized, normalized, L"", recursive, list, relativeNames);
}

QSResultEnum FileContainer::FindFolders(const std::wstring& folder, std::vector<std::wstring>& list,
                                        bool relativeNames) {
  const std::wstring normalized = base::NormalizeDirectory(folder);
  std::wstring rest;
  if (Archiver* archiver = FindArchive(normalized, rest)) {
    return archiver->EnumerateFolders(normalized, rest, L"", list, relativeNames);
  }
  return EnumerateFolders(normalized, normalized, L"", list, relativeNames);
}

std::unique_ptr<ImageContainer> FileContainer::OpenImageContainer(const std::wstring& path) {
  std::wstring rest;
  if (Archiver* archiver = FindArchive(path, rest)) return archiver->OpenImageContainer(rest);
  if (NativeIsDirectory(path)) return std::make_unique<PsdFolder>(path, *this);
  // A document may be named with or without its extension.
  static constexpr std::wstring_view kDocumentExtensions[] = {L".psd", L""};
  int found = 0;
  if (!NativeExists(path, ExtensionList(std::span<const std::wstring_view>(kDocumentExtensions)), &found)) {
    return nullptr;
  }
  return std::make_unique<PsdFile>(path + std::wstring(kDocumentExtensions[static_cast<std::size_t>(found)]), *this);
}

}  // namespace file
