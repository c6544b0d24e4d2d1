// The virtual PC's own speed: one 768-byte palette upload through the DAC ports. (The game's
// frame is measured by frame_bench.cpp, through the game's own run_frame.)
#include <benchmark/benchmark.h>

#include "machine/machine.h"

namespace {

void BM_PaletteUpload(benchmark::State& state) {
  vpc::Machine machine;
  const vpc::MachineScope scope(machine);
  uint8_t value = 0;
  for (auto _ : state) {
    port_out(kPortDacWriteIndex, 0);
    for (int i = 0; i < 768; ++i) port_out(kPortDacData, value++ & 0x3F);
  }
  benchmark::DoNotOptimize(machine.dac());
  state.SetBytesProcessed(state.iterations() * 768);
}
BENCHMARK(BM_PaletteUpload);

}  // namespace
