// Render drivers from SDL_GetRenderDriverInfo, which needs no video subsystem, and the OpenGL
// driver's own name, read through SDL's loader of OpenGL functions.
#include "render_driver.h"

#include <SDL.h>
#include <fmt/core.h>

#include <algorithm>
#include <cctype>

namespace vpc {
namespace {

// The sizes must be compared first: this form of std::equal reads as many characters of b as a
// has. The casts keep negative char values away from std::tolower, which is undefined for them.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// From the OpenGL headers, which the window does not otherwise need.
constexpr unsigned kGlRenderer = 0x1F01;
using GlGetString = const unsigned char* (*)(unsigned name);

}  // namespace

RenderDriverChoice choose_render_driver(std::string_view asked,
                                        const std::vector<std::string>& available) {
  RenderDriverChoice choice;
  // Both fields stay empty here: no driver to ask for and nothing to warn about.
  if (asked.empty() || same_letters(asked, "auto")) return choice;
  const auto found = std::find_if(available.begin(), available.end(), [&](const std::string& name) {
    return same_letters(name, asked);
  });
  if (found != available.end()) {
    // The name is taken from the list, so it has SDL's spelling: "OpenGL" gives "opengl".
    choice.driver = *found;
    return choice;
  }
  std::string names;
  for (const std::string& name : available) names += (names.empty() ? "" : ", ") + name;
  // The driver stays empty beside the warning. Asking for "vulkan" where SDL has opengl and
  // software puts "it has opengl, software" in the brackets.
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
    // A driver SDL cannot describe is skipped, so a position in the result need not be SDL's own
    // driver index.
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr)
      names.emplace_back(info.name);
  }
  return names;
}

// Looks for known words anywhere in the lowercased string, since drivers add details around their
// name; the words in the list must therefore be lowercase. An empty string matches none, so
// open_renderer keeps a renderer that has no OpenGL context.
bool is_software_rasterizer(std::string_view gl_renderer) {
  std::string name(gl_renderer);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Mesa's (llvmpipe, softpipe, swrast, "Software Rasterizer"), Windows' "GDI Generic" and
  // Apple's "Apple Software Renderer".
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "gdi generic"}) {
    if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

// Asks about the context current on the calling thread, so open_renderer calls it right after
// creating the renderer.
std::string current_gl_renderer() {
  if (SDL_GL_GetCurrentContext() == nullptr) return {};
  // Found at run time through SDL, so nothing here links against an OpenGL library.
  const auto get_string = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return {};
  const unsigned char* name = get_string(kGlRenderer);
  // Copied into a string of its own, because the driver owns the text and the caller may destroy
  // the renderer next.
  return name == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(name));
}

}  // namespace vpc
