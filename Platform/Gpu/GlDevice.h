#pragma once
// The device over OpenGL 3.3 core (through libepoxy), on an SDL window made with
// SDL_WINDOW_OPENGL. The back buffer is a framebuffer object of the back-buffer size that
// Present scales onto the window; every target is drawn with row 0 at its top.

#include <cstdint>
#include <memory>

#include "Platform/Gpu/Device.h"

namespace gpu {

// What the device has asked of GL, for tests and benchmarks.
struct GlStats {
  std::uint64_t stateCalls = 0;      // binds, enables, blend and depth functions, viewports
  std::uint64_t uniformUploads = 0;  // constant registers and pixel offsets sent to a program
  std::uint64_t bufferUploads = 0;
  std::uint64_t textureUploads = 0;
  std::uint64_t draws = 0;
  std::uint64_t programLinks = 0;
};

class GlDevice : public Device {
 public:
  virtual const GlStats& Stats() const = 0;
  // Whether the driver takes DXT blocks as they are.
  virtual bool HasS3tc() const = 0;
  // Test hook: textures made from now on decode DXT blocks on the CPU.
  virtual void ForceCpuDxtUpload(bool on) = 0;

 protected:
  using Device::Device;
};

// Null when SDL's video subsystem is not running.
std::unique_ptr<Factory> CreateGlFactory();

}  // namespace gpu
