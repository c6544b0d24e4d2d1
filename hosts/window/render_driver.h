// The render driver asked for (the settings' renderer or --renderer) checked against the ones
// this SDL has: a name it does not have gives one warning naming those, and SDL's own choice.
// Which OpenGL drivers are rasterizers in software, so that SDL's own choice can be overruled.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

struct RenderDriverChoice {
  std::string driver;  // the driver to ask SDL for; empty: SDL's own choice
  std::optional<std::string> warning;
};

// "auto" or nothing is SDL's choice; names are compared without regard to case, as SDL does.
RenderDriverChoice choose_render_driver(std::string_view asked,
                                        const std::vector<std::string>& available);

// The render drivers built into this SDL, in its order of preference.
std::vector<std::string> sdl_render_drivers();

// Whether an OpenGL driver's GL_RENDERER string names a rasterizer that runs on the processor
// (Mesa's llvmpipe, softpipe and swrast, and the like): OpenGL there costs far more than the
// window's own software path.
bool is_software_rasterizer(std::string_view gl_renderer);

// The GL_RENDERER string of the current OpenGL context; empty when there is none.
std::string current_gl_renderer();

}  // namespace vpc
