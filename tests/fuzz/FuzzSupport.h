#pragma once
// What the fuzz targets share: a scratch folder for the files a target writes (in memory,
// under /dev/shm, when the machine has one), the engine's services started once with a fake
// process environment (no shell, no real user folders), and the sample content of the build
// tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The target's own folder, made on first use and removed at exit; absolute, no trailing '/'.
const std::string& ScratchFolder();
// ScratchFolder() + "/" + name.
std::string ScratchPath(std::string_view name);
// Writes the bytes to `path`, replacing the file.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
std::string Text(const std::uint8_t* data, std::size_t size);

// Installs the fake process environment and a log without outputs; idempotent.
void StartEngine();
// StartEngine, with the build tree's sample content (where "td/" lies) as the current
// directory. Targets that change the directory need absolute corpus and artifact paths:
// libFuzzer reads and writes them while the target runs.
void EnterContent();
// StartEngine, with the scratch folder as the current directory.
void EnterScratch();
// A per-user folder inside the scratch folder, made and set as the user-data root.
void UseScratchUserFolder();

// Gives every whole chunk of a PNG its right CRC (a chunk cut short stays as it is): readers
// refuse a wrong one, so mutations would rarely get past it.
void FixPngChecksums(std::vector<std::uint8_t>& png);

// Aborts with a message: a broken invariant is a finding like a crash.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
