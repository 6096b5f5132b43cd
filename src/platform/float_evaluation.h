// Whether each floating-point operation rounds once to its type: true where
// doubles are computed in SSE2 registers, false on the x87, whose wider
// intermediates would round twice.
#pragma once

#include <cfloat>

inline constexpr bool ROUNDS_ONCE = FLT_EVAL_METHOD == 0;
