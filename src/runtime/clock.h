#pragma once

// Time on the runtime's virtual clock: whole milliseconds since the start.

#include <cstdint>

namespace rt {

using Ms = std::int64_t;

}  // namespace rt
