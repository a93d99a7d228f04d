// libFuzzer entry: any bytes as an animation file. The reader takes it or refuses it with a
// log line; a taken file's objects have their ten channels, parents in range, and every
// channel evaluates at a few times, the odd ones included, without ending badly.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Core/Animation/AnimData.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  animation::AnimData anim;
  if (anim.Parse({data, size}) != QS_OK) {
    if (anim.GetObjectCount() != 0) fuzz::Fail("a refused file keeps objects");
    return 0;
  }
  const float times[] = {anim.GetStartTime(), anim.GetEndTime(), -1e30f, 0.5f, 1e30f,
                         std::numeric_limits<float>::quiet_NaN()};
  for (std::size_t i = 0; i < anim.GetObjectCount(); ++i) {
    const animation::AnimObject* object = anim.GetObject(i);
    if (!object) fuzz::Fail("a counted object is missing");
    if (object->hasParent && object->parent >= anim.GetObjectCount()) fuzz::Fail("a parent out of range");
    for (const animation::Envelope& envelope : object->channels) {
      for (float t : times) (void)envelope.Evaluate(t);
    }
    if (object->hasColor) {
      for (const animation::Envelope& envelope : object->color) (void)envelope.Evaluate(anim.GetEndTime());
    }
  }
  return 0;
}
