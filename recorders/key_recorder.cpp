// The key recorder: one "<ms> <hex byte>" line per queued byte. The time has as many decimals
// as it takes to read back as the same tick: a stamp off by even a few ticks can fall on the
// other side of a step of the game (a wait that ends on a refresh) and replay differently.
#include "recorders/key_recorder.h"

#include <fmt/format.h>

#include <fstream>

#include "output_file.h"
#include "recorders/ms_format.h"

namespace vpc {
namespace {

class KeyRecorder final : public MachineObserver {
 public:
  explicit KeyRecorder(const std::filesystem::path& path) : out_(open_output_file(path)) {
    out_ << "# keyboard bytes as they reached the machine: <emulated ms> <scan-code byte>\n";
  }

  void on_key_queued(Ticks stamp, uint8_t byte) override {
    out_ << format_ms(stamp, kExactMsDecimals) << fmt::format(" {:02x}\n", byte);
  }
  void on_exit(Ticks, int) override { out_.flush(); }

 private:
  std::ofstream out_;
};

}  // namespace

std::unique_ptr<MachineObserver> make_key_recorder(const std::filesystem::path& path) {
  return std::make_unique<KeyRecorder>(path);
}

}  // namespace vpc
