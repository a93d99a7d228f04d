/*
 * Adds each buffer to its renderer's list when made and removes it when destroyed; a buffer made
 * without a renderer is never added.
 */
#include "Core/Render/Buffer.h"

#include "Core/Render/Render.h"

namespace render {

Buffer::Buffer(Render* render, std::uint32_t elementSize, std::uint32_t count, int formatIndex)
    : DeviceObject(render), mElementSize(elementSize), mCount(count), mFormatIndex(formatIndex) {
  if (render) render->AddBuffer(this);
}

Buffer::~Buffer() {
  if (Render* render = GetRender()) render->RemoveBuffer(this);
}

}  // namespace render
