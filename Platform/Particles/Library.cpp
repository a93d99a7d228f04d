/*
 * Implements the Library interface over two handle tables, one of parsed particle files and one of
 * running emitters, both checked by generation so stale handles find nothing. OpenFile parses
 * bytes into a FileState that carries a current folder. SetCurrentFolder, FindFirst/FindNext and
 * LoadEmitter walk that folder's entries, and LoadEmitter builds an Emitter from the matching
 * EmitterDef. Each emitter call looks its handle up and forwards, or answers 0/false when the
 * lookup fails. Freed emitters wait in a spare pool that DuplicateEmitter reuses, and rendering
 * steps through RenderedList's first, count and next fields.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Platform/Particles/Emitter.h"
#include "Platform/Particles/Format.h"
#include "Platform/Particles/ParticleLibrary.h"

namespace ptc {
namespace {

// Objects behind int handles: the low 20 bits are the slot + 1, the bits above the slot's
// generation, so a handle of a freed slot never names the slot's next occupant.
template <typename T>
class Slots {
 public:
  // 20 index bits give kMaxSlots = 1048575, which serves both as the index mask and as the slot
  // cap.
  static constexpr int kIndexBits = 20;
  static constexpr int kMaxSlots = (1 << kIndexBits) - 1;
  // 2048 generations keep generation << 20 below 2^31: the largest handle, 2047 << 20 | 1048575,
  // is 2^31 - 1, so handles stay positive ints.
  static constexpr int kGenerations = 1 << (31 - kIndexBits);

  // Splits the handle back into its parts, e.g. (3 << 20) | 5 gives slot 4 and generation 3. It
  // answers null for non-positive handles, out-of-range slots and generation mismatches.
  T* Get(int handle) const {
    if (handle <= 0) return nullptr;
    const int index = (handle & kMaxSlots) - 1;
    const int generation = handle >> kIndexBits;
    if (index < 0 || std::size_t(index) >= mSlots.size()) return nullptr;
    const Slot& s = mSlots[std::size_t(index)];
    return s.generation == generation ? s.object.get() : nullptr;
  }
  // 0 when every slot is taken.
  int Add(std::unique_ptr<T> object) {
    // Freed slots are reused last-in-first-out. The handle carries the generation that Take
    // already bumped, so the slot's old handles fail in Get.
    std::size_t index;
    if (!mFree.empty()) {
      index = mFree.back();
      mFree.pop_back();
    } else {
      if (mSlots.size() >= std::size_t(kMaxSlots)) return 0;
      index = mSlots.size();
      mSlots.emplace_back();
    }
    Slot& s = mSlots[index];
    s.object = std::move(object);
    return (s.generation << kIndexBits) | int(index + 1);
  }
  // Occupied slots only; slots sitting on the free list are not counted.
  std::size_t Count() const { return mSlots.size() - mFree.size(); }
  void Remove(int handle) { Take(handle); }
  // Frees the slot and hands its object over; null for a handle that names none.
  std::unique_ptr<T> Take(int handle) {
    if (!Get(handle)) return nullptr;
    const std::size_t index = std::size_t((handle & kMaxSlots) - 1);
    Slot& s = mSlots[index];
    std::unique_ptr<T> object = std::move(s.object);
    // Generation counts 1..2047 and then wraps back to 1, never 0, so every handle has non-zero
    // high bits and stays above 0.
    s.generation = s.generation + 1 < kGenerations ? s.generation + 1 : 1;
    mFree.push_back(index);
    return object;
  }

 private:
  struct Slot {
    std::unique_ptr<T> object;
    int generation = 1;
  };
  std::vector<Slot> mSlots;
  std::vector<std::size_t> mFree;
};

// folder indexes data->folders and starts at 0, the root.
struct FileState {
  std::unique_ptr<ParticleFile> data;
  int folder = 0;  // the current folder
};

class RealLibrary final : public Library {
 public:
  explicit RealLibrary(LogSink log) : mLog(std::move(log)) {}

  // ReadParticleFile logs its own failure, so only a full handle table is logged here. Both
  // failures return 0.
  int OpenFile(const char* data, std::size_t size) override {
    auto file = ReadParticleFile(data, size, mLog);
    if (!file) return 0;
    auto open = std::make_unique<FileState>();
    open->data = std::move(file);
    const int handle = mFiles.Add(std::move(open));
    if (!handle) Log("particles: too many open files");
    return handle;
  }
  // Destroys the FileState and its ParticleFile; a stale handle does nothing.
  void CloseFile(int file) override { mFiles.Remove(file); }

  // "" jumps to the root. ".." stays put at the root, whose parent is -1. Any other name must be a
  // direct sub-folder of the current one, and an emitter entry with that name does not match.
  bool SetCurrentFolder(int file, const char* folder) override {
    FileState* f = mFiles.Get(file);
    if (!f || !folder) return false;
    const std::string_view name = folder;
    if (name.empty()) {
      f->folder = 0;
      return true;
    }
    const FolderDef& current = f->data->folders[std::size_t(f->folder)];
    if (name == "..") {
      if (current.parent >= 0) f->folder = current.parent;
      return true;
    }
    for (const auto& e : current.entries)
      if (!e.emitter && e.name == name) {
        f->folder = e.index;
        return true;
      }
    return false;
  }

  // Zeroing the record starts the walk at position 0. Copying the current folder into it keeps the
  // walk on that folder even if SetCurrentFolder moves later.
  const char* FindFirst(int file, FindRecord& record, int kinds) override {
    record = {};
    FileState* f = mFiles.Get(file);
    if (!f) return nullptr;
    record.folder = f->folder;
    record.kinds = kinds;
    return FindNext(file, record);
  }

  // The record belongs to the caller, so its folder and position are range-checked here. Position
  // moves past each entry looked at. For example, with entries [folder A, emitter B] and kinds =
  // kFindEmitters, A is skipped and B is returned with position left at 2.
  const char* FindNext(int file, FindRecord& record) override {
    FileState* f = mFiles.Get(file);
    if (!f || record.folder < 0 || std::size_t(record.folder) >= f->data->folders.size() || record.position < 0)
      return nullptr;
    const auto& entries = f->data->folders[std::size_t(record.folder)].entries;
    while (std::size_t(record.position) < entries.size()) {
      const auto& e = entries[std::size_t(record.position++)];
      if (record.kinds & (e.emitter ? kFindEmitters : kFindFolders)) {
        record.emitter = e.emitter ? 1 : 0;
        return e.name.c_str();
      }
    }
    return nullptr;
  }

  // Only the current folder is searched. copies is mutable, so this const description hands out 0,
  // 1, 2… as the duplicate numbers of the emitters made from it.
  int LoadEmitter(int file, const char* name) override {
    FileState* f = mFiles.Get(file);
    if (!f || !name) return 0;
    for (const auto& e : f->data->folders[std::size_t(f->folder)].entries) {
      if (e.emitter && e.name == name) {
        auto& def = f->data->emitters[std::size_t(e.index)];
        return AddEmitter(std::make_unique<Emitter>(def, def->copies++));
      }
    }
    Log(std::string("particles: no emitter \"") + name + "\" in the current folder");
    return 0;
  }

  // Files are only ever opened from memory, so the name is always "".
  const char* GetFileName(int) override { return ""; }
  bool HasTextures(int file) override { return GetStaticAtlasCount(file) > 0; }
  int GetStaticAtlasCount(int file) override {
    FileState* f = mFiles.Get(file);
    return f ? int(f->data->atlases.size()) : 0;
  }
  bool GetStaticAtlas(int file, int index, AtlasRecord& record) override {
    FileState* f = mFiles.Get(file);
    if (!f || index < 0 || std::size_t(index) >= f->data->atlases.size()) return false;
    const AtlasDef& a = f->data->atlases[std::size_t(index)];
    record.file = a.file.c_str();
    record.width = a.width;
    record.height = a.height;
    return true;
  }

  // Scans the spare pool from its back. The chosen spare is swapped with the last entry and
  // popped, so removal costs no shifting.
  int DuplicateEmitter(int emitter) override {
    Emitter* e = mEmitters.Get(emitter);
    if (!e) return 0;
    // A freed emitter of the same description takes the copy's place with the storage it
    // had: effects that come and go every frame then allocate nothing.
    for (std::size_t i = mSpare.size(); i-- > 0;) {
      if (!mSpare[i]->SameDescription(*e)) continue;
      std::unique_ptr<Emitter> copy = std::move(mSpare[i]);
      mSpare[i] = std::move(mSpare.back());
      mSpare.pop_back();
      copy->Renew(*e, e->NextNumber());
      return AddEmitter(std::move(copy));
    }
    return AddEmitter(e->Duplicate(e->NextNumber()));
  }
  void Free(int emitter) override {
    // Take invalidates the handle before the emitter is stopped or pooled.
    std::unique_ptr<Emitter> freed = mEmitters.Take(emitter);
    if (!freed) return;
    freed->Stop();  // its particles go now; their storage stays for the next copy
    // Once the pool holds kMaxSpare emitters, a freed one is not kept and is destroyed when
    // `freed` leaves scope.
    if (mSpare.size() < kMaxSpare) {
      // The pool's storage is reserved in full on first use, so later pushes up to the cap do not
      // reallocate.
      if (mSpare.capacity() == 0) mSpare.reserve(kMaxSpare);
      mSpare.push_back(std::move(freed));
    }
  }
  std::size_t LiveEmitters() const override { return mEmitters.Count(); }

  void SetInterpolationMode(int emitter, bool on) override {
    if (Emitter* e = mEmitters.Get(emitter)) e->SetInterpolation(on);
  }
  bool IsInterpolationMode(int emitter) override {
    Emitter* e = mEmitters.Get(emitter);
    return e && e->Interpolation();
  }
  double GetUpdateTime(int emitter) override {
    Emitter* e = mEmitters.Get(emitter);
    return e ? e->UpdateTime() : 0.0;
  }
  void SetLoopMode(int emitter, int mode) override {
    if (Emitter* e = mEmitters.Get(emitter)) e->SetLoopMode(mode);
  }
  void SetInterrupt(int emitter, bool on) override {
    if (Emitter* e = mEmitters.Get(emitter)) e->SetInterrupt(on);
  }
  bool IsInterrupt(int emitter) override {
    Emitter* e = mEmitters.Get(emitter);
    return e && e->Interrupt();
  }
  bool InInterval(int emitter) override {
    Emitter* e = mEmitters.Get(emitter);
    return e && e->InInterval();
  }
  bool IsInterval1(int emitter) override {
    Emitter* e = mEmitters.Get(emitter);
    return e && e->Interval1();
  }
  void ToInterval1(int emitter) override {
    if (Emitter* e = mEmitters.Get(emitter)) e->ToInterval1();
  }
  void Restart(int emitter) override {
    if (Emitter* e = mEmitters.Get(emitter)) e->Restart();
  }
  void Stop(int emitter) override {
    if (Emitter* e = mEmitters.Get(emitter)) e->Stop();
  }
  // A stale handle reports false, the same as an emitter that has ended.
  bool Update(int emitter, double milliseconds) override {
    Emitter* e = mEmitters.Get(emitter);
    return e && e->Update(milliseconds);
  }
  void SetPositionMode(int emitter, int mode) override {
    if (Emitter* e = mEmitters.Get(emitter)) e->SetPositionMode(mode);
  }
  void SetPosition(int emitter, const Point& position) override {
    // Non-finite coordinates are dropped before the handle is even looked up.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    if (Emitter* e = mEmitters.Get(emitter)) e->SetPosition(position);
  }
  void GetPosition(int emitter, Point& position) override {
    Emitter* e = mEmitters.Get(emitter);
    position = e ? e->Position() : Point{};
  }
  void SetDirection(int emitter, const float* degrees) override {
    if (!degrees || !std::isfinite(*degrees)) return;
    if (Emitter* e = mEmitters.Get(emitter)) e->SetDirection(*degrees);
  }

  // Zeroing the list sets first, next and type to 0 before the emitter fills the first list.
  int FirstRenderedList(int emitter, RenderedList& list) override {
    list = {};
    list.emitter = emitter;
    return NextFrom(list);
  }
  int NextRenderedList(RenderedList& list) override {
    // Once a list has reported count 0, every further call keeps returning 0. Otherwise first
    // advances past the particles just listed.
    if (list.count <= 0) return list.count = 0;
    list.first += list.count;
    return NextFrom(list);
  }
  bool NextParticleVertices(RenderedList& list, ParticleVertices& vertices) override {
    Emitter* e = mEmitters.Get(list.emitter);
    // next must lie in [first, first + count) of the current list, e.g. first 1024 and count 10
    // allow next values 1024..1033.
    if (!e || list.count <= 0 || list.next < list.first || list.next - list.first >= list.count) return false;
    if (!e->Vertices(list, list.next, vertices)) return false;
    ++list.next;
    return true;
  }

 private:
  // 0 means the emitter table is full. The emitter passed in is then released along with the
  // failed Add.
  int AddEmitter(std::unique_ptr<Emitter> e) {
    const int handle = mEmitters.Add(std::move(e));
    if (!handle) Log("particles: too many emitters");
    return handle;
  }
  // A stale handle or a FillList that returns false sets count to 0, which ends the caller's loop
  // over lists.
  int NextFrom(RenderedList& list) {
    Emitter* e = mEmitters.Get(list.emitter);
    if (!e || !e->FillList(list)) list.count = 0;
    return list.count;
  }
  // An empty LogSink turns logging off.
  void Log(const std::string& line) const {
    if (mLog) mLog(line);
  }

  // Freed emitters kept for the next copies of their descriptions; past this many they go.
  static constexpr std::size_t kMaxSpare = 1024;

  LogSink mLog;
  Slots<FileState> mFiles;
  Slots<Emitter> mEmitters;
  std::vector<std::unique_ptr<Emitter>> mSpare;
};

}  // namespace

// With the default empty sink, the library logs nothing.
std::unique_ptr<Library> CreateLibrary(LogSink log) { return std::make_unique<RealLibrary>(std::move(log)); }

}  // namespace ptc
