// Emulated milliseconds as text, computed in whole numbers so that reading and writing agree
// exactly with the tick clock.
#include "recorders/ms_format.h"

#include <fmt/format.h>

namespace vpc {

std::string format_ms(Ticks t, int decimals) {
  Ticks scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // Whole milliseconds and the ticks left over apart, so that even the longest time a script
  // may give (twelve digits of ms) is scaled without overflow.
  Ticks whole = t / kTicksPerMs;
  Ticks fraction = (t % kTicksPerMs * scale + kTicksPerMs / 2) / kTicksPerMs;
  if (fraction == scale) {
    ++whole;
    fraction = 0;
  }
  std::string text = fmt::format("{}.{:0{}}", whole, fraction, decimals);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::optional<Ticks> parse_ms(std::string_view text) {
  // Limits that keep every product below in 64 bits: about 30 years of emulated time, and
  // fractions down to a nanosecond.
  constexpr size_t kMaxWholeDigits = 12;
  constexpr size_t kMaxFractionDigits = 9;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.empty() || whole.size() > kMaxWholeDigits) return std::nullopt;
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > kMaxFractionDigits))
    return std::nullopt;

  Ticks whole_ms = 0;
  for (char c : whole) {
    if (!is_digit(c)) return std::nullopt;
    whole_ms = whole_ms * 10 + (c - '0');
  }
  Ticks numerator = 0;
  Ticks denominator = 1;
  for (char c : fraction) {
    if (!is_digit(c)) return std::nullopt;
    numerator = numerator * 10 + (c - '0');
    denominator *= 10;
  }
  // Round half up to the nearest tick.
  return whole_ms * kTicksPerMs + (2 * numerator * kTicksPerMs + denominator) / (2 * denominator);
}

}  // namespace vpc
