#pragma once
// Large heap blocks backed by huge pages. The GL driver keeps each texture in a block of its
// own, and filling a fresh block faults its pages in one by one: with 4 KiB pages that was a
// quarter of a start. The C library reads its tunables only as a process starts, so the
// program asks for them by running itself again, once, with the setting in its environment.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The GLIBC_TUNABLES value to start again with (`tunables` as it is, or null when unset,
// plus the huge-page setting), or nothing when the program should go on as it is: the
// environment already names the setting (a user's own value stands), the kernel's
// transparent huge pages (`thpMode`, the text of its "enabled" file) are not given on
// request, or the C library (`libcVersion`, "2.36") is older than the setting.
std::optional<std::string> TunablesForHugePages(const char* tunables, std::string_view thpMode,
                                                std::string_view libcVersion);

// Replaces the process with the same program and arguments under the tunables above, when
// they ask for it. Returns when they do not, or when the program could not be started again;
// call it first in main, before any thread or file is made. In the process started again it
// puts GLIBC_TUNABLES back as the user had it (the C library has read it by then), so that
// the setting does not pass on to the programs the game opens.
void RelaunchForHugePages(char** argv);

}  // namespace platform
