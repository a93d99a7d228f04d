#pragma once
// The particle file as read: atlases and their frames, the folder tree, emitter descriptions.
// Every number in it has been checked against the limits below, so the simulation can trust
// it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Particles/ParticleLibrary.h"

namespace ptc {

// Bounds on what a file may ask for: each keeps the work of reading and running it small.
namespace limits {
inline constexpr std::size_t kFileBytes = 16u << 20;
inline constexpr int kFolderDepth = 16;
inline constexpr int kFolders = 1024;
inline constexpr int kEmitters = 4096;
inline constexpr int kTypesPerEmitter = 16;
inline constexpr int kAtlases = 64;
inline constexpr int kFrames = 4096;
inline constexpr int kAtlasSide = 8192;
inline constexpr int kKeys = 16;
inline constexpr int kNameBytes = 256;
inline constexpr float kLiveCap = 10000;          // live particles of one type
inline constexpr float kRate = 10000;             // particles per second
inline constexpr float kBurst = 10000;            // particles at an interval's start
inline constexpr float kLife = 60000;             // ms
inline constexpr float kWarmup = 60000;           // ms
inline constexpr float kInterval = 3600000;       // ms
inline constexpr float kStepMin = 1, kStepMax = 1000;  // ms
inline constexpr float kMagnitude = 1e6f;         // speeds, gravity, sizes, spins, extents
}  // namespace limits

// value ± variation
struct Ranged {
  float value = 0;
  float variation = 0;
};

// Values at points of a particle's life (0..1), interpolated linearly; constant outside.
struct Keys {
  struct Key {
    float at = 0;
    float value[3] = {0, 0, 0};
  };
  std::vector<Key> keys;  // sorted by `at`; never empty once read
};

enum class Shape { Point, Line, Circle, Rectangle };

struct TypeDef {
  int atlas = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the frame in the atlas
  float aspect = 1;                       // frame height / width
  bool additive = false;
  Ranged rate;    // per second
  Ranged burst;   // at each start of the interval
  Ranged life;    // ms
  Ranged speed;   // px per s
  float angle = 0;   // degrees from the emitter's direction, counter-clockwise on screen
  float spread = 0;  // ± degrees
  Ranged gravity;    // px per s², down the screen
  Keys size;         // px, the quad's width
  Keys spin;         // degrees per s, clockwise on screen
  Keys colour;       // r, g, b in 0..1
  Keys alpha;        // 0..1
  int liveCap = 1000;
};

struct EmitterDef {
  std::string name;
  float warmup = 0;     // ms
  float interval = 1000;  // ms
  bool loop = false;
  float step = 1000.0f / 60.0f;  // ms
  bool interval1 = true;
  Shape shape = Shape::Point;
  float width = 0, height = 0;  // line length (width), circle radius (width), rectangle
  float direction = 0;          // degrees, counter-clockwise on screen from +x
  std::vector<TypeDef> types;
  std::uint32_t seed = 0;  // the file's seed mixed with the name
  mutable int copies = 0;  // emitters made from it so far: the next one's duplicate number
};

struct FolderDef {
  struct Entry {
    std::string name;
    bool emitter = false;
    int index = 0;  // into ParticleFile::folders or ::emitters
  };
  int parent = -1;
  std::vector<Entry> entries;
};

struct AtlasDef {
  std::string file;
  int width = 0;
  int height = 0;
};

struct ParticleFile {
  std::uint32_t seed = 0;
  std::vector<AtlasDef> atlases;
  std::vector<FolderDef> folders;  // [0] is the root
  std::vector<std::shared_ptr<EmitterDef>> emitters;
};

// Reads a particle file from memory; null when it is malformed, with a log line saying where.
std::unique_ptr<ParticleFile> ReadParticleFile(const char* data, std::size_t size, const LogSink& log);

// Interpolates `keys` at `t` (0..1) into out[0..2].
void SampleKeys(const Keys& keys, float t, float out[3]);

}  // namespace ptc
