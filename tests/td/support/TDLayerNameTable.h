/*
 * Checks a table of names the game expects against a content tree, reporting each fault as one
 * line. ReadNameTable turns the table's text into rows, and ReadNameValues gathers each
 * placeholder's values from the content's sheets, XML and splash list. ExpandName turns a row's
 * name into concrete names, and NameTableCheck::run checks each one with the kind's own lookup.
 * NameTableCheck opens each layer folder once, on the first row that needs it, and reads the sound
 * sheet and particle file once; that cache and its problem list last across calls to run.
 */
#pragma once
// The table of names the game's code asks of its data ("content/layer_names.csv": document;
// kind;name;flag) and its check against a content tree, read through the engine's file
// manager and layer containers the way the game reads them. The current directory is the
// content tree's root. Every fault comes back as one line naming the document and the name.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/TextureExtensions.h"
#include "Platform/Particles/Format.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUDButton.h"
#include "Src/td/hud/splash/TDSplashScreens.h"

namespace test {

// One accepted row. `line` is its 1-based line in the table, counting blank and comment lines, for
// problem messages; `optional` hides a missing name, and `ordered` is only accepted on button and
// overbutton rows.
struct NameRow {
  int line = 0;
  std::string document;
  std::string kind;
  std::string name;
  bool optional = false;
  bool ordered = false;  // a button told apart by its place in the game's list
};

// Placeholder -> every value the data gives it.
using NameValues = std::map<std::string, std::vector<std::string>, std::less<>>;

// Strips spaces, tabs and CRs from both ends; empty or all-blank input gives empty. Example: "  a
// b\r" -> "a b".
inline std::string NameTrim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Always returns at least one piece: n separators give n+1 pieces, empty ones kept. Example:
// "a;;b" -> {"a", "", "b"}, and "" -> {""}; a trailing newline yields a last empty line.
inline std::vector<std::string> NameSplit(const std::string& s, char separator) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == separator) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

inline bool IsNameKind(const std::string& kind) {
  static const std::set<std::string, std::less<>> kKinds = {"layer",   "group", "button", "overbutton", "picture",
                                                            "file",    "string", "sound", "particle"};
  return kKinds.contains(kind);
}

// The rows of the table's text; a malformed row is a problem, not a row.
inline std::vector<NameRow> ReadNameTable(const std::string& text, std::vector<std::string>& problems) {
  std::vector<NameRow> rows;
  // Counts every line, blank and '#' ones too, so problem messages point at the file's own line
  // numbers.
  int n = 0;
  for (const std::string& raw : NameSplit(text, '\n')) {
    ++n;
    const std::string line = NameTrim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells = NameSplit(line, ';');
    for (std::string& c : cells) c = NameTrim(c);
    // The flag cell may be empty, "optional", or "ordered" on a button kind only;
    // "menu.xml;layer;bg;ordered" is a problem. One cell holds one word, so a row is never both
    // optional and ordered.
    const bool button = cells.size() == 4 && (cells[1] == "button" || cells[1] == "overbutton");
    if (cells.size() != 4 || !IsNameKind(cells[1]) ||
        (!cells[3].empty() && cells[3] != "optional" && !(cells[3] == "ordered" && button))) {
      problems.push_back("layer_names.csv line " + std::to_string(n) + ": not document;kind;name;flag");
      continue;
    }
    rows.push_back({n, cells[0], cells[1], cells[2], cells[3] == "optional", cells[3] == "ordered"});
  }
  return rows;
}

