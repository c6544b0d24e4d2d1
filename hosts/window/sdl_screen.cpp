// The SDL window, its renderer and the textures of the sharp scaling: on a graphics card two
// passes, in a software renderer one pass of our own.
#include "sdl_screen.h"

#include <fmt/core.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "library_messages.h"
#include "machine/screen.h"
#include "pause_overlay.h"
#include "render_driver.h"
#include "window_icon.h"
#include "window_manager.h"

namespace vpc {
namespace {

// Used when the renderer reports no limit of its own.
constexpr int kFallbackMaxTexture = 8192;

[[noreturn]] void fail_window(const char* what) {
  throw MachineStop(ExitStatus::kFault,
                    fmt::format("cannot open a window: {}: {}", what, SDL_GetError()));
}

bool asks_for(const char* driver, std::string_view name) {
  return driver != nullptr && SDL_strcasecmp(driver, std::string(name).c_str()) == 0;
}

// SDL's software renderer, drawing into the window system's own framebuffer: left to itself,
// SDL would back that framebuffer with OpenGL (a player's own SDL_FRAMEBUFFER_ACCELERATION
// still wins).
SDL_Renderer* open_software_renderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The renderer asked for (SDL_HINT_RENDER_DRIVER, from the settings or the environment), else
// SDL's own choice, unless that is OpenGL rasterized on the processor: the window's own
// software path costs a small part of its two scaling passes there.
// No vsync: the pacer holds the emulated 70 Hz, and a 60 Hz display must not slow it down.
SDL_Renderer* open_renderer(SDL_Window* window) {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (asks_for(asked, "software")) return open_software_renderer(window);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  const bool chosen = asked != nullptr && *asked != '\0';
  if (renderer == nullptr || chosen || !is_software_rasterizer(current_gl_renderer())) {
    return renderer;
  }
  SDL_DestroyRenderer(renderer);
  return open_software_renderer(window);
}

// The first window's scale on the first display, where SDL_WINDOWPOS_CENTERED puts it.
int fitted_scale(const WindowOptions& options) {
  SDL_Rect usable{};
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(0, &display) != 0) display = SDL_Rect{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = display;
  return initial_scale(options.scale, {usable.w, usable.h}, {display.w, display.h}, options.aspect);
}

}  // namespace

SdlScreen::VideoSubsystem::VideoSubsystem() {
  // The X11 window class is the desktop entry's StartupWMClass, whatever the program file is
  // called. SDL takes it from this variable (one the player set is kept) as its video starts.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  int started;
  {
    const QuietLibraryProbing probing;  // no Wayland or X11 to be found is said below
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) fail_window("video");
  // With no display SDL falls back to a driver that shows nothing; a game nobody can see or
  // end would run for ever. A driver asked for by name is taken as meant.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool invisible = driver != nullptr && (std::string_view(driver) == "offscreen" ||
                                               std::string_view(driver) == "dummy");
  if (invisible && (asked == nullptr || *asked == '\0')) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw MachineStop(ExitStatus::kFault, "no display: use --headless, or set DISPLAY");
  }
}

SdlScreen::VideoSubsystem::~VideoSubsystem() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlScreen::SdlScreen(const WindowOptions& options)
    : aspect_(options.aspect), look_(options.player.look) {
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  const PixelSize size = initial_window_size(fitted_scale(options), options.aspect);
  // High-DPI: the letterbox is laid out in the drawable's own pixels. Hidden until it is full
  // screen, if it starts so, in the way the desktop allows.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  window_.reset(SDL_CreateWindow("Palette Knight", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 size.w, size.h, flags));
  if (!window_) fail_window("window");
  managed_ = window_manager_present(window_.get());
  set_window_icon(window_.get());
  renderer_.reset(open_renderer(window_.get()));
  if (!renderer_) fail_window("renderer");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (software_) rgb_.resize(kVideoMemoryBytes);
  max_texture_size_ = std::min(info.max_texture_width, info.max_texture_height);
  if (max_texture_size_ <= 0) max_texture_size_ = kFallbackMaxTexture;
  frame_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
  if (!frame_) fail_window("texture");
  SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
  // The picture is opaque: copied, never blended (a texture with alpha blends by default).
  SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
  if (options.fullscreen) set_fullscreen(true);
  SDL_ShowWindow(window_.get());
}

// The picture through the DAC as 0xAARRGGBB rows, `pitch` bytes apart; text mode is black.
void SdlScreen::colour_rows(const Display& display, uint8_t* bytes, int pitch) {
  if (display.mode != kModeGraphics) {
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * pitch);
      std::fill(row, row + kScreenWidth, 0xFF000000u);
    }
    return;
  }
  std::array<uint32_t, kDacColours> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000u | uint32_t{dac_to_8bit(display.dac[3 * i])} << 16 |
                 uint32_t{dac_to_8bit(display.dac[3 * i + 1])} << 8 |
                 dac_to_8bit(display.dac[3 * i + 2]);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * pitch);
    const auto source = display.pixels.begin() + static_cast<ptrdiff_t>(y) * kScreenWidth;
    std::transform(source, source + kScreenWidth, row,
                   [&](uint8_t index) { return colours[index]; });
  }
}

