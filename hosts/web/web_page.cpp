// The calls into the page's script (shell.html defines PaletteKnightPage).
#include "web_page.h"

#include <emscripten.h>

namespace vpc::page {
namespace {

// clang-format off
EM_JS(void, js_present, (const uint8_t* rgba, double refresh), {
  PaletteKnightPage.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), refresh);
});
EM_JS(void, js_mark_presented, (double refresh), {
  PaletteKnightPage.markPresented(refresh);
});
EM_JS(void, js_play, (const int16_t* samples, int count), {
  PaletteKnightPage.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, js_ended, (int status), {
  PaletteKnightPage.ended(status);
});
// clang-format on

}  // namespace

double now_ms() {
  return emscripten_get_now();
}

void sleep_ms(double ms) {
  emscripten_sleep(ms > 0 ? static_cast<unsigned>(ms + 0.5) : 0);
}

void present(std::span<const uint8_t> rgba, int64_t refresh) {
  js_present(rgba.data(), static_cast<double>(refresh));
}

void mark_presented(int64_t refresh) {
  js_mark_presented(static_cast<double>(refresh));
}

void play(std::span<const int16_t> samples) {
  if (!samples.empty()) js_play(samples.data(), static_cast<int>(samples.size()));
}

void ended(int status) {
  js_ended(status);
}

}  // namespace vpc::page
