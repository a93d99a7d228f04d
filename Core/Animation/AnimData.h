#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/Animation/Envelope.h"
#include "Core/Resource/Resource.h"
#include "Core/Resource/ResourcePtr.h"

namespace render {
class Render;
}
namespace lightwave {
struct Mesh;
}

namespace animation {

// Channels of an animated object.
enum Channel : int {
  ChannelPositionX = 0,
  ChannelPositionY,
  ChannelPositionZ,
  ChannelRotationY,
  ChannelRotationX,
  ChannelRotationZ,
  ChannelScaleX,
  ChannelScaleY,
  ChannelScaleZ,
  ChannelDissolve,
  kChannelCount
};

// Envelopes of the optional colour block.
enum ColorChannel : int { ColorRed = 0, ColorGreen, ColorBlue, ColorTint, kColorChannelCount };

struct AnimObject {
  std::string name;
  std::string libraryName;  // "null" and "screen_res": no mesh
  std::string meshName;     // "null": no mesh
  bool hasParent = false;
  std::uint32_t parent = 0;  // index of the parent object, below the object count
  bool flag1 = false;
  bool flag2 = false;
  bool hasColor = false;
  std::array<Envelope, kColorChannelCount> color;
  std::array<Envelope, kChannelCount> channels;
  const lightwave::Mesh* mesh = nullptr;  // in a library the animation holds
};

// A set of animated objects from a file (layout in AnimFormat.md). Meshes are looked up in
// the libraries named beside the file: folder + library name + ".lib".
class AnimData : public resource::Resource {
 public:
  AnimData();
  ~AnimData() override;

  QSResultEnum Destroy() override;
  QSResultEnum DoLoad() override;
  QSResultEnum DoUnLoad() override;

  // Reads an animation's bytes into this (unloaded) object without resolving meshes; QS_FAIL,
  // logged and with nothing kept, for malformed data.
  QSResultEnum Parse(std::span<const std::uint8_t> bytes);
  void Clear();

  // The renderer that loads the libraries' textures; set before loading.
  void SetRender(render::Render* render) { mRender = render; }

  const std::string& GetHeader() const { return mHeader; }
  float GetStartTime() const { return mStart; }
  float GetEndTime() const { return mEnd; }
  std::size_t GetObjectCount() const { return mObjects.size(); }
  // Null past the end.
  const AnimObject* GetObject(std::size_t index) const {
    return index < mObjects.size() ? mObjects[index].get() : nullptr;
  }

 private:
  QSResultEnum ResolveMeshes();

  std::string mHeader;
  float mStart = 0.0f;
  float mEnd = 0.0f;
  std::vector<std::unique_ptr<AnimObject>> mObjects;
  std::map<std::string, resource::ResourcePtr> mLibraries;
  render::Render* mRender = nullptr;
};

}  // namespace animation
