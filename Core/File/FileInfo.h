#pragma once

#include <memory>
#include <string>

namespace base {
class Stream;
}

namespace file {

class Container;

// One file found by a container.
class FileInfo {
 public:
  // Holds a share in the container when it offers one (Container::KeepAlive).
  FileInfo(std::wstring name, std::wstring fullPath, Container& container, bool inArchive);
  virtual ~FileInfo() = default;

  // The container's stream over the file; null when it cannot be opened.
  std::unique_ptr<base::Stream> OpenStream() const;

  // The file name of the requested path, without any added extension.
  const std::wstring& GetName() const { return mName; }
  // The requested path plus the extension that matched.
  const std::wstring& GetFullPath() const { return mFullPath; }
  Container& GetContainer() const { return *mContainer; }
  bool IsInArchive() const { return mInArchive; }

 private:
  std::wstring mName;
  std::wstring mFullPath;
  Container* mContainer;  // not owned
  std::shared_ptr<Container> mKeepAlive;
  bool mInArchive;
};

}  // namespace file
