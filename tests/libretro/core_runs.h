// What the core tests share: a front-end on the built core with the game's data as content,
// the headless program's run of the same keys (its pictures by refresh and its sound), and
// the game's data folder.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend.h"
#include "scripted_play.h"

namespace pk_test {

std::filesystem::path data_folder();  // PK_DATA_DIR

// A front-end with the game loaded from its data folder, the system folder inside `folder`.
std::unique_ptr<Frontend> loaded_core(const std::filesystem::path& folder, bool bitmasks = true);

struct HeadlessRun {
  std::map<int, std::vector<uint8_t>> pictures;  // RGB by the refresh that first showed them
  std::vector<int16_t> samples;                  // mono, from power-on
  std::string fault;                             // why the run could not be had
};
// `palette-knight --headless` with the play's keyboard script, up to `refreshes` refreshes.
HeadlessRun run_headless(const Play& play, int refreshes, const std::filesystem::path& folder);

}  // namespace pk_test
