/*
 * Out-of-line constructors and destructor of ImageInfo; the six-argument one moves the name in and
 * copies the other fields.
 */
#include "Core/Base/ImageInfo.h"

#include <utility>

namespace base {

ImageInfo::ImageInfo() = default;

ImageInfo::ImageInfo(std::wstring name, const math::Rect& rect, std::int32_t opacity, std::int32_t index, bool image,
                     bool raw)
    : name(std::move(name)), rect(rect), opacity(opacity), index(index), image(image), raw(raw) {}

ImageInfo::~ImageInfo() = default;

}  // namespace base
