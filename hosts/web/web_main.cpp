// Palette Knight in a browser page: the game on a fresh machine with the web host, the data
// packed at /data, every key recorded for the page's download link, and with "--trace" (the
// page's ?trace) the machine's events in /trace.jsonl for the tests. The settings kept in the
// browser's storage come as "--volume N", "--mute" and "--no-pause-on-focus-loss". The page calls
// the exports below directly at any moment, also while the game sleeps (they never sleep
// themselves).
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/program.h"
#include "machine/machine.h"
#include "recorders/key_recorder.h"
#include "recorders/ms_format.h"
#include "recorders/trace.h"
#include "web_host.h"
#include "web_page.h"

namespace {

std::string recording;
const vpc::Machine* running = nullptr;  // while the game runs
vpc::Ticks ended_at = 0;                // once it has ended

}  // namespace

// The recording so far, in the keyboard script format.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pk_recording() {
  return recording.c_str();
}

// The emulated time the game has reached, in ms, exact to the tick (a replay's --until).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pk_emulated_ms() {
  static std::string text;
  text = vpc::format_ms(running == nullptr ? ended_at : running->now(), vpc::kExactMsDecimals);
  return text.c_str();
}

int main(int argc, char** argv) {
  bool trace = false;
  vpc::PlayerSettings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--trace") trace = true;
    if (arg == "--mute") settings.mute = true;
    if (arg == "--no-pause-on-focus-loss") settings.pause_on_focus_loss = false;
    if (arg == "--volume" && i + 1 < argc)
      settings.volume = std::clamp(std::atoi(argv[++i]), 0, 100);
  }
  const std::unique_ptr<vpc::Host> host = vpc::make_web_host(std::move(settings));
  vpc::Machine machine("/data", host.get());
  running = &machine;
  // The page has no SHA-256 of its data: the header says unknown.
  const std::unique_ptr<vpc::MachineObserver> recorder =
      vpc::make_text_key_recorder(recording, {PK_VERSION, "", "", 0});
  machine.add_observer(recorder.get());
  std::unique_ptr<vpc::MachineObserver> tracer;
  if (trace) {
    tracer = vpc::make_trace_writer("/trace.jsonl");
    machine.add_observer(tracer.get());
  }
  const int status = vpc::run_program(machine, program_entry);
  ended_at = machine.now();
  running = nullptr;
  vpc::page::ended(status);
  return status;
}
