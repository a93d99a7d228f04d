// libFuzzer entry: any bytes as "td/unlocks.csv". The table is read from memory and from a
// file, and asked what each listed level unlocks and whether each listed id is unlocked at,
// before and after its line, without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "Core/Base/Encoding.h"
#include "Src/td/data/TDUnlocks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Ask(const TDUnlocks& table, const std::string& text) {
  // The keys and ids the text could hold: every line's first fields, as the table reads them.
  for (std::size_t i = 0, line = 0; i < text.size() && line < 64; ++line) {
    const std::size_t end = text.find('\n', i);
    const std::string row = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end + 1;
    int episode = 0, level = 0, id = 0;
    const int got = std::sscanf(row.c_str(), "%d;%d;%d", &episode, &level, &id);
    if (got < 2) continue;
    for (const int e : {episode - 1, episode, episode + 1})
      for (const int l : {level - 1, level, level + 1}) {
        table.newIds(e, l);
        table.isUnlocked(id, {e, l});
        table.isUnlocked(-1, {e, l});
      }
    // Whatever a line lists is unlocked from that line on.
    if (got == 3 && !table.newIds(episode, level).empty() && !table.isUnlocked(table.newIds(episode, level).front(), {episode, level}))
      fuzz::Fail("an id listed on a level's line is locked at that level");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    return true;
  }();
  (void)started;
  const std::string text = fuzz::Text(data, size);
  const TDUnlocks table = TDUnlocks::fromText(text, L"unlocks.csv");
  Ask(table, text);

  const std::string path = fuzz::ScratchPath("unlocks.csv");
  fuzz::WriteFile(path, data, size);
  const TDUnlocks read(base::ToWide(path, base::EncodingUtf8));
  if (read.lineCount() > table.lineCount()) fuzz::Fail("the file gives more lines than its text");
  return 0;
}
