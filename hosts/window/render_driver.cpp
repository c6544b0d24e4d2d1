// Render drivers from SDL_GetRenderDriverInfo, which needs no video subsystem.
#include "render_driver.h"

#include <SDL.h>
#include <fmt/core.h>

#include <algorithm>
#include <cctype>

namespace vpc {
namespace {

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

RenderDriverChoice choose_render_driver(std::string_view asked,
                                        const std::vector<std::string>& available) {
  RenderDriverChoice choice;
  if (asked.empty() || same_letters(asked, "auto")) return choice;
  const auto found = std::find_if(available.begin(), available.end(), [&](const std::string& name) {
    return same_letters(name, asked);
  });
  if (found != available.end()) {
    choice.driver = *found;
    return choice;
  }
  std::string names;
  for (const std::string& name : available) names += (names.empty() ? "" : ", ") + name;
  choice.warning =
      fmt::format("renderer '{}' is not a render driver of this SDL ({}); using SDL's own choice",
                  asked, names.empty() ? "it has none" : "it has " + names);
  return choice;
}

std::vector<std::string> sdl_render_drivers() {
  std::vector<std::string> names;
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr)
      names.emplace_back(info.name);
  }
  return names;
}

}  // namespace vpc
