#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace base {
class Stream;
}

namespace file {

class FileInfo;

// Extensions to try in turn; the empty string stands for the unchanged path. An empty list
// means the unchanged path alone.
class ExtensionList {
 public:
  ExtensionList() = default;
  // The list must outlive the call it is passed to (a braced list does).
  ExtensionList(std::initializer_list<std::wstring_view> items) : mItems(items.begin(), items.size()) {}
  ExtensionList(std::span<const std::wstring_view> items) : mItems(items) {}

  bool empty() const { return mItems.empty(); }
  std::size_t size() const { return mItems.size(); }
  std::wstring_view operator[](std::size_t i) const { return mItems[i]; }

 private:
  std::span<const std::wstring_view> mItems;
};

// Anything that holds files.
class Container {
 public:
  virtual ~Container() = default;

  // Finds a file, trying each extension in turn; `index` receives the position of the one
  // that matched. Null when there is none.
  virtual std::unique_ptr<FileInfo> Open(const std::wstring& path, ExtensionList extensions = {},
                                         int* index = nullptr) = 0;
  // A stream over the file at the full path, null when it cannot be opened.
  virtual std::unique_ptr<base::Stream> OpenStream(const std::wstring& fullPath) = 0;
  // The container's root folder or prefix.
  virtual std::wstring GetRootPath() = 0;
  // A share in this container for what it hands out (files, layered images), so that they
  // stay usable when it is dropped while they live (a pack's archiver when the pack is
  // written again). Null for containers that outlive everything they hand out.
  virtual std::shared_ptr<Container> KeepAlive() { return nullptr; }
};

}  // namespace file
