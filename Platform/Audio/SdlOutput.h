#pragma once
// The default SDL2 audio device: 44,100 Hz stereo float, filled by a callback on SDL's thread.

#include <cstdint>
#include <string>

namespace audio {

class SdlOutput {
 public:
  // Fills `frames` interleaved stereo frames.
  using Fill = void (*)(void* user, float* out, std::uint32_t frames);

  SdlOutput() = default;
  ~SdlOutput() { Close(); }
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  // Opens the default device and starts it; false with `error` set when there is none.
  bool Open(Fill fill, void* user, std::string& error);
  // Stops the device; once it returns the callback does not run any more.
  void Close();
  void SetPaused(bool paused);
  // What was opened, for the log: SDL's driver, the rate, channels, sample format and buffer.
  std::string Describe() const;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t mDevice = 0;
  bool mSubsystem = false;
  Fill mFill = nullptr;
  void* mUser = nullptr;
  int mRate = 0;
  int mChannels = 0;
  int mBufferFrames = 0;
};

}  // namespace audio
