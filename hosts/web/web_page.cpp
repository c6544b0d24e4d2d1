// The calls into the page's script (shell.html defines PaletteKnightPage).
#include "web_page.h"

#include <emscripten.h>

namespace vpc::page {
namespace {

// clang-format off
EM_ASYNC_JS(void, js_rest, (), {
  await new Promise((resolve) => PaletteKnightPage.rest(resolve));
});
EM_JS(void, js_wake, (), {
  PaletteKnightPage.wake();
});
// The view covers 320 * 200 * 4 = 256000 bytes of the program's own memory and copies nothing, so
// it is good only during the call.
EM_JS(void, js_present, (const uint8_t* rgba, double refresh), {
  PaletteKnightPage.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), refresh);
});
EM_JS(void, js_mark_presented, (double refresh), {
  PaletteKnightPage.markPresented(refresh);
});
// Pointers arrive as byte addresses while HEAP16 counts 16-bit elements, hence the shift: address
// 4096 is element 2048. The count is in samples, not bytes.
EM_JS(void, js_play, (const int16_t* samples, const int16_t* unscaled, int count), {
  PaletteKnightPage.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count),
                         HEAP16.subarray(unscaled >> 1, (unscaled >> 1) + count));
});
EM_JS(void, js_show_controls, (int paused, int volume, int mute, int slot), {
  PaletteKnightPage.showControls(paused !== 0, volume, mute !== 0, slot);
});
// UTF8ToString makes a JavaScript string of its own, reading up to the terminating zero, so the
// C++ text need not outlive the call.
EM_JS(void, js_show_message, (const char* text), {
  PaletteKnightPage.showMessage(UTF8ToString(text));
});
// Here slice copies, where subarray would only give a view: the page can keep the file after the
// caller's buffer is gone.
EM_JS(void, js_store_slot, (int slot, const uint8_t* bytes, int count), {
  PaletteKnightPage.storeSlot(slot, HEAPU8.slice(bytes, bytes + count));
});
EM_JS(int, js_slot_stored, (int slot), {
  return PaletteKnightPage.slotStored(slot) ? 1 : 0;
});
EM_JS(void, js_start_from_slot, (int slot), {
  PaletteKnightPage.startFromSlot(slot);
});
EM_JS(void, js_save_setting, (const char* section, const char* name, const char* value), {
  PaletteKnightPage.saveSetting(UTF8ToString(section), UTF8ToString(name), UTF8ToString(value));
});
EM_JS(void, js_store_keys, (const char* lines), {
  PaletteKnightPage.storeKeys(UTF8ToString(lines));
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
  // Rounds to the nearest millisecond: 3.4 gives 3 and 3.5 gives 4. Zero or a negative wait still
  // calls emscripten_sleep, so the browser gets its turn.
  emscripten_sleep(ms > 0 ? static_cast<unsigned>(ms + 0.5) : 0);
}

void rest() {
  js_rest();
}

void wake() {
  js_wake();
}

void present(std::span<const uint8_t> rgba, int64_t refresh) {
  // The number crosses as a double, which holds whole numbers exactly up to 2^53.
  js_present(rgba.data(), static_cast<double>(refresh));
}

void mark_presented(int64_t refresh) {
  js_mark_presented(static_cast<double>(refresh));
}

void play(std::span<const int16_t> samples, std::span<const int16_t> unscaled) {
  // The one count is taken from samples and used for both arrays, so unscaled must be at least as
  // long.
  if (!samples.empty()) {
    js_play(samples.data(), unscaled.data(), static_cast<int>(samples.size()));
  }
}

void show_controls(bool paused, int volume, bool mute, int slot) {
  js_show_controls(paused ? 1 : 0, volume, mute ? 1 : 0, slot);
}

void show_message(const std::string& text) {
  js_show_message(text.c_str());
}

void store_slot(int slot, std::span<const uint8_t> save_file) {
  // The size crosses as an int, in bytes.
  js_store_slot(slot, save_file.data(), static_cast<int>(save_file.size()));
}

bool slot_stored(int slot) {
  return js_slot_stored(slot) != 0;
}

void start_from_slot(int slot) {
  js_start_from_slot(slot);
}

void save_setting(const std::string& section, const std::string& name, const std::string& value) {
  js_save_setting(section.c_str(), name.c_str(), value.c_str());
}

void store_keys(const std::string& lines) {
  js_store_keys(lines.c_str());
}

void ended(int status) {
  js_ended(status);
}

}  // namespace vpc::page
