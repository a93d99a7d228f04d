#include "Core/File/PsdFile.h"

#include <cstdint>
#include <utility>

#include "Core/Base/LogStatement.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/Path.h"
#include "Core/File/ImageFileInfo.h"
#include "Core/File/Psd/PsdReader.h"

namespace file {
namespace {

constexpr std::wstring_view kBoxMarker = L"|box";
constexpr std::wstring_view kCenterMarker = L"|center";
// Entry names join the names of all enclosing groups, so deep nesting multiplies them: a
// small document could ask for gigabytes of names. Far beyond any real document; the layers
// past it are left out.
constexpr std::size_t kMaxNameBytes = 1u << 20;

base::ImageInfo DescribeLayer(std::wstring name, const psd::LayerRecord& record, std::int32_t index) {
  const auto width = static_cast<std::int32_t>(record.width);
  const auto height = static_cast<std::int32_t>(record.height);
  base::ImageInfo info(std::move(name), math::Rect{record.left, record.top, width, height}, record.opacity, index,
                       true, true);
  if (info.name.find(kBoxMarker) != std::wstring::npos) {
    info.image = false;
  } else if (info.name.find(kCenterMarker) != std::wstring::npos) {
    info.rect = math::Rect{record.left + width / 2, record.top + height / 2, 0, 0};
    info.image = false;
  }
  return info;
}

}  // namespace

PsdFile::PsdFile(std::wstring path, FileContainer& container) : ImageContainer(std::move(path), container) {
  const int status = psd::LoadImage(mContext, base::ToNarrow(GetPath(), base::EncodingAnsi));
  if (status != psd::kOk || !mContext) {
    QS_LOG(L"%s(0): cannot read the document, status %d\n") << GetPath() << status;
    mContext.reset();
    return;
  }
  QS_LOG(L"Layers count: %d\n") << static_cast<int>(mContext->layers.size());
  TakeLayers();
}

PsdFile::~PsdFile() = default;

void PsdFile::TakeLayers() {
  const std::vector<psd::LayerRecord>& records = mContext->layers;
  // Names of the groups entered so far, outermost first. Walking from the top, a group's
  // start record comes before its layers and its end record after them.
  std::vector<std::string> folders;
  std::size_t prefixBytes = 0;  // the folder names joined, each with its '/'
  std::size_t nameBytes = 0;    // all entry names so far
  // Record 0, the bottom layer, is the background and never an entry.
  for (std::size_t i = records.size(); i-- > 1;) {
    const psd::LayerRecord& record = records[i];
    if (record.type == psd::kGroupStart) {
      folders.push_back(record.name);
      prefixBytes += record.name.size() + 1;
      continue;
    }
    if (record.type == psd::kGroupEnd) {
      if (!folders.empty()) {
        prefixBytes -= folders.back().size() + 1;
        folders.pop_back();
      }
      continue;
    }
    nameBytes += prefixBytes + record.name.size();
    if (nameBytes > kMaxNameBytes) {
      QS_LOG(L"%s(0): layer names beyond %d bytes; %d layers left out\n")
          << GetPath() << static_cast<int>(kMaxNameBytes) << static_cast<int>(i);
      break;
    }
    std::string narrow;
    narrow.reserve(prefixBytes + record.name.size());
    for (const std::string& folder : folders) narrow.append(folder).append(1, '/');
    narrow += record.name;
    std::wstring name = base::ToWide(narrow, base::EncodingAnsi);
    base::ImageInfo info = DescribeLayer(name, record, static_cast<std::int32_t>(i));
    // A repeated name keeps the upper layer, taken first; the list refers to it again.
    auto entry = mLayers.try_emplace(std::move(name), info, record).first;
    mList.push_back(&entry->second);
  }
}

std::unique_ptr<base::Stream> PsdFile::OpenStream(const std::wstring& name) {
  auto entry = mLayers.find(name);
  if (entry == mLayers.end()) return nullptr;
  const psd::LayerRecord& record = entry->second.GetRecord();
  const std::uint64_t count = std::uint64_t{record.width} * record.height;
  const std::uint64_t bytes = count * sizeof(std::uint32_t);
  // Empty layers and colour modes the reader does not compose have no pixels to give.
  if (count == 0 || record.pixels.size() < count || bytes > UINT32_MAX) {
    QS_LOG(L"%s(0): layer %s has no pixels\n") << GetPath() << name;
    return nullptr;
  }
  return std::make_unique<base::MemoryStream>(record.pixels.data(), static_cast<std::uint32_t>(bytes));
}

std::unique_ptr<ImageFileInfo> PsdFile::GetImageInfo(const std::wstring& name, ExtensionList extensions,
                                                     int* index) {
  auto entry = mLayers.find(name);
  if (entry == mLayers.end()) return nullptr;
  // The entry is the name itself: only the empty extension applies.
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (extensions[i].empty() && index) *index = static_cast<int>(i);
  }
  return std::make_unique<ImageFileInfo>(base::GetFileTitle(name), name, *this, true, entry->second);
}

const base::ImageInfo* PsdFile::FindImage(const std::wstring& name) {
  auto entry = mLayers.find(name);
  return entry == mLayers.end() ? nullptr : &entry->second;
}

const base::ImageInfo* PsdFile::GetImage(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= mList.size()) return nullptr;
  return mList[static_cast<std::size_t>(index)];
}

int PsdFile::GetImageCount() { return static_cast<int>(mLayers.size()); }

QSResultEnum PsdFile::FindFiles(const std::wstring&, bool, std::vector<std::wstring>&, bool) { return QS_OK; }

QSResultEnum PsdFile::FindFolders(const std::wstring&, std::vector<std::wstring>&, bool) { return QS_OK; }

bool PsdFile::HasImage(const std::wstring&) { return false; }

bool PsdFile::HasImageFile(const std::wstring&) { return false; }

bool PsdFile::IsFolder(const std::wstring&) { return false; }

}  // namespace file
