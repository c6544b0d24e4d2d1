// The key recorder: a line that says what the file is, the movie header, then one line per key
// event, "<ms> down <key>" or "<ms> up <key>" for the keys scripts name, "<ms> <hex bytes>" for
// any other byte or sequence. The time has as many decimals as it takes to read back as the same
// tick: a stamp off by even a few ticks can fall on the other side of a step of the game (a wait
// that ends on a refresh) and replay differently.
//
// When a state is loaded, the recording goes back with the run: it keeps where each event line
// starts and the bytes it wrote, cuts the file back to the first line the loaded timeline does
// not hold, writes the rest of that timeline and the new rerecord count in place. A pipe cannot
// be cut: the recording ends there, said once.
#include "recorders/key_recorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "keys/pc_keys.h"
#include "machine/message.h"
#include "output_file.h"
#include "recorders/ms_format.h"

namespace vpc {
namespace {

class KeyRecorder final : public MachineObserver {
 public:
  // Writes into the file, or else into the caller's text.
  KeyRecorder(std::unique_ptr<OutputFile> file, std::string* text, const MovieHeader& header,
              Ticks start)
      : file_(std::move(file)), text_(text), start_(start) {
    write(
        "# keyboard bytes as they reached the machine: <emulated ms> down|up <key>, or"
        " <emulated ms> <scan-code bytes>\n");
    const MovieHeaderText lines = movie_header_text(header);
    rerecords_at_ = size() + lines.rerecords_at;
    write(lines.lines);
  }

  void on_key_queued(Ticks stamp, uint8_t byte) override {
    if (!stopped_) record(stamp, byte);
  }

  void on_state_loaded(Ticks, const ObserverMark*, std::span<const StampedByte> movie,
                       uint32_t rerecords) override {
    if (stopped_) return;
    if (file_ && !file_->seekable()) {
      flush_prefix();
      file_->flush();
      stopped_ = true;
      print_message(fmt::format(
          "{}: a recording into a pipe cannot go back to a loaded state; the rest of the run is "
          "not recorded",
          file_->path().string()));
      return;
    }
    // The movie of a run from a save begins with the save's bytes, which the recording leaves
    // out as the run did not see them.
    movie = movie.subspan(static_cast<size_t>(
        std::partition_point(movie.begin(), movie.end(),
                             [&](const StampedByte& b) { return b.stamp < start_; }) -
        movie.begin()));
    // The lines from the one that holds the first byte the movie does not go.
    const size_t same = static_cast<size_t>(
        std::mismatch(recorded_.begin(), recorded_.end(), movie.begin(), movie.end()).first -
        recorded_.begin());
    if (same < recorded_.size()) {
      const auto first_gone = std::prev(
          std::upper_bound(lines_.begin(), lines_.end(), same,
                           [](size_t byte, const Line& line) { return byte < line.first_byte; }));
      cut_back(first_gone->offset);
      recorded_.resize(first_gone->first_byte);
      lines_.erase(first_gone, lines_.end());
    }
    // An E0 not yet written comes again from the movie if the movie holds it.
    prefix_stamp_.reset();
    for (const StampedByte& b : movie.subspan(recorded_.size())) record(b.stamp, b.byte);
    rewrite(rerecords_at_, rerecords_digits(rerecords));
  }

  void on_end(Ticks) override {
    if (!stopped_) flush_prefix();
    if (file_) file_->close();
  }

 private:
  // Where a line starts in the output, and its first byte's index in recorded_.
  struct Line {
    uint64_t offset;
    size_t first_byte;
  };

  // An E0 waits for the byte after it: the two are one key when they share a stamp.
  void record(Ticks stamp, uint8_t byte) {
    if (prefix_stamp_ && *prefix_stamp_ != stamp) flush_prefix();
    if (byte == kScanExtendedPrefix && !prefix_stamp_) {
      prefix_stamp_ = stamp;
      return;
    }
    const bool extended = prefix_stamp_.has_value();
    prefix_stamp_.reset();
    const KeyEntry* entry = key_by_pc_key({static_cast<uint8_t>(byte & ~kScanBreakBit), extended});
    const std::string time = format_ms(stamp, kExactMsDecimals);
    std::string line;
    if (entry != nullptr && !entry->script_name.empty()) {
      line = fmt::format("{} {} {}\n", time, (byte & kScanBreakBit) ? "up" : "down",
                         entry->script_name);
    } else if (extended) {
      line = fmt::format("{} {:02x} {:02x}\n", time, kScanExtendedPrefix, byte);
    } else {
      line = fmt::format("{} {:02x}\n", time, byte);
    }
    if (extended) {
      write_line(line, {{stamp, kScanExtendedPrefix}, {stamp, byte}});
    } else {
      write_line(line, {{stamp, byte}});
    }
  }

  void flush_prefix() {
    if (!prefix_stamp_) return;
    const Ticks stamp = *prefix_stamp_;
    prefix_stamp_.reset();
    write_line(fmt::format("{} {:02x}\n", format_ms(stamp, kExactMsDecimals), kScanExtendedPrefix),
               {{stamp, kScanExtendedPrefix}});
  }

  void write_line(const std::string& line, std::initializer_list<StampedByte> bytes) {
    lines_.push_back({size(), recorded_.size()});
    recorded_.insert(recorded_.end(), bytes);
    write(line);
  }

  uint64_t size() const { return file_ ? file_->bytes_written() : text_->size(); }

  void write(const std::string& text) {
    if (file_) {
      file_->write(text);
    } else {
      *text_ += text;
    }
  }

  void cut_back(uint64_t offset) {
    if (file_) {
      file_->cut_back(offset);
    } else {
      text_->resize(offset);
    }
  }

  void rewrite(uint64_t offset, const std::string& text) {
    if (file_) {
      file_->rewrite_at(offset, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    } else {
      text_->replace(offset, text.size(), text);
    }
  }

  std::unique_ptr<OutputFile> file_;
  std::string* text_;
  Ticks start_;                        // the moment the movie starts (a save's, or power-on)
  uint64_t rerecords_at_ = 0;          // where the header's rerecord count stands
  std::vector<StampedByte> recorded_;  // every byte of the lines written, in order
  std::vector<Line> lines_;
  std::optional<Ticks> prefix_stamp_;  // the stamp of an E0 not yet written
  bool stopped_ = false;               // a pipe went back: nothing more is recorded
};

}  // namespace

std::unique_ptr<MachineObserver> make_key_recorder(const std::filesystem::path& path,
                                                   const MovieHeader& header, Ticks start) {
  return std::make_unique<KeyRecorder>(std::make_unique<OutputFile>(path), nullptr, header, start);
}

std::unique_ptr<MachineObserver> make_text_key_recorder(std::string& text,
                                                        const MovieHeader& header, Ticks start) {
  return std::make_unique<KeyRecorder>(nullptr, &text, header, start);
}

}  // namespace vpc
