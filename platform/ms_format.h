// Emulated milliseconds as text, for the trace, the keyboard script and recordings: at most
// three decimals when written, any number of decimals (rounded to the nearest tick) when read.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/emulated_time.h"

namespace vpc {

// t in ms rounded to three decimals, trailing zeros stripped: "500", "514.286".
std::string format_ms(Ticks t);

// "123", "14.2857": the nearest tick; nullopt unless the text is digits with an optional
// fraction (no sign, no exponent).
std::optional<Ticks> parse_ms(std::string_view text);

}  // namespace vpc
