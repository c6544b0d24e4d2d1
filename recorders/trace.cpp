// The trace writer: one JSON object a line, t first, then ev, then the event's own fields.
#include "recorders/trace.h"

#include <fmt/format.h>

#include "machine/message.h"
#include "output_file.h"
#include "recorders/ms_format.h"
#include "timeline_cuts.h"

namespace vpc {
namespace {

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (u < 0x20) {
      quoted += fmt::format("\\u{:04x}", u);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

class TraceWriter final : public MachineObserver {
 public:
  explicit TraceWriter(const std::filesystem::path& path) : out_(path) {}

  void on_mode(Ticks t, uint8_t mode) override {
    line(t, "mode", fmt::format(",\"mode\":{}", mode));
  }
  void on_palette_upload(Ticks t) override { line(t, "palette"); }
  void on_open(Ticks t, const std::string& name) override {
    line(t, "open", ",\"name\":" + json_string(name));
  }
  void on_vector(Ticks t, uint8_t n, bool game_handler) override {
    line(t, "vector",
         fmt::format(",\"n\":{},\"handler\":\"{}\"", n, game_handler ? "game" : "bios"));
  }
  void on_irq(Ticks stamp, uint8_t byte) override {
    line(stamp, "irq", fmt::format(",\"byte\":{}", byte));
  }
  void on_wait(Ticks t, uint16_t ms) override { line(t, "wait", fmt::format(",\"ms\":{}", ms)); }
  void on_key(Ticks t) override { line(t, "key"); }
  void on_tone(Ticks t, uint16_t value, uint16_t divisor) override {
    line(t, "tone", fmt::format(",\"value\":{},\"divisor\":{}", value, divisor));
  }
  void on_tone_off(Ticks t) override { line(t, "tone_off"); }
  void on_exit(Ticks t, int status) override {
    stopped_ = false;
    line(t, "exit", fmt::format(",\"status\":{}", status));
    out_.close();
  }

  // A load takes the trace back to where it was at the state: what was gone back over is cut
  // off, so the trace is the timeline played. A pipe cannot be cut: it says so once and takes
  // nothing more until the run's exit.
  // A state of a timeline the file no longer holds (rewound past, played on otherwise) cannot
  // be followed either: the trace stops there too, said once.
  struct Mark final : ObserverMark {
    Mark(uint64_t at, uint64_t taken) : bytes(at), when(taken) {}
    uint64_t bytes;
    uint64_t when;
  };
  std::unique_ptr<ObserverMark> on_state_taken(Ticks) override {
    return std::make_unique<Mark>(out_.bytes_written(), cuts_.now());
  }
  void on_state_loaded(Ticks, const ObserverMark* mark, std::span<const StampedByte>,
                       uint32_t) override {
    const auto* at = dynamic_cast<const Mark*>(mark);
    if (stopped_ || at == nullptr) return;
    const bool held = cuts_.holds(at->when, at->bytes);
    if (held && out_.cut_back(at->bytes)) {
      cuts_.cut(at->bytes);
      return;
    }
    stopped_ = true;
    const char* why =
        held ? "a trace into a pipe cannot go back to a loaded state; the rest of the run is not "
               "traced"
             : "the trace no longer holds the timeline of the loaded state; the rest of the run "
               "is not traced";
    print_message(fmt::format("{}: {}", out_.path().string(), why));
  }

 private:
  void line(Ticks t, const char* event, const std::string& fields = "") {
    if (stopped_) return;
    out_.write("{\"t\":" + format_ms(t) + ",\"ev\":\"" + event + '"' + fields + "}\n");
  }

  OutputFile out_;
  TimelineCuts cuts_;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<MachineObserver> make_trace_writer(const std::filesystem::path& path) {
  return std::make_unique<TraceWriter>(path);
}

}  // namespace vpc
