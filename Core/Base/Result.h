#pragma once

#include <cstdint>

// Result of engine and game operations. Callers compare with QS_OK and pass the first
// non-zero result they receive up unchanged (it may be another code, e.g. a library's).
enum QSResultEnum : std::int32_t {
  QS_OK = 0,  // success; for listeners and delegates also "handled, go on"
  QS_FAIL = 1,
};
