#include "Core/File/FileInfo.h"

#include "Core/Base/Stream.h"
#include "Core/File/Container.h"

namespace file {

std::unique_ptr<base::Stream> FileInfo::OpenStream() const { return mContainer->OpenStream(mFullPath); }

}  // namespace file
