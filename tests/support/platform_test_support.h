// Small helpers for the virtual PC's tests: a scratch folder, file writing and reading, and an
// observer that keeps the events it sees as short text lines.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/cli.h"
#include "machine/machine.h"
#include "recorders/ms_format.h"
#include "support/temp_folder.h"

namespace vpc::testing {

// A fresh folder for one test, unique to it, removed with everything in it afterwards.
using ScratchFolder = pk_test::TempFolder;

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// host_main with these arguments after the program name.
inline int run_command_line(std::vector<std::string> args, void (*entry)()) {
  args.insert(args.begin(), "palette-knight");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return host_main(static_cast<int>(args.size()), argv.data(), entry);
}

// "<ms> <event> [fields]" for each event, in order; refreshes only when asked for.
class EventLog : public MachineObserver {
 public:
  explicit EventLog(bool with_refreshes = false) : with_refreshes_(with_refreshes) {}

  void on_mode(Ticks t, uint8_t mode) override { add(t, "mode", mode); }
  void on_palette_upload(Ticks t) override { add(t, "palette"); }
  void on_open(Ticks t, const std::string& name) override { add(t, "open " + name); }
  void on_vector(Ticks t, uint8_t n, bool game) override {
    add(t, game ? "vector-game" : "vector-bios", n);
  }
  void on_irq(Ticks stamp, uint8_t byte) override { add(stamp, "irq", byte); }
  void on_wait(Ticks t, uint16_t ms) override { add(t, "wait", ms); }
  void on_key(Ticks t) override { add(t, "key"); }
  void on_tone(Ticks t, uint16_t value, uint16_t divisor) override {
    add(t, "tone " + std::to_string(value), divisor);
  }
  void on_tone_off(Ticks t) override { add(t, "tone_off"); }
  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    std::ostringstream text;
    text << "port " << std::hex << port;
    add(t, text.str(), value);
  }
  void on_refresh(Ticks t, const Display&) override {
    if (with_refreshes_) add(t, "refresh");
  }
  void on_exit(Ticks t, int status) override { add(t, "exit", status); }

  std::vector<std::string> lines;

 private:
  void add(Ticks t, const std::string& what, int value = -1) {
    std::string line = format_ms(t) + " " + what;
    if (value >= 0) line += " " + std::to_string(value);
    lines.push_back(line);
  }
  bool with_refreshes_;
};

}  // namespace vpc::testing
