// The game's own stage frame, run_frame with all its steps and both page copies, on the
// generated data ($PK_DATA_DIR, else build/data): a frame with the monster on the screen and
// no contact, and a hit frame with its energy text and effect. Each iteration starts from the
// same saved stage state, so every iteration is the same frame. The frame's waits pass no
// real time (there is no host to pace them); their bookkeeping is part of the figure. Beside
// them, the effect alone, the effect's file read alone and the yardstick: the two plain
// 64000-byte copies a frame needs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "assets/sound.h"
#include "game/data_files.h"
#include "game/stage.h"
#include "hosts/data_folder.h"
#include "input/keyboard.h"
#include "machine/machine.h"
#include "machine/services.h"
#include "video/pages.h"
#include "video/sprite_bank.h"
#include "video/video_mode.h"

namespace {

std::filesystem::path data_dir() {
  const char* dir = std::getenv("PK_DATA_DIR");
  return dir != nullptr ? dir : "build/data";
}

// Why the data folder cannot serve these benchmarks (a file the game reads missing or short),
// or empty when it can: without it they would stop halfway or measure a silent effect. The same
// check as the program's before it starts.
std::string data_fault() {
  std::vector<vpc::RequiredFile> required;
  for (const DataFile& file : data_files)
    required.push_back({file.name, file.bytes, file.read_exactly});
  const std::string fault = vpc::data_folder_fault(data_dir(), required);
  return fault.empty() ? fault : data_dir().string() + ": " + fault;
}

// Stage one set up as the program does it, and two saved states found by playing it with no
// key pressed until the monster first touches the hero.
class StageOne {
 public:
  StageOne() : machine_(data_dir()), scope_(machine_) {
    set_video_mode(kModeGraphics);
    load_hero_sprites();
    load_monster_sprites();
    set_up_stage(stage_, "stage.pcx");
    std::vector<StageState> before;
    for (int frame = 0; frame < 2000 && !hit_; frame++) {
      before.push_back(stage_);
      if (!run_frame(stage_)) break;
      if (stage_.hit_slot != 0) hit_ = before.back();
    }
    // Two frames before the first contact the monster is on the screen, close to the hero.
    if (hit_ && before.size() >= 3) walk_ = before[before.size() - 3];
  }
  ~StageOne() {
    release_pages();
    restore_keyboard();
    release_sprites();
  }

  std::optional<StageState> walk_;
  std::optional<StageState> hit_;

 private:
  vpc::Machine machine_;
  vpc::MachineScope scope_;
  StageState stage_{};
};

// The saved frame asked for, checked to replay as that frame; null, with the benchmark
// skipped, when there is none.
const StageState* checked_frame(benchmark::State& state, const StageOne& one, bool hit) {
  const std::optional<StageState>& saved = hit ? one.hit_ : one.walk_;
  if (!saved) {
    state.SkipWithError("no contact found in stage one (is PK_DATA_DIR the generated data?)");
    return nullptr;
  }
  StageState stage = *saved;
  run_frame(stage);
  if ((stage.hit_slot != 0) != hit) {
    state.SkipWithError("the saved frame does not replay as the same frame");
    return nullptr;
  }
  return &*saved;
}

// True when the data folder can serve the benchmark; else it is skipped with the reason.
bool data_ready(benchmark::State& state) {
  const std::string fault = data_fault();
  if (!fault.empty()) state.SkipWithError(fault.c_str());
  return fault.empty();
}

void run_saved_frame(benchmark::State& state, bool hit) {
  if (!data_ready(state)) return;
  StageOne one;
  const StageState* saved = checked_frame(state, one, hit);
  if (saved == nullptr) return;
  StageState stage{};
  for (auto _ : state) {
    stage = *saved;
    benchmark::DoNotOptimize(run_frame(stage));
    benchmark::DoNotOptimize(pages[kScreenPage][32000]);
  }
}

void BM_StageFrame(benchmark::State& state) {
  run_saved_frame(state, false);
}
BENCHMARK(BM_StageFrame);

void BM_StageHitFrame(benchmark::State& state) {
  run_saved_frame(state, true);
}
BENCHMARK(BM_StageHitFrame);

// The hit's effect alone, as the hit frame plays it: the game's play_sound_file on OK.SND, its
// file service and its twenty notes through the machine's ports and clock.
void BM_PlaySoundFile(benchmark::State& state) {
  if (!data_ready(state)) return;
  vpc::Machine machine(data_dir());
  const vpc::MachineScope scope(machine);
  for (auto _ : state) play_sound_file("OK.SND");
}
BENCHMARK(BM_PlaySoundFile);

// The effect's file read alone, as play_sound_file makes it at every hit: OK.SND opened
// through the machine's file service, its 21 bytes read and the file closed.
void BM_ReadSoundFile(benchmark::State& state) {
  if (!data_ready(state)) return;
  vpc::Machine machine(data_dir());
  const vpc::MachineScope scope(machine);
  SoundRecord record = {};
  for (auto _ : state) {
    FileHandle file = open_file_if_present("OK.SND");
    benchmark::DoNotOptimize(read_available(&record, sizeof record, file));
    close_file(file);
  }
}
BENCHMARK(BM_ReadSoundFile);

// The same two copies as a frame's, by std::memcpy: back page to screen, background to back.
void BM_TwoPageMemcpy(benchmark::State& state) {
  std::vector<uint8_t> screen(kPageBytes), back(kPageBytes, 1), background(kPageBytes, 2);
  for (auto _ : state) {
    std::memcpy(screen.data(), back.data(), kPageBytes);
    std::memcpy(back.data(), background.data(), kPageBytes);
    benchmark::DoNotOptimize(screen.data());
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TwoPageMemcpy);

}  // namespace
