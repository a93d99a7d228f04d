#pragma once
// Music and sound effects on the audio stand-in (Platform/Audio): one music track at a time,
// read through the file system, faded out over a second when another replaces it, playlists
// that repeat; and Sound objects, one channel each on a sample held by name.
//
// The audio library's syncs are queued by its mixer and run by Update on the main thread, so
// every music field is touched on the main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Singletone.h"
#include "Platform/Audio/Types.h"

namespace audio {
class Audio;
}
namespace base {
class Stream;
}

class Sound;

class SoundSystem : public base::Singletone<SoundSystem> {
 public:
  // Opens the default output (silent without a device).
  SoundSystem();
  // Frees the music stream and its file, then closes the output; queued syncs are dropped.
  ~SoundSystem() override;

  // The resource manager: the sounds' samples outlive the system that plays them.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // Output running / paused (the application activated / deactivated).
  void Resume();
  void Pause();

  void SetMusicVolume(float volume);
  void SetSoundVolume(float volume);
  float GetMusicVolume() const { return mMusicVolume; }
  float GetSoundVolume() const { return mSoundVolume; }

  // A new Sound on the sample of that name (UTF-8), loaded on first use; a sample that does
  // not load gives a sound that plays nothing.
  std::unique_ptr<Sound> CreateSound(const std::string& name);

  // Plays the paths in turn, the first after the last, starting with the first.
  void PlayPlaylist(const std::vector<std::string>& paths);
  // Plays the track once; the empty path stops the music.
  void PlayMusic(const std::string& path);
  // Switches the music to `path` (UTF-8, a file of the file manager; empty: none).
  void SwitchMusic(const std::string& path);

  // Once per frame: runs the audio library's pump (and so the music syncs).
  void Update();

  // The library, for the sound classes and tests.
  audio::Audio& GetAudio() { return *mAudio; }
  const std::shared_ptr<audio::Audio>& ShareAudio() const { return mAudio; }

  const std::vector<std::string>& GetPlaylist() const { return mPlaylist; }
  const std::string& GetCurrentTrack() const { return mCurrentTrack; }
  const std::string& GetPendingTrack() const { return mPendingTrack; }
  audio::Handle GetMusicStream() const { return mMusicStream; }
  bool HasMusicFile() const { return mMusicFile != nullptr; }

  // Instances made while this lives open their output in `mode` (tests: offline).
  class ScopedOutputMode {
   public:
    explicit ScopedOutputMode(audio::OutputMode mode) : mPrevious(sOutputMode) { sOutputMode = mode; }
    ~ScopedOutputMode() { sOutputMode = mPrevious; }
    ScopedOutputMode(const ScopedOutputMode&) = delete;
    ScopedOutputMode& operator=(const ScopedOutputMode&) = delete;

   private:
    audio::OutputMode mPrevious;
  };

 private:
  // Both music syncs: the faded or ended track goes, the pending one starts.
  static void OnMusicSync(audio::Handle channel, audio::SyncKind kind, void* user);
  void FreeMusic();

  std::vector<std::string> mPlaylist;
  std::string mCurrentTrack;
  std::string mPendingTrack;
  audio::Handle mMusicStream = 0;
  std::unique_ptr<base::Stream> mMusicFile;
  float mMusicVolume = 1.0f;
  float mSoundVolume = 1.0f;
  // The stream carries its slide sync: it is fading out towards the pending track.
  bool mFading = false;
  // Shared with the sounds and samples, which outlive this system at shut-down: once it is
  // gone their calls do nothing, and they never reach a library opened after it.
  std::shared_ptr<audio::Audio> mAudio;

  static inline audio::OutputMode sOutputMode = audio::OutputMode::Device;
};

// The four file callbacks of a music stream over a base::Stream (the user pointer). Close does
// nothing: the system deletes the file itself.
audio::FileProcs MusicFileProcs();
