#include "Core/Sound/ResourceSound.h"

#include <span>
#include <string>

#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/Audio/Audio.h"

namespace resource {
namespace {

// Sound effects are short; a larger file is not one.
constexpr std::uint32_t kMaxSoundBytes = 64u << 20;
// Channels one sample may play on at a time.
constexpr std::uint32_t kMaxPlaybacks = 65535;

}  // namespace

QSResultEnum ResourceSound::Destroy() { return ResourceManager::Release(this); }

QSResultEnum ResourceSound::DoLoad() {
  file::FileManager& files = *file::FileManager::Instance();
  std::unique_ptr<file::FileInfo> info = files.Open(GetName(), std::span<const std::wstring_view>(kSoundExtensions));
  if (!info) {
    QS_LOG(L"%s(0): sound not found\n") << GetName();
    return QS_FAIL;
  }
  std::string bytes;
  if (!base::ReadWholeFile(*info, bytes, kMaxSoundBytes)) return QS_FAIL;  // logged
  std::shared_ptr<audio::Audio> audio = SoundSystem::Instance()->ShareAudio();
  mAudio = audio;
  mSample = audio->SampleLoad(bytes.data(), bytes.size(), kMaxPlaybacks);
  // Refused: loaded all the same, as no sample, so that it is not read again and again.
  if (!mSample) QS_LOG(L"%s(0): sound cannot be decoded\n") << info->GetFullPath();
  return QS_OK;
}

QSResultEnum ResourceSound::DoUnLoad() {
  if (auto audio = mAudio.lock()) audio->SampleFree(mSample);
  mSample = 0;
  mAudio.reset();
  return QS_OK;
}

}  // namespace resource
