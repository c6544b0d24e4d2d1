// Any stream of keyboard bytes, stamped at any times, into the whole game on the virtual PC:
// the BIOS handler and the game's own, interleaved with the title, the frame cycle and the
// stages, must never read or write outside a table, whatever scan codes, prefixes and break
// codes arrive and whenever they arrive.
#include <cstdint>

#include "game/program.h"
#include "machine/machine.h"

namespace {

// Each run ends here at the latest, however the bytes steer the game.
constexpr vpc::Ticks kRunLimit = 8000 * vpc::kTicksPerMs;

}  // namespace

// In pairs: the wait before the byte (in 4 ms steps) and the byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vpc::Machine machine(PK_FUZZ_DATA_DIR);
  vpc::Ticks t = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    t += vpc::Ticks{data[i]} * 4 * vpc::kTicksPerMs;
    machine.queue_key(t, data[i + 1]);
  }
  machine.set_until(kRunLimit);
  // Every end is a status: 0, 255 (Esc), 3 (the limit), 4 (the bytes used up at a key wait).
  vpc::run_program(machine, program_entry);
  return 0;
}
