// Any bytes as the effect file, then any stamped writes to the speaker's ports: the effect and
// the 8254 model with its band-limited renderer must stay defined (no overflow, no reading
// outside a table) whatever divisors, modes and gate changes arrive.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "assets/sound.h"
#include "fuzz/fuzz_folder.h"
#include "machine/machine.h"
#include "sound/speaker_renderer.h"

namespace {

// Renders the machine's speaker writes as they come.
class Renderer : public vpc::MachineObserver {
 public:
  void on_speaker_port(vpc::Ticks t, uint16_t port, uint8_t value) override {
    renderer.port_write(t, port, value);
  }
  vpc::SpeakerRenderer renderer;
};

constexpr uint16_t kSpeakerPorts[] = {0x42, 0x43, 0x61};

}  // namespace

// Byte 0: how many bytes of OK.SND follow (up to 32); then, in threes, writes after the effect:
// microseconds to wait (one byte, times 16), a port (0x42, 0x43 or 0x61) and its value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t effect_bytes = std::min<size_t>(data[0] % 33, size - 1);
  pk_fuzz::write_bytes(pk_fuzz::scratch_folder() / "OK.SND", data + 1, effect_bytes);
  vpc::Machine machine(pk_fuzz::scratch_folder());
  vpc::MachineScope scope(machine);
  Renderer sound;
  machine.add_observer(&sound);
  play_sound_file("OK.SND");
  std::vector<int16_t> samples;
  vpc::Ticks t = machine.now();
  for (size_t i = 1 + effect_bytes; i + 2 < size; i += 3) {
    t += vpc::Ticks{data[i]} * 16 * vpc::kTicksPerMs / 1000;
    sound.renderer.port_write(t, kSpeakerPorts[data[i + 1] % 3], data[i + 2]);
    if (data[i + 1] & 0x80) {
      samples.clear();
      sound.renderer.render_until(t, samples);
    }
  }
  samples.clear();
  sound.renderer.render_until(t + 5 * vpc::kTicksPerMs, samples);
  return 0;
}
