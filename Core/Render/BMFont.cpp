#include "Core/Render/BMFont.h"

#include "Core/Render/Image.h"
#include "Core/Resource/ResourceManager.h"

namespace render {

BMFont::BMFont() = default;
BMFont::~BMFont() = default;

QSResultEnum BMFont::Destroy() { return resource::ResourceManager::Release<BMFont>(this); }
QSResultEnum BMFont::OnNameSet() { return QS_OK; }
QSResultEnum BMFont::DoLoad() { return QS_FAIL; }
QSResultEnum BMFont::DoUnLoad() {
  mPages.clear();
  return QS_OK;
}
QSResultEnum BMFont::DrawText(Graphics*, DrawTextParam*, std::wstring_view, const TextFormat&, float*, float*) {
  return QS_FAIL;
}
bool BMFont::HasChar(std::uint32_t) const { return false; }
void BMFont::Layout(std::wstring_view, const TextFormat&, TextLineList& lines) const { lines.clear(); }
void BMFont::BlockSize(const TextLineList&, const TextFormat&, float& width, float& height) const {
  width = 0.0f;
  height = mSize;
}
const BMGlyph* BMFont::FindGlyph(std::uint32_t, std::uint16_t) const { return nullptr; }

}  // namespace render
