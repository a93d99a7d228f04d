#pragma once
// A sound sample held by name: the file "<name>", "<name>.ogg" or "<name>.wav", decoded whole.

#include <array>
#include <memory>
#include <string_view>

#include "Core/Resource/Resource.h"
#include "Platform/Audio/Types.h"

namespace audio {
class Audio;
}

namespace resource {

// What loading a sound by name tries after the name, in order.
inline constexpr std::array<std::wstring_view, 3> kSoundExtensions = {L"", L".ogg", L".wav"};

class ResourceSound : public Resource {
 public:
  QSResultEnum Destroy() override;
  // No file: QS_FAIL (a later load tries again). A file the decoder refuses is logged and
  // loads as no sample: its sounds play nothing.
  QSResultEnum DoLoad() override;
  QSResultEnum DoUnLoad() override;

  // 0 when not loaded or refused.
  audio::Handle GetSample() const { return mSample; }

 private:
  audio::Handle mSample = 0;
  std::weak_ptr<audio::Audio> mAudio;  // the library that made the sample
};

}  // namespace resource
