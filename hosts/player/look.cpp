// The looks' names and their order.
#include "player/look.h"

namespace vpc {

const char* look_name(Look look) {
  switch (look) {
    case Look::pixel_perfect:
      return "pixel-perfect";
    case Look::crt:
      return "crt";
    case Look::sharp:
      break;
  }
  return "sharp";
}

std::optional<Look> look_by_name(std::string_view name) {
  for (const Look look : {Look::sharp, Look::pixel_perfect, Look::crt}) {
    if (name == look_name(look)) return look;
  }
  return std::nullopt;
}

Look next_look(Look look) {
  switch (look) {
    case Look::sharp:
      return Look::pixel_perfect;
    case Look::pixel_perfect:
      return Look::crt;
    case Look::crt:
      break;
  }
  return Look::sharp;
}

}  // namespace vpc
