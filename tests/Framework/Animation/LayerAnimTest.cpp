/*
 * LayerAnim evaluates an AnimObject's envelopes at a given time and writes the results onto a
 * Layer: position, rotation and scale, alpha from the dissolve channel, and colour and tint only
 * when the object has colour. Each test builds an object with Constant, ties it to a fresh layer,
 * calls Update and reads the layer's fields and change flags back. The tests pin down the
 * channel-to-axis mapping, that an unchanged transform leaves the layer's flags untouched, and
 * that dissolve, colour and tint are clamped into 0..1.
 */
#include "Framework/Animation/LayerAnim.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/Animation/AnimData.h"
#include "Framework/Layer/Layer.h"
#include "tests/support/AnimFiles.h"

namespace {

using animation::AnimObject;
using animation::LayerAnim;

// Formats a vector as three numbers, so EXPECT_EQ compares all components at once and prints them
// on failure; std::to_string keeps six decimals, so smaller differences compare equal.
std::string V(const math::Vector3& v) {
  return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

// Every channel gets a one-key envelope; scale defaults to 1 so the layer is not scaled to zero,
// and the given values, scale included, replace the defaults.
AnimObject Constant(std::initializer_list<std::pair<int, float>> values) {
  AnimObject object;
  object.channels[animation::ChannelScaleX] = test::LinearEnvelope({{0, 1}});
  object.channels[animation::ChannelScaleY] = test::LinearEnvelope({{0, 1}});
  object.channels[animation::ChannelScaleZ] = test::LinearEnvelope({{0, 1}});
  for (auto [channel, value] : values) object.channels[channel] = test::LinearEnvelope({{0, value}});
  return object;
}

TEST(LayerAnimTest, ChannelsLandOnTheirLayerFields) {
  using namespace animation;
  // Rotation values are listed Y before X; the layer must end with x = 5 and y = 4.
  const AnimObject object = Constant({{ChannelPositionX, 1}, {ChannelPositionY, 2}, {ChannelPositionZ, 3},
                                      {ChannelRotationY, 4}, {ChannelRotationX, 5}, {ChannelRotationZ, 6},
                                      {ChannelScaleX, 7}, {ChannelScaleY, 8}, {ChannelScaleZ, 9}});
  layer::Layer layer;
  LayerAnim anim(&layer, &object);
  EXPECT_EQ(anim.Update(0.5f), QS_OK);
  EXPECT_EQ(V(layer.GetPosition()), V({1, 2, 3}));
  EXPECT_EQ(V(layer.GetRotation()), V({5, 4, 6}));  // x from channel 4, y from channel 3
  EXPECT_EQ(V(layer.GetScale()), V({7, 8, 9}));
  EXPECT_TRUE(layer.IsTransformChanged());
  EXPECT_FALSE(layer.IsParentBoxValid());
}

TEST(LayerAnimTest, OnlyAChangedTransformIsWrittenButAlphaAndColourAlwaysAre) {
  using namespace animation;
  AnimObject object = Constant({});
  object.channels[ChannelPositionX] = test::LinearEnvelope({{0, 0}, {1, 10}});
  layer::Layer layer;
  LayerAnim anim(&layer, &object);
  // At t = 0 the object is where a new layer is: nothing of the transform changes.
  layer.SetAlpha(0.3f);
  layer.SetTint(0.6f);
  ASSERT_EQ(anim.Update(0.0f), QS_OK);
  EXPECT_FALSE(layer.IsTransformChanged());
  EXPECT_TRUE(layer.IsParentBoxValid());
  EXPECT_EQ(layer.GetAlpha(), 1.0f);  // written although it did not animate
  EXPECT_EQ(layer.GetTint(), 0.6f);   // no colour block: colour and tint stay
  ASSERT_EQ(anim.Update(0.5f), QS_OK);
  EXPECT_TRUE(layer.IsTransformChanged());
  // Linear from 0 at t = 0 to 10 at t = 1, so 5 at t = 0.5.
  EXPECT_EQ(layer.GetPosition().x, 5.0f);
}

TEST(LayerAnimTest, DissolveAndColourAreClampedIntoZeroToOne) {
  using namespace animation;
  struct Case {
    float dissolve, alpha;
  };
  // Alpha is 1 minus dissolve, clamped: 0.25 gives 0.75, -1 gives 2 clamped to 1, and 2 gives -1
  // clamped to 0.
  for (const Case& c : {Case{0.25f, 0.75f}, Case{0.0f, 1.0f}, Case{1.0f, 0.0f}, Case{-1.0f, 1.0f}, Case{2.0f, 0.0f}}) {
    const AnimObject object = Constant({{ChannelDissolve, c.dissolve}});
    layer::Layer layer;
    // A temporary animation per case; Update's result is not checked here.
    LayerAnim(&layer, &object).Update(0);
    EXPECT_FLOAT_EQ(layer.GetAlpha(), c.alpha) << c.dissolve;
  }
  AnimObject coloured = Constant({});
  coloured.hasColor = true;
  coloured.color[ColorRed] = test::LinearEnvelope({{0, 0.5f}});
  // 2 clamps to 1 and, on the next line, -1 to 0.
  coloured.color[ColorGreen] = test::LinearEnvelope({{0, 2.0f}});
  coloured.color[ColorBlue] = test::LinearEnvelope({{0, -1.0f}});
  // Tint runs from 0 to 3 over one second: 0.3 at t = 0.1, and 2.7 at t = 0.9, clamped to 1.
  coloured.color[ColorTint] = test::LinearEnvelope({{0, 0}, {1, 3}});
  layer::Layer layer;
  layer.SetColor({0.1f, 0.1f, 0.1f, 0.4f});
  LayerAnim anim(&layer, &coloured);
  anim.Update(0.1f);
  EXPECT_FLOAT_EQ(layer.GetColor().r, 0.5f);
  EXPECT_FLOAT_EQ(layer.GetColor().g, 1.0f);
  EXPECT_FLOAT_EQ(layer.GetColor().b, 0.0f);
  EXPECT_FLOAT_EQ(layer.GetColor().a, 0.4f);  // the colour's alpha is not animated
  EXPECT_FLOAT_EQ(layer.GetTint(), 0.3f);
  anim.Update(0.9f);
  EXPECT_FLOAT_EQ(layer.GetTint(), 1.0f);
}

}  // namespace
