/*
 * Keeps a found file's name and full path and opens it through the container that found it; the
 * share taken here keeps that container alive when it offers one.
 */
#include "Core/File/FileInfo.h"

#include "Core/Base/Stream.h"
#include "Core/File/Container.h"

namespace file {

FileInfo::FileInfo(std::wstring name, std::wstring fullPath, Container& container, bool inArchive)
    : mName(std::move(name)),
      mFullPath(std::move(fullPath)),
      mContainer(&container),
      mKeepAlive(container.KeepAlive()),
      mInArchive(inArchive) {}

std::unique_ptr<base::Stream> FileInfo::OpenStream() const { return mContainer->OpenStream(mFullPath); }

}  // namespace file
