// Where the settings changed in play (volume, mute, full screen) are kept: the settings file in
// a native host, the browser's storage on the web page.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "player/settings_writer.h"

namespace vpc {

class SettingsSaver {
 public:
  virtual ~SettingsSaver() = default;
  virtual void save(const std::vector<SettingValue>& values) = 0;
};

// Writes into the settings file; none: nothing is kept. The first write that fails is said
// once and ends the write-back for the run.
std::unique_ptr<SettingsSaver> make_file_saver(std::optional<std::filesystem::path> file);

}  // namespace vpc
