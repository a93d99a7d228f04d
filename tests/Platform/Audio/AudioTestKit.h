#pragma once
// What the audio tests share: a file in memory behind the stream callbacks, a sync recorder,
// and offline rendering.

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"

namespace test {

// A file the stream callbacks read; counts the calls.
struct MemoryFile {
  std::string bytes;
  std::size_t position = 0;
  int closes = 0;
  int reads = 0;
  std::uint32_t readLimit = 0xFFFFFFFF;  // bytes one read returns at most

  static audio::FileProcs Procs() {
    return {
        [](void* user) { ++static_cast<MemoryFile*>(user)->closes; },
        [](void* user) -> std::uint64_t { return static_cast<MemoryFile*>(user)->bytes.size(); },
        [](void* buffer, std::uint32_t length, void* user) -> std::uint32_t {
          auto* file = static_cast<MemoryFile*>(user);
          ++file->reads;
          const std::size_t n = std::min<std::size_t>({length, file->readLimit, file->bytes.size() - file->position});
          std::memcpy(buffer, file->bytes.data() + file->position, n);
          file->position += n;
          return static_cast<std::uint32_t>(n);
        },
        [](std::uint64_t offset, void* user) {
          auto* file = static_cast<MemoryFile*>(user);
          if (offset > file->bytes.size()) return false;
          file->position = offset;
          return true;
        },
    };
  }
};

// Records the syncs that ran.
struct SyncRecorder {
  struct Call {
    audio::Handle channel;
    audio::SyncKind kind;
  };
  std::vector<Call> calls;

  static void Proc(audio::Handle channel, audio::SyncKind kind, void* user) {
    static_cast<SyncRecorder*>(user)->calls.push_back({channel, kind});
  }
  std::size_t Count(audio::SyncKind kind) const {
    std::size_t n = 0;
    for (const Call& c : calls) n += c.kind == kind;
    return n;
  }
};

// `frames` stereo frames mixed offline, interleaved.
inline std::vector<float> RenderFrames(audio::Audio& audio, std::uint32_t frames) {
  std::vector<float> out(std::size_t{frames} * 2, -99.0f);
  audio.Render(out.data(), frames);
  return out;
}

inline audio::Handle LoadSample(audio::Audio& audio, const std::string& bytes, std::uint32_t max = 65535) {
  return audio.SampleLoad(bytes.data(), bytes.size(), max);
}

}  // namespace test
