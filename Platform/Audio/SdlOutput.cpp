/*
 * Opens SDL's default audio device as 44,100 Hz stereo float and hands each buffer SDL asks for to
 * the fill function and user pointer given to Open. Open and Close pair up: Close releases both
 * the device and the audio subsystem reference, and the destructor calls it.
 */
#include "Platform/Audio/SdlOutput.h"

#include <SDL2/SDL.h>

#include "Platform/Audio/Types.h"

namespace audio {

bool SdlOutput::Open(Fill fill, void* user, std::string& error) {
  // Closing first means a second Open does not hold on to the earlier device or a second subsystem
  // reference.
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  mSubsystem = true;
  mFill = fill;
  mUser = user;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kOutputRate);
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(kOutputChannels);
  want.samples = 1024;
  want.callback = &SdlOutput::Callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the device takes.
  SDL_AudioSpec have{};
  mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (mDevice == 0) {
    error = SDL_GetError();
    // mSubsystem is already set here, so this Close also quits the subsystem initialised above.
    Close();
    return false;
  }
  mRate = have.freq;
  mChannels = have.channels;
  mBufferFrames = have.samples;
  // A device opens paused; once unpaused, the callback may run at once on SDL's thread, which is
  // why mFill and mUser are set before opening.
  SDL_PauseAudioDevice(mDevice, 0);
  return true;
}

std::string SdlOutput::Describe() const {
  if (mDevice == 0) return "no device";
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::string("SDL driver ") + (driver ? driver : "?") + ", " + std::to_string(mRate) + " Hz, " +
         std::to_string(mChannels) + " channels, 32-bit float, " + std::to_string(mBufferFrames) +
         " frames a buffer";
}

void SdlOutput::Close() {
  if (mDevice != 0) {
    SDL_CloseAudioDevice(mDevice);  // waits for a running callback
    mDevice = 0;
  }
  if (mSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mSubsystem = false;
  }
}

void SdlOutput::SetPaused(bool paused) {
  if (mDevice != 0) SDL_PauseAudioDevice(mDevice, paused ? 1 : 0);
}

void SdlOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* output = static_cast<SdlOutput*>(self);
  // A frame is one float per output channel, 8 bytes: a buffer of 8192 bytes gives 1024 frames.
  const auto frames = static_cast<std::uint32_t>(bytes) / (sizeof(float) * kOutputChannels);
  output->mFill(output->mUser, reinterpret_cast<float*>(stream), frames);
}

}  // namespace audio
