#include "MessagePump.h"

namespace platform {

bool PumpOneMessage() { return false; }

}  // namespace platform
