#pragma once

#include <array>
#include <string_view>

namespace render {

// What loading a texture by name tries after the name, in order; "" is the name as given.
inline constexpr std::array<std::wstring_view, 6> kTextureExtensions = {L"", L".dds", L".jpg", L".gif", L".png",
                                                                        L".tga"};

}  // namespace render
