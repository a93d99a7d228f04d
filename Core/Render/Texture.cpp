#include "Core/Render/Texture.h"

#include "Core/Render/Render.h"

namespace render {

Texture::Texture(Render* render) : DeviceObject(render) {
  if (render) render->AddTexture(this);
}

Texture::~Texture() {
  if (Render* render = GetRender()) render->RemoveTexture(this);
}

}  // namespace render