namespace detail {

inline std::string Text(const char* path) { return base::ReadTextFile(base::ToWide(path, base::EncodingUtf8)); }

// Drops empty values and repeats, keeping first-seen order; the search is linear.
inline void AddOnce(std::vector<std::string>& list, const std::string& value) {
  if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The data rows of a 48-column sheet, split; the header row ('#') first when `header`.
inline std::vector<std::vector<std::string>> SheetRows(const char* path, std::vector<std::string>* header) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : NameSplit(Text(path), '\n')) {
    std::vector<std::string> cells = NameSplit(line, ';');
    for (std::string& c : cells) c = NameTrim(c);
    // A line without exactly 48 cells is skipped, so blank lines and short rows vanish; every
    // returned row and the header have 48 cells.
    if (cells.size() != 48) continue;
    if (cells[0] == "#") {
      // Only the first header row is kept; later '#' rows are dropped.
      if (header && header->empty()) *header = cells;
      continue;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace detail

// The placeholders' values, read from the content the way the game finds them.
inline NameValues ReadNameValues() {
  using detail::AddOnce;
  NameValues values;
  file::FileManager& files = *file::FileManager::Instance();
  // An episode counts when its level-0 file exists, so the values can have gaps, e.g. {"0", "1",
  // "3"}.
  for (int episode = 0; episode < 10; ++episode) {
    if (files.Exists(TDMap::levelFile(episode, 0))) values["episode"].push_back(std::to_string(episode));
  }
  // operator[] creates the entry even if no line qualifies, so {unlock} then expands to no names
  // instead of being unknown. The reference stays valid as later map inserts do not move it.
  std::vector<std::string>& unlocks = values["unlock"];
  for (const std::string& line : NameSplit(detail::Text("td/unlocks.csv"), '\n')) {
    std::string compact;
    for (char c : line) {
      if (c != ' ' && c != '\r' && c != '\t') compact += c;
    }
    const std::vector<std::string> cells = NameSplit(compact, ';');
    // Spaces and tabs are gone, so "2 ; 3 ; 5,-1,7" gives three cells and adds "5" and "7"; "-1"
    // is skipped.
    if (cells.size() != 3) continue;
    for (const std::string& id : NameSplit(cells[2], ',')) {
      if (id != "-1") AddOnce(unlocks, id);
    }
  }
  tinyxml2::XMLDocument upgrades;
  const std::string upgradesText = detail::Text("td/upgrades.xml");
  // When the XML does not parse or has no root, the upgrade placeholders never get an entry, so
  // rows using them report an unknown placeholder.
  if (upgrades.Parse(upgradesText.data(), upgradesText.size()) == tinyxml2::XML_SUCCESS && upgrades.RootElement()) {
    for (const auto* u = upgrades.RootElement()->FirstChildElement("upgrade"); u; u = u->NextSiblingElement("upgrade")) {
      // An upgrade without an id adds nothing as an upgrade, but its steps are still named
      // "_step0", "_step1" and so on.
      const std::string id = u->Attribute("id") ? u->Attribute("id") : "";
      AddOnce(values["upgrade"], id);
      if (u->Attribute("icon")) AddOnce(values["upgrade_icon"], u->Attribute("icon"));
      int step = 0;
      if (const auto* steps = u->FirstChildElement("steps")) {
        for (const auto* s = steps->FirstChildElement("step"); s; s = s->NextSiblingElement("step")) {
          // Step names count from zero per upgrade: id "fire" with three steps gives fire_step0,
          // fire_step1, fire_step2.
          AddOnce(values["upgrade_step"], id + "_step" + std::to_string(step++));
        }
      }
    }
  }
  std::vector<std::string> header;
  const struct {
    const char* placeholder;
    const char* sheet;
  } sheets[] = {{"tower", "td/towers_sheet.csv"}, {"unit", "td/units_sheet.csv"}, {"ammo", "td/ammo_sheet.csv"}};
  for (const auto& sheet : sheets) {
    // SheetRows fills the header only while it is empty, so it is cleared for each sheet.
    header.clear();
    for (const auto& row : detail::SheetRows(sheet.sheet, &header)) {
      AddOnce(values[sheet.placeholder], row[1]);
      for (const char* column : {"onFire", "onAmmo", "onHit"}) {
        const auto at = std::find(header.begin(), header.end(), column);
        // Effect columns are found by header name; a sheet without one skips it, and the index is
        // in range because header and rows both have 48 cells.
        if (at != header.end()) AddOnce(values["sheet_effect"], row[static_cast<std::size_t>(at - header.begin())]);
      }
    }
  }
  for (const std::string& line : NameSplit(detail::Text("td/spells_sheet.csv"), '\n')) {
    const std::vector<std::string> cells = NameSplit(NameTrim(line), ';');
    // Only lines of exactly five cells whose first cell is not "#" count; the fifth cell, trimmed,
    // is the spell.
    if (cells.size() == 5 && cells[0] != "#") AddOnce(values["spell"], NameTrim(cells[4]));
  }
  for (const std::wstring& logo : TDSplashScreens::readNames(TDSplashScreens::kList)) {
    AddOnce(values["logo"], base::WideToUtf8(logo));
  }
  tinyxml2::XMLDocument tutorial;
  const std::string tutorialText = detail::Text("td/tutorial.xml");
  if (tutorial.Parse(tutorialText.data(), tutorialText.size()) == tinyxml2::XML_SUCCESS && tutorial.RootElement()) {
    for (const auto* step = tutorial.RootElement()->FirstChildElement("step"); step;
         step = step->NextSiblingElement("step")) {
      const auto* show = step->FirstChildElement("show");
      // A step without a "show" element adds nothing.
      if (!show) continue;
      if (show->Attribute("folder")) AddOnce(values["tutorial_folder"], show->Attribute("folder"));
      for (const auto* t = show->FirstChildElement("text"); t; t = t->NextSiblingElement("text")) {
        if (t->Attribute("place")) AddOnce(values["tutorial_place"], t->Attribute("place"));
        if (t->Attribute("string")) AddOnce(values["tutorial_string"], t->Attribute("string"));
      }
    }
  }
  return values;
}

// Every name an entry stands for; nullopt for an unknown placeholder.
inline std::optional<std::vector<std::string>> ExpandName(const std::string& name, const NameValues& values) {
  // Expands the first {...} and recurses on the rest, giving every combination in order. Example:
  // "icon_{1..2}_{x}" with x = {a, b} gives icon_1_a, icon_1_b, icon_2_a, icon_2_b; no brace gives
  // the name itself, and an unclosed brace gives nullopt.
  const std::size_t open = name.find('{');
  if (open == std::string::npos) return std::vector<std::string>{name};
  const std::size_t close = name.find('}', open);
  if (close == std::string::npos) return std::nullopt;
  const std::string inner = name.substr(open + 1, close - open - 1);
  std::vector<std::string> options;
  if (const std::size_t dots = inner.find(".."); dots != std::string::npos) {
    const std::string from = inner.substr(0, dots), to = inner.substr(dots + 2);
    const auto digits = [](const std::string& s) {
      // Range bounds must be 1 to 5 digits, so stoi cannot overflow; a "from" above "to" gives no
      // options, and the entry then stands for no names.
      return !s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(from) || !digits(to)) return std::nullopt;
    for (int i = std::stoi(from); i <= std::stoi(to); ++i) options.push_back(std::to_string(i));
  } else if (const auto found = values.find(inner); found != values.end()) {
    // A known placeholder with no values also leaves the entry with no names, so nothing is
    // checked for it.
    options = found->second;
  } else {
    return std::nullopt;
  }
  const auto rest = ExpandName(name.substr(close + 1), values);
  if (!rest) return std::nullopt;
  std::vector<std::string> out;
  for (const std::string& option : options) {
    for (const std::string& tail : *rest) out.push_back(name.substr(0, open) + option + tail);
  }
  return out;
}

// The table's rows checked against the current directory's content.
class NameTableCheck {
 public:
  // Reports each row's unknown placeholder and each name its kind's lookup cannot find. It then
  // checks the layer folders opened meanwhile: group case, dots in layer names, button order, and
  // buttons the table does not list.
  std::vector<std::string> run(const std::vector<NameRow>& rows, const NameValues& values) {
    std::map<std::string, std::set<std::string>> buttons, overButtons;
    std::map<std::string, std::vector<std::string>> ordered;
    for (const NameRow& row : rows) {
      const auto names = ExpandName(row.name, values);
      if (!names) {
        mProblems.push_back("layer_names.csv line " + std::to_string(row.line) + ": unknown placeholder in " + row.name);
        continue;
      }
      if (row.kind == "button") buttons[row.document].insert(names->begin(), names->end());
      if (row.kind == "overbutton") overButtons[row.document].insert(names->begin(), names->end());
      // Ordered names keep the table's order, repeats included.
      if (row.ordered) ordered[row.document].insert(ordered[row.document].end(), names->begin(), names->end());
      for (const std::string& name : *names) {
        const std::string missing = lacks(row.document, row.kind, name);
        if (!missing.empty() && !row.optional) mProblems.push_back(row.document + ": " + missing + " missing");
      }
    }
    // Only folders opened by a layer, group, button or overbutton row are here; a folder that
    // failed to open has a null container and was reported already.
    for (auto& [document, doc] : mDocuments) {
      if (!doc.container) continue;
      for (const std::string& entry : doc.entries) {
        const std::size_t slash = entry.rfind('/');
        // Group names are the part before the last slash and must have no capitals; the layer's
        // own name may.
        const std::string groups = slash == std::string::npos ? std::string() : entry.substr(0, slash);
        if (std::any_of(groups.begin(), groups.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
          mProblems.push_back(document + ": " + entry + ": group names must be lower-case");
        // The search starts at the last slash, so only the layer's own name is checked for a dot;
        // a dot in a group name passes.
        if (entry.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos)
          mProblems.push_back(document + ": " + entry + ": a '.' in a layer's name");
      }
      // A folder with any overbutton row has its order checked as style groups, not as plain
      // button files.
      if (const auto order = ordered.find(document); order != ordered.end()) checkOrder(document, doc, order->second, overButtons.contains(document));
      if (const auto listed = buttons.find(document); listed != buttons.end()) {
        for (const std::string& entry : doc.entries) {
          // For an entry such as "button/menu/play" only the leaf "play" is looked up among the
          // listed buttons.
          if (entry.rfind("button/", 0) == 0 && !listed->second.contains(entry.substr(entry.rfind('/') + 1)))
            mProblems.push_back(document + ": " + entry + ": a button the game does not handle");
        }
      }
      if (const auto listed = overButtons.find(document); listed != overButtons.end()) {
        std::vector<std::wstring> specs;
        // Each folder under "button" is one over-button: its name must be listed, and it needs a
        // pos layer, both style pictures, and a text under the folder's full name as key.
        doc.container->FindFolders(L"button", specs, false);
        for (const std::wstring& spec : specs) {
          const HUDButtonOver::Spec parsed = HUDButtonOver::parseSpec(spec);
          const std::string name = base::WideToUtf8(spec);
          if (!listed->second.contains(base::WideToUtf8(parsed.name)))
            mProblems.push_back(document + ": button/" + name + ": a button the game does not handle");
          if (!doc.container->FindImage(L"button/" + spec + L"/pos"))
            mProblems.push_back(document + ": button/" + name + ": no pos layer");
          for (const wchar_t* suffix : {L"_normal", L"_over"}) {
            if (!doc.container->FindImage(L"button/" + parsed.style + suffix))
              mProblems.push_back(document + ": button/" + name + ": no style picture button/" +
                                  base::WideToUtf8(parsed.style + suffix));
          }
          if (!LocalStrings::instance().table().contains(spec))
            mProblems.push_back(document + ": button/" + name + ": its label key has no text");
        }
      }
    }
    return mProblems;
  }

 private:
  struct Document {
    std::unique_ptr<file::ImageContainer> container;
    std::vector<std::string> entries;
  };

  // The ordered buttons stand in the table's order in the game's list: plain buttons in file
  // order, style groups as the layout lists its sub-groups.
  void checkOrder(const std::string& name, Document& doc, const std::vector<std::string>& expected, bool groups) {
    // `shown` holds the wanted buttons in the container's order, and `order` holds the same ones
    // in the table's order. Expected a, b, c with the folder holding c, a gives "c, a" against "a,
    // c", a problem; a button found twice also breaks the match.
    std::vector<std::wstring> listed;
    std::vector<std::string> shown;
    const auto wanted = [&](const std::string& n) {
      return std::find(expected.begin(), expected.end(), n) != expected.end();
    };
    if (!groups) {
      doc.container->FindFiles(L"button", true, listed, false);
      for (const std::wstring& entry : listed) {
        const std::string leaf = base::WideToUtf8(entry.substr(entry.rfind(L'/') + 1));
        if (wanted(leaf)) shown.push_back(leaf);
      }
    } else {
      doc.container->FindFolders(L"button", listed, false);
      for (const std::wstring& spec : listed) {
        const std::string button = base::WideToUtf8(HUDButtonOver::parseSpec(spec).name);
        if (wanted(button)) shown.push_back(button);
      }
    }
    std::vector<std::string> order;
    for (const std::string& n : expected) {
      if (std::find(shown.begin(), shown.end(), n) != shown.end()) order.push_back(n);
    }
    if (shown != order) {
      std::string got;
      for (const std::string& n : shown) got += (got.empty() ? "" : ", ") + n;
      mProblems.push_back(name + ": buttons in the order " + got + "; the game tells them apart by place");
    }
  }

  // Opens a layer folder on first use and caches it even when opening fails, so the failure is
  // reported once and later rows return early.
  Document& document(const std::string& name) {
    auto [at, added] = mDocuments.try_emplace(name);
    if (added) {
      at->second.container = file::FileManager::Instance()->OpenImageContainer(base::ToWide(name, base::EncodingUtf8));
      if (!at->second.container) {
        mProblems.push_back(name + ": the layer folder does not open");
      } else {
        for (int i = 0; i < at->second.container->GetImageCount(); ++i) {
          // Entries are the names of all the folder's images, in the container's order.
          if (const base::ImageInfo* info = at->second.container->GetImage(i))
            at->second.entries.push_back(base::WideToUtf8(info->name));
        }
      }
    }
    return at->second;
  }

  // Read once. Only spaces are removed; a line counts with five cells, a first cell not starting
  // with '#', and a non-empty second cell; the tag is the first cell.
  const std::set<std::string>& sounds() {
    if (!mSoundsRead) {
      mSoundsRead = true;
      for (const std::string& line : NameSplit(detail::Text("td/sounds_sheet.csv"), '\n')) {
        std::string compact;
        for (char c : line) {
          if (c != ' ') compact += c;
        }
        const std::vector<std::string> cells = NameSplit(NameTrim(compact), ';');
        if (cells.size() == 5 && !cells[0].empty() && cells[0][0] != '#' && !cells[1].empty()) mSounds.insert(cells[0]);
      }
    }
    return mSounds;
  }

  const std::set<std::string>& emitters() {
    if (!mEmittersRead) {
      mEmittersRead = true;
      const std::string text = detail::Text("td/fx/fx2.ptc");
      // If the particle file does not parse, the set stays empty and every particle row reports a
      // missing effect.
      if (auto file = ptc::ReadParticleFile(text.data(), text.size(), {})) {
        for (const auto& emitter : file->emitters) mEmitters.insert(emitter->name);
      }
    }
    return mEmitters;
  }

  // What of the name the content lacks; empty when it is there.
  std::string lacks(const std::string& documentName, const std::string& kind, const std::string& name) {
    const std::wstring wide = base::ToWide(name, base::EncodingUtf8);
    // The path is the document, then "/" and the name; an empty name checks the document path
    // itself.
    const std::wstring path = base::ToWide(documentName, base::EncodingUtf8) + (name.empty() ? L"" : L"/" + wide);
    file::FileManager& files = *file::FileManager::Instance();
    if (kind == "picture") {
      const file::ExtensionList extensions(std::span<const std::wstring_view>{render::kTextureExtensions});
      // The picture is found when a file with any texture extension exists at that path.
      return files.Exists(path, extensions) ? "" : "picture " + base::WideToUtf8(path);
    }
    if (kind == "file") return files.Exists(path) ? "" : "file " + base::WideToUtf8(path);
    if (kind == "string") {
      const auto& table = LocalStrings::instance().table();
      const auto found = table.find(wide);
      return found != table.end() && !found->second.empty() && found->second != L"???" ? "" : "string " + name;
    }
    if (kind == "sound") return sounds().contains(name) ? "" : "sound tag " + name;
    if (kind == "particle") return emitters().contains(name) ? "" : "particle effect " + name;
    // Only the folder-based kinds below open the document, so picture, file, string, sound and
    // particle rows never add to mDocuments.
    Document& doc = document(documentName);
    if (!doc.container) return "";  // reported once
    if (kind == "layer") return doc.container->FindImage(wide) ? "" : "layer " + name;
    if (kind == "group") {
      std::vector<std::wstring> under;
      // A group exists when at least one file lies anywhere under it.
      doc.container->FindFiles(wide, true, under, false);
      return under.empty() ? "group " + name : "";
    }
    if (kind == "button") {
      // Any entry under "button/" whose leaf is the name matches, at any depth.
      const bool found = std::any_of(doc.entries.begin(), doc.entries.end(), [&](const std::string& e) {
        return e.rfind("button/", 0) == 0 && e.substr(e.rfind('/') + 1) == name;
      });
      return found ? "" : "button " + name;
    }
    if (kind == "overbutton") {
      std::vector<std::wstring> specs;
      doc.container->FindFolders(L"button", specs, false);
      const bool found = std::any_of(specs.begin(), specs.end(), [&](const std::wstring& spec) {
        return HUDButtonOver::parseSpec(spec).name == wide;
      });
      return found ? "" : "button group button/<style>_" + name;
    }
    return "";
  }

  std::map<std::string, Document> mDocuments;
  // Never cleared, so a second run returns the first run's problems too.
  std::vector<std::string> mProblems;
  std::set<std::string> mSounds;
  std::set<std::string> mEmitters;
  bool mSoundsRead = false;
  bool mEmittersRead = false;
};

}  // namespace test
