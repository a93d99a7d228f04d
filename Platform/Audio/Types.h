#pragma once
// Handles, constants and callback types of the audio stand-in.

#include <cstdint>
#include <functional>
#include <string_view>

namespace audio {

// The one output: 44,100 Hz, stereo, float.
inline constexpr std::uint32_t kOutputRate = 44100;
inline constexpr std::uint32_t kOutputChannels = 2;

// Samples, channels and streams are named by handles; 0 names nothing. A handle carries its
// kind and its slot's generation, so a freed or stale one is recognised and ignored.
using Handle = std::uint32_t;

// When a sync runs. The values are the engine's: the slide sync is asked for at mix time.
enum class SyncKind : std::uint32_t {
  End = 2,                 // the channel played its last frame (not when stopped)
  SlideDone = 0x40000005,  // a volume slide reached its target
};

// A sync's callback; it runs on the thread that calls Audio::Pump.
using SyncProc = void (*)(Handle channel, SyncKind kind, void* user);

// A file read through the caller's functions; `user` is passed to each.
struct FileProcs {
  void (*close)(void* user);                                              // done with the file
  std::uint64_t (*length)(void* user);                                    // its size in bytes
  std::uint32_t (*read)(void* buffer, std::uint32_t length, void* user);  // bytes read
  bool (*seek)(std::uint64_t offset, void* user);  // to `offset` from the start; true when done
};

// Where the library's log lines go (no trailing newline). Called on the caller's thread
// only, never from the mixer.
using LogSink = std::function<void(std::string_view line)>;

enum class OutputMode {
  Device,    // the default device; without one, as NoDevice
  NoDevice,  // silent: Pump advances the mix by the time elapsed and discards it
  Offline,   // silent: the caller pulls mixed frames with Render
};

}  // namespace audio
