#pragma once
// Our particle library: particle files (format in FORMAT.md) read from memory, their folders
// and emitters, emitter instances that run and hand out their particles as textured quads.
//
// Files and emitters are named by plain int handles; 0 (or below) names nothing. A freed or
// stale handle is recognised and ignored: queries answer 0/false/null, operations do nothing.
// The engine reaches the library only through this interface, so tests can swap in a fake.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace ptc {

// Where the library's log lines go (no trailing newline).
using LogSink = std::function<void(std::string_view line)>;

// What FindFirst lists (the engine asks for both).
inline constexpr int kFindFolders = 1;
inline constexpr int kFindEmitters = 2;

// A folder walk's position. It keeps its own folder and place, so the walk may enter a
// sub-folder (and come back) between two calls.
struct FindRecord {
  int folder = 0;   // the folder listed (the library's own number)
  int position = 0; // the next entry to look at
  int emitter = 0;  // the entry just returned: non-zero an emitter, zero a folder
  int kinds = 0;    // kFindFolders | kFindEmitters as asked
};

// One static atlas of a file.
struct AtlasRecord {
  const char* file = nullptr;  // the atlas's image file name, relative to the particle file
  int width = 0;
  int height = 0;
};

struct Point {
  float x = 0;
  float y = 0;
};

// One rendered list: up to kMaxListParticles particles that share an atlas and a blend.
inline constexpr int kMaxListParticles = 1024;
struct RenderedList {
  int count = 0;    // particles in this list; 0 ends the lists
  int atlas = 0;    // index of the static atlas
  int intense = 0;  // non-zero: drawn additively
  // The library's place in the emitter; callers leave these alone.
  int emitter = 0;
  int type = 0;
  int first = 0;
  int next = 0;
};

// One particle's quad: corners clockwise on screen (y down) from the top-left of its image,
// rotated but never mirrored. colour is 0xAARRGGBB.
struct ParticleVertices {
  struct Corner {
    float x = 0, y = 0, u = 0, v = 0;
  };
  Corner corners[4];
  std::uint32_t color = 0;
};

class Library {
 public:
  virtual ~Library() = default;

  // Files.
  // Reads a particle file from `size` bytes at `data` (copied as needed); > 0 a file handle,
  // <= 0 when the bytes are not a particle file (logged).
  virtual int OpenFile(const char* data, std::size_t size) = 0;
  // Forgets a file; its emitters live on.
  virtual void CloseFile(int file) = 0;
  // Moves the file's current folder: "" the root, ".." one up (harmless at the root), else a
  // sub-folder of the current one. False when there is no such folder (nothing moves).
  virtual bool SetCurrentFolder(int file, const char* folder) = 0;
  // The first entry of the current folder of the kinds asked, or null; fills `record`.
  virtual const char* FindFirst(int file, FindRecord& record, int kinds) = 0;
  // The next entry after `record`'s place, or null.
  virtual const char* FindNext(int file, FindRecord& record) = 0;
  // A new emitter from the current folder's emitter `name`; 0 when there is none.
  virtual int LoadEmitter(int file, const char* name) = 0;
  // The name the file was opened under ("" from memory); never null.
  virtual const char* GetFileName(int file) = 0;
  // Whether the file's emitters draw from atlases.
  virtual bool HasTextures(int file) = 0;
  // The file's static atlases.
  virtual int GetStaticAtlasCount(int file) = 0;
  virtual bool GetStaticAtlas(int file, int index, AtlasRecord& record) = 0;

  // Emitters.
  // A new emitter with `emitter`'s description and settings (interpolation, loop, interrupt,
  // position mode, position, direction), at its start without particles, seeded by its
  // duplicate number; 0 when `emitter` is not one.
  virtual int DuplicateEmitter(int emitter) = 0;
  // Frees an emitter and its particles.
  virtual void Free(int emitter) = 0;
  // Emitters made and not freed yet (a file's templates included).
  virtual std::size_t LiveEmitters() const = 0;
  // With interpolation, Update advances by the time given in sub-steps no longer than the
  // update time; without, by one step of the time given.
  virtual void SetInterpolationMode(int emitter, bool on) = 0;
  virtual bool IsInterpolationMode(int emitter) = 0;
  // The emitter's step in milliseconds.
  virtual double GetUpdateTime(int emitter) = 0;
  // 0 once, 1 loop, 2 as the file says; other values are taken as 0.
  virtual void SetLoopMode(int emitter, int mode) = 0;
  // An interrupted emitter makes no particles and ends with its last one.
  virtual void SetInterrupt(int emitter, bool on) = 0;
  virtual bool IsInterrupt(int emitter) = 0;
  // From the working interval's start until the emitter ends or is stopped.
  virtual bool InInterval(int emitter) = 0;
  // The file's flag: the emitter is meant to start at its working interval.
  virtual bool IsInterval1(int emitter) = 0;
  // Clears the particles and goes to the start of the working interval, past the warm-up
  // (which makes no particles).
  virtual void ToInterval1(int emitter) = 0;
  // Clears the particles and starts again from the warm-up.
  virtual void Restart(int emitter) = 0;
  // Clears the particles; the emitter has ended until restarted.
  virtual void Stop(int emitter) = 0;
  // Advances by `milliseconds` (at most 1,000 per call); false once the emitter has ended.
  virtual bool Update(int emitter, double milliseconds) = 0;
  // 0: moving the emitter leaves live particles where they are; 1: they move with it.
  virtual void SetPositionMode(int emitter, int mode) = 0;
  virtual void SetPosition(int emitter, const Point& position) = 0;
  virtual void GetPosition(int emitter, Point& position) = 0;
  // The emitter's direction in degrees, counter-clockwise on screen from +x (90 is up); it
  // turns the shape and the emission. Null is ignored.
  virtual void SetDirection(int emitter, const float* degrees) = 0;

  // Rendering: lists of live particles, valid until the emitter next changes.
  // Fills the first list; returns its count (0: nothing to draw).
  virtual int FirstRenderedList(int emitter, RenderedList& list) = 0;
  // Moves to the next list; returns its count (0: no more).
  virtual int NextRenderedList(RenderedList& list) = 0;
  // The list's next particle; false past its last.
  virtual bool NextParticleVertices(RenderedList& list, ParticleVertices& vertices) = 0;
};

// The real library.
std::unique_ptr<Library> CreateLibrary(LogSink log = {});

}  // namespace ptc
