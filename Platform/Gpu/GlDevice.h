#pragma once
// The device over OpenGL 3.3 core (through libepoxy), on an SDL window made with
// SDL_WINDOW_OPENGL. The back buffer is the window's own framebuffer while the window's
// drawable has the back buffer's size (and the depth, stencil and alpha bits it needs);
// otherwise a framebuffer object of the back-buffer size that Present scales onto the window.
// Every target is drawn with row 0 at its top. GL errors are checked after each call in debug
// builds or with TD_GL_CHECK_EACH_CALL set, else once a frame at Present.

#include <cstdint>
#include <memory>

#include "Platform/Gpu/Device.h"

namespace gpu {

// What the device has asked of GL, for tests and benchmarks.
struct GlStats {
  std::uint64_t stateCalls = 0;      // binds, enables, blend and depth functions, viewports
  std::uint64_t uniformUploads = 0;  // constant registers and pixel offsets sent to a program
  std::uint64_t bufferUploads = 0;
  std::uint64_t bufferBytes = 0;     // bytes sent to vertex and index buffers
  std::uint64_t presentBlits = 0;    // offscreen back buffers copied onto the window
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
