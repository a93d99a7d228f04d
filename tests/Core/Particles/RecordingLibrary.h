/*
 * Implements ptc::Library over a ParticleScript held by reference. Every emitter call appends a
 * text line to calls and a handle to handles in step. The folder calls move a current path through
 * the script's tree, and FindFirst and FindNext walk one folder's entries with a cursor kept in
 * the record. Handles are handed out from 100 upward and stay in live until Free. SetCurrentFolder
 * must place the path before FindFirst or LoadEmitter, and FirstRenderedList must come before
 * NextRenderedList and NextParticleVertices on the same list.
 */
#pragma once
// A particle library that answers from a script and writes every call into it: a folder tree
// of emitter names, atlas names, the answers of the interval queries and the rendered lists.
// The script belongs to the test, so it outlives the system that owns the library.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Particles/ParticleLibrary.h"

namespace test {

struct ParticleScript {
  struct Entry {
    std::string name;
    // An entry with emitter false is a subfolder of that name.
    bool emitter = true;
  };
  struct List {
    // One rendered list; Fill copies its atlas and intense into the list record, and its particles
    // are handed out one by one.
    int atlas = 0;
    int intense = 0;
    std::vector<ptc::ParticleVertices> particles;
  };

  // Emitter operations as "Name arguments" (the handle left out), in order; handles apart.
  std::vector<std::string> calls;
  // One handle per entry in calls, at the same index; SetCurrentFolder and LoadEmitter record 0.
  std::vector<int> handles;
  // What OpenFile was given; its answer.
  std::string opened;
  bool openedTerminated = false;
  // OpenFile returns this as the file number.
  int openResult = 1;
  // The last file number given to CloseFile; it stays 0 until one is given.
  int closedFile = 0;
  // Folders by path ("" the root, "a/b" below it).
  std::map<std::string, std::vector<Entry>> folders;
  std::vector<std::string> atlases;  // "" gives a record without a name
  // Emitter answers.
  bool inInterval = true;
  bool interval1 = false;
  bool interrupt = false;
  bool interpolation = true;
  // Returned by GetUpdateTime.
  double updateTime = 40.0;
  // Returned by Update; false reports that the effect has ended.
  bool updateResult = true;
  // Makes DuplicateEmitter return 0 instead of a new handle.
  bool duplicateFails = false;
  ptc::Point position;
  std::vector<List> lists;
  // Handles made and not freed; those freed.
  std::set<int> live;
  std::vector<int> freed;
};

class RecordingLibrary final : public ptc::Library {
 public:
  explicit RecordingLibrary(ParticleScript& script) : s(script) {}

  int OpenFile(const char* data, std::size_t size) override {
    s.opened.assign(data, size);
    // This reads one byte past size, so the caller's buffer must hold size + 1 bytes.
    s.openedTerminated = data[size] == '\0';
    return s.openResult;
  }
  void CloseFile(int file) override { s.closedFile = file; }
  // An empty name returns to the root. ".." drops the last path component, so "sub/deeper" becomes
  // "sub" and "sub" becomes the root, and at the root it stays there. Any other name is joined to
  // the current path, and the call fails without moving when that path is not a key of folders.
  bool SetCurrentFolder(int, const char* folder) override {
    const std::string name(folder);
    Note("SetCurrentFolder " + name, 0);
    if (name.empty()) {
      mCurrent.clear();
    } else if (name == "..") {
      const std::size_t slash = mCurrent.rfind('/');
      mCurrent = slash == std::string::npos ? std::string() : mCurrent.substr(0, slash);
    } else {
      const std::string path = mCurrent.empty() ? name : mCurrent + "/" + name;
      if (!s.folders.count(path)) return false;
      mCurrent = path;
    }
    return true;
  }
  // The record is tied to a folder number rather than to mCurrent, so FindNext keeps walking the
  // same folder even after the walk has entered a subfolder in between.
  const char* FindFirst(int, ptc::FindRecord& record, int kinds) override {
    record = {};
    record.kinds = kinds;
    record.folder = FolderNumber(mCurrent);
    return Entry(record);
  }
  // Continues from record.position and returns null past the last entry.
  const char* FindNext(int, ptc::FindRecord& record) override { return Entry(record); }
  int LoadEmitter(int, const char* name) override {
    const std::string path = mCurrent.empty() ? std::string(name) : mCurrent + "/" + name;
    Note("LoadEmitter " + path, 0);
    // The log shows the full path, but the name is looked up only among the emitter entries of the
    // current folder; 0 means not found.
    for (const ParticleScript::Entry& entry : s.folders[mCurrent]) {
      if (entry.emitter && entry.name == name) return Make();
    }
    return 0;
  }
  const char* GetFileName(int) override { return ""; }
  bool HasTextures(int) override { return true; }
  int GetStaticAtlasCount(int) override { return static_cast<int>(s.atlases.size()); }
  // Index checks come first; an empty atlas name yields a null file pointer.
  bool GetStaticAtlas(int, int index, ptc::AtlasRecord& record) override {
    if (index < 0 || static_cast<std::size_t>(index) >= s.atlases.size()) return false;
    const std::string& name = s.atlases[static_cast<std::size_t>(index)];
    record.file = name.empty() ? nullptr : name.c_str();
    return true;
  }

