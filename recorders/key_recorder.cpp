// The key recorder: a line that says what the file is, the movie header, then one line per key
// event, "<ms> down <key>" or "<ms> up <key>" for the keys scripts name, "<ms> <hex bytes>" for any
// other byte or sequence. The time has as many decimals as it takes to read back as the same tick:
// a stamp off by even a few ticks can fall on the other side of a step of the game (a wait that
// ends on a refresh) and replay differently.
#include "recorders/key_recorder.h"

#include <fmt/format.h>

#include <memory>
#include <optional>

#include "keys/pc_keys.h"
#include "output_file.h"
#include "recorders/ms_format.h"

namespace vpc {
namespace {

class KeyRecorder final : public MachineObserver {
 public:
  // Writes into the file, or else into the caller's stream.
  KeyRecorder(std::unique_ptr<OutputFile> file, std::ostream* stream, const MovieHeader& header)
      : file_(std::move(file)), stream_(stream) {
    write(
        "# keyboard bytes as they reached the machine: <emulated ms> down|up <key>, or"
        " <emulated ms> <scan-code bytes>\n");
    write(movie_header_text(header).lines);
  }

  // An E0 waits for the byte after it: the two are one key when they share a stamp.
  void on_key_queued(Ticks stamp, uint8_t byte) override {
    if (prefix_stamp_ && *prefix_stamp_ != stamp) flush_prefix();
    if (byte == kScanExtendedPrefix && !prefix_stamp_) {
      prefix_stamp_ = stamp;
      return;
    }
    const bool extended = prefix_stamp_.has_value();
    prefix_stamp_.reset();
    const KeyEntry* entry = key_by_pc_key({static_cast<uint8_t>(byte & ~kScanBreakBit), extended});
    const std::string time = format_ms(stamp, kExactMsDecimals);
    if (entry != nullptr && !entry->script_name.empty()) {
      write(fmt::format("{} {} {}\n", time, (byte & kScanBreakBit) ? "up" : "down",
                        entry->script_name));
    } else if (extended) {
      write(fmt::format("{} {:02x} {:02x}\n", time, kScanExtendedPrefix, byte));
    } else {
      write(fmt::format("{} {:02x}\n", time, byte));
    }
  }

  void on_end(Ticks) override {
    flush_prefix();
    if (file_) {
      file_->close();
    } else {
      stream_->flush();
    }
  }

 private:
  void write(const std::string& text) {
    if (file_) {
      file_->write(text);
    } else {
      *stream_ << text;
    }
  }

  void flush_prefix() {
    if (!prefix_stamp_) return;
    write(fmt::format("{} {:02x}\n", format_ms(*prefix_stamp_, kExactMsDecimals),
                      kScanExtendedPrefix));
    prefix_stamp_.reset();
  }

  std::unique_ptr<OutputFile> file_;
  std::ostream* stream_;
  std::optional<Ticks> prefix_stamp_;  // the stamp of an E0 not yet written
};

}  // namespace

std::unique_ptr<MachineObserver> make_key_recorder(const std::filesystem::path& path,
                                                   const MovieHeader& header) {
  return std::make_unique<KeyRecorder>(std::make_unique<OutputFile>(path), nullptr, header);
}

std::unique_ptr<MachineObserver> make_key_recorder(std::ostream& out, const MovieHeader& header) {
  return std::make_unique<KeyRecorder>(nullptr, &out, header);
}

}  // namespace vpc
