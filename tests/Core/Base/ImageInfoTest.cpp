/*
 * Checks base::ImageInfo's default construction, its six-argument constructor, and its copy
 * constructor and copy assignment, including the atlas fields that neither constructor sets.
 */
#include <gtest/gtest.h>

#include "Core/Base/ImageInfo.h"

namespace {

// Asserts the atlas defaults a newly constructed ImageInfo has: not an atlas, no atlas name, and a
// UV window over the whole texture, offset (0,0) and size (1,1).
void ExpectAtlasDefaults(const base::ImageInfo& info) {
  EXPECT_FALSE(info.atlas);
  EXPECT_TRUE(info.atlasName.empty());
  EXPECT_EQ(info.uvOffset.x, 0.0f);
  EXPECT_EQ(info.uvOffset.y, 0.0f);
  EXPECT_EQ(info.uvSize.x, 1.0f);
  EXPECT_EQ(info.uvSize.y, 1.0f);
}

TEST(ImageInfoTest, ConstructorsAndCopies) {
  const base::ImageInfo empty;
  EXPECT_TRUE(empty.name.empty());
  EXPECT_EQ(empty.rect.width, 0);
  EXPECT_EQ(empty.opacity, 255);
  EXPECT_EQ(empty.index, 0);
  EXPECT_TRUE(empty.image);
  EXPECT_FALSE(empty.raw);
  ExpectAtlasDefaults(empty);

  // The last two arguments land in image and raw. Passing false, true flips both away from the
  // defaults true, false, so the checks below show each argument reaches its own field.
  base::ImageInfo layer(L"ui/ok", math::Rect{1, 2, 3, 4}, 128, 5, false, true);
  EXPECT_EQ(layer.name, L"ui/ok");
  EXPECT_EQ(layer.rect.y, 2);
  EXPECT_EQ(layer.rect.height, 4);
  EXPECT_EQ(layer.opacity, 128);
  EXPECT_EQ(layer.index, 5);
  EXPECT_FALSE(layer.image);
  EXPECT_TRUE(layer.raw);
  ExpectAtlasDefaults(layer);

  // The atlas fields are set only after construction, so seeing them in the copies below shows
  // that copying carries every field, not just those the constructor takes.
  layer.atlas = true;
  layer.atlasName = L"ui/atlas.png";
  layer.uvOffset = {0.25f, 0.5f};
  layer.uvSize = {0.125f, 0.75f};
  base::ImageInfo assigned;
  assigned = layer;
  // Runs the same expectations over a copy-constructed value and an assigned one.
  for (const base::ImageInfo& copy : {base::ImageInfo(layer), assigned}) {
    EXPECT_EQ(copy.name, layer.name);
    EXPECT_EQ(copy.rect.x, 1);
    EXPECT_EQ(copy.opacity, 128);
    EXPECT_EQ(copy.index, 5);
    EXPECT_FALSE(copy.image);
    EXPECT_TRUE(copy.raw);
    EXPECT_TRUE(copy.atlas);
    EXPECT_EQ(copy.atlasName, L"ui/atlas.png");
    EXPECT_EQ(copy.uvOffset.y, 0.5f);
    EXPECT_EQ(copy.uvSize.x, 0.125f);
  }
}

}  // namespace
