// Emulated milliseconds as text, for the trace, the keyboard script and recordings: rounded to
// a few decimals when written, any number of decimals (rounded to the nearest tick) when read.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "machine/emulated_time.h"

namespace vpc {

// t in ms rounded to that many decimals (0 to 9), trailing zeros stripped: "500", "514.286".
std::string format_ms(Ticks t, int decimals = 3);

// Five decimals are the fewest that parse_ms reads back as the very same tick (a tick is
// 0.0000186 ms), which recordings need to replay exactly.
constexpr int kExactMsDecimals = 5;

// "123", "14.2857": the nearest tick; nullopt unless the text is digits with an optional
// fraction (no sign, no exponent).
std::optional<Ticks> parse_ms(std::string_view text);

}  // namespace vpc
