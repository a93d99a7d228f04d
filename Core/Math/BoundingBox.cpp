/*
 * Derives each corner coordinate from bits of the index: bit 2 picks the y face, and the low two
 * bits walk x and z around it.
 */
#include "Core/Math/BoundingBox.h"

namespace math {

void BoundingBox::GetCorner(int index, Vector3& out) const {
  if (index < 0 || index > 7) {
    out = {};
    return;
  }
  const int around = index & 3;  // position around the y axis
  out.x = (around == 2 || around == 3) ? max.x : min.x;
  out.y = index < 4 ? min.y : max.y;
  out.z = (around == 1 || around == 2) ? max.z : min.z;
}

}  // namespace math
