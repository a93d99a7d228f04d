#pragma once
// One sound effect: a channel on a sample that the resource manager holds by name.

#include <memory>

#include "Core/Resource/ResourcePtr.h"
#include "Platform/Audio/Types.h"

namespace audio {
class Audio;
}

class Sound {
 public:
  Sound(resource::ResourcePtr sample, audio::Handle channel, std::weak_ptr<audio::Audio> audio);
  // Stops the channel; the sample goes with its last handle.
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // From the start, also when playing.
  void Play();
  bool IsPlaying() const;
  // Slides to `volume` over `fadeSeconds` when it is positive, else sets it at once.
  void SetVolume(float volume, float fadeSeconds);

  audio::Handle GetChannel() const { return mChannel; }
  const resource::ResourcePtr& GetSample() const { return mSample; }

 private:
  resource::ResourcePtr mSample;
  audio::Handle mChannel;
  std::weak_ptr<audio::Audio> mAudio;
};
