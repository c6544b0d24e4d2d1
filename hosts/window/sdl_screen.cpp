// The SDL window, its renderer and the two textures of the sharp scaling.
#include "sdl_screen.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "machine/screen.h"
#include "window_icon.h"

namespace vpc {
namespace {

// Used when the renderer reports no limit of its own.
constexpr int kFallbackMaxTexture = 8192;

[[noreturn]] void fail_window(const char* what) {
  throw MachineStop(ExitStatus::kFault,
                    fmt::format("cannot open a window: {}: {}", what, SDL_GetError()));
}

}  // namespace

SdlScreen::VideoSubsystem::VideoSubsystem() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail_window("video");
}

SdlScreen::VideoSubsystem::~VideoSubsystem() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlScreen::SdlScreen(const WindowOptions& options) : aspect_(options.aspect) {
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  const PixelSize size = initial_window_size(options.scale, options.aspect);
  const Uint32 flags =
      SDL_WINDOW_RESIZABLE |
      (options.fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  window_.reset(SDL_CreateWindow("Palette Knight", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 size.w, size.h, flags));
  if (!window_) fail_window("window");
  set_window_icon(window_.get());
  // No vsync: the pacer holds the emulated 70 Hz, and a 60 Hz display must not slow it down.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) fail_window("renderer");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  max_texture_size_ = std::min(info.max_texture_width, info.max_texture_height);
  if (max_texture_size_ <= 0) max_texture_size_ = kFallbackMaxTexture;
  frame_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
  if (!frame_) fail_window("texture");
  SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
  SDL_ShowCursor(options.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  rgb_.resize(kVideoMemoryBytes);
}

void SdlScreen::convert(const Display& display) {
  if (display.mode != kModeGraphics) {
    std::fill(rgb_.begin(), rgb_.end(), 0xFF000000u);
    return;
  }
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000u | uint32_t{dac_to_8bit(display.dac[3 * i])} << 16 |
                 uint32_t{dac_to_8bit(display.dac[3 * i + 1])} << 8 |
                 dac_to_8bit(display.dac[3 * i + 2]);
  }
  std::transform(display.pixels.begin(), display.pixels.end(), rgb_.begin(),
                 [&](uint8_t index) { return colours[index]; });
}

SDL_Texture* SdlScreen::upscaled_texture(PixelSize size) {
  if (!upscaled_ || !(upscaled_size_ == size)) {
    upscaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_TARGET, size.w, size.h));
    upscaled_size_ = upscaled_ ? size : PixelSize{0, 0};
  }
  return upscaled_.get();
}

void SdlScreen::show(const Display& display) {
  convert(display);
  SDL_Renderer* renderer = renderer_.get();
  SDL_UpdateTexture(frame_.get(), nullptr, rgb_.data(), kScreenWidth * sizeof(uint32_t));
  PixelSize output{0, 0};
  SDL_GetRendererOutputSize(renderer, &output.w, &output.h);
  const ScreenLayout layout = screen_layout(output, aspect_, max_texture_size_);
  const PixelRect& picture = layout.picture;
  SDL_Texture* upscaled =
      upscaled_texture({kScreenWidth * layout.upscale_x, kScreenHeight * layout.upscale_y});
  if (upscaled != nullptr) {
    SDL_SetRenderTarget(renderer, upscaled);
    SDL_RenderCopy(renderer, frame_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    // Where the whole multiple is exactly the window's rectangle, smoothing would only blur.
    const bool exact = upscaled_size_ == PixelSize{picture.w, picture.h};
    SDL_SetTextureScaleMode(upscaled, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (upscaled != nullptr && picture.w > 0 && picture.h > 0) {
    const SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderCopy(renderer, upscaled, nullptr, &target);
  }
  SDL_RenderPresent(renderer);
}

void SdlScreen::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace vpc
