// The virtual PC's own speed: a headless run of frames shaped like the game's (two whole-page
// copies and a 50 ms wait), and one 768-byte palette upload through the DAC ports.
#include <benchmark/benchmark.h>

#include <cstring>

#include "headless_host.h"
#include "machine/machine.h"

namespace {

// 1000 frames: back page to the screen, background over the back page, then the frame's wait.
void thousand_frames() {
  bios_video_interrupt(0x13);
  auto* back = static_cast<uint8_t*>(alloc_block(kVideoMemoryBytes));
  auto* background = static_cast<uint8_t*>(alloc_block(kVideoMemoryBytes));
  fill_bytes(background, 3, kVideoMemoryBytes);
  for (int frame = 0; frame < 1000; ++frame) {
    back[frame % kVideoMemoryBytes] = static_cast<uint8_t>(frame);
    std::memcpy(video_memory(), back, kVideoMemoryBytes);
    std::memcpy(back, background, kVideoMemoryBytes);
    wait_ms(50);
  }
  free_block(back);
  free_block(background);
}

void BM_HeadlessThousandFrames(benchmark::State& state) {
  for (auto _ : state) {
    const auto host = vpc::make_headless_host();
    vpc::Machine machine(".", host.get());
    benchmark::DoNotOptimize(vpc::run_program(machine, thousand_frames));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HeadlessThousandFrames)->Unit(benchmark::kMillisecond);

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
