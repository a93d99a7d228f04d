/*
 * Reads a particle description written as XML into a ParticleFile and samples the key lists it
 * holds. A Reader walks the document once: it checks the <particles> root, reads every top-level
 * <atlas> first so their frames are known by name, then descends through folders, emitters and
 * their types, turning frame names into texture coordinates. Each attribute is checked against a
 * list of known names and a numeric range. The first fatal problem is logged with its line through
 * the sink and makes the whole read return null, while absent attributes keep the defaults already
 * held in the target.
 */
#include "Platform/Particles/Format.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string_view>

namespace ptc {
namespace {

using tinyxml2::XMLElement;

// A named rectangle of atlas `atlas`, in pixels; it is kept only while reading, to turn a type's
// frame name into texture coordinates and an aspect.
struct Frame {
  int atlas;
  int x, y, w, h;
};

// Folds each byte of the name into a 32-bit hash that starts from the file's seed, so an emitter's
// seed depends only on its name and that seed: two emitters with the same name in one file get the
// same seed.
std::uint32_t HashName(std::string_view name, std::uint32_t seed) {
  std::uint32_t h = 2166136261u ^ seed;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits on white space.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // The views point into `s`, which must outlive them; an empty or all-space string gives no
  // words.
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !IsSpace(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool ParseFloat(std::string_view s, float& out) {
  // std::from_chars takes no leading plus sign, so one is dropped first; the whole text must be
  // consumed, infinities and NaN are refused, and `out` is untouched on failure.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseHexColour(std::string_view s, float out[3]) {
  // Takes six hex digits with an optional leading #: "ff8000" gives 1, 128/255 and 0.
  if (s.size() == 7 && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return false;
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + 6, v, 16);
  if (ec != std::errc() || end != s.data() + 6) return false;
  out[0] = float((v >> 16) & 0xFF) / 255.0f;
  out[1] = float((v >> 8) & 0xFF) / 255.0f;
  out[2] = float(v & 0xFF) / 255.0f;
  return true;
}

// Used for one file: mFile points at the file being built, and mFrames maps every frame name of
// every atlas, so frame names must be unique across the whole file.
class Reader {
 public:
  explicit Reader(const LogSink& log) : mLog(log) {}

  std::unique_ptr<ParticleFile> Read(const char* data, std::size_t size) {
    if (!data || size == 0) return Fail(0, "particles: empty file");
    if (size > limits::kFileBytes) return Fail(0, "particles: file larger than 16 MiB");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS)
      return Fail(doc.ErrorLineNum(), std::string("particles: not an XML document (") + doc.ErrorName() + ")");
    XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), "particles") != 0)
      return Fail(root ? root->GetLineNum() : 0, "particles: the root element is not <particles>");
    if (!Known(root, {"version", "seed"})) return nullptr;
    int version = 0;
    if (root->QueryIntAttribute("version", &version) != tinyxml2::XML_SUCCESS || version != 1)
      return Fail(root->GetLineNum(), "particles: version 1 expected");
    auto file = std::make_unique<ParticleFile>();
    // Without a seed attribute the file keeps its default seed; otherwise the whole text must
    // parse as one number, and an empty value fails too.
    if (const char* seed = root->Attribute("seed")) {
      const std::string_view s = seed;
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), file->seed);
      if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return Fail(root->GetLineNum(), "particles: seed is not a number from 0 to 4294967295");
    }
    // Set before any atlas or folder is read, since those readers append to the file through it.
    mFile = file.get();

    // Atlases first, so emitters anywhere may name their frames.
    for (XMLElement* e = root->FirstChildElement("atlas"); e; e = e->NextSiblingElement("atlas"))
      if (!ReadAtlas(e)) return nullptr;
    // Folder 0 is the root: top-level emitters and folders are entered into it.
    file->folders.emplace_back();
    if (!ReadFolder(root, 0, 0)) return nullptr;
    return file;
  }

 private:
  // Both error helpers log and then return a failure value, so a caller can return them directly.
  std::unique_ptr<ParticleFile> Fail(int line, const std::string& what) {
    Error(line, what);
    return nullptr;
  }
  bool Error(int line, const std::string& what) {
    // A line of 0 or less is left out of the message; with no sink set, the message is dropped.
    if (mLog) mLog(line > 0 ? what + " (line " + std::to_string(line) + ")" : what);
    return false;
  }
  bool Error(const XMLElement* e, const std::string& what) {
    return Error(e->GetLineNum(), std::string("particles: <") + e->Name() + ">: " + what);
  }

  // A misspelt attribute would silently fall back to its default: refuse it instead.
  bool Known(const XMLElement* e, std::initializer_list<std::string_view> names) {
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
      if (std::find(names.begin(), names.end(), std::string_view(a->Name())) == names.end())
        return Error(e, std::string("unknown attribute ") + a->Name());
    return true;
  }

  bool Name(const XMLElement* e, const char* attr, std::string& out) {
    const char* v = e->Attribute(attr);
    if (!v || !*v) return Error(e, std::string("no ") + attr);
    if (std::strlen(v) > std::size_t(limits::kNameBytes)) return Error(e, std::string(attr) + " longer than 256 bytes");
    out = v;
    return true;
  }

  bool Number(const XMLElement* e, const char* attr, float lo, float hi, float& out) {
    const char* v = e->Attribute(attr);
    // The value must be a single word once surrounding white space is split off, so " 5 " is read
    // as 5 while "5 6" is refused; both bounds are inclusive, and `out` changes only on success.
    if (!v) return true;  // the default stays
    auto words = Words(v);
    float f = 0;
    if (words.size() != 1 || !ParseFloat(words[0], f)) return Error(e, std::string(attr) + " is not a number");
    if (f < lo || f > hi) return Error(e, std::string(attr) + " out of range");
    out = f;
    return true;
  }

  bool Int(const XMLElement* e, const char* attr, int lo, int hi, int& out) {
    // Starts from `out`, so an absent attribute keeps it; the number passes through a float, so
    // "3" is taken and "2.5" is refused as not whole.
    float f = float(out);
    if (!Number(e, attr, float(lo), float(hi), f)) return false;
    if (f != std::floor(f)) return Error(e, std::string(attr) + " is not a whole number");
    out = int(f);
    return true;
  }

  bool Flag(const XMLElement* e, const char* attr, bool& out) {
    int v = out ? 1 : 0;
    if (!Int(e, attr, 0, 1, v)) return false;
    out = v != 0;
    return true;
  }

  // "value" or "value variation"; the value lies in [lo, hi], the variation in [0, hi - lo].
  bool Range(const XMLElement* e, const char* attr, float lo, float hi, Ranged& out) {
    // For example life="1000 250" gives value 1000 and variation 250; the emitter later picks the
    // value plus the variation times a number in [-1, 1). The variation is capped by the width of
    // the value range.
    const char* v = e->Attribute(attr);
    if (!v) return true;
    auto words = Words(v);
    Ranged r;
    if (words.empty() || words.size() > 2 || !ParseFloat(words[0], r.value) ||
        (words.size() == 2 && !ParseFloat(words[1], r.variation)))
      return Error(e, std::string(attr) + " is not \"value\" or \"value variation\"");
    if (r.value < lo || r.value > hi || r.variation < 0 || r.variation > hi - lo)
      return Error(e, std::string(attr) + " out of range");
    out = r;
    return true;
  }

  // "at:value ..." with `at` in [0, 1] rising; a lone "value" is constant. Colours are
  // rrggbb in hex.
  bool KeyList(const XMLElement* e, const char* attr, float lo, float hi, bool colour, Keys& out) {
    const char* v = e->Attribute(attr);
    if (!v) return true;
    auto words = Words(v);
    // A single word may omit its place, but once there are several, each needs "at:value". Places
    // may repeat but never fall, so "0:8 0.5:16 0.5:4 1:0" is accepted.
    if (words.empty() || words.size() > std::size_t(limits::kKeys))
      return Error(e, std::string(attr) + " needs 1 to 16 keys");
    Keys keys;
    for (std::string_view w : words) {
      Keys::Key k;
      std::string_view value = w;
      if (auto colon = w.find(':'); colon != std::string_view::npos) {
        if (!ParseFloat(w.substr(0, colon), k.at) || k.at < 0 || k.at > 1)
          return Error(e, std::string(attr) + ": a key's place is not in [0, 1]");
        value = w.substr(colon + 1);
      } else if (words.size() > 1) {
        return Error(e, std::string(attr) + ": keys are \"at:value\"");
      }
      if (!keys.keys.empty() && k.at < keys.keys.back().at)
        return Error(e, std::string(attr) + ": keys out of order");
      // Colours ignore lo and hi; other lists set only the first of the three values.
      if (colour) {
        if (!ParseHexColour(value, k.value)) return Error(e, std::string(attr) + ": a colour is not rrggbb");
      } else {
        if (!ParseFloat(value, k.value[0]) || k.value[0] < lo || k.value[0] > hi)
          return Error(e, std::string(attr) + ": a value is out of range");
      }
      keys.keys.push_back(k);
    }
    out = std::move(keys);
    return true;
  }

  bool ReadAtlas(const XMLElement* e) {
    if (mFile->atlases.size() >= std::size_t(limits::kAtlases)) return Error(e, "more than 64 atlases");
    AtlasDef atlas;
    if (!Known(e, {"file", "width", "height"}) || !Name(e, "file", atlas.file)) return false;
    if (!e->Attribute("width") || !e->Attribute("height")) return Error(e, "no width or height");
    if (!Int(e, "width", 1, limits::kAtlasSide, atlas.width) || !Int(e, "height", 1, limits::kAtlasSide, atlas.height))
      return false;
    int index = int(mFile->atlases.size());
    for (const XMLElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement()) {
      if (std::strcmp(f->Name(), "frame") != 0) return Error(f, "unknown element in <atlas>");
      if (mFrames.size() >= std::size_t(limits::kFrames)) return Error(f, "more than 4096 frames");
      std::string name;
      if (!Known(f, {"name", "x", "y", "w", "h"}) || !Name(f, "name", name)) return false;
      Frame fr{index, 0, 0, 0, 0};
      if (!f->Attribute("w") || !f->Attribute("h")) return Error(f, "no w or h");
      // Each coordinate and size is bounded on its own, and then their sums are checked: in a
      // 256-wide atlas, x 200 with w 64 ends at 264 and is refused.
      if (!Int(f, "x", 0, atlas.width - 1, fr.x) || !Int(f, "y", 0, atlas.height - 1, fr.y) ||
          !Int(f, "w", 1, atlas.width, fr.w) || !Int(f, "h", 1, atlas.height, fr.h))
        return false;
      if (fr.x + fr.w > atlas.width || fr.y + fr.h > atlas.height) return Error(f, "frame outside its atlas");
      // The frame map spans all atlases, so a name used in two atlases fails as well.
      if (!mFrames.emplace(name, fr).second) return Error(f, "frame \"" + name + "\" named twice");
    }
    mFile->atlases.push_back(std::move(atlas));
    return true;
  }

  bool ReadFolder(const XMLElement* parent, int folder, int depth) {
    // Depth is 0 for the root; atlases are skipped here because Read has already taken them, and
    // they are refused below the top.
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::string_view tag = e->Name();
      if (tag == "atlas") {
        if (depth != 0) return Error(e, "atlases belong at the top");
        continue;
      }
      FolderDef::Entry entry;
      if (!Name(e, "name", entry.name)) return false;
      if (tag == "folder") {
        if (!Known(e, {"name"})) return false;
        // A nested folder's depth, one more than this one's, must stay below limits::kFolderDepth.
        if (depth + 1 >= limits::kFolderDepth) return Error(e, "folders nested deeper than 16");
        if (mFile->folders.size() >= std::size_t(limits::kFolders)) return Error(e, "more than 1024 folders");
        // The new folder's index is its position in the file's list, and its entry joins the
        // parent before its children are read, so folders are numbered in document order.
        entry.index = int(mFile->folders.size());
        mFile->folders.emplace_back().parent = folder;
        // The parent is indexed again rather than held through a reference, since the emplace_back
        // above may have moved the folders.
        mFile->folders[std::size_t(folder)].entries.push_back(entry);
        if (!ReadFolder(e, entry.index, depth + 1)) return false;
      } else if (tag == "emitter") {
        if (mFile->emitters.size() >= std::size_t(limits::kEmitters)) return Error(e, "more than 4096 emitters");
        // This reference stays valid through ReadEmitter, which adds no folders.
        auto& entries = mFile->folders[std::size_t(folder)].entries;
        // Only emitters clash: a folder and an emitter may share a name.
        bool taken = std::any_of(entries.begin(), entries.end(),
                                 [&](const FolderDef::Entry& x) { return x.emitter && x.name == entry.name; });
        auto def = std::make_shared<EmitterDef>();
        def->name = entry.name;
        // A duplicate is still read in full, so an error inside it fails the whole file; only
        // after that is it logged and dropped without failing.
        if (!ReadEmitter(e, *def)) return false;
        if (taken) {
          // Loading by name could never reach it.
          Error(e, "emitter \"" + entry.name + "\" named twice in one folder; the first is kept");
          continue;
        }
        entry.emitter = true;
        entry.index = int(mFile->emitters.size());
        mFile->emitters.push_back(std::move(def));
        entries.push_back(entry);
      } else {
        return Error(e, "unknown element");
      }
    }
    return true;
  }

  bool ReadEmitter(const XMLElement* e, EmitterDef& def) {
    using namespace limits;
    def.seed = HashName(def.name, mFile->seed);
    if (!Known(e, {"name", "warmup", "interval", "loop", "step", "interval1", "shape", "width", "height", "direction"}))
      return false;
    if (!Number(e, "warmup", 0, kWarmup, def.warmup) || !Number(e, "interval", 1, kInterval, def.interval) ||
        !Flag(e, "loop", def.loop) || !Number(e, "step", kStepMin, kStepMax, def.step) ||
        !Flag(e, "interval1", def.interval1) || !Number(e, "width", 0, kMagnitude, def.width) ||
        !Number(e, "height", 0, kMagnitude, def.height) || !Number(e, "direction", -kMagnitude, kMagnitude, def.direction))
      return false;
    if (const char* shape = e->Attribute("shape")) {
      const std::string_view s = shape;
      if (s == "point") def.shape = Shape::Point;
      else if (s == "line") def.shape = Shape::Line;
      else if (s == "circle") def.shape = Shape::Circle;
      else if (s == "rectangle") def.shape = Shape::Rectangle;
      else return Error(e, "shape is not point, line, circle or rectangle");
    }
    for (const XMLElement* t = e->FirstChildElement(); t; t = t->NextSiblingElement()) {
      if (std::strcmp(t->Name(), "type") != 0) return Error(t, "unknown element in <emitter>");
      if (def.types.size() >= std::size_t(kTypesPerEmitter)) return Error(t, "more than 16 types");
      if (!ReadType(t, def.types.emplace_back())) return false;
    }
    return true;
  }

  bool ReadType(const XMLElement* e, TypeDef& type) {
    using namespace limits;
    std::string frame;
    if (!Known(e, {"frame", "additive", "rate", "burst", "life", "speed", "angle", "spread", "gravity", "size", "spin",
                   "colour", "alpha", "cap"}) ||
        !Name(e, "frame", frame))
      return false;
    auto it = mFrames.find(frame);
    if (it == mFrames.end()) return Error(e, "unknown frame \"" + frame + "\"");
    const Frame& f = it->second;
    const AtlasDef& atlas = mFile->atlases[std::size_t(f.atlas)];
    type.atlas = f.atlas;
    // Texture coordinates are the frame's edges over the atlas size: a 32 by 64 frame at x 32, y 0
    // in a 128 by 128 atlas gives u from 0.25 to 0.5, v from 0 to 0.5, and an aspect of 2, which
    // is the height a particle's quad gets per unit of width.
    type.u0 = float(f.x) / float(atlas.width);
    type.v0 = float(f.y) / float(atlas.height);
    type.u1 = float(f.x + f.w) / float(atlas.width);
    type.v1 = float(f.y + f.h) / float(atlas.height);
    type.aspect = float(f.h) / float(f.w);
    // These defaults are set before the attributes are read, so absent ones keep them: a life of
    // 1000 ms with no variation, size 8, no spin, white and fully opaque.
    type.life = {1000, 0};
    type.size.keys = {Keys::Key{0, {8, 0, 0}}};
    type.spin.keys = {Keys::Key{0, {0, 0, 0}}};
    type.colour.keys = {Keys::Key{0, {1, 1, 1}}};
    type.alpha.keys = {Keys::Key{0, {1, 0, 0}}};
    // Read as a float through Number for its range check, then refused unless whole; starting from
    // the current cap keeps it when the attribute is absent.
    float cap = float(type.liveCap);
    if (!Flag(e, "additive", type.additive) || !Range(e, "rate", 0, kRate, type.rate) ||
        !Range(e, "burst", 0, kBurst, type.burst) || !Range(e, "life", 1, kLife, type.life) ||
        !Range(e, "speed", -kMagnitude, kMagnitude, type.speed) ||
        !Number(e, "angle", -kMagnitude, kMagnitude, type.angle) || !Number(e, "spread", 0, 360, type.spread) ||
        !Range(e, "gravity", -kMagnitude, kMagnitude, type.gravity) ||
        !KeyList(e, "size", 0, kMagnitude, false, type.size) ||
        !KeyList(e, "spin", -kMagnitude, kMagnitude, false, type.spin) ||
        !KeyList(e, "colour", 0, 0, true, type.colour) || !KeyList(e, "alpha", 0, 1, false, type.alpha) ||
        !Number(e, "cap", 0, kLiveCap, cap))
      return false;
    if (cap != std::floor(cap)) return Error(e, "cap is not a whole number");
    type.liveCap = int(cap);
    return true;
  }

  const LogSink& mLog;
  ParticleFile* mFile = nullptr;
  std::map<std::string, Frame, std::less<>> mFrames;
};

}  // namespace

