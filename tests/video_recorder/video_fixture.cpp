// The recorded program and readers for the capture and the WAV it is compared with.
#include "video_fixture.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "machine/hardware.h"
#include "machine/screen.h"
#include "machine/services.h"
#include "support/platform_test_support.h"

namespace video_test {

// Plays a fixed scene on the emulated screen, palette and speaker, and reads a finished run's
// pictures and sound back into memory. The scene paces itself with wait_ms, so its changes of
// pixels and colours fall at set times. The two readers turn PNG files and a WAV into plain RGB
// bytes and 16-bit samples that a test can compare directly with a decoded video.
void pictures_and_a_tone() {
  using namespace vpc;
  bios_video_interrupt(0x13);
  uint8_t* screen = video_memory();
  for (int i = 0; i < kVideoMemoryBytes; ++i) screen[i] = static_cast<uint8_t>(i % 256);
  // Black eight times more, and after it the darkest blues.
  port_out(kPortDacWriteIndex, 20);
  // The DAC moves to the next entry after three bytes, so these 24 writes blacken entries 20 to
  // 27.
  for (int i = 0; i < 8 * 3; ++i) port_out(kPortDacData, 0);
  port_out(kPortDacWriteIndex, 200);
  for (const uint8_t v : {0, 0, 1, 0, 0, 2}) port_out(kPortDacData, v);
  wait_ms(100);
  start_tone(1193);
  for (int step = 0; step < 14; ++step) {
    // Offset 32000 is a multiple of 256, so these pixels held 0 to 13 and writing 15 changes each
    // one; 14 steps of 14 ms make 196 ms of tone.
    screen[320 * 100 + step] = 15;
    wait_ms(14);
  }
  stop_tone();
  wait_ms(100);
  port_out(kPortDacWriteIndex, 5);
  for (const uint8_t v : {63, 0, 32}) port_out(kPortDacData, v);
  wait_ms(30);
  screen[1] = 2;  // a picture more in the new colours
  wait_ms(20);
  // Back to the first picture's colours, with one pixel new.
  port_out(kPortDacWriteIndex, 5);
  for (const uint8_t v : {0x2A, 0x00, 0x2A}) port_out(kPortDacData, v);
  screen[0] = 1;
  wait_ms(350);
}

std::vector<CapturedPicture> read_capture(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path());
  // Directory order is unspecified; the pictures must come in the order of their names.
  std::sort(names.begin(), names.end());
  std::vector<CapturedPicture> pictures;
  for (const auto& name : names) {
    const std::string bytes = vpc::testing::read_file(name);
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> png(spng_ctx_new(0), &spng_ctx_free);
    // The decoder reads this buffer in place, so bytes has to outlive png.
    spng_set_png_buffer(png.get(), bytes.data(), bytes.size());
    CapturedPicture picture;
    picture.ms = std::stoll(name.filename().string().substr(7, 8));
    picture.rgb.resize(size_t{kVideoMemoryBytes} * 3);
    if (spng_decode_image(png.get(), picture.rgb.data(), picture.rgb.size(), SPNG_FMT_RGB8, 0) != 0)
      throw std::runtime_error("cannot read " + name.string());
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

std::vector<int16_t> read_wav_samples(const std::filesystem::path& path) {
  const std::string bytes = vpc::testing::read_file(path);
  constexpr size_t kHeader = 44;
  if (bytes.size() < kHeader) throw std::runtime_error("no WAV at " + path.string());
  std::vector<int16_t> samples((bytes.size() - kHeader) / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto low = static_cast<uint8_t>(bytes[kHeader + 2 * i]);
    const auto high = static_cast<uint8_t>(bytes[kHeader + 2 * i + 1]);
    // Little-endian: bytes 0x00 0x80 give 0x8000, which is -32768.
    samples[i] = static_cast<int16_t>(low | high << 8);
  }
  return samples;
}

}  // namespace video_test
