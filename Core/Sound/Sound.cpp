/*
 * Drives one channel through an audio library that it holds weakly, so every call does nothing
 * once the library is gone. The counted sample handle keeps the sample's resource alive for as
 * long as the sound exists.
 */
#include "Core/Sound/Sound.h"

#include <algorithm>

#include "Platform/Audio/Audio.h"

Sound::Sound(resource::ResourcePtr sample, audio::Handle channel, std::weak_ptr<audio::Audio> audio)
    : mSample(std::move(sample)), mChannel(channel), mAudio(std::move(audio)) {}

Sound::~Sound() {
  if (auto audio = mAudio.lock()) audio->ChannelStop(mChannel);
  // Released only after the channel has stopped, so the last handle never frees the sample under a
  // playing channel.
  mSample.Release();
}

void Sound::Play() {
  if (auto audio = mAudio.lock()) audio->ChannelPlay(mChannel);
}

bool Sound::IsPlaying() const {
  auto audio = mAudio.lock();
  return audio && audio->ChannelIsActive(mChannel) == 1;
}

void Sound::SetVolume(float volume, float fadeSeconds) {
  auto audio = mAudio.lock();
  if (!audio) return;
  if (fadeSeconds > 0.0f) {
    const float milliseconds = std::min(fadeSeconds * 1000.0f, 4.0e9f);  // stays a u32
    audio->ChannelSlideVolume(mChannel, volume, static_cast<std::uint32_t>(milliseconds));
  } else {
    audio->ChannelSetVolume(mChannel, volume);
  }
}
