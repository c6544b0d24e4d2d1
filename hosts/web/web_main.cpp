// Palette Knight in a browser page: the game on a fresh machine with the web host, the data
// packed at /data, every key recorded for the page's download link, and with "--trace" (the
// page's ?trace) the machine's events in /trace.jsonl for the tests. The settings kept in the
// browser's storage come as "--volume N", "--mute", "--no-pause-on-focus-loss" and
// "--key-settings LINES" (the Keys panel's entries, as the lines of a [keys] section); a game
// started from a quick-save slot kept there as "--load FILE --slot N" (the page has written
// the slot's save file into FILE). The page calls the exports below directly at any moment,
// also while the game sleeps (they never sleep themselves).
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data_files.h"
#include "game/program.h"
#include "hosts/data_digest.h"
#include "machine/machine.h"
#include "machine/message.h"
#include "recorders/key_recorder.h"
#include "recorders/ms_format.h"
#include "recorders/save_file.h"
#include "recorders/trace.h"
#include "web_host.h"
#include "web_page.h"

namespace {

constexpr const char* kDataFolder = "/data";
// Where the page puts a save file the player uploads, for pk_check_upload.
constexpr const char* kUploadFile = "/upload.pks";

std::string recording;
const vpc::Machine* running = nullptr;  // while the game runs
vpc::Ticks ended_at = 0;                // once it has ended
vpc::Digest data_digest{};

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

// Whether the file uploaded into kUploadFile is a save this page can start from: "" when it
// is, else the one line that says why not, as --load says it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pk_check_upload() {
  static std::string fault;
  fault.clear();
  try {
    vpc::read_save_file(kUploadFile, PK_VERSION, data_digest);
  } catch (const vpc::SaveFileError& refused) {
    fault = refused.what();
  }
  return fault.c_str();
}

int main(int argc, char** argv) {
  bool trace = false;
  vpc::PlayerSettings settings;
  std::string load;
  std::string key_lines;
  int slot = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--trace") trace = true;
    if (arg == "--mute") settings.mute = true;
    if (arg == "--no-pause-on-focus-loss") settings.pause_on_focus_loss = false;
    if (arg == "--volume" && i + 1 < argc)
      settings.volume = std::clamp(std::atoi(argv[++i]), 0, 100);
    if (arg == "--load" && i + 1 < argc) load = argv[++i];
    if (arg == "--slot" && i + 1 < argc) slot = std::atoi(argv[++i]);
    if (arg == "--key-settings" && i + 1 < argc) key_lines = argv[++i];
  }
  // A stored entry the page cannot take is said in one line and left out.
  std::vector<std::string> key_faults;
  vpc::PageKeySettings keys(key_lines, key_faults);
  for (const std::string& fault : key_faults) vpc::print_message("keys: " + fault);
  std::vector<vpc::RequiredFile> required;
  for (const DataFile& file : data_files)
    required.push_back({file.name, file.bytes, file.read_exactly});
  data_digest = vpc::data_digest(kDataFolder, required);
  // A save that cannot be loaded is said in one line, and the game starts from power-on.
  std::optional<vpc::SaveFile> loaded;
  if (!load.empty()) {
    try {
      loaded = vpc::read_save_file(load, PK_VERSION, data_digest);
    } catch (const vpc::SaveFileError& fault) {
      vpc::print_message(fault.what());
    }
  }
  const std::string start_save = loaded ? "slot-" + std::to_string(slot + 1) + ".pks" : "";
  const std::unique_ptr<vpc::Host> host = vpc::make_web_host(
      std::move(settings), std::move(keys), {PK_VERSION, data_digest, loaded ? slot : -1});
  vpc::Machine machine(kDataFolder, host.get());
  running = &machine;
  // The recording's header does not name the data (the page's recording is compared with a
  // native one but for that line); a game from a save is recorded from the save's moment.
  const std::unique_ptr<vpc::MachineObserver> recorder = vpc::make_text_key_recorder(
      recording, {PK_VERSION, "", start_save, 0}, loaded ? loaded->time : 0);
  machine.add_observer(recorder.get());
  std::unique_ptr<vpc::MachineObserver> tracer;
  if (trace) {
    tracer = vpc::make_trace_writer("/trace.jsonl");
    machine.add_observer(tracer.get());
  }
  if (loaded) {
    machine.replay_until(loaded->time);
    for (const vpc::StampedByte& b : loaded->movie) machine.queue_key(b.stamp, b.byte);
  }
  const int status = vpc::run_program(machine, program_entry);
  ended_at = machine.now();
  running = nullptr;
  vpc::page::ended(status);
  return status;
}
