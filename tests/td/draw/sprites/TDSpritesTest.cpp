/*
 * Tests how sprite sets are built from layered picture folders and from unit XML elements, how
 * sets and frames are looked up, which image source makes their pictures, and how frame entries
 * own or only show an image when copied and moved. Before each test the fixture writes two
 * layers.xml folders and no pixel files. The sets live in the TDResources singleton and pile up,
 * in order of creation, across the calls of one test. RecordingImageSource answers every request
 * with a 7 x 9 image and logs it, so a test can see which requests reached the installed source.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/File/ImageContainer.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/td/support/TDLayerFolder.h"

namespace {

using Names = std::vector<std::wstring>;

using test::Layer;

// Hands out 7 x 9 images and remembers what it was asked for.
class RecordingImageSource : public TDImageSource {
 public:
  // One logged request; inFolder only tells whether a folder container was passed. The defaulted
  // == lets a whole log be compared in one EXPECT_EQ.
  struct Call {
    std::wstring name;
    bool inFolder;
    bool operator==(const Call&) const = default;
  };
  // Never returns null, so while this source is installed even a name with no file behind it, such
  // as td/t9, gets an image.
  std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) override {
    calls.push_back({name, folder != nullptr});
    return std::make_unique<render::Image>(7, 9);
  }
  std::vector<Call> calls;
};

class SpritesFixture : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    // Sub-folders in key order: spots, ui. "spots/deep/x" is below the own layers of
    // "spots" and "top" is no sub-folder at all.
    PutFolder("td/data/ui_parts", {{"spots/s", 10, 20, 30, 40},
                                   {"ui/hint", 1, 2, 3, 4},
                                   {"spots/deep/x", 0, 0, 5, 5},
                                   {"spots/t", -5, 0, -3, 8},
                                   {"top", 0, 0, 1, 1}});
    // A group's frames are in file order, not name order, and groups interleave.
    PutFolder("td/units/t1units", {{"unit01/walk/1", 0, 0, 16, 16},
                                   {"unit01/death/0", 0, 0, 16, 16},
                                   {"unit01/walk/0", 2, 3, 16, 16},
                                   {"unit01/s_point/p", 8, 30, 0, 0},
                                   {"unit02/idle/0", 0, 0, 8, 8}});
  }
  // The resources keep a reference to the installed source (checked at 714), and recorder is
  // destroyed with the fixture, so it is uninstalled first.
  void TearDown() override {
    setImageSource(nullptr);
    LayeredImageTest::TearDown();
  }

  // Only the layer list is written; the headless source sizes each frame's image from the layer
  // rectangle alone.
  void PutFolder(const std::string& path, const std::vector<Layer>& layers) {
    Put(path + "/layers.xml", test::LayersXml(layers));
  }

  // One shared instance, so sets made earlier in a test are still there for later calls.
  static TDResources& resources() { return *TDResources::Instance(); }
  // Set names in the singleton's list order, which is creation order.
  static Names setNames() {
    Names names;
    for (const auto& set : resources().spriteSets()) names.push_back(set->name());
    return names;
  }
  // Frame names of one group in stored order; group "" holds frames that sit directly under a
  // set's sub-folder.
  static Names frameNames(TDSpriteSet& set, std::string_view group) {
    Names names;
    for (const auto& frame : set.frames(group)) names.push_back(frame->name);
    return names;
  }
  // Every group of the set as expected; groups not named are empty.
  static void ExpectGroups(TDSpriteSet& set, const std::map<std::string_view, Names>& expected) {
    // Every known group is checked, so a stray frame in any of them fails; a group outside
    // kGroupNames is never looked at here.
    for (std::string_view group : TDSpriteSet::kGroupNames) {
      SCOPED_TRACE("group \"" + std::string(group) + "\"");
      const auto found = expected.find(group);
      EXPECT_EQ(frameNames(set, group), found == expected.end() ? Names{} : found->second);
    }
  }

  // Not installed by default; only tests that call setImageSource route requests through it.
  RecordingImageSource recorder;
};

// Two names over one fixture, only to group the reports.
class TDResourcesTest : public SpritesFixture {};
class TDImageSourceTest : public SpritesFixture {};

// A bulk load makes one set per first path segment, named "td/" plus that segment: t1units gives
// unit01 and unit02, then ui_parts gives spots and ui. Such sets keep no folder and no image, have
// id 0 and use their name as imagePath.
TEST_F(TDResourcesTest, LoadSpriteSetsMakesOneSetPerSubFolderWithItsGroups) {
  resources().loadSpriteSets(L"td/units/t1units");
  resources().loadSpriteSets(L"td/data/ui_parts");
  ASSERT_EQ(setNames(), (Names{L"td/unit01", L"td/unit02", L"td/spots", L"td/ui"}));
  for (const auto& set : resources().spriteSets()) {
    SCOPED_TRACE(base::ToNarrow(set->name(), base::EncodingUtf8));
    EXPECT_EQ(set->imagePath(), set->name());
    EXPECT_TRUE(set->hasFrames());
    EXPECT_EQ(set->image(), nullptr);
    EXPECT_EQ(set->folder(), nullptr);
    EXPECT_EQ(set->id(), 0);
  }
  const auto& sets = resources().spriteSets();
  // walk lists 1 before 0 because that is the file order.
  ExpectGroups(*sets[0], {{"walk", {L"unit01/walk/1", L"unit01/walk/0"}},
                          {"death", {L"unit01/death/0"}},
                          {"s_point", {L"unit01/s_point/p"}}});
  ExpectGroups(*sets[1], {{"idle", {L"unit02/idle/0"}}});
  // spots/deep/x appears in no checked group of td/spots, and "top" made no set at all.
  ExpectGroups(*sets[2], {{"", {L"spots/s", L"spots/t"}}});
  ExpectGroups(*sets[3], {{"", {L"ui/hint"}}});

  // A second load of a folder appends duplicates; lookups keep answering with the first.
  resources().loadSpriteSets(L"td/data/ui_parts");
  // Four sets from the first two loads plus td/spots and td/ui again make 6.
  EXPECT_EQ(resources().spriteSets().size(), 6u);
  // The lookup returns the first match, sets[2], not the duplicate at index 4.
  EXPECT_EQ(resources().findSpriteSet(L"td/spots"), sets[2].get());
}

// The layer rectangle is copied as it stands, negative values included. The image is sized from
// it: width -3 gives 0 while height 8 stays 8.
TEST_F(TDResourcesTest, FramesTakeTheLayerRectangleAndOwnASizedImage) {
  resources().loadSpriteSets(L"td/data/ui_parts");
  TDSpriteSet* spots = resources().findSpriteSet(L"td/spots");
  ASSERT_NE(spots, nullptr);
  struct Case {
    std::wstring name;
    math::Rect rect;
    std::uint32_t width, height;
  };
  for (const Case& c : {Case{L"spots/s", {10, 20, 30, 40}, 30, 40}, Case{L"spots/t", {-5, 0, -3, 8}, 0, 8}}) {
    SCOPED_TRACE(base::ToNarrow(c.name, base::EncodingUtf8));
    TDFrameEntry* frame = resources().findFrame(L"td/spots", c.name, "");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->name, c.name);
    EXPECT_EQ(frame->rect.x, c.rect.x);
    EXPECT_EQ(frame->rect.y, c.rect.y);
    EXPECT_EQ(frame->rect.width, c.rect.width);
    EXPECT_EQ(frame->rect.height, c.rect.height);
    // Frames made by a load own their images.
    EXPECT_TRUE(frame->ownsImage());
    ASSERT_NE(frame->image, nullptr);
    EXPECT_EQ(frame->image->GetWidth(), c.width);
    EXPECT_EQ(frame->image->GetHeight(), c.height);
  }
}

// The misses below: an unknown set; a set name without the td/ prefix; a frame name without its
// folder part; different case; a nested layer; a wrong or unknown group for a "" frame; and a
// grouped frame asked for in "" or in another group.
TEST_F(TDResourcesTest, FindFrameMissesGiveNull) {
  resources().loadSpriteSets(L"td/data/ui_parts");
  resources().loadSpriteSets(L"td/units/t1units");
  ASSERT_NE(resources().findFrame(L"td/spots", L"spots/s", ""), nullptr);
  ASSERT_NE(resources().findFrame(L"td/unit01", L"unit01/walk/0", "walk"), nullptr);
  struct Case {
    std::wstring set, frame;
    std::string group;
  };
  for (const Case& c : std::vector<Case>{{L"td/none", L"spots/s", ""},
                                         {L"spots", L"spots/s", ""},
                                         {L"td/spots", L"s", ""},
                                         {L"td/spots", L"spots/S", ""},
                                         {L"td/spots", L"spots/deep/x", ""},
                                         {L"td/spots", L"spots/s", "walk"},
                                         {L"td/spots", L"spots/s", "not_a_group"},
                                         {L"td/unit01", L"unit01/walk/0", ""},
                                         {L"td/unit01", L"unit01/walk/0", "death"}}) {
    SCOPED_TRACE(base::ToNarrow(c.set + L" " + c.frame, base::EncodingUtf8) + " in \"" + c.group + "\"");
    EXPECT_EQ(resources().findFrame(c.set, c.frame, c.group), nullptr);
  }
  // findFrame neither makes sets nor opens folders.
  EXPECT_EQ(resources().spriteSets().size(), 4u);
}

// Asking for an unknown group adds an empty list; the second call returns the same list at the
// same address, and a frame lookup in it gives null.
TEST_F(TDResourcesTest, FramesOfAnUnknownGroupAreAddedEmpty) {
  resources().loadSpriteSets(L"td/data/ui_parts");
  TDSpriteSet& spots = *resources().findSpriteSet(L"td/spots");
  const TDSpriteSet::FrameList& added = spots.frames("custom");
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(&spots.frames("custom"), &added);
  EXPECT_EQ(spots.findFrame(L"spots/s", "custom"), nullptr);
}

// Unlike a bulk load, this opens the folder at exactly the given path. Layers 0 and 1 land in
// group "", fx/a in none of the checked groups. A name already present, from either route, is
// returned rather than reopened, so three sets remain.
TEST_F(TDResourcesTest, GetSpriteSetByNameOpensTheNameOnce) {
  PutFolder("td/mob_dot", {{"0", 0, 0, 4, 4}, {"1", 4, 0, 4, 4}, {"fx/a", 0, 0, 1, 1}});
  resources().loadSpriteSets(L"td/data/ui_parts");

  TDSpriteSet* dot = resources().getSpriteSetByName(L"td/mob_dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->name(), L"td/mob_dot");
  EXPECT_TRUE(dot->hasFrames());
  EXPECT_NE(dot->folder(), nullptr);  // kept: only bulk loads drop theirs
  // The image path stays empty here, whereas a bulk load sets it to the name.
  EXPECT_EQ(dot->imagePath(), L"");
  ExpectGroups(*dot, {{"", {L"0", L"1"}}});
  EXPECT_EQ(resources().getSpriteSetByName(L"td/mob_dot"), dot);
  // A set from a bulk load answers for its name.
  EXPECT_EQ(resources().getSpriteSetByName(L"td/spots"), resources().findSpriteSet(L"td/spots"));
  EXPECT_EQ(setNames(), (Names{L"td/spots", L"td/ui", L"td/mob_dot"}));
}

// A bulk load of a missing path, malformed XML, a plain file or an empty path adds nothing.
// getSpriteSetByName still makes one empty set per name, which reports hasFrames yet has no frames
// in any group, and returns that same set when asked again.
TEST_F(TDResourcesTest, FoldersThatDoNotOpenGiveNoSetsOrEmptySets) {
  Put("td/broken/layers.xml", "<Layers><Layer name=");
  Put("td/notes.txt", "not a picture folder");
  for (const wchar_t* path : {L"td/missing", L"td/broken", L"td/notes.txt", L""}) {
    resources().loadSpriteSets(path);
  }
  EXPECT_TRUE(resources().spriteSets().empty());

  for (const wchar_t* name : {L"td/missing", L"td/broken"}) {
    SCOPED_TRACE(base::ToNarrow(name, base::EncodingUtf8));
    TDSpriteSet* set = resources().getSpriteSetByName(name);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->hasFrames());
    ExpectGroups(*set, {});
    EXPECT_EQ(resources().getSpriteSetByName(name), set);
  }
  EXPECT_EQ(resources().spriteSets().size(), 2u);
}

// Traced element by element: an id alone gives null and makes nothing; tower1 with t1 makes set 0;
// tower1 with another image matches it by folder; another folder with t1 matches it by image; img
// t2 and img t3 each make a new set; tower2 makes set 3 once and then matches it; the UTF-8 folder
// makes set 4.
TEST_F(TDResourcesTest, GetSpriteSetMatchesByFolderOrImageAndMakesOtherwise) {
  PutFolder("td/tower1", {{"idle/0", 0, 0, 64, 64}});
  PutFolder("td/t\xC3\xBCrm", {{"fire/0", 0, 0, 2, 2}});
  // One byte, not a real PNG; the headless source still returns an image, of width 0 (see 603).
  Put("td/t1.png", "x");
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(R"(<units>
      <unit id="3"/>
      <unit id="7" psd="tower1" img="t1"/>
      <unit psd="tower1" img="other"/>
      <unit psd="other" img="t1"/>
      <unit id="8" img="t2"/>
      <unit img="t3"/>
      <unit psd="tower2"/>
      <unit psd="tower2"/>
      <unit psd="t)"
                           "\xC3\xBC"
                           R"(rm"/>
    </units>)"),
            tinyxml2::XML_SUCCESS);
  // Index of the set each element gives, -1 for null, in order.
  const std::vector<int> expected = {-1, 0, 0, 0, 1, 2, 3, 3, 4};
  std::size_t i = 0;
  for (const tinyxml2::XMLElement* unit = document.RootElement()->FirstChildElement("unit"); unit;
       unit = unit->NextSiblingElement("unit"), ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    ASSERT_LT(i, expected.size());
    TDSpriteSet* set = resources().getSpriteSet(*unit);
    if (expected[i] < 0) {
      EXPECT_EQ(set, nullptr);
      // Only the first element expects null, so this checks that a rejected element adds no set.
      EXPECT_TRUE(resources().spriteSets().empty());
    } else {
      ASSERT_LT(static_cast<std::size_t>(expected[i]), resources().spriteSets().size());
      EXPECT_EQ(set, resources().spriteSets()[static_cast<std::size_t>(expected[i])].get());
    }
  }
  // The XML must hold exactly as many unit elements as there are expectations.
  EXPECT_EQ(i, expected.size());
  const auto& sets = resources().spriteSets();
  ASSERT_EQ(sets.size(), 5u);

  TDSpriteSet& tower = *sets[0];
  // id comes from the element, name from psd prefixed with td/, imagePath from img with the same
  // prefix.
  EXPECT_EQ(tower.id(), 7);
  EXPECT_EQ(tower.name(), L"td/tower1");
  EXPECT_EQ(tower.imagePath(), L"td/t1");
  EXPECT_TRUE(tower.hasFrames());
  EXPECT_NE(tower.folder(), nullptr);
  ExpectGroups(tower, {{"idle", {L"idle/0"}}});
  ASSERT_NE(tower.image(), nullptr);  // td/t1.png
  EXPECT_EQ(tower.image()->GetWidth(), 0u);

  TDSpriteSet& imageOnly = *sets[1];
  EXPECT_EQ(imageOnly.id(), 8);
  // With no psd the name is the bare prefix "td/" and hasFrames is false.
  EXPECT_EQ(imageOnly.name(), L"td/");
  EXPECT_EQ(imageOnly.imagePath(), L"td/t2");
  EXPECT_FALSE(imageOnly.hasFrames());
  EXPECT_EQ(imageOnly.folder(), nullptr);
  // Null because no td/t2 file exists.
  EXPECT_EQ(imageOnly.image(), nullptr);  // no such file
  EXPECT_EQ(sets[2]->imagePath(), L"td/t3");

  TDSpriteSet& missingFolder = *sets[3];
  EXPECT_EQ(missingFolder.name(), L"td/tower2");
  // A psd whose folder is missing still reports hasFrames, with every group empty and no folder
  // kept.
  EXPECT_TRUE(missingFolder.hasFrames());
  EXPECT_EQ(missingFolder.folder(), nullptr);
  EXPECT_EQ(missingFolder.image(), nullptr);
  ExpectGroups(missingFolder, {});

  TDSpriteSet& utf8 = *sets[4];
  // The UTF-8 bytes of the element are decoded into the wide set name.
  EXPECT_EQ(utf8.name(), L"td/t\u00fcrm");
  ExpectGroups(utf8, {{"fire", {L"fire/0"}}});
}

// Clearing empties the list and every lookup; a later load works as before.
TEST_F(TDResourcesTest, ClearSpriteSetsDropsEverySet) {
  resources().loadSpriteSets(L"td/data/ui_parts");
  resources().getSpriteSetByName(L"td/missing");
  resources().clearSpriteSets();
  EXPECT_TRUE(resources().spriteSets().empty());
  EXPECT_EQ(resources().findSpriteSet(L"td/spots"), nullptr);
  EXPECT_EQ(resources().findFrame(L"td/spots", L"spots/s", ""), nullptr);

  resources().loadSpriteSets(L"td/data/ui_parts");
  EXPECT_NE(resources().findFrame(L"td/spots", L"spots/s", ""), nullptr);
  // The rest goes with the singleton at the end of the test.
}

// Inside a folder, the image is sized from the layer's rectangle, so spots/t gives width 0 from
// its -3. "top" is found even though it belongs to no set. "spots" is no layer, and names are
// case-sensitive.
TEST_F(TDImageSourceTest, HeadlessSourceSizesFolderEntries) {
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"td/data/ui_parts");
  ASSERT_NE(folder, nullptr);
  struct Case {
    std::wstring name;
    bool found;
    std::uint32_t width, height;
  };
  for (const Case& c : std::vector<Case>{{L"spots/s", true, 30, 40},
                                         {L"spots/t", true, 0, 8},
                                         {L"top", true, 1, 1},
                                         {L"spots", false, 0, 0},
                                         {L"Spots/s", false, 0, 0}}) {
    SCOPED_TRACE(base::ToNarrow(c.name, base::EncodingUtf8));
    std::unique_ptr<render::Image> image = createImage(c.name, folder.get());
    ASSERT_EQ(image != nullptr, c.found);
    if (!image) continue;
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
  }
}

// Outside a folder, a name counts as found when the file exists as given or with a texture
// extension added: td/icon finds td/icon.png and td/raw matches exactly. .txt is not tried, and a
// directory or an empty name finds nothing. Found images are 0 x 0.
TEST_F(TDImageSourceTest, HeadlessSourceOutsideAFolderProbesTextureExtensions) {
  Put("td/icon.png", "x");
  Put("td/raw", "x");
  Put("td/notes.txt", "x");
  struct Case {
    std::wstring name;
    bool found;
  };
  for (const Case& c : std::vector<Case>{{L"td/icon", true},
                                         {L"td/icon.png", true},
                                         {L"td/raw", true},
                                         {L"td/notes", false},
                                         {L"td/missing", false},
                                         {L"td", false},
                                         {L"", false}}) {
    SCOPED_TRACE(base::ToNarrow(c.name, base::EncodingUtf8));
    std::unique_ptr<render::Image> image = createImage(c.name);
    ASSERT_EQ(image != nullptr, c.found);
    if (!image) continue;
    EXPECT_EQ(image->GetWidth(), 0u);
    EXPECT_EQ(image->GetHeight(), 0u);
  }
}

// Headless by default. Once installed, the recorder gets the three folder frames in load order,
// flagged as in a folder, then the unit image with its td/ prefix outside a folder. After
// uninstalling, the headless source answers again and the log stops growing.
TEST_F(TDImageSourceTest, InstalledSourceMakesEveryImageUntilUninstalled) {
  ASSERT_NE(dynamic_cast<TDHeadlessImageSource*>(&imageSource()), nullptr);
  setImageSource(&recorder);
  EXPECT_EQ(&imageSource(), &recorder);

  resources().loadSpriteSets(L"td/data/ui_parts");
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(R"(<unit img="t9"/>)"), tinyxml2::XML_SUCCESS);
  TDSpriteSet* unit = resources().getSpriteSet(*document.RootElement());
  ASSERT_NE(unit, nullptr);
  using Call = RecordingImageSource::Call;
  EXPECT_EQ(recorder.calls,
            (std::vector<Call>{{L"spots/s", true}, {L"spots/t", true}, {L"ui/hint", true}, {L"td/t9", false}}));
  ASSERT_NE(unit->image(), nullptr);
  EXPECT_EQ(unit->image()->GetWidth(), 7u);
  TDFrameEntry* frame = resources().findFrame(L"td/spots", L"spots/s", "");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->image, nullptr);
  EXPECT_EQ(frame->image->GetHeight(), 9u);

  setImageSource(nullptr);
  EXPECT_NE(dynamic_cast<TDHeadlessImageSource*>(&imageSource()), nullptr);
  EXPECT_EQ(createImage(L"td/missing"), nullptr);
  EXPECT_EQ(recorder.calls.size(), 4u);
}

// DestroyAll drops the resources together with their installed source; the next access builds a
// fresh instance that is headless again.
TEST_F(TDImageSourceTest, TheInstalledSourceEndsWithTheResources) {
  setImageSource(&recorder);
  ASSERT_EQ(&resources().imageSource(), &recorder);
  // A new registry (the next test, a restarted game) starts headless again.
  base::SingletoneRegistry::DestroyAll();
  EXPECT_NE(dynamic_cast<TDHeadlessImageSource*>(&imageSource()), nullptr);
  EXPECT_EQ(createImage(L"td/missing"), nullptr);
  EXPECT_TRUE(recorder.calls.empty());
}

// A copy shows the same image pointer without owning it and copies every other field, emitter
// included.
TEST(TDSpriteFrameTest, CopiesShowTheImageWithoutOwningIt) {
  TDFrameEntry owner(std::make_unique<render::Image>(4, 5), L"walk/0", {1, 2, 3, 4});
  ASSERT_TRUE(owner.ownsImage());
  owner.color = {0.5f, 0.25f, 1.0f, 0.75f};
  owner.additive = true;
  owner.flipX = true;
  owner.layerOrder = 6;
  owner.transform.Translate(3.0f, 4.0f);
  owner.depth = 2.5f;
  owner.visible = 0;

  const TDFrameEntry copy(owner);
  EXPECT_FALSE(copy.ownsImage());
  EXPECT_EQ(copy.image, owner.image);
  EXPECT_EQ(copy.name, L"walk/0");
  EXPECT_EQ(copy.color.x, 0.5f);
  EXPECT_EQ(copy.color.w, 0.75f);
  EXPECT_TRUE(copy.additive);
  EXPECT_TRUE(copy.flipX);
  EXPECT_EQ(copy.rect.x, 1);
  EXPECT_EQ(copy.rect.height, 4);
  EXPECT_EQ(copy.layerOrder, 6);
  EXPECT_EQ(copy.transform.GetTranslation().x, 3.0f);
  EXPECT_EQ(copy.transform.GetTranslation().y, 4.0f);
  EXPECT_EQ(copy.depth, 2.5f);
  EXPECT_EQ(copy.emitter, nullptr);
  EXPECT_EQ(copy.visible, 0);

  // Assigning over an owner drops its own image...
  TDFrameEntry other(std::make_unique<render::Image>(1, 1), L"other", {});
  // other's own 1 x 1 image is dropped for the view.
  other = copy;
  EXPECT_FALSE(other.ownsImage());
  EXPECT_EQ(other.image, owner.image);
  // ...except when it is the image being assigned back.
  owner = copy;
  EXPECT_TRUE(owner.ownsImage());
  ASSERT_NE(owner.image, nullptr);
  EXPECT_EQ(owner.image->GetWidth(), 4u);

  // Setting a null owned image clears both the pointer and the ownership.
  owner.setOwnedImage(nullptr);
  EXPECT_FALSE(owner.ownsImage());
  EXPECT_EQ(owner.image, nullptr);
}

TEST(TDSpriteFrameTest, MovesHandTheOwnershipOn) {
  // A growing vector relocates its entries: each keeps owning its image.
  std::vector<TDFrameEntry> entries;
  entries.emplace_back(std::make_unique<render::Image>(4, 5), L"walk/0", math::Rect{1, 2, 3, 4});
  // The reserve relocates entry 0 while it owns its image, which is the move this part checks.
  entries.reserve(64);
  entries.emplace_back(std::make_unique<render::Image>(6, 7), L"walk/1", math::Rect{});
  for (std::size_t i = 0; i < 40; ++i) entries.emplace_back(entries[0]);  // views, relocated as well
  ASSERT_TRUE(entries[0].ownsImage());
  ASSERT_NE(entries[0].image, nullptr);
  EXPECT_EQ(entries[0].image->GetWidth(), 4u);
  EXPECT_EQ(entries[0].name, L"walk/0");
  EXPECT_EQ(entries[0].rect.width, 3);
  EXPECT_EQ(entries[1].image->GetHeight(), 7u);
  EXPECT_FALSE(entries.back().ownsImage());
  EXPECT_EQ(entries.back().image, entries[0].image);

  // Move-constructing takes the image; the moved-from entry no longer shows it.
  TDFrameEntry taken(std::move(entries[1]));
  EXPECT_TRUE(taken.ownsImage());
  EXPECT_EQ(taken.image->GetWidth(), 6u);
  EXPECT_FALSE(entries[1].ownsImage());
  EXPECT_EQ(entries[1].image, nullptr);

  // An owner moved into an owner: the target's own image goes, the source's comes along.
  TDFrameEntry target(std::make_unique<render::Image>(1, 1), L"target", {});
  target = std::move(taken);
  EXPECT_TRUE(target.ownsImage());
  EXPECT_EQ(target.image->GetWidth(), 6u);
  EXPECT_EQ(target.name, L"walk/1");
  EXPECT_FALSE(taken.ownsImage());
  EXPECT_EQ(taken.image, nullptr);

  // A view moved into its own owner moves like a copy: the image stays alive.
  TDFrameEntry view(target);
  target = std::move(view);
  EXPECT_TRUE(target.ownsImage());
  EXPECT_EQ(target.image->GetHeight(), 7u);
  // ...and a view moved over another owner drops that owner's image.
  TDFrameEntry other(std::make_unique<render::Image>(2, 2), L"other", {});
  // A temporary view moved over an owner drops that owner's 2 x 2 image and leaves other only
  // showing target's.
  other = TDFrameEntry(target);
  EXPECT_FALSE(other.ownsImage());
  EXPECT_EQ(other.image, target.image);

  // Returned by value and kept: still the owner.
  auto make = [] { return TDFrameEntry(std::make_unique<render::Image>(8, 8), L"made", {}); };
  std::vector<TDFrameEntry> kept;
  kept.push_back(make());
  EXPECT_TRUE(kept[0].ownsImage());
  EXPECT_EQ(kept[0].image->GetWidth(), 8u);
}

// The base entry reports no hit even inside its rectangle, and hover updates change nothing.
TEST(TDSpriteFrameTest, BaseEntryIgnoresThePointer) {
  TDFrameEntry entry(nullptr, L"button", {0, 0, 100, 100});
  EXPECT_FALSE(entry.hitTest(50, 50));
  entry.updateHover(1.0f);
  EXPECT_EQ(entry.image, nullptr);
  EXPECT_FALSE(entry.ownsImage());
}

}  // namespace
