// Any text as the settings file, and any play changes written into it: the reader names its
// faulty lines within the limit and never fails, and when the text reads as settings, the
// edited text read back holds every value written, every other setting as it was, is still
// settings, and a second write of the same values changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "player/settings.h"
#include "player/settings_writer.h"

namespace {

void check(bool good) {
  if (!good) std::abort();
}

bool same_key(const vpc::PcKey* a, const vpc::PcKey* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return *a == *b;
}

// Every setting but the ones written, as the game would use them.
void check_unchanged(const vpc::PlayerSettings& before, const vpc::PlayerSettings& after,
                     bool volume_set, bool mute_set, bool fullscreen_set) {
  check(before.scale == after.scale && before.aspect == after.aspect &&
        before.renderer == after.renderer &&
        before.pause_on_focus_loss == after.pause_on_focus_loss &&
        before.screenshot_folder == after.screenshot_folder &&
        before.screenshot_window_size == after.screenshot_window_size);
  check(volume_set || before.volume == after.volume);
  check(mute_set || before.mute == after.mute);
  check(fullscreen_set || before.fullscreen == after.fullscreen);
  for (uint16_t usage = 0; usage < 256; ++usage) {
    check(same_key(before.keys.pc_key(usage), after.keys.pc_key(usage)));
  }
  for (size_t i = 0; i < vpc::kPadInputs; ++i) {
    const auto input = static_cast<vpc::PadInput>(i);
    check(before.gamepad.key(input) == after.gamepad.key(input));
  }
}

}  // namespace

// Byte 0: the volume to write (modulo 101); byte 1: which values are written (bit 0 the
// volume, bit 1 mute, bit 3 full screen) and to what (bits 2 and 4); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int volume = data[0] % 101;
  const uint8_t flags = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  const vpc::SettingsRead read = vpc::parse_settings(text, "fuzz.ini");
  check(read.warnings.size() <= vpc::kMaxNamedFaultyLines + 1);
  if (!read.write_back) return 0;

  std::vector<vpc::SettingValue> values;
  const bool volume_set = (flags & 1) != 0;
  const bool mute_set = (flags & 2) != 0;
  const bool fullscreen_set = (flags & 8) != 0;
  const bool mute = (flags & 4) != 0;
  const bool fullscreen = (flags & 16) != 0;
  if (volume_set) values.push_back({"sound", "volume", std::to_string(volume)});
  if (mute_set) values.push_back({"sound", "mute", mute ? "yes" : "no"});
  if (fullscreen_set) values.push_back({"window", "fullscreen", fullscreen ? "yes" : "no"});

  const std::string written = vpc::with_settings(text, values);
  const vpc::SettingsRead back = vpc::parse_settings(written, "fuzz.ini");
  check(back.write_back);
  check(!volume_set || back.settings.volume == volume);
  check(!mute_set || back.settings.mute == mute);
  check(!fullscreen_set || back.settings.fullscreen == fullscreen);
  check_unchanged(read.settings, back.settings, volume_set, mute_set, fullscreen_set);
  check(vpc::with_settings(written, values) == written);
  return 0;
}