// On a graphics card: the picture into its streaming texture, then the card's passes.
void SdlScreen::draw_on_card(const Display& display, const ScreenLayout& layout,
                             const SDL_Rect& target) {
  SDL_Renderer* renderer = renderer_.get();
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_.get(), nullptr, &locked, &pitch) != 0) return;
  colour_rows(display, static_cast<uint8_t*>(locked), pitch);
  SDL_UnlockTexture(frame_.get());
  const PixelSize whole{kScreenWidth * layout.upscale_x, kScreenHeight * layout.upscale_y};
  if (whole == PixelSize{target.w, target.h}) {
    // A whole multiple: the nearest pass alone, straight to the window.
    SDL_RenderCopy(renderer, frame_.get(), nullptr, &target);
  } else if (SDL_Texture* upscaled = upscaled_texture(whole)) {
    SDL_SetRenderTarget(renderer, upscaled);
    SDL_RenderCopy(renderer, frame_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, upscaled, nullptr, &target);
  }
}

// In software: the whole sharp scale here, in one pass, straight into a texture of the
// letterbox's size, which the renderer then only copies.
void SdlScreen::draw_in_software(const Display& display, const ScreenLayout& layout,
                                 const SDL_Rect& target) {
  const PixelSize size{target.w, target.h};
  if (!scaled_ || !(scaled_size_ == size)) {
    scaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, size.w, size.h));
    scaled_size_ = scaled_ ? size : PixelSize{0, 0};
    if (!scaled_) return;
    SDL_SetTextureBlendMode(scaled_.get(), SDL_BLENDMODE_NONE);
  }
  colour_rows(display, reinterpret_cast<uint8_t*>(rgb_.data()),
              kScreenWidth * static_cast<int>(sizeof(uint32_t)));
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(scaled_.get(), nullptr, &locked, &pitch) != 0) return;
  auto* pixels = static_cast<uint32_t*>(locked);
  const int row_pitch = pitch / static_cast<int>(sizeof(uint32_t));
  scaler_.draw(std::span<const uint32_t, kVideoMemoryBytes>(rgb_), layout, pixels, row_pitch);
  SDL_UnlockTexture(scaled_.get());
  SDL_RenderCopy(renderer_.get(), scaled_.get(), nullptr, &target);
}

SDL_Texture* SdlScreen::upscaled_texture(PixelSize size) {
  if (!upscaled_ || !(upscaled_size_ == size)) {
    upscaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_TARGET, size.w, size.h));
    upscaled_size_ = upscaled_ ? size : PixelSize{0, 0};
    if (upscaled_) {
      SDL_SetTextureScaleMode(upscaled_.get(), SDL_ScaleModeLinear);
      SDL_SetTextureBlendMode(upscaled_.get(), SDL_BLENDMODE_NONE);
    }
  }
  return upscaled_.get();
}

// The CRT look on a graphics card: black at half cover over each scanline row, as
// darken_scanline gives it in software to within a level.
void SdlScreen::draw_scanlines(const ScreenLayout& layout) {
  if (!layout.scanlines) return;
  const PixelRect& picture = layout.picture;
  std::vector<SDL_Rect> rows;
  for (int y = 0; y < picture.h; ++y) {
    if (is_scanline(y, layout.upscale_y)) rows.push_back({picture.x, picture.y + y, picture.w, 1});
  }
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 128);
  SDL_RenderFillRects(renderer_.get(), rows.data(), static_cast<int>(rows.size()));
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
}

// Black only where the picture does not reach: the bars above and below, or left and right.
void SdlScreen::fill_bars(PixelSize output, const PixelRect& picture) {
  std::array<SDL_Rect, 4> bars{};
  size_t count = 0;
  const int right = picture.x + picture.w;
  const int bottom = picture.y + picture.h;
  if (picture.y > 0) bars[count++] = {0, 0, output.w, picture.y};
  if (bottom < output.h) bars[count++] = {0, bottom, output.w, output.h - bottom};
  if (picture.x > 0) bars[count++] = {0, picture.y, picture.x, picture.h};
  if (right < output.w) bars[count++] = {right, picture.y, output.w - right, picture.h};
  if (count == 0) return;
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderFillRects(renderer_.get(), bars.data(), static_cast<int>(count));
}

void SdlScreen::show(const Display& display, bool paused, std::string_view message) {
  SDL_Renderer* renderer = renderer_.get();
  PixelSize output{0, 0};
  SDL_GetRendererOutputSize(renderer, &output.w, &output.h);
  const ScreenLayout layout = screen_layout(output, aspect_, max_texture_size_, look_);
  const PixelRect& picture = layout.picture;
  const SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
  fill_bars(output, picture);
  // A window with no room for the picture shows only its black.
  if (picture.w > 0 && picture.h > 0) {
    if (software_) {
      draw_in_software(display, layout, target);
    } else {
      draw_on_card(display, layout, target);
      draw_scanlines(layout);
    }
    if (paused) draw_pause_banner(renderer, target);
    if (!message.empty()) draw_message(renderer, target, message);
  }
  SDL_RenderPresent(renderer);
}

std::chrono::nanoseconds SdlScreen::display_period() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) != 0 || mode.refresh_rate <= 0) {
    return std::chrono::nanoseconds{0};
  }
  return std::chrono::nanoseconds{1'000'000'000 / mode.refresh_rate};
}

void SdlScreen::toggle_fullscreen() {
  // A window manager may have changed it meanwhile: its word is taken.
  if (managed_) fullscreen_ = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  set_fullscreen(!fullscreen_);
}

// With a window manager, SDL's full screen on the desktop. Without one, the window itself
// made borderless and as large as its display, and put back as it was: the window then really
// has the size SDL and the layout take it for.
void SdlScreen::set_fullscreen(bool fullscreen) {
  SDL_Window* window = window_.get();
  if (managed_) {
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
      fullscreen_ = fullscreen;
    }
    return;
  }
  if (fullscreen) {
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) {
      return;
    }
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
  } else {
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(window, SDL_TRUE);
  }
  fullscreen_ = fullscreen;
}

}  // namespace vpc
