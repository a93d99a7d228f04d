#pragma once

#include <array>
#include <string>
#include <string_view>

#include "Core/Base/Path.h"

namespace render {

// What loading a texture by name tries after the name, in order; "" is the name as given.
inline constexpr std::array<std::wstring_view, 6> kTextureExtensions = {L"", L".dds", L".jpg", L".gif", L".png",
                                                                        L".tga"};

// The extension of the file that probing `name` found at `index` of kTextureExtensions: the
// probed one, or the name's own where the name matched as given (or no index is known).
inline std::wstring TextureExtensionOf(const std::wstring& name, int index) {
  const std::wstring_view matched = index >= 0 && static_cast<std::size_t>(index) < kTextureExtensions.size()
                                        ? kTextureExtensions[static_cast<std::size_t>(index)]
                                        : std::wstring_view();
  return matched.empty() ? base::GetExtension(name) : std::wstring(matched);
}

}  // namespace render
