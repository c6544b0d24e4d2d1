// The window that shows the virtual PC's screen: the 320x200 picture through the DAC, sharp
// nearest-neighbour enlargement to whole multiples, then a smooth scale to the letterboxed
// rectangle of the window (one nearest pass alone where the rectangle is a whole multiple; a
// software renderer gets both in one pass of our own).
// Text mode shows black.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "player/sharp_scaler.h"
#include "player/window_layout.h"
#include "window/window_host.h"

namespace vpc {

// The window's class on X11 (WM_CLASS), as the desktop entry's StartupWMClass names it.
inline constexpr const char* kWindowClass = "palette-knight";

class SdlScreen {
 public:
  // Opens the window; throws MachineStop status 1 with SDL's reason when it cannot.
  explicit SdlScreen(const WindowOptions& options);
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Converts the picture straight into the streaming texture and presents it; with `paused`,
  // the host's PAUSED over it, and the host's message line when there is one.
  void show(const Display& display, bool paused = false, std::string_view message = {});
  void toggle_fullscreen();
  // The look of the pictures shown from now on.
  void set_look(Look look) { look_ = look; }
  // The display's refresh period, or zero when SDL does not know it.
  std::chrono::nanoseconds display_period() const;

 private:
  // SDL's video subsystem, started first and stopped last.
  struct VideoSubsystem {
    VideoSubsystem();
    ~VideoSubsystem();
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  };
  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

  static void colour_rows(const Display& display, uint8_t* bytes, int pitch);
  void set_fullscreen(bool fullscreen);
  void draw_on_card(const Display& display, const ScreenLayout& layout, const SDL_Rect& target);
  void draw_in_software(const Display& display, const ScreenLayout& layout, const SDL_Rect& target);
  SDL_Texture* upscaled_texture(PixelSize size);
  void fill_bars(PixelSize output, const PixelRect& picture);
  void draw_scanlines(const ScreenLayout& layout);

  bool aspect_;
  Look look_;
  VideoSubsystem video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  bool managed_ = true;  // a window manager looks after the window (window_manager.h)
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // without a window manager: the window's place before full screen
  int max_texture_size_ = 0;
  Texture frame_;     // 320x200, one texel per pixel
  Texture upscaled_;  // the frame enlarged by whole factors, the source of the final scale
  PixelSize upscaled_size_{0, 0};
  // The software renderer's path: the picture's colours, the scaler, the letterbox's texture.
  bool software_ = false;
  std::vector<uint32_t> rgb_;
  SharpScaler scaler_;
  Texture scaled_;
  PixelSize scaled_size_{0, 0};
};

}  // namespace vpc
