/*
 * Keeps the player profiles in one tinyxml2 document that mirrors a file in the user-data
 * container. Every path through Load ends in SelectProfile. Before that, Load parses the file,
 * moves an unusable one aside and strips everything beside the root. SelectProfile sets both
 * mCurrentProfile and the root's currentProfile attribute, so a later Load picks the same profile.
 * mRoot and mCurrentProfile point into mDocument and are reset whenever it is rebuilt. Edits reach
 * the file only through Save, which the destructor calls once something was loaded.
 */
#include "Core/File/Profiles.h"

#include <algorithm>
#include <cstdint>

#include "Core/Base/Encoding.h"
#include "Core/Base/FileStream.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/Base/TextFile.h"
#include "Core/File/ReplaceFile.h"
#include "Core/File/UserDataFileContainer.h"
#include "Platform/System/Directory.h"

namespace file {
namespace {

constexpr const char* kRootElement = "Profiles";
constexpr const char* kProfileElement = "Profile";
constexpr const char* kNameAttribute = "name";
constexpr const char* kCurrentAttribute = "currentProfile";
constexpr std::wstring_view kSetAsideSuffix = L".bad";
// Far beyond any real profile list; a larger file is not read into memory.
constexpr std::uint32_t kMaxFileSize = 64u << 20;

// The full path, used for log lines, setting aside and saving; Load itself reads through the
// container by file name.
std::wstring FilePath() {
  return UserDataFileContainer::Instance()->GetRootPath() + std::wstring(kProfilesFileName);
}

// Attributes come from the file: a missing one reads as empty.
std::string AttributeOf(const tinyxml2::XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? value : "";
}

// A profile without a name attribute reads as an empty name, which FindProfile("") then matches.
std::wstring NameOf(const tinyxml2::XMLElement& profile) {
  return base::ToWide(AttributeOf(profile, kNameAttribute), base::EncodingUtf8);
}

}  // namespace

Profiles::Profiles() = default;

// Save's result is dropped here, so a failed save leaves only its log line.
Profiles::~Profiles() {
  if (mDocument) Save();
}

std::vector<base::SingletoneBase*> Profiles::GetDependencies() {
  return {UserDataFileContainer::Instance(), base::MainLog::Instance()};
}

void Profiles::Load() {
  // A new document frees every element of the old one, so both pointers are cleared before any
  // early return, and elements handed out earlier must not be used again.
  mDocument = std::make_unique<tinyxml2::XMLDocument>();
  mRoot = nullptr;
  mCurrentProfile = nullptr;
  UserDataFileContainer& container = *UserDataFileContainer::Instance();
  // A missing file is the normal first start: nothing is set aside.
  if (!container.Exists(std::wstring(kProfilesFileName))) {
    StartFresh();
    return;
  }

  std::string text;
  if (!base::ReadWholeFile(container, std::wstring(kProfilesFileName), text, kMaxFileSize)) {
    SetAside(L"cannot be read");
    StartFresh();
    return;
  }
  // Parsed with an explicit length, so the text needs no terminating zero.
  if (mDocument->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    SetAside(L"is not valid XML (" + base::ToWide(mDocument->ErrorStr(), base::EncodingUtf8) + L")");
    StartFresh();
    return;
  }
  mRoot = mDocument->FirstChildElement(kRootElement);
  if (!mRoot) {
    SetAside(L"has no root element \"Profiles\"");
    StartFresh();
    return;
  }
  // Only the root is the store's. What the lenient parser let through beside it (stray
  // elements, text before an unmatched end tag) the next save would write back in a form
  // that need not parse again, and the next start would set the profiles aside.
  bool dropped = false;
  // next is taken before DeleteNode frees node; the XML declaration is kept along with the root.
  for (tinyxml2::XMLNode* node = mDocument->FirstChild(); node;) {
    tinyxml2::XMLNode* next = node->NextSibling();
    if (node != mRoot && !node->ToDeclaration()) {
      mDocument->DeleteNode(node);
      dropped = true;
    }
    node = next;
  }
  if (dropped) QS_LOG(L"%s(0): content outside the root element dropped\n") << FilePath();

  // The attribute counts when present even if empty: an empty value selects, or creates, a profile
  // with an empty name.
  if (const char* current = mRoot->Attribute(kCurrentAttribute)) {
    const std::wstring name = base::ToWide(current, base::EncodingUtf8);
    if (!FindProfile(name)) {
      QS_LOG(L"%s(0): the current profile \"%s\" is missing; it is created\n") << FilePath() << name;
    }
    SelectProfile(name);
    return;
  }
  // The profiles are still good: keep them and fall back to the first one.
  const tinyxml2::XMLElement* first = mRoot->FirstChildElement(kProfileElement);
  const std::wstring name = first ? NameOf(*first) : std::wstring(kDefaultProfileName);
  QS_LOG(L"%s(0): no current profile; selecting \"%s\"\n") << FilePath() << name;
  SelectProfile(name);
}

void Profiles::StartFresh() {
  // Clear also drops whatever a failed parse left in the tree, including the element
  // mCurrentProfile may have pointed at.
  mDocument->Clear();
  mRoot = mDocument->NewElement(kRootElement);
  mDocument->InsertEndChild(mRoot);
  mCurrentProfile = nullptr;
  SelectProfile(std::wstring(kDefaultProfileName));
}

void Profiles::SetAside(const std::wstring& reason) {
  const std::wstring path = FilePath();
  const std::wstring aside = path + std::wstring(kSetAsideSuffix);
  // When the rename fails the unusable file stays in place, and the next Save writes over it.
  if (platform::RenameFile(base::NativePath(path), base::NativePath(aside))) {
    QS_LOG(L"%s(0): the profile file %s; moved to %s, starting with a new profile\n") << path << reason << aside;
  } else {
    QS_LOG(L"%s(0): the profile file %s and cannot be moved aside; the next save replaces it\n") << path << reason;
  }
}

QSResultEnum Profiles::Save() {
  if (!mDocument) {
    QS_LOG(L"profiles: nothing loaded to save\n");
    return QS_FAIL;
  }
  tinyxml2::XMLPrinter printer;
  mDocument->Print(&printer);
  // CStrSize counts the terminating zero, which is not written: a printed "<a/>" has size 5 and 4
  // bytes go to the file.
  const auto size = static_cast<std::uint32_t>(std::max(printer.CStrSize() - 1, 0));
  return ReplaceFile(FilePath(), L"the profiles", [&](base::FileStream& file) {
    return file.Write(printer.CStr(), size) == size ? QS_OK : QS_FAIL;
  });
}

// A linear scan in document order with an exact comparison of the decoded name; the first match
// wins.
tinyxml2::XMLElement* Profiles::FindProfile(const std::wstring& name) const {
  if (!mRoot) return nullptr;
  for (tinyxml2::XMLElement* profile = mRoot->FirstChildElement(kProfileElement); profile;
       profile = profile->NextSiblingElement(kProfileElement)) {
    if (NameOf(*profile) == name) return profile;
  }
  return nullptr;
}

void Profiles::SelectProfile(const std::wstring& name) {
  if (!mRoot) Load();  // Load selects through here only once the root exists
  tinyxml2::XMLElement* profile = FindProfile(name);
  // A new profile goes to the end, which keeps creation order; its name is stored as UTF-8.
  if (!profile) {
    profile = mDocument->NewElement(kProfileElement);
    profile->SetAttribute(kNameAttribute, base::ToNarrow(name, base::EncodingUtf8).c_str());
    mRoot->InsertEndChild(profile);
  }
  mCurrentProfile = profile;
  // Copied from the element, so that the next Load selects this same profile.
  mRoot->SetAttribute(kCurrentAttribute, AttributeOf(*profile, kNameAttribute).c_str());
}

QSResultEnum Profiles::RenameCurrentProfile(const std::wstring& name) {
  if (!mCurrentProfile) return QS_FAIL;
  if (NameOf(*mCurrentProfile) == name) return QS_OK;
  // Two profiles of one name could not be told apart: selecting either finds the first.
  if (FindProfile(name)) return QS_FAIL;
  const std::string narrow = base::ToNarrow(name, base::EncodingUtf8);
  // Both the element and the root attribute change, so currentProfile still names the renamed
  // profile at the next Load.
  mCurrentProfile->SetAttribute(kNameAttribute, narrow.c_str());
  mRoot->SetAttribute(kCurrentAttribute, narrow.c_str());
  return QS_OK;
}

QSResultEnum Profiles::DeleteProfile(const std::wstring& name) {
  tinyxml2::XMLElement* profile = FindProfile(name);
  if (!profile) return QS_FAIL;
  // Compared before DeleteChild, which frees the element.
  const bool wasCurrent = profile == mCurrentProfile;
  mRoot->DeleteChild(profile);
  if (wasCurrent) {
    mCurrentProfile = nullptr;
    const tinyxml2::XMLElement* first = mRoot->FirstChildElement(kProfileElement);
    SelectProfile(first ? NameOf(*first) : std::wstring(kDefaultProfileName));
  }
  return QS_OK;
}

std::wstring Profiles::GetCurrentProfileName() const {
  return mCurrentProfile ? NameOf(*mCurrentProfile) : std::wstring();
}

std::vector<std::wstring> Profiles::GetProfileNames() const {
  std::vector<std::wstring> names;
  if (!mRoot) return names;
  for (const tinyxml2::XMLElement* profile = mRoot->FirstChildElement(kProfileElement); profile;
       profile = profile->NextSiblingElement(kProfileElement)) {
    names.push_back(NameOf(*profile));
  }
  return names;
}

}  // namespace file
