// Writes the starting corpus of every fuzz target from the sample content of the build tree:
//   fuzz_seeds <seed folder>
// makes <seed folder>/<target>/ for each target. Text files are copied as they are; the pack
// is written by the pack writer from a few sample files, the profile file by the profile
// code, the documents by the test document writer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/File/PackWriter.h"
#include "Core/File/Profiles.h"
#include "Platform/System/Directory.h"
#include "Src/td/data/TDProfile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/AnimFiles.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PsdWriter.h"

namespace fs = std::filesystem;

namespace {

// libFuzzer takes its input length limit from the seeds, and the time a run takes grows with
// it: seeds are kept small where small inputs reach the same code.
constexpr std::uintmax_t kMaxSeedBytes = 16 * 1024;
constexpr std::uintmax_t kMaxLayerIndexBytes = 4 * 1024;
constexpr std::size_t kSheetRows = 5;       // the header and four rows of each sheet
constexpr std::size_t kTextSeedBytes = 1024;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void Copy(const fs::path& from, const fs::path& to, std::uintmax_t maxBytes = kMaxSeedBytes) {
  if (fs::file_size(from) <= maxBytes) Write(to, ReadAll(from));
}

// The first `rows` lines of a text.
std::string Head(const std::string& text, std::size_t rows) {
  std::size_t end = 0;
  for (std::size_t row = 0; row < rows && end != std::string::npos; ++row) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return text.substr(0, end);
}

void PackSeed(const fs::path& content, const fs::path& out) {
  const fs::path work = fuzz::ScratchPath("pack");
  for (const char* name : {"towers_sheet.csv", "unlocks.csv", "setup_sheet.csv"})
    Write(work / "td" / name, ReadAll(content / "td" / name));
  Write(work / "td/data/level01/layers.xml", ReadAll(content / "td/data/level01/layers.xml"));
  Write(work / "td/data/level01/deeper/x.txt", "x");
  if (!platform::ChangeDirectory(work.string()) || file::WritePack(L"td/", L"data.dat") != QS_OK)
    fuzz::Fail("cannot write the seed pack");
  Copy(work / "data.dat", out / "pack/data.dat");
}

void ProfileSeeds(const fs::path& out) {
  fuzz::UseScratchUserFolder();
  file::Profiles& store = *file::Profiles::Instance();
  store.Load();
  {
    TDProfile profile(store);
    profile.setUpgradeIds({1, 2});
    TDLevelResult result;
    result.kills = 300;
    result.stars = 3;
    result.gems = 2;
    profile.saveLevelResult(0, 0, result);
    profile.saveLevelResult(0, 1, result);
    profile.setUpgradeLevel(1, 0);
    profile.setTutorialStepState(2, 1);
    profile.setTutorialParam(L"dropChanceOverride", 1);
    profile.addOwnedSpot(L"#3", 0, 1);
    profile.setMusicVolume(0.25f);
    profile.setFullscreen(false);
    Copy(fuzz::ScratchPath("user/profiles.xml"), out / "profiles/one.xml");
    profile.createProfile(L"Zw\u00f6lf");
    profile.setMode(2);
    Copy(fuzz::ScratchPath("user/profiles.xml"), out / "profiles/two.xml");
  }
}

void DocumentSeeds(const fs::path& out) {
  const std::vector<std::uint32_t> pixels = {0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF,
                                             0x01020304, 0xFEDCBA98, 0x7F7F7F7F, 0xFF000000};
  auto save = [&](const char* name, const test::PsdDocument& doc) {
    const test::PsdBytes bytes = test::WritePsd(doc);
    Write(out / "psd_reader" / name, std::string(bytes.begin(), bytes.end()));
  };
  for (const std::uint16_t compression : {test::kPsdRaw, test::kPsdRle, test::kPsdZip, test::kPsdZipPredicted}) {
    // A layout as the game's windows have them: a background, a group, markers.
    test::PsdDocument doc{.width = 4, .height = 2};
    doc.layers.push_back(test::PsdLayer::Argb("bg", 0, 0, 4, 2, pixels, compression));
    doc.layers.push_back(test::PsdLayer::GroupEnd());
    doc.layers.push_back(test::PsdLayer::Argb("ok|box", 1, 0, 2, 1, {{0xFFAABBCC, 0x11223344}}, compression));
    doc.layers.push_back(test::PsdLayer::Argb("c|center", 0, 1, 2, 1, {{0xFF000000, 0xFFFFFFFF}}, compression));
    doc.layers.push_back(test::PsdLayer::GroupStart("ui"));
    doc.layers.back().unicodeName = u"ui";
    doc.resources = {test::AlphaNamesResource({"alpha"}), test::U16Resource(1024, 1)};
    doc.channels = 4;
    doc.mergedCompression = compression;
    save(("layers_" + std::to_string(compression) + ".psd").c_str(), doc);
  }
  test::PsdDocument deep{.width = 1, .height = 1, .depth = 16};
  test::PsdLayer layer;
  layer.right = layer.bottom = 1;
  layer.channels = {{.id = 0, .plane = {0xAB, 0}}, {.id = 1, .plane = {0xCD, 0}}, {.id = 2, .plane = {0xEF, 0}}};
  layer.mask = test::PsdMask{.bottom = 1, .right = 1};
  layer.channels.push_back({.id = -2, .plane = {7, 0}});
  deep.layers = {layer, layer};
  save("deep.psd", deep);
  test::PsdDocument flat{.width = 2, .height = 1, .mode = 2};
  flat.channels = 1;
  flat.colorModeData.assign(768, 0x40);
  flat.merged = {{1, 0}};
  save("indexed.psd", flat);
  test::PsdDocument thumbnail{.width = 2, .height = 1};
  thumbnail.resources = {test::JpegThumbnailResource(2, 1, {{0xFF102030, 0xFF405060}})};
  save("thumbnail.psd", thumbnail);
}

// DDS files of each layout the reader takes, small: partial DXT blocks, a mip chain.
void DdsSeeds(const fs::path& out) {
  std::string blocks;
  for (int i = 0; i < 64; ++i) blocks.push_back(static_cast<char>(i * 37));
  Write(out / "dds/dxt1_5x5.dds", test::DdsFile(5, 5, "DXT1", blocks.substr(0, 32)));
  Write(out / "dds/dxt3_4x4.dds", test::DdsFile(4, 4, "DXT3", blocks.substr(0, 16)));
  std::string mips = test::DdsFile(8, 8, "DXT5", blocks + blocks.substr(0, 32));
  mips[28] = 3;  // three levels
  Write(out / "dds/dxt5_mips.dds", mips);
  Write(out / "dds/argb_3x2.dds", test::DdsFile(3, 2, "", blocks.substr(0, 24)));
  std::string odd = test::DdsFile(6, 5, "DXT1", blocks.substr(0, 40));
  odd[28] = 2;  // decoded, two levels
  Write(out / "dds/dxt1_6x5_mips.dds", odd);
  std::string opaque = test::DdsFile(2, 2, "", blocks.substr(0, 16));
  test::PutU32(opaque, test::kDdsMasksAt + 12, 0);  // X8R8G8B8
  Write(out / "dds/xrgb_2x2.dds", opaque);
}

// Pictures of every format the image loader reads, small, behind the byte that chooses the
// extension in the image target; and a few sample pictures.
void ImageSeeds(const fs::path& content, const fs::path& out) {
  const std::vector<std::uint32_t> pixels = {0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF, 0x01020304, 0xFEDCBA98,
                                             0x7F7F7F7F, 0xFF000000, 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
  const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
  auto save = [&](const std::string& name, char format, const std::string& bytes) {
    Write(out / "image" / name, std::string(1, format) + bytes);
  };
  save("bmp_up", 0, test::BmpFile(pixels, 4, 3));
  save("bmp_down", 0, test::BmpFile(pixels, 3, 4, false));
  save("gif", 1, test::GifFile(indices, 4, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  save("jpg", 2, test::JpegFile(pixels, 4, 3));
  save("jpg_progressive", 2, test::JpegFile(pixels, 3, 4, true));
  save("png", 3, test::PngFile(pixels, 4, 3));
  save("tga_up", 4, test::TgaFile(pixels, 4, 3));
  save("tga_down", 4, test::TgaFile(pixels, 3, 4, false));
  int index = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(content / "td/data")) {
    if (index < 4 && entry.path().extension() == ".png" && entry.file_size() <= 2048)
      save("sample" + std::to_string(index++), 3, ReadAll(entry.path()));
  }
}

// PNGs our reader decodes, small: RGBA of two sizes, and a sample sprite frame.
void PngSeeds(const fs::path& content, const fs::path& out) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < 48; ++i) pixels.push_back(i * 0x01050A11u);
  Write(out / "png/rgba_6x8.png", test::PngFile(pixels, 6, 8));
  Write(out / "png/rgba_1x1.png", test::PngFile({0x80FF0000u}, 1, 1));
  for (const auto& entry : fs::recursive_directory_iterator(content / "td/units")) {
    if (entry.path().extension() == ".png" && entry.file_size() <= kMaxSeedBytes) {
      Write(out / "png/sprite.png", ReadAll(entry.path()));
      break;
    }
  }
}

// Fonts: a small hand-made one with kerning and a glyph on every kind of page, and the head
// of a sample font closed after a few glyphs.
void FontSeeds(const fs::path& content, const fs::path& out) {
  Write(out / "font/small.fnt",
        "<font><info face=\"s\" size=\"20\" bold=\"0\" italic=\"0\" charset=\"\" unicode=\"1\" "
        "stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"1,1\" outline=\"0\"/>"
        "<common lineHeight=\"20\" base=\"16\" scaleW=\"16\" scaleH=\"8\" pages=\"2\" packed=\"0\" "
        "alphaChnl=\"0\" redChnl=\"4\" greenChnl=\"4\" blueChnl=\"4\"/>"
        "<pages><page id=\"0\" file=\"p.png\"/></pages><chars>"
        "<char id=\"65\" x=\"0\" y=\"0\" width=\"4\" height=\"6\" xoffset=\"0\" yoffset=\"1\" "
        "xadvance=\"5\" page=\"0\" chnl=\"15\"/>"
        "<char id=\"86\" x=\"5\" y=\"0\" width=\"4\" height=\"6\" xoffset=\"0\" yoffset=\"1\" "
        "xadvance=\"5\" page=\"0\" chnl=\"15\"/>"
        "<char id=\"32\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" xoffset=\"0\" yoffset=\"0\" "
        "xadvance=\"3\" page=\"0\" chnl=\"15\"/>"
        "<char id=\"63\" x=\"10\" y=\"0\" width=\"4\" height=\"6\" xoffset=\"0\" yoffset=\"1\" "
        "xadvance=\"5\" page=\"1\" chnl=\"15\"/>"
        "</chars><kernings><kerning first=\"65\" second=\"86\" amount=\"-1\"/></kernings></font>");
  const std::string sample = ReadAll(content / "td/data/fonts/main_32_1.fnt");
  std::size_t end = sample.find("<char ");
  for (int i = 0; i < 40 && end != std::string::npos; ++i) end = sample.find("<char ", end + 1);
  if (end != std::string::npos) Write(out / "font/sample_head.fnt", sample.substr(0, end) + "</chars></font>\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <seed folder>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path content = TD_CONTENT_DIR;
  fuzz::StartEngine();

  for (const char* level : {"level_01_01.xml", "level_01_02.xml", "level_02_01.xml"})
    Copy(content / "td" / level, out / "level" / level);
  Copy(content / "td/upgrades.xml", out / "upgrades/upgrades.xml");
  Copy(content / "td/unlocks.csv", out / "unlocks/unlocks.csv");
  Copy(content / "td/tutorial.xml", out / "tutorial/tutorial.xml");
  Copy(content / "logo/logo.ini", out / "logo_list/logo.ini");
  Write(out / "logo_list/shapes.ini", "\xEF\xBB\xBF a ; b , , c \r\n\t\n;x;y\nz\n");
  std::string sheets;
  for (const char* sheet : {"towers", "units", "ammo", "setup", "spells"})
    sheets += (sheets.empty() ? "" : "\f") + Head(ReadAll(content / "td" / (std::string(sheet) + "_sheet.csv")), kSheetRows);
  Write(out / "sheets/sample", sheets);
  int index = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(content / "td")) {
    if (entry.path().filename() == "layers.xml")
      Copy(entry.path(), out / "layers_xml" / (std::to_string(index++) + ".xml"), kMaxLayerIndexBytes);
  }
  Write(out / "text/sheet.csv", ReadAll(content / "td/units_sheet.csv").substr(0, kTextSeedBytes));
  Write(out / "text/level.xml", ReadAll(content / "td/level_02_01.xml").substr(0, kTextSeedBytes));
  Write(out / "text/names", "Zw\xC3\xB6lf;\xF0\x9F\x98\x80;caf\xC3\xA9\xEF\xBB\xBF;\xC3(;1,5;-2147483649;1e39");
  // The strings table and the sound sheet: heads of the sample files, and lines at the edges.
  Write(out / "strings/sample.csv", ReadAll(content / "td/strings.csv").substr(0, kTextSeedBytes));
  Write(out / "strings/edges.csv", "key ;text \r\nthree;fields;here\nlonely\n;empty key\nk\xC3;bad\xFF\ndup;1\ndup;2\nlast;no newline");
  Write(out / "sound_sheet/sample.csv", ReadAll(content / "td/sounds_sheet.csv").substr(0, kTextSeedBytes));
  Write(out / "sound_sheet/edges.csv", "# comment;x.wav\n tower 1 shot ; a .wav ;0.5;2;0\ndup;;1\ndup;a.wav\n\t#tab;a.wav\nalone");
  // Sounds: the sample effects, a head of the 8-bit one and of a music track (cut short).
  for (const char* sound : {"click.wav", "hit.wav"}) Copy(content / "td/data/sound" / sound, out / "wav_reader" / sound);
  Write(out / "wav_reader/build_head.wav", ReadAll(content / "td/data/sound/build.wav").substr(0, 4096));
  Copy(content / "td/data/sound/shot.ogg", out / "ogg/shot.ogg");
  Write(out / "ogg/music_head.ogg", ReadAll(content / "td/data/music/main_menu.ogg").substr(0, kMaxSeedBytes));
  // Particle files: the sample effects and a small one with nested folders and every shape.
  Copy(content / "td/fx/fx2.ptc", out / "particles/fx2.ptc", 64 * 1024);
  Write(out / "particles/nested.ptc",
        "<particles version='1' seed='3'><atlas file='a.png' width='64' height='64'>"
        "<frame name='f' x='0' y='0' w='16' h='8'/></atlas><folder name='a'><folder name='b'>"
        "<emitter name='l' shape='line' width='20' loop='1' interval='40' step='5' warmup='10'>"
        "<type frame='f' rate='500 50' burst='3' life='100 20' speed='40 5' angle='30' spread='10' gravity='9'"
        " size='0:4 1:8' spin='0:10 1:-10' colour='0:ff0000 1:00ff00' alpha='0:1 1:0' cap='20'/></emitter>"
        "</folder><emitter name='c' shape='circle' width='5'/></folder>"
        "<emitter name='r' shape='rectangle' width='4' height='6' direction='45' interval1='0'>"
        "<type frame='f' additive='1' burst='2'/></emitter></particles>");
  // Animations: the sample dialog effect and one with a colour block, a parent and every
  // shape; mesh libraries of both versions, with meshes over parts of the shared arrays.
  Copy(content / "data/game.xml", out / "game_xml/game.xml");
  for (const char* anim : {"dialog_show.anim", "dialog_hide.anim"})
    Copy(content / "td/data/anim" / anim, out / "anim" / anim);
  {
    test::AnimFileObject parent = test::IdentityObject();
    test::AnimFileObject child = test::IdentityObject();
    child.parent = 1;
    child.colour = true;
    child.colourEnvelopes[0] = test::LinearEnvelope({{0, 0}, {1, 1}});
    for (std::uint32_t shape = 0; shape <= 5; ++shape) {
      animation::Envelope& envelope = child.channels[shape];
      envelope = test::LinearEnvelope({{0, 0}, {0.5f, 2}, {1, 1}});
      for (animation::Key& key : envelope.keys) key.shape = shape;
      envelope.pre = shape;
      envelope.post = 5 - shape;
    }
    const std::vector<std::uint8_t> bytes = test::AnimFile(0, 1, {parent, child});
    Write(out / "anim/shapes.anim", std::string(bytes.begin(), bytes.end()));
  }
  for (std::uint32_t version : {2011u, 2012u}) {
    const std::vector<std::uint8_t> bytes = test::MeshLibraryFile(
        {2, 3, 4, 2, 4, 5, 1, 2, 3}, {{9, 9, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}},
        {{"quad", "a.png", 1, 4, 0, 6}, {"tri", "b.png", 0, 3, 6, 3}}, version);
    Write(out / "mesh_library" / ("v" + std::to_string(version) + ".lib"), std::string(bytes.begin(), bytes.end()));
  }
  PackSeed(content, out);
  Write(out / "text/pack", ReadAll(out / "pack/data.dat").substr(0, kTextSeedBytes));
  ProfileSeeds(out);
  DocumentSeeds(out);
  DdsSeeds(out);
  PngSeeds(content, out);
  FontSeeds(content, out);
  ImageSeeds(content, out);
  return 0;
}
