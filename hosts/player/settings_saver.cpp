// Settings changed in play, written back into the settings file.
#include "player/settings_saver.h"

#include <stdexcept>
#include <string>

#include "machine/message.h"

namespace vpc {
namespace {

class FileSaver final : public SettingsSaver {
 public:
  explicit FileSaver(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

  // A read-only file or a full disk would otherwise warn again at every key press.
  void save(const std::vector<SettingValue>& values) override {
    if (values.empty() || !file_) return;
    try {
      if (save_settings(*file_, values) == SaveResult::never_saved) file_.reset();
    } catch (const std::runtime_error& error) {
      print_message(std::string(error.what()) +
                    "; changes made in play are not saved for the rest of this run");
      file_.reset();
    }
  }

 private:
  std::optional<std::filesystem::path> file_;  // none: changes are not saved
};

}  // namespace

std::unique_ptr<SettingsSaver> make_file_saver(std::optional<std::filesystem::path> file) {
  return std::make_unique<FileSaver>(std::move(file));
}

}  // namespace vpc
