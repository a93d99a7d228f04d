#include "Platform/System/HugePages.h"

#include <gnu/libc-version.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

constexpr std::string_view kSetting = "glibc.malloc.hugetlb";
// Set for the started-again process only: GLIBC_TUNABLES as the user had it, after "+", or
// "-" when it was unset. Its presence also says that the start has been made.
constexpr const char* kBefore = "TD_GLIBC_TUNABLES_BEFORE";

// The tunables were read as this process started: the environment goes back to the user's,
// so that programs it opens (the desktop's opener) run as they would have.
void RestoreUserTunables(const char* before) {
  if (before[0] == '+') setenv("GLIBC_TUNABLES", before + 1, 1);
  else unsetenv("GLIBC_TUNABLES");
  unsetenv(kBefore);
}

// "2.36" and the like as major * 1000 + minor; 0 for what is not a version.
int VersionNumber(std::string_view text) {
  int major = 0, minor = 0;
  std::size_t i = 0;
  const auto digits = [&](int& out) {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6) out = out * 10 + (text[i++] - '0');
    return i > start;
  };
  if (!digits(major) || i >= text.size() || text[i++] != '.' || !digits(minor)) return 0;
  return major * 1000 + minor;
}

}  // namespace

std::optional<std::string> TunablesForHugePages(const char* tunables, std::string_view thpMode,
                                                std::string_view libcVersion) {
  const std::string_view current = tunables ? tunables : "";
  // Each "name=value" stands at the start or after a colon.
  for (std::size_t at = current.find(kSetting); at != std::string_view::npos; at = current.find(kSetting, at + 1)) {
    const std::size_t end = at + kSetting.size();
    if ((at == 0 || current[at - 1] == ':') && end < current.size() && current[end] == '=') return std::nullopt;
  }
  // With "always" every large mapping gets them already; with "never" none does.
  if (thpMode.find("[madvise]") == std::string_view::npos) return std::nullopt;
  if (VersionNumber(libcVersion) < 2035) return std::nullopt;
  std::string value(current);
  if (!value.empty()) value += ':';
  value += kSetting;
  value += "=1";
  return value;
}

void RelaunchForHugePages(char** argv) {
  if (const char* before = std::getenv(kBefore)) {
    RestoreUserTunables(before);
    return;
  }
  if (!argv || !argv[0]) return;
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string mode{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const char* before = std::getenv("GLIBC_TUNABLES");
  const std::optional<std::string> tunables = TunablesForHugePages(before, mode, gnu_get_libc_version());
  if (!tunables) return;
  const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
  const std::string marker = before ? std::string("+") + before : std::string("-");
  if (setenv(kBefore, marker.c_str(), 1) != 0 || setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) {
    unsetenv(kBefore);
    return;
  }
  // By the file's own name, which the process is known by (ps, top, pkill); the link itself
  // serves where the name no longer leads to the file.
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
    path.resize(static_cast<std::size_t>(length));
    execv(path.c_str(), argv);
  }
  execv("/proc/self/exe", argv);
  // Not started again: on as it is, with the environment it had.
  std::perror("starting again with huge pages");
  if (kept) setenv("GLIBC_TUNABLES", kept->c_str(), 1);
  else unsetenv("GLIBC_TUNABLES");
  unsetenv(kBefore);
}

}  // namespace platform
