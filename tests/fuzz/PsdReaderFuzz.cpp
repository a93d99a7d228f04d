// libFuzzer entry: any bytes given to the document reader end in a status, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Core/File/Psd/PsdReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int mode = psd::kLoadAll; mode <= psd::kLoadResources1058; mode += psd::kLoadAlphaChannels) {
    std::unique_ptr<psd::Context> context;
    psd::LoadImageFromMemory({data, size}, context, mode);
  }
  return 0;
}
