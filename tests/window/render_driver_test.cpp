// The renderer asked for in the settings or on the command line: a driver this SDL has is
// passed on in SDL's spelling, "auto" and nothing leave SDL its choice, and any other name
// gives one warning naming the drivers there are, with SDL's choice.
#include <gtest/gtest.h>

#include "render_driver.h"

namespace vpc {
namespace {

TEST(RenderDriver, AnUnknownDriverWarnsWithTheOnesThereAreAndFallsBack) {
  const std::vector<std::string> available = {"opengl", "opengles2", "software"};
  struct Case {
    const char* asked;
    const char* driver;
    const char* warning;  // nullptr: none
  };
  const Case cases[] = {
      {"", "", nullptr},
      {"auto", "", nullptr},
      {"AUTO", "", nullptr},
      {"software", "software", nullptr},
      {"OpenGL", "opengl", nullptr},
      {"opengles", "",
       "renderer 'opengles' is not a render driver of this SDL (it has opengl, opengles2, "
       "software); using SDL's own choice"},
      {"bogus", "",
       "renderer 'bogus' is not a render driver of this SDL (it has opengl, opengles2, "
       "software); using SDL's own choice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const RenderDriverChoice choice = choose_render_driver(c.asked, available);
    EXPECT_EQ(choice.driver, c.driver);
    if (c.warning == nullptr) {
      EXPECT_EQ(choice.warning, std::nullopt);
    } else {
      EXPECT_EQ(choice.warning, std::optional<std::string>(c.warning));
    }
  }
  EXPECT_EQ(choose_render_driver("software", {}).warning,
            "renderer 'software' is not a render driver of this SDL (it has none); using SDL's "
            "own choice");
}

// This SDL's own list has the software renderer the window tests use, and is taken as it is.
TEST(RenderDriver, ThisSdlHasTheSoftwareDriver) {
  const std::vector<std::string> drivers = sdl_render_drivers();
  EXPECT_NE(std::find(drivers.begin(), drivers.end(), "software"), drivers.end());
  EXPECT_EQ(choose_render_driver("Software", drivers).driver, "software");
  EXPECT_TRUE(choose_render_driver("bogus", drivers).warning.has_value());
}

// The GL_RENDERER strings of drivers that rasterize on the processor, against real cards'.
TEST(RenderDriver, SoftwareRasterizersAreKnownByTheirOpenGlName) {
  struct Case {
    const char* gl_renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa OffScreen (swrast)", true},
      {"GDI Generic", true},
      {"Apple Software Renderer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_software_rasterizer(c.gl_renderer), c.software) << c.gl_renderer;
  }
}

}  // namespace
}  // namespace vpc