  // The source handle is recorded, so a test can check what was duplicated.
  int DuplicateEmitter(int emitter) override {
    Note("DuplicateEmitter", emitter);
    return s.duplicateFails ? 0 : Make();
  }
  // Free is not recorded in calls; it only updates live and appends to freed, in call order.
  void Free(int emitter) override {
    s.live.erase(emitter);
    s.freed.push_back(emitter);
  }
  std::size_t LiveEmitters() const override { return s.live.size(); }
  void SetInterpolationMode(int emitter, bool on) override {
    Note("SetInterpolationMode " + std::to_string(on), emitter);
  }
  bool IsInterpolationMode(int emitter) override {
    Note("IsInterpolationMode", emitter);
    return s.interpolation;
  }
  double GetUpdateTime(int emitter) override {
    Note("GetUpdateTime", emitter);
    return s.updateTime;
  }
  void SetLoopMode(int emitter, int mode) override { Note("SetLoopMode " + std::to_string(mode), emitter); }
  void SetInterrupt(int emitter, bool on) override {
    Note("SetInterrupt " + std::to_string(on), emitter);
    s.interrupt = on;
  }
  bool IsInterrupt(int emitter) override {
    Note("IsInterrupt", emitter);
    return s.interrupt;
  }
  bool InInterval(int emitter) override {
    Note("InInterval", emitter);
    return s.inInterval;
  }
  bool IsInterval1(int emitter) override {
    Note("IsInterval1", emitter);
    return s.interval1;
  }
  void ToInterval1(int emitter) override { Note("ToInterval1", emitter); }
  void Restart(int emitter) override { Note("Restart", emitter); }
  void Stop(int emitter) override { Note("Stop", emitter); }
  bool Update(int emitter, double milliseconds) override {
    Note("Update " + std::to_string(milliseconds), emitter);
    return s.updateResult;
  }
  void SetPositionMode(int emitter, int mode) override { Note("SetPositionMode " + std::to_string(mode), emitter); }
  void SetPosition(int emitter, const ptc::Point& position) override {
    Note("SetPosition " + std::to_string(position.x) + " " + std::to_string(position.y), emitter);
    s.position = position;
  }
  void GetPosition(int emitter, ptc::Point& position) override {
    Note("GetPosition", emitter);
    position = s.position;
  }
  // The angle comes by pointer and is read at once.
  void SetDirection(int emitter, const float* degrees) override {
    Note("SetDirection " + std::to_string(*degrees), emitter);
  }

  // The list's type doubles as the index into s.lists; the first list is 0 and NextRenderedList
  // moves to the next one. Each returns the particle count, and 0 past the end.
  int FirstRenderedList(int emitter, ptc::RenderedList& list) override {
    Note("FirstRenderedList", emitter);
    list = {};
    list.emitter = emitter;
    return Fill(list, 0);
  }
  int NextRenderedList(ptc::RenderedList& list) override { return Fill(list, list.type + 1); }
  // list.next is the particle cursor, reset by Fill; this needs list.type to be a valid index,
  // that is a Fill that returned a count.
  bool NextParticleVertices(ptc::RenderedList& list, ptc::ParticleVertices& vertices) override {
    const auto& particles = s.lists[static_cast<std::size_t>(list.type)].particles;
    if (static_cast<std::size_t>(list.next) >= particles.size()) return false;
    vertices = particles[static_cast<std::size_t>(list.next++)];
    return true;
  }

 private:
  // Keeps calls and handles the same length.
  void Note(std::string call, int handle) {
    s.calls.push_back(std::move(call));
    s.handles.push_back(handle);
  }
  // Handles run 100, 101 and so on, and are never reused.
  int Make() {
    const int handle = mNext++;
    s.live.insert(handle);
    return handle;
  }
  // Folders are numbered in the order first seen, by linear search, so the same path always gets
  // the same number.
  int FolderNumber(const std::string& path) {
    for (std::size_t i = 0; i < mFolderNames.size(); ++i) {
      if (mFolderNames[i] == path) return static_cast<int>(i);
    }
    mFolderNames.push_back(path);
    return static_cast<int>(mFolderNames.size() - 1);
  }
  // Returns a pointer into the script's own string, which stays valid while that folder's entries
  // are left unchanged. The cursor moves only when an entry is returned.
  const char* Entry(ptc::FindRecord& record) {
    const std::vector<ParticleScript::Entry>& entries = s.folders[mFolderNames[static_cast<std::size_t>(record.folder)]];
    if (static_cast<std::size_t>(record.position) >= entries.size()) return nullptr;
    const ParticleScript::Entry& entry = entries[static_cast<std::size_t>(record.position++)];
    record.emitter = entry.emitter ? 1 : 0;
    return entry.name.c_str();
  }
  // An index past the last list gives count 0, which ends the caller's loop over lists.
  int Fill(ptc::RenderedList& list, int index) {
    list.type = index;
    list.next = 0;
    if (static_cast<std::size_t>(index) >= s.lists.size()) {
      list.count = 0;
      return 0;
    }
    const ParticleScript::List& source = s.lists[static_cast<std::size_t>(index)];
    list.count = static_cast<int>(source.particles.size());
    list.atlas = source.atlas;
    list.intense = source.intense;
    return list.count;
  }

  // The script is held by reference; the test owns it.
  ParticleScript& s;
  // The current folder path, empty at the root.
  std::string mCurrent;
  std::vector<std::string> mFolderNames;
  int mNext = 100;
};

}  // namespace test
