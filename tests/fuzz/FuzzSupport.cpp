/*
 * Makes one scratch folder per process and the shared test environment, and helps targets write
 * inputs to disk. ScratchFolder builds the folder lazily through a function-local static and
 * removes it when that static is destroyed at normal exit. StartEngine, EnterContent, EnterScratch
 * and UseScratchUserFolder all call StartEngine first, so any one of them can be the first call.
 * FixPngChecksums rewrites chunk CRCs in place.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Core/Base/Encoding.h"
#include "Core/File/UserDataFileContainer.h"
#include "Platform/System/Directory.h"
#include "tests/support/FakeSystem.h"

namespace fuzz {
namespace {

// Removes the folder when the process ends normally (libFuzzer ends by exit()).
struct Scratch {
  Scratch() {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    // Prefers the in-memory /dev/shm when it is writable, otherwise the system temp folder.
    if (access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path(error);
    std::string pattern = (base / "td-fuzz-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the buffer, so afterwards pattern holds the
    // created folder's name.
    if (!mkdtemp(pattern.data())) Fail("cannot make a scratch folder");
    path = pattern;
  }
  ~Scratch() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of a destructor at exit.
    std::filesystem::remove_all(path, error);
  }
  std::string path;
};

}  // namespace

const std::string& ScratchFolder() {
  // Built on the first call; static destructors run in reverse order of construction.
  static const Scratch scratch;
  return scratch.path;
}

std::string ScratchPath(std::string_view name) { return ScratchFolder() + "/" + std::string(name); }

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fail("cannot write a scratch file");
}

std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

void StartEngine() {
  ScratchFolder();  // made before the system, so removed after everything that uses it
  // Lives to the end of the process: the level controller opens the shell when it goes.
  static test::FakeSystem system;
}

void EnterContent() {
  StartEngine();
  if (!platform::ChangeDirectory(TD_CONTENT_DIR)) Fail("no sample content in the build tree");
}

void EnterScratch() {
  StartEngine();
  if (!platform::ChangeDirectory(ScratchFolder())) Fail("cannot enter the scratch folder");
}

void UseScratchUserFolder() {
  StartEngine();
  std::filesystem::create_directories(ScratchPath("user"));
  file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(ScratchPath("user/"), base::EncodingUtf8));
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  // std::abort runs no static destructors, so a failing input's scratch folder is left on disk.
  std::abort();
}

void FixPngChecksums(std::vector<std::uint8_t>& png) {
  // Starts past the 8-byte signature. For a 13-byte chunk at 8, the CRC covers bytes 12..28 (type
  // and data), is written to 29..32, and the next chunk starts at 33.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint64_t length =
        std::uint64_t{png[at]} << 24 | std::uint64_t{png[at + 1]} << 16 | std::uint64_t{png[at + 2]} << 8 | png[at + 3];
    // The loop bound keeps this subtraction from underflowing.
    if (length > png.size() - at - 12) return;
    const auto end = static_cast<std::size_t>(at + 8 + length);
    const auto crc = static_cast<std::uint32_t>(crc32(0, &png[at + 4], static_cast<uInt>(length + 4)));
    // Written big-endian: i = 0 takes the top byte.
    for (std::size_t i = 0; i < 4; ++i) png[end + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at = end + 4;
  }
}

}  // namespace fuzz
