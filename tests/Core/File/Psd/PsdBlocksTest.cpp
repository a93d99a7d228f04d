/*
 * Tests the layered-document readers on bytes built in memory: the descriptor skipper, the
 * per-layer block reader and the pattern reader. The Bytes builder writes big-endian fields one
 * call at a time, and helper functions compose it into descriptors, legacy effect records,
 * adjustment bodies and patterns, so each case shows the field layout it feeds. Each reader works
 * on a ByteReader over those bytes. Tests check the returned status and, where it matters, the
 * reader's position afterwards; pattern tests also check the pixels stored in the Context.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Core/File/Psd/ByteReader.h"
#include "Core/File/Psd/PsdBlocks.h"
#include "Core/File/Psd/PsdDescriptor.h"
#include "Core/File/Psd/PsdReader.h"

namespace {

using psd::Key;

// Big-endian bytes, built field by field.
struct Bytes {
  std::vector<std::uint8_t> data;

  Bytes& U8(std::uint32_t value) {
    data.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  Bytes& U16(std::uint32_t value) { return U8(value >> 8).U8(value); }
  // U32 splits into two U16 calls and each of those into two U8 calls, high half first, so
  // U32(0x01020304) appends 01 02 03 04. U8 keeps only the low byte of its argument.
  Bytes& U32(std::uint32_t value) { return U16(value >> 16).U16(value); }
  // Writes a four-character key as the U32 that psd::Key makes of it.
  Bytes& Tag(const char (&key)[5]) { return U32(Key(key)); }
  Bytes& Zeros(std::size_t count) {
    data.insert(data.end(), count, 0);
    return *this;
  }
  Bytes& Add(const Bytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
  Bytes& Chars(const std::string& text) {
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
  // A descriptor class or key in its short form: length 0 and four bytes.
  Bytes& Id(const char (&key)[5]) { return U32(0).Tag(key); }
  // The long form: a length and the characters.
  Bytes& Name(const std::string& text) { return U32(static_cast<std::uint32_t>(text.size())).Chars(text); }
  // A length in 16-bit units, then each unit big-endian, so u"ab" takes 4 + 2 × 2 = 8 bytes.
  Bytes& Text(const std::u16string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    for (char16_t unit : text) U16(unit);
    return *this;
  }
  // A descriptor's header: empty Unicode name, class, item count.
  Bytes& Descriptor(const char (&classId)[5], std::uint32_t items) { return Text(u"").Id(classId).U32(items); }
  std::size_t Size() const { return data.size(); }
};

// A descriptor with one item of each value type, objects and lists nested, and keys in
// both forms.
Bytes RichDescriptor() {
  // The nested object declares 2 items: a double, and a list of two values (a long and an
  // enumeration). It is added twice below, once as an object item and once inside a list.
  Bytes nested;
  nested.Descriptor("RGBC", 2).Id("Rd  ").Tag("doub").Zeros(8).Id("Lst ").Tag("VlLs").U32(2);
  nested.Tag("long").U32(7).Tag("enum").Id("Ornt").Name("Hrzn");
  Bytes bytes;
  // The 14 declared items match the 14 keys added below. The reference item "Ref " declares 7
  // items, "prop" through "name", each in its own layout.
  bytes.Descriptor("null", 14);
  bytes.Id("enab").Tag("bool").U8(1);
  bytes.Name("linearBurn").Tag("doub").Zeros(8);
  bytes.Id("Opct").Tag("UntF").Tag("#Prc").Zeros(8);
  bytes.Id("Cnt ").Tag("long").U32(3);
  bytes.Id("Md  ").Tag("enum").Id("BlnM").Name("linearDodge");
  bytes.Id("Nm  ").Tag("TEXT").Text(u"glow");
  bytes.Id("Fl  ").Tag("alis").U32(3).Zeros(3);
  bytes.Id("Ref ").Tag("obj ").U32(7);
  // Reference items start with their type tag and have no key, unlike descriptor items.
  bytes.Tag("prop").Text(u"").Id("Lyr ").Id("Nm  ");
  bytes.Tag("Clss").Text(u"c").Name("Clss");
  bytes.Tag("Enmr").Text(u"").Id("Lyr ").Id("Ordn").Id("Trgt");
  bytes.Tag("rele").Text(u"").Id("Lyr ").U32(1);
  bytes.Tag("Idnt").U32(5).Tag("indx").U32(6);
  bytes.Tag("name").Text(u"").Id("Lyr ").Text(u"top");
  bytes.Id("Clr ").Tag("Objc").Add(nested);
  bytes.Id("Glb ").Tag("GlbO").Descriptor("null", 0);
  // The list holds three values: the nested object, an empty list and a type reference, so both a
  // zero count and an object inside a list are covered.
  bytes.Id("Lst ").Tag("VlLs").U32(3).Tag("Objc").Add(nested).Tag("VlLs").U32(0).Tag("type").Text(u"").Id("Clss");
  bytes.Id("Cls ").Tag("GlbC").Text(u"x").Name("Clss");
  bytes.Id("Big ").Tag("comp").Zeros(8);
  bytes.Id("Raw ").Tag("tdta").U32(2).Zeros(2);
  return bytes;
}

// Objects nested `levels` deep, counting the outermost.
Bytes NestedObjects(int levels) {
  Bytes bytes;
  // Each outer level declares one item, an object whose value is the next level, and the innermost
  // level declares none. NestedObjects(3) writes two wrapping headers and one empty descriptor.
  for (int i = 1; i < levels; ++i) bytes.Descriptor("null", 1).Id("Obj ").Tag("Objc");
  bytes.Descriptor("null", 0);
  return bytes;
}

// Runs SkipDescriptor from the first byte and can report where the reader stopped, which is how
// tests show that a walk ends exactly at a descriptor's last byte.
int Skip(const Bytes& bytes, std::size_t* position = nullptr) {
  psd::ByteReader reader(bytes.data);
  const int status = psd::SkipDescriptor(reader);
  if (position) *position = reader.Position();
  return status;
}

TEST(PsdDescriptorTest, StepsOverEveryValueTypeAndStopsAtItsEnd) {
  Bytes bytes = RichDescriptor();
  const std::size_t size = bytes.Size();
  // The trailing tag must not be consumed, so the position has to equal the size recorded before
  // it was appended.
  bytes.Tag("next");
  std::size_t position = 0;
  EXPECT_EQ(Skip(bytes, &position), psd::kOk);
  EXPECT_EQ(position, size);
}

TEST(PsdDescriptorTest, EveryTruncationIsShortData) {
  const Bytes whole = RichDescriptor();
  // Every proper prefix, from empty up to one byte short, must give kShortData and no other
  // status, so each field of every value type is length-checked.
  for (std::size_t length = 0; length < whole.Size(); ++length) {
    Bytes cut;
    cut.data.assign(whole.data.begin(), whole.data.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(Skip(cut), psd::kShortData) << "cut at " << length;
  }
}

// A value type without a known size ends the walk right after its key, without failing:
// the enclosing block bounds the rest. Types such as "ObAr" and "UnFl" occur in real
// documents.
TEST(PsdDescriptorTest, UnknownTypeEndsTheWalk) {
  const Bytes nestedObject = Bytes().Descriptor("null", 1).Id("Obj ").Tag("Objc").Descriptor("null", 2)
                                 .Id("enab").Tag("bool").U8(1).Id("Arr ").Tag("ObAr");
  const Bytes inList = Bytes().Descriptor("null", 1).Id("Lst ").Tag("VlLs").U32(2).Tag("long").U32(1).Tag("UnFl");
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"top level", Bytes().Descriptor("null", 2).Id("what").Tag("UnFl")},
      {"nested object", nestedObject},
      {"list", inList},
      {"reference item", Bytes().Descriptor("null", 1).Id("Ref ").Tag("obj ").U32(2).Tag("Idnt").U32(1).Tag("????")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    bytes.Zeros(16).Tag("next");  // what follows can't be told from the unknown value
    std::size_t position = 0;
    EXPECT_EQ(Skip(bytes, &position), psd::kOk);
    // The walk stops right after the unknown type key, so the position equals the case's own size
    // and the zeros and tag after it stay unread.
    EXPECT_EQ(position, c.bytes.Size());
  }
  // A type key cut short is still short data.
  Bytes cut = Bytes().Descriptor("null", 1).Id("what");
  // Only two of the type key's four bytes are present.
  cut.U16(0x5566);
  EXPECT_EQ(Skip(cut), psd::kShortData);
}

TEST(PsdDescriptorTest, RefusesMalformedDescriptors) {
  Bytes listBomb = Bytes().Descriptor("null", 1).Id("Lst ").Tag("VlLs");
  // Each of the 100000 lists declares one value that is itself a list, so the nesting limit has to
  // cover lists as well as objects.
  for (int i = 0; i < 100000; ++i) listBomb.U32(1).Tag("VlLs");
  const struct {
    const char* name;
    Bytes bytes;
    int status;
  } cases[] = {
      {"deepest allowed", NestedObjects(psd::kMaxDescriptorDepth), psd::kOk},
      {"one level too deep", NestedObjects(psd::kMaxDescriptorDepth + 1), psd::kShortData},
      {"object bomb", NestedObjects(100000), psd::kShortData},
      {"list bomb", listBomb, psd::kShortData},
      {"huge item count", Bytes().Descriptor("null", 0xFFFFFFFF).Id("enab").Tag("bool").U8(1), psd::kShortData},
      {"huge list count", Bytes().Descriptor("null", 1).Id("Lst ").Tag("VlLs").U32(0xFFFFFFFF).Tag("long").U32(1),
       psd::kShortData},
      {"huge reference count", Bytes().Descriptor("null", 1).Id("Ref ").Tag("obj ").U32(0xFFFFFFFF).Tag("indx").U32(1),
       psd::kShortData},
      {"huge text count", Bytes().Descriptor("null", 1).Id("Nm  ").Tag("TEXT").U32(0xFFFFFFFF).U16('a'),
       psd::kShortData},
      {"huge key length", Bytes().Text(u"").U32(0xFFFFFFFF).U32(0), psd::kShortData},
      {"huge alias length", Bytes().Descriptor("null", 1).Id("Fl  ").Tag("alis").U32(0xFFFFFFFF).Zeros(4),
       psd::kShortData},
  };
  // One level beyond kMaxDescriptorDepth is reported as kShortData, like a truncation. Each "huge"
  // case declares a count or length of 0xFFFFFFFF with little or no data after it, and must end in
  // kShortData. In "huge key length" the class ID uses the long form with that length.
  for (const auto& c : cases) EXPECT_EQ(Skip(c.bytes), c.status) << c.name;
}

// The records of a legacy effects block. `body` follows the record's version.
Bytes Effect(const char (&key)[5], std::uint32_t version, const Bytes& body) {
  // The size field covers the version and the body, so an effect with the 3-byte CommonState body
  // gets size 7, as the hand-built record in the signature case also writes.
  return Bytes().Tag("8BIM").Tag(key).U32(static_cast<std::uint32_t>(4 + body.Size())).U32(version).Add(body);
}
Bytes CommonState() { return Bytes().U8(1).Zeros(2); }
// The blend signature sits at a fixed offset after the leading zeros (26 here, 18 for a glow, 12
// for a bevel's highlight), so a case can replace only that field and expect kBadBlendSignature.
Bytes ShadowBody(const char (&signature)[5] = "8BIM") {
  return Bytes().Zeros(4 * 4 + 10).Tag(signature).Tag("mul ").U8(1).U8(1).U8(191);
}
Bytes GlowBody(const char (&signature)[5] = "8BIM") {
  return Bytes().Zeros(2 * 4 + 10).Tag(signature).Tag("scrn").U8(1).U8(191).U8(0);
}
Bytes BevelBody(const char (&highlight)[5] = "8BIM", const char (&shadow)[5] = "8BIM") {
  return Bytes().Zeros(3 * 4).Tag(highlight).Tag("scrn").Tag(shadow).Tag("mul ").Zeros(2 * 10 + 6);
}
Bytes SolidFillBody(const char (&signature)[5] = "8BIM") {
  return Bytes().Tag(signature).Tag("norm").Zeros(10).U8(255).U8(1).Zeros(10);
}
// The count comes from the vector, so a case that needs a count disagreeing with the records
// writes the header itself.
Bytes LegacyEffects(const std::vector<Bytes>& effects, std::uint32_t version = 0) {
  Bytes bytes;
  bytes.U16(version).U16(static_cast<std::uint32_t>(effects.size()));
  for (const Bytes& effect : effects) bytes.Add(effect);
  return bytes;
}
// Descriptor version 16 followed by an empty descriptor; the version cases show that 15 is
// refused.
Bytes EmptyDescriptorBlock() { return Bytes().U32(16).Descriptor("null", 0); }
// Version 2 followed by 29 × 10 = 290 zero bytes, the length the "levels" cases accept. 280 bytes,
// or 4 extra, gives kBadLevelsLength.
Bytes LevelRecords() { return Bytes().U16(2).Zeros(29 * 10); }
// A zero byte, the version, a mask 0b101 with two bits set, then two entries with counts 1 and 2
// followed by 4 and 8 bytes.
Bytes Curves(std::uint16_t version) { return Bytes().U8(0).U16(version).U32(0b101).U16(1).Zeros(4).U16(2).Zeros(8); }

std::string KeyText(std::uint32_t key) {
  return {static_cast<char>(key >> 24), static_cast<char>(key >> 16), static_cast<char>(key >> 8),
          static_cast<char>(key)};
}

// Each call gets a fresh Context; this overload lets a test feed several blocks into one record.
int ReadBlock(std::uint32_t key, const Bytes& bytes, psd::LayerRecord& record) {
  psd::Context context;
  psd::ByteReader reader(bytes.data);
  return psd::ReadLayerBlock(key, reader, record, context);
}
int ReadBlock(std::uint32_t key, const Bytes& bytes) {
  psd::LayerRecord record;
  return ReadBlock(key, bytes, record);
}

TEST(PsdBlocksTest, ChecksVersionsAndSignatures) {
  const struct {
    const char* name;
    std::uint32_t key;
    Bytes bytes;
    int status;
  } cases[] = {
      {"levels", Key("levl"), LevelRecords(), psd::kOk},
      {"levels version", Key("levl"), Bytes().U16(1).Zeros(290), psd::kBadLevelsVersion},
      {"levels short", Key("levl"), Bytes().U16(2).Zeros(280), psd::kBadLevelsLength},
      {"levels padded", Key("levl"), LevelRecords().Zeros(4), psd::kBadLevelsLength},
      {"levels extra", Key("levl"), LevelRecords().Tag("Lvls").U16(3).U16(31).Zeros(20), psd::kOk},
      {"levels extra no records", Key("levl"), LevelRecords().Tag("Lvls").U16(3).U16(29), psd::kOk},
      {"levels extra signature", Key("levl"), LevelRecords().Tag("Lvlx").U16(3).U16(29), psd::kBadLevelsSignature},
      {"levels extra version", Key("levl"), LevelRecords().Tag("Lvls").U16(2).U16(29), psd::kBadLevelsExtraVersion},
      {"levels extra count too large", Key("levl"), LevelRecords().Tag("Lvls").U16(3).U16(31).Zeros(10),
       psd::kBadLevelsLength},
      {"levels extra count huge", Key("levl"), LevelRecords().Tag("Lvls").U16(3).U16(0xFFFF), psd::kBadLevelsLength},
      {"levels extra bytes", Key("levl"), LevelRecords().Tag("Lvls").U16(3).U16(29).Zeros(2), psd::kBadLevelsLength},
      {"curves 1", Key("curv"), Curves(1), psd::kOk},
      {"curves 4 padded", Key("curv"), Curves(4).Zeros(3), psd::kOk},
      {"curves version", Key("curv"), Curves(2), psd::kBadCurvesVersion},
      {"curves extra", Key("curv"), Curves(4).Tag("Crv ").U16(4).U32(1).U16(0).U16(2).Zeros(8), psd::kOk},
      {"curves extra signature", Key("curv"), Curves(4).Tag("Crvs").U16(4).U32(0), psd::kBadCurvesSignature},
      {"curves extra version", Key("curv"), Curves(4).Tag("Crv ").U16(1).U32(0), psd::kBadCurvesExtraVersion},
      {"curves extra huge count", Key("curv"), Curves(1).Tag("Crv ").U16(4).U32(0xFFFFFFFF), psd::kOk},
      {"hue", Key("hue2"), Bytes().U16(2).Zeros(70), psd::kOk},
      {"hue version", Key("hue2"), Bytes().U16(1), psd::kBadHueVersion},
      {"selective", Key("selc"), Bytes().U16(1).Zeros(82), psd::kOk},
      {"selective version", Key("selc"), Bytes().U16(2), psd::kBadSelectiveVersion},
      {"mixer", Key("mixr"), Bytes().U16(1), psd::kOk},
      {"mixer version", Key("mixr"), Bytes().U16(0), psd::kBadMixerVersion},
      {"gradient map", Key("grdm"), Bytes().U16(1), psd::kOk},
      {"gradient map version", Key("grdm"), Bytes().U16(3), psd::kBadGradientMapVersion},
      {"photo filter", Key("phfl"), Bytes().U16(3), psd::kOk},
      {"photo filter version", Key("phfl"), Bytes().U16(2), psd::kBadPhotoFilterVersion},
      {"empty photo filter", Key("phfl"), Bytes(), psd::kBadPhotoFilterVersion},
      {"empty brightness", Key("brit"), Bytes(), psd::kOk},
      {"empty type tool", Key("tySh"), Bytes(), psd::kOk},
      {"solid colour", Key("SoCo"), EmptyDescriptorBlock(), psd::kOk},
      {"solid colour version", Key("SoCo"), Bytes().U32(15).Descriptor("null", 0), psd::kBadSolidColorVersion},
      {"gradient fill version", Key("GdFl"), Bytes().U32(0), psd::kBadGradientFillVersion},
      {"pattern fill version", Key("PtFl"), Bytes().U32(17), psd::kBadPatternFillVersion},
      {"fill descriptor cut", Key("GdFl"), Bytes().U32(16).Descriptor("null", 1), psd::kShortData},
      {"effects", Key("lfx2"), Bytes().U32(0).Add(EmptyDescriptorBlock()), psd::kOk},
      {"effects rich", Key("lfx2"), Bytes().U32(0).U32(16).Add(RichDescriptor()), psd::kOk},
      {"effects version", Key("lfx2"), Bytes().U32(1).Add(EmptyDescriptorBlock()), psd::kBadEffectsVersion},
      {"effects descriptor version", Key("lfx2"), Bytes().U32(0).U32(15).Descriptor("null", 0),
       psd::kBadEffectsVersion},
      // The block's length bounds a value of unknown size: the rest of the block is skipped.
      {"effects unknown type", Key("lfx2"), Bytes().U32(0).U32(16).Descriptor("null", 1).Id("Scl ").Tag("????"),
       psd::kOk},
      {"fill unknown type", Key("GdFl"),
       Bytes().U32(16).Descriptor("null", 2).Id("Grad").Tag("ObAr").Zeros(40).Id("Angl").Tag("doub"), psd::kOk},
      {"legacy effects, all kinds", Key("lrFX"),
       LegacyEffects({Effect("cmnS", 0, CommonState()), Effect("dsdw", 0, ShadowBody()),
                      Effect("isdw", 2, ShadowBody().Zeros(10)), Effect("oglw", 0, GlowBody()),
                      Effect("iglw", 2, GlowBody().Zeros(10)), Effect("bevl", 0, BevelBody()),
                      Effect("sofi", 2, SolidFillBody())}),
       psd::kOk},
      {"legacy effects version", Key("lrFX"), LegacyEffects({}, 1), psd::kBadEffectsVersion},
      {"legacy effect signature", Key("lrFX"), LegacyEffects({Bytes().Tag("8BIX").Tag("cmnS").U32(7).Zeros(7)}),
       psd::kBadEffectSignature},
      {"legacy effect count beyond block", Key("lrFX"), Bytes().U16(0).U16(2).Add(Effect("cmnS", 0, CommonState())),
       psd::kBadEffectSignature},
      {"unknown legacy effect", Key("lrFX"), LegacyEffects({Effect("xxxx", 0, CommonState())}), psd::kUnknownEffect},
      {"common state version", Key("lrFX"), LegacyEffects({Effect("cmnS", 2, CommonState())}),
       psd::kBadCommonStateVersion},
      {"drop shadow version", Key("lrFX"), LegacyEffects({Effect("dsdw", 1, ShadowBody())}), psd::kBadShadowVersion},
      {"inner shadow version", Key("lrFX"), LegacyEffects({Effect("isdw", 3, ShadowBody())}), psd::kBadShadowVersion},
      {"outer glow version", Key("lrFX"), LegacyEffects({Effect("oglw", 1, GlowBody())}), psd::kBadOuterGlowVersion},
      {"inner glow version", Key("lrFX"), LegacyEffects({Effect("iglw", 1, GlowBody())}), psd::kBadInnerGlowVersion},
      {"bevel version", Key("lrFX"), LegacyEffects({Effect("bevl", 1, BevelBody())}), psd::kBadBevelVersion},
      {"solid fill version", Key("lrFX"), LegacyEffects({Effect("sofi", 1, SolidFillBody())}),
       psd::kBadSolidFillVersion},
      {"shadow blend signature", Key("lrFX"), LegacyEffects({Effect("dsdw", 0, ShadowBody("8BIX"))}),
       psd::kBadBlendSignature},
      {"glow blend signature", Key("lrFX"), LegacyEffects({Effect("iglw", 0, GlowBody("MIB8"))}),
       psd::kBadBlendSignature},
      {"bevel highlight signature", Key("lrFX"), LegacyEffects({Effect("bevl", 0, BevelBody("8BIX", "8BIM"))}),
       psd::kBadBlendSignature},
      {"bevel shadow signature", Key("lrFX"), LegacyEffects({Effect("bevl", 0, BevelBody("8BIM", "8BIX"))}),
       psd::kBadBlendSignature},
      {"solid fill blend signature", Key("lrFX"), LegacyEffects({Effect("sofi", 2, SolidFillBody("8BIX"))}),
       psd::kBadBlendSignature},
      // The record's size bounds it: a blend key beyond it reads as zeros.
      {"record shorter than its fields", Key("lrFX"), LegacyEffects({Bytes().Tag("8BIM").Tag("dsdw").U32(8).U32(0)
                                                                         .Add(ShadowBody())}),
       psd::kBadBlendSignature},
  };
  // Counts above 29 in the extra levels section need 10 more bytes per record: 31 with 20 bytes is
  // accepted, while 31 with 10 bytes, or 29 followed by 2 stray bytes, is kBadLevelsLength. "curv"
  // accepts versions 1 and 4 with trailing padding, and an extra section with a huge count after
  // version 1 still gives kOk. An empty body is accepted for "brit" and "tySh", but an empty
  // "phfl" fails its version check.
  for (const auto& c : cases) EXPECT_EQ(ReadBlock(c.key, c.bytes), c.status) << c.name;
}

TEST(PsdBlocksTest, SetsItemKindLayerTypeAndAdjustmentFlag) {
  // The record's type starts as kGroupStart, so a block that sets no layer type leaves a value the
  // test can tell apart.
  constexpr std::int32_t kUnchanged = psd::kGroupStart;
  const struct {
    std::uint32_t key;
    Bytes bytes;
    std::int32_t kind, type;
    bool adjustment;
  } cases[] = {
      {Key("levl"), LevelRecords(), 1, 6, true},
      {Key("curv"), Curves(1), 2, 7, true},
      {Key("brit"), Bytes(), 3, 8, true},
      {Key("blnc"), Bytes(), 4, 9, true},
      {Key("hue2"), Bytes().U16(2), 5, 10, true},
      {Key("selc"), Bytes().U16(1), 6, 11, true},
      {Key("thrs"), Bytes(), 7, 12, true},
      {Key("nvrt"), Bytes(), 8, 13, true},
      {Key("post"), Bytes(), 9, 14, true},
      {Key("mixr"), Bytes().U16(1), 10, 15, true},
      {Key("grdm"), Bytes().U16(1), 11, 16, true},
      {Key("phfl"), Bytes().U16(3), 12, 17, true},
      {Key("SoCo"), EmptyDescriptorBlock(), 17, 3, false},
      {Key("GdFl"), EmptyDescriptorBlock(), 18, 4, false},
      {Key("PtFl"), EmptyDescriptorBlock(), 19, 19, false},
      {Key("tySh"), Bytes(), 13, kUnchanged, false},
      {Key("lrFX"), LegacyEffects({}), 15, kUnchanged, false},
      {Key("lfx2"), Bytes().U32(0).Add(EmptyDescriptorBlock()), 16, kUnchanged, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyText(c.key));
    EXPECT_TRUE(psd::IsLayerBlockKey(c.key));
    psd::LayerRecord record;
    record.type = kUnchanged;
    ASSERT_EQ(ReadBlock(c.key, c.bytes, record), psd::kOk);
    // Each block read into a fresh record adds exactly one item, and the item's kind identifies
    // the block.
    ASSERT_EQ(record.items.size(), 1u);
    EXPECT_EQ(record.items[0].kind, c.kind);
    EXPECT_EQ(record.type, c.type);
    EXPECT_EQ(record.adjustment, c.adjustment ? 1 : 0);
  }
  // Keys that differ only in case, such as "TySh" and "tySh", are different keys, and zero is not
  // a block key.
  for (std::uint32_t other : {Key("lsct"), Key("luni"), Key("Patt"), Key("TySh"), 0u}) {
    EXPECT_FALSE(psd::IsLayerBlockKey(other));
  }
}

TEST(PsdBlocksTest, KeepsAtMostTwentyItemsButStillChecksFurtherBlocks) {
  psd::LayerRecord record;
  // Each read of an empty "nvrt" block adds an item until kMaxLayerItems is reached; later reads
  // still return kOk.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(ReadBlock(Key("nvrt"), Bytes(), record), psd::kOk);
  EXPECT_EQ(record.items.size(), psd::kMaxLayerItems);
  // Beyond the limit, blocks are still checked: a bad hue version fails, and a good curves block
  // still sets the layer type to 7 without adding an item.
  EXPECT_EQ(ReadBlock(Key("hue2"), Bytes().U16(3), record), psd::kBadHueVersion);
  EXPECT_EQ(ReadBlock(Key("curv"), Curves(1), record), psd::kOk);
  EXPECT_EQ(record.items.size(), psd::kMaxLayerItems);
  EXPECT_EQ(record.type, 7);
}

// One written array of a pattern's channel data.
Bytes Array(std::uint8_t compression, const Bytes& data) {
  // The length counts everything after it: 4 + 16 + 2 + 1 = 23 header bytes plus the data, so a
  // 4-byte raw plane gives 27. The "array shorter than its header" case writes 22.
  return Bytes().U32(1).U32(static_cast<std::uint32_t>(23 + data.Size())).U32(8).Zeros(16).U16(8).U8(compression)
      .Add(data);
}

// A pattern's bytes after its length field.
Bytes PatternBody(std::uint32_t mode, std::uint16_t height, std::uint16_t width, const std::vector<Bytes>& arrays,
                  std::uint32_t version = 1, const Bytes& palette = Bytes()) {
  Bytes list;
  // The list opens with a rectangle 0, 0, height, width, whose last two values the test later
  // expects as bottom and right. A zero word then comes before the written arrays.
  list.U32(0).U32(0).U32(height).U32(width).U32(static_cast<std::uint32_t>(arrays.size()));
  list.Add(Bytes().U32(0));  // an array that was not written
  for (const Bytes& array : arrays) list.Add(array);
  Bytes body;
  // Version, mode, then height and width as 16-bit values, the Unicode name, the identifier as a
  // length byte and 5 characters, an optional palette, then U32(3) and the list's byte length.
  body.U32(version).U32(mode).U16(height).U16(width).Text(u"dots").U8(5).Chars("dots1").Add(palette);
  return body.U32(3).U32(static_cast<std::uint32_t>(list.Size())).Add(list);
}

// The pattern with its length and the padding to a multiple of 4.
Bytes Pattern(const Bytes& body, std::uint32_t extraLength = 0) {
  // The padding is (4 - size % 4) % 4, so a 61-byte body gets 3 zeros and a multiple of 4 gets
  // none. extraLength makes the length field claim bytes that aren't there.
  return Bytes().U32(static_cast<std::uint32_t>(body.Size()) + extraLength).Add(body).Zeros((4 - body.Size() % 4) % 4);
}

// 2 × 2 RGB planes; each plane's second row repeats one value, so PackBits has a run.
const std::uint8_t kPlanes[3][4] = {{0x10, 0x20, 0x30, 0x30}, {0x40, 0x50, 0x60, 0x60}, {0x70, 0x80, 0x90, 0x90}};
// Each pixel is 0xFF alpha above the three planes' bytes at the same index, first plane highest:
// pixel 0 takes 0x10, 0x40 and 0x70 and gives 0xFF104070.
const std::vector<std::uint32_t> kRgbPixels = {0xFF104070, 0xFF205080, 0xFF306090, 0xFF306090};

std::vector<Bytes> RawArrays() {
  std::vector<Bytes> arrays;
  // Compression 0 stores the plane's four bytes as they are.
  for (const auto& plane : kPlanes) arrays.push_back(Array(0, Bytes().U8(plane[0]).U8(plane[1]).U8(plane[2]).U8(plane[3])));
  return arrays;
}

std::vector<Bytes> PackBitsArrays() {
  std::vector<Bytes> arrays;
  for (const auto& plane : kPlanes) {
    // Row byte counts, then a literal row (header 1) and a run of two (header 255).
    arrays.push_back(Array(1, Bytes().U16(3).U16(2).U8(1).U8(plane[0]).U8(plane[1]).U8(255).U8(plane[2])));
  }
  return arrays;
}

int ReadPatternBytes(const Bytes& bytes, psd::Context& context, std::size_t* position = nullptr) {
  psd::ByteReader reader(bytes.data);
  const int status = psd::ReadPattern(reader, context);
  if (position) *position = reader.Position();
  return status;
}

// The 8-bit RGB document context that each pattern test starts from.
psd::Context DocumentContext() {
  psd::Context context;
  context.depth = 8;
  context.colorMode = psd::kRgb;
  return context;
}

TEST(PsdPatternTest, DecodesRawAndPackBitsPatternsBackToBack) {
  const Bytes raw = PatternBody(psd::kRgb, 2, 2, RawArrays());
  const Bytes packed = PatternBody(psd::kRgb, 2, 2, PackBitsArrays());
  ASSERT_NE(raw.Size() % 4, 0u);  // so that the padding counts
  Bytes block = Pattern(raw).Add(Pattern(packed));
  psd::Context context = DocumentContext();
  psd::ByteReader reader(block.data);
  ASSERT_EQ(psd::ReadPattern(reader, context), psd::kOk);
  // The first read ends after its padding, so the second read starts at the next length field.
  EXPECT_EQ(reader.Position(), Pattern(raw).Size());
  ASSERT_EQ(psd::ReadPattern(reader, context), psd::kOk);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.Overrun());
  ASSERT_EQ(context.patterns.size(), 2u);
  for (const psd::Pattern& pattern : context.patterns) {
    EXPECT_EQ(pattern.imageMode, psd::kRgb);
    EXPECT_EQ(pattern.width, 2);
    EXPECT_EQ(pattern.height, 2);
    EXPECT_EQ(pattern.name, u"dots");
    EXPECT_EQ(pattern.identifier, "dots1");
    EXPECT_EQ(pattern.bottom, 2);
    EXPECT_EQ(pattern.right, 2);
    EXPECT_EQ(pattern.pixels, kRgbPixels);
  }
}

TEST(PsdPatternTest, IndexedPatternUsesItsOwnPalette) {
  Bytes palette;
  // Entry 0 is black from the three zeros, entry 1 is 0x11 0x22 0x33, entry 2 is 0xAA 0xBB 0xCC,
  // and 253 more black entries make 256.
  palette.Zeros(3).U8(0x11).U8(0x22).U8(0x33).U8(0xAA).U8(0xBB).U8(0xCC).Zeros(253 * 3);
  psd::Context context = DocumentContext();
  // The last pattern of a block may lack its padding.
  const Bytes body = PatternBody(psd::kIndexed, 1, 4, {Array(0, Bytes().U8(1).U8(2).U8(0).U8(2))}, 1, palette);
  ASSERT_NE(body.Size() % 4, 0u);
  Bytes bytes = Pattern(body);
  // Dropping the last byte removes one padding byte; the read still succeeds and ends at the very
  // end of the data.
  bytes.data.resize(bytes.data.size() - 1);
  std::size_t position = 0;
  ASSERT_EQ(ReadPatternBytes(bytes, context, &position), psd::kOk);
  EXPECT_EQ(position, bytes.Size());
  ASSERT_EQ(context.patterns.size(), 1u);
  EXPECT_EQ(context.patterns[0].palette.size(), 256u);
  // Indices 1, 2, 0 and 2 are mapped through the pattern's own palette to opaque colours.
  EXPECT_EQ(context.patterns[0].pixels, (std::vector<std::uint32_t>{0xFF112233, 0xFFAABBCC, 0xFF000000, 0xFFAABBCC}));
}

// Patterns take their planes' roles from the mode as flat documents do: four CMYK planes
// are four inks, four RGB planes an alpha and three colours.
TEST(PsdPatternTest, PlaneRolesFollowTheMode) {
  auto plane = [](std::uint8_t first, std::uint8_t second) { return Array(0, Bytes().U8(first).U8(second)); };
  const struct {
    const char* name;
    std::uint32_t mode;
    std::vector<Bytes> arrays;  // 1 × 2 pixels each
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"CMYK", psd::kCmyk, {plane(0, 255), plane(255, 255), plane(255, 255), plane(255, 0)}, {0xFF01FFFF, 0xFF000000}},
      {"CMYK with alpha",
       psd::kCmyk,
       {plane(0x80, 0xFF), plane(0, 255), plane(255, 255), plane(255, 255), plane(255, 0)},
       {0x8001FFFF, 0xFF000000}},
      {"RGB with alpha", psd::kRgb, {plane(0x80, 0), plane(1, 2), plane(3, 4), plane(5, 6)}, {0x80010305, 0x00020406}},
      {"grey with alpha", psd::kGrayscale, {plane(0x80, 0xFF), plane(0x40, 0x20)}, {0x80404040, 0xFF202020}},
  };
  // With one more plane than the mode has colours, the first plane is alpha: 0x80 becomes the top
  // byte. In RGB the remaining planes then give 01 03 05 and 02 04 06. Grey repeats its single
  // value in all three channels, so 0x40 gives 0x80404040.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    psd::Context context = DocumentContext();
    ASSERT_EQ(ReadPatternBytes(Pattern(PatternBody(c.mode, 1, 2, c.arrays)), context), psd::kOk);
    ASSERT_EQ(context.patterns.size(), 1u);
    EXPECT_EQ(context.patterns[0].pixels, c.expected);
  }
}

TEST(PsdPatternTest, RefusesMalformedPatterns) {
  const Bytes rgb = PatternBody(psd::kRgb, 2, 2, RawArrays());
  const struct {
    const char* name;
    Bytes bytes;
    int status;
  } cases[] = {
      {"version", Pattern(PatternBody(psd::kRgb, 2, 2, RawArrays(), 2)), psd::kBadPatternVersion},
      {"mode 5", Pattern(PatternBody(5, 2, 2, RawArrays())), psd::kBadColorMode},
      {"mode 10", Pattern(PatternBody(10, 2, 2, RawArrays())), psd::kBadColorMode},
      {"mode in the high bytes", Pattern(PatternBody(0x10003, 2, 2, RawArrays())), psd::kBadColorMode},
      {"too wide", Pattern(PatternBody(psd::kRgb, 2, 30001, {})), psd::kTooLarge},
      {"too high", Pattern(PatternBody(psd::kRgb, 30001, 2, {})), psd::kTooLarge},
      {"compression 4", Pattern(PatternBody(psd::kGrayscale, 2, 2, {Array(4, Bytes().Zeros(4))})),
       psd::kBadCompression},
      {"raw data short", Pattern(PatternBody(psd::kGrayscale, 2, 2, {Array(0, Bytes().Zeros(3))})), psd::kShortData},
      {"row counts past the data", Pattern(PatternBody(psd::kGrayscale, 2, 2, {Array(1, Bytes().U16(9).U16(9).Zeros(3))})),
       psd::kShortData},
      {"broken zlib stream", Pattern(PatternBody(psd::kGrayscale, 2, 2, {Array(2, Bytes().U32(0xFFFFFFFF).Zeros(4))})),
       psd::kZlibError},
      {"huge plane from little data",
       Pattern(PatternBody(psd::kGrayscale, 30000, 30000, {Array(2, Bytes().Zeros(16))})), psd::kShortData},
      {"array shorter than its header", Pattern(PatternBody(psd::kGrayscale, 2, 2, {Bytes().U32(1).U32(22).Zeros(22)})),
       psd::kShortData},
      {"array beyond its list", Pattern(PatternBody(psd::kGrayscale, 2, 2, {Bytes().U32(1).U32(1000).Zeros(30)})),
       psd::kShortData},
      {"length beyond the block", Pattern(rgb, 8), psd::kShortData},
      {"huge name", Bytes().U32(100).U32(1).U32(3).U16(2).U16(2).U32(0x7FFFFFFF).Zeros(84), psd::kShortData},
  };
  // Modes 5 and 10, and mode 3 with a high byte set, are all refused, so the whole 32-bit field is
  // compared. A dimension of 30001 gives kTooLarge, while 30000 × 30000 passes that check and then
  // fails for lack of data. "huge name" writes its own header with a name length of 0x7FFFFFFF.
  for (const auto& c : cases) {
    psd::Context context = DocumentContext();
    EXPECT_EQ(ReadPatternBytes(c.bytes, context), c.status) << c.name;
    // A failed read must leave no pattern in the context.
    EXPECT_TRUE(context.patterns.empty()) << c.name;
  }
}

}  // namespace
