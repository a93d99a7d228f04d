/*
 * Owns the audio library and plays effects and music through it. Effects are ResourceSound
 * samples, got by name and loaded on first use. Music is one stream at a time, read from a file
 * through the MusicFileProcs callbacks. SwitchMusic handles every track change: it fades a playing
 * track out and leaves the slide-done sync to start the pending track, and in a playlist the end
 * sync moves on to the next.
 */
#include "Core/Sound/SoundSystem.h"

#include <algorithm>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Sound/ResourceSound.h"
#include "Core/Sound/Sound.h"
#include "Platform/Audio/Audio.h"

namespace {

// The fade between two tracks.
constexpr std::uint32_t kFadeMilliseconds = 1000;

// user is the base::Stream given to StreamCreateFileUser, which SwitchMusic keeps in mMusicFile
// for as long as the stream lives.
base::Stream& StreamOf(void* user) { return *static_cast<base::Stream*>(user); }

}  // namespace

audio::FileProcs MusicFileProcs() {
  return {
      [](void*) {},
      [](void* user) -> std::uint64_t { return StreamOf(user).GetSize(); },
      [](void* buffer, std::uint32_t length, void* user) { return StreamOf(user).Read(buffer, length); },
      [](std::uint64_t offset, void* user) {
        // Seek takes a 32-bit offset; the callback reports success when Seek returns that same
        // position.
        const auto low = static_cast<std::uint32_t>(offset);
        return StreamOf(user).Seek(low, base::SeekBegin) == low;
      },
  };
}

SoundSystem::SoundSystem()
    : mAudio(std::make_shared<audio::Audio>(sOutputMode, [](std::string_view line) {
        QS_LOG(L"%s\n") << base::Utf8ToWide(std::string(line));
      })) {}

SoundSystem::~SoundSystem() {
  FreeMusic();
  mAudio->Shutdown();
}

std::vector<base::SingletoneBase*> SoundSystem::GetDependencies() {
  return {resource::ResourceManager::Instance()};
}

void SoundSystem::Resume() { mAudio->Start(); }

void SoundSystem::Pause() { mAudio->Pause(); }

void SoundSystem::SetMusicVolume(float volume) {
  mMusicVolume = volume;
  if (mMusicStream) mAudio->ChannelSetVolume(mMusicStream, volume);
}

void SoundSystem::SetSoundVolume(float volume) { mSoundVolume = volume; }

std::unique_ptr<Sound> SoundSystem::CreateSound(const std::string& name) {
  resource::ResourcePtr sample =
      resource::ResourceManager::Get<resource::ResourceSound>(base::ToWide(name, base::EncodingUtf8));
  audio::Handle channel = 0;
  if (sample) {
    auto* sound = sample.As<resource::ResourceSound>();
    // The load result goes unchecked: a sound that did not load, or that the decoder refused, has
    // sample 0, and that is what SampleGetChannel is given.
    if (!sound->IsLoaded()) sound->Load();
    channel = mAudio->SampleGetChannel(sound->GetSample());
  }
  return std::make_unique<Sound>(std::move(sample), channel, mAudio);
}

void SoundSystem::PlayPlaylist(const std::vector<std::string>& paths) {
  mPlaylist = paths;
  if (!mPlaylist.empty()) SwitchMusic(std::string(mPlaylist.front()));
}

void SoundSystem::PlayMusic(const std::string& path) {
  // With the list cleared, SwitchMusic sets no end sync, so a single track plays once.
  mPlaylist.clear();
  SwitchMusic(path);
}

void SoundSystem::FreeMusic() {
  if (mMusicStream) {
    mAudio->ChannelStop(mMusicStream);
    mAudio->StreamFree(mMusicStream);  // a sync of it still queued is dropped
    mMusicStream = 0;
  }
  mMusicFile.reset();
  mFading = false;
}

void SoundSystem::SwitchMusic(const std::string& path) {
  if (path == mCurrentTrack) {
    // A switch back to the track that is fading out: what the fade leads to is this track
    // again (from its start), not the one asked for before.
    if (mFading) {
      mPendingTrack = path;
      return;
    }
    // A track whose channel is still active is left as it is; only a stopped one is started again.
    if (mMusicStream && mAudio->ChannelIsActive(mMusicStream) != 0) return;
    if (!path.empty()) mAudio->ChannelPlay(mMusicStream);  // a stopped track starts again
    return;
  }

  if (mMusicStream) {
    // An empty path, or a track that is no longer active, is freed at once without a fade.
    if (mAudio->ChannelIsActive(mMusicStream) != 0 && !path.empty()) {
      // Fade out; the slide sync starts the pending track. A stream carries one slide sync
      // only: a second switch during the fade just changes where it leads.
      if (!mFading) {
        mAudio->ChannelSlideVolume(mMusicStream, 0.0f, kFadeMilliseconds);
        mAudio->ChannelSetSync(mMusicStream, audio::SyncKind::SlideDone, &SoundSystem::OnMusicSync, nullptr);
        mFading = true;
      }
      mPendingTrack = path;
      return;
    }
    FreeMusic();
  }

  if (!path.empty()) {
    const std::wstring widePath = base::ToWide(path, base::EncodingUtf8);
    std::unique_ptr<file::FileInfo> info = file::FileManager::Instance()->Open(widePath);
    mMusicFile = info ? info->OpenStream() : nullptr;
    if (!mMusicFile) {
      QS_LOG(L"%s(0): music track not found\n") << widePath;
    } else {
      const audio::FileProcs procs = MusicFileProcs();
      // mMusicFile must outlive the stream because the callbacks read through it; FreeMusic drops
      // both together.
      mMusicStream = mAudio->StreamCreateFileUser(procs, mMusicFile.get());
      if (!mMusicStream) {
        QS_LOG(L"%s(0): music track cannot be played\n") << widePath;
        mMusicFile.reset();
      }
    }
    if (mMusicStream) {
      // The volume first: a quiet track must not sound loud for its first block.
      mAudio->ChannelSetVolume(mMusicStream, mMusicVolume);
      if (!mPlaylist.empty()) {
        mAudio->ChannelSetSync(mMusicStream, audio::SyncKind::End, &SoundSystem::OnMusicSync, nullptr);
        auto found = std::find(mPlaylist.begin(), mPlaylist.end(), path);
        if (found != mPlaylist.end()) ++found;
        // The track after this one is found by value and wraps to the front. Example: with the
        // list a, b, c, playing c gives a, and a path not in the list also gives a.
        mPendingTrack = found == mPlaylist.end() ? mPlaylist.front() : *found;
      }
      mAudio->ChannelPlay(mMusicStream);
    }
  }
  // The name is recorded even when the track failed to open, so asking for the same path again
  // does not reopen the file.
  mCurrentTrack = path;
}

void SoundSystem::OnMusicSync(audio::Handle channel, audio::SyncKind, void*) {
  SoundSystem* self = Existing();
  // A sync from a stream that has since been freed or replaced is ignored, which the channel
  // comparison detects.
  if (!self || channel != self->mMusicStream) return;
  const std::string next = self->mPendingTrack;  // SwitchMusic changes the field
  // Switching to "" first frees the finished or faded stream and clears mCurrentTrack, so the next
  // call opens the track again even when a one-track playlist names the same path.
  self->SwitchMusic("");
  self->SwitchMusic(next);
}

void SoundSystem::Update() { mAudio->Pump(); }