// Returns null, after logging the reason, when the file is refused; a duplicated emitter name is
// logged but does not refuse the file.
std::unique_ptr<ParticleFile> ReadParticleFile(const char* data, std::size_t size, const LogSink& log) {
  return Reader(log).Read(data, size);
}

// Finds the first key whose place lies above t and interpolates linearly from the key before it:
// keys 0:8 and 1:0 give 6 at t 0.25. An empty list gives zeros; a single key, or a t at or before
// the first place, gives the first value; a t at or past the last place gives the last.
void SampleKeys(const Keys& keys, float t, float out[3]) {
  const auto& k = keys.keys;
  if (k.empty()) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  if (k.size() == 1 || t <= k.front().at) {
    std::copy(k.front().value, k.front().value + 3, out);
    return;
  }
  for (std::size_t i = 1; i < k.size(); ++i) {
    if (t < k[i].at) {
      const float span = k[i].at - k[i - 1].at;
      const float f = span > 0 ? (t - k[i - 1].at) / span : 1.0f;
      for (int c = 0; c < 3; ++c) out[c] = k[i - 1].value[c] + (k[i].value[c] - k[i - 1].value[c]) * f;
      return;
    }
  }
  std::copy(k.back().value, k.back().value + 3, out);
}

}  // namespace ptc
