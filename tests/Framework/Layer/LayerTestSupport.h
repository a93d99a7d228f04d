#pragma once
// Layers and listeners that note what happens to them, shared by the layer suites.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Render/Texture.h"
#include "Framework/Layer/HitTestListener.h"
#include "Framework/Layer/Layer.h"

namespace layertest {

// A plain layer with a name, noting its draws (name and draw alpha) in a shared log.
class NamedLayer : public layer::Layer {
 public:
  NamedLayer(std::string name, std::vector<std::string>* log) : name(std::move(name)), mLog(log) {}
  QSResultEnum Draw(render::Graphics*) override {
    if (mLog) mLog->push_back("draw " + name + " " + std::to_string(GetDrawAlpha()));
    return drawResult;
  }
  std::string name;
  QSResultEnum drawResult = QS_OK;

 private:
  std::vector<std::string>* mLog;
};

// A texture without a device whose mask is a rule: opaque where x < opaqueColumns.
class RuleTexture final : public render::Texture {
 public:
  RuleTexture(std::uint32_t width, std::uint32_t height, int opaqueColumns)
      : render::Texture(nullptr), mOpaqueColumns(opaqueColumns) {
    mWidth = width;
    mHeight = height;
  }
  QSResultEnum CreateFromImage(render::ImageData&) override { return QS_FAIL; }
  QSResultEnum CreateRenderTarget(std::uint32_t, std::uint32_t) override { return QS_FAIL; }
  QSResultEnum CreateDynamic(std::uint32_t, std::uint32_t) override { return QS_FAIL; }
  bool IsPixelOpaque(int x, int y) const override {
    return x >= 0 && y >= 0 && static_cast<std::uint32_t>(x) < mWidth && static_cast<std::uint32_t>(y) < mHeight &&
           x < mOpaqueColumns;
  }
  QSResultEnum OnRestore() override { return QS_OK; }
  QSResultEnum OnLost() override { return QS_OK; }
  QSResultEnum Lock(std::uint32_t&, std::uint32_t&, void*&) override { return QS_FAIL; }
  QSResultEnum Unlock() override { return QS_FAIL; }

 private:
  int mOpaqueColumns;
};

}  // namespace layertest
