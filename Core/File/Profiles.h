#pragma once
// The player profiles, kept as one XML document ("profiles.xml" in the per-user folder):
//   <Profiles currentProfile="name"><Profile name="name">game content</Profile>...</Profiles>
// Profiles keep their creation order; names are compared exactly (case included).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

#include "Core/Base/Result.h"
#include "Core/Base/Singletone.h"

namespace file {

inline constexpr std::wstring_view kProfilesFileName = L"profiles.xml";
// Created whenever no profile is left.
inline constexpr std::wstring_view kDefaultProfileName = L"Player01234567890123456789";

class Profiles : public base::Singletone<Profiles> {
 public:
  Profiles();
  // Saves a loaded document.
  ~Profiles() override;

  // The user-data container and the main log (created when missing): the destructor saves
  // into the one and reports a failed save in the other.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // Reads "profiles.xml" from the user-data container. Afterwards there is always a current
  // profile: a missing file starts with the default profile (written at the first save); a
  // file that cannot be read or parsed, or lacks the root "Profiles", is renamed to
  // "profiles.xml.bad" (replacing an older one), logged, and the store starts as for a
  // missing file. A root without "currentProfile" selects its first profile.
  void Load();
  // Writes the document to "profiles.xml.tmp", syncs it and renames it over "profiles.xml",
  // so an interrupted save keeps the previous file. QS_FAIL (logged) when nothing is loaded
  // or the file cannot be written; the document in memory is unchanged either way.
  QSResultEnum Save();

  // Makes the first profile of that name current, appending a new one when none has it.
  // Loads first when nothing is loaded.
  void SelectProfile(const std::wstring& name);
  // Renames the current profile in place. QS_FAIL, changing nothing, without a current
  // profile or when another profile already has the name; the current name is a success.
  QSResultEnum RenameCurrentProfile(const std::wstring& name);
  // Removes the first profile of that name; when it was current, the first remaining
  // profile becomes current (the default profile is re-created when none remains). QS_FAIL
  // when no profile has the name.
  QSResultEnum DeleteProfile(const std::wstring& name);

  // Empty without a current profile.
  std::wstring GetCurrentProfileName() const;
  // In document order; a profile without a name gives an empty one.
  std::vector<std::wstring> GetProfileNames() const;

  // The game keeps its content inside the current profile; it creates elements through the
  // document. Both are null until Load; the profile element lives until it is deleted or
  // the store loads again.
  tinyxml2::XMLDocument* GetDocument() { return mDocument.get(); }
  tinyxml2::XMLElement* GetCurrentProfile() { return mCurrentProfile; }

 private:
  // A new document holding the root and the default profile.
  void StartFresh();
  // Renames the unusable "profiles.xml" out of the way, so that the next save does not
  // destroy what may still be recovered by hand.
  void SetAside(const std::wstring& reason);
  tinyxml2::XMLElement* FindProfile(const std::wstring& name) const;

  std::unique_ptr<tinyxml2::XMLDocument> mDocument;
  tinyxml2::XMLElement* mRoot = nullptr;            // in mDocument
  tinyxml2::XMLElement* mCurrentProfile = nullptr;  // in mDocument
};

}  // namespace file
