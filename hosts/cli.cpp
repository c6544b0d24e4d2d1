// The command line: CLI11 parses the options; then the script is read, the writers and the
// host are made, and the game runs on a fresh machine. Every fault before the run is reported
// here, on one line, with kBadCommandLine (kFault when no window can be opened).
#include "hosts/cli.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_options.h"
#include "headless_host.h"
#include "help_text.h"
#include "install_layout.h"
#include "machine/machine.h"
#include "machine/message.h"
#include "player/screenshot_files.h"
#include "player/settings.h"
#include "recorders/capture.h"
#include "recorders/key_recorder.h"
#include "recorders/key_script.h"
#include "recorders/ms_format.h"
#include "recorders/trace.h"
#include "recorders/wav_writer.h"
#include "stop_signals.h"
#include "window_loader.h"

namespace {

struct Options {
  std::string data_dir;
  bool headless = false;
  std::string keys;
  std::string record;
  std::string capture;
  std::string wav;
  std::string trace;
  std::string until;
  vpc::CommandLineSettings player;  // over the settings file
  bool fullscreen = false;
  bool windowed = false;
  bool no_aspect = false;
  bool mute = false;
};

int report_fault(const std::string& message, vpc::ExitStatus status) {
  vpc::print_message(message);
  return vpc::code(status);
}

// An option given with an empty value ('') is a mistake, never a way to leave it out.
const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("an empty value") : ""; },
    "");

// A text value named by its kind (DIR, FILE, MS), never given empty.
void add_text_option(CLI::App& app, const std::string& name, std::string& value,
                     const std::string& help, const std::string& kind) {
  app.add_option(name, value, help)->type_name(kind)->check(kNotEmpty);
}

void describe_options(CLI::App& app, Options& o) {
  add_text_option(app, "--data", o.data_dir,
                  "read the game's files from DIR (else see Files below)", "DIR");
  app.add_flag("--headless", o.headless,
               "no window and no sound device; emulated time as fast as the machine allows");
  add_text_option(
      app, "--keys", o.keys,
      "keyboard script (- for standard input): a demo in the window, the only input headless",
      "FILE");
  add_text_option(app, "--record", o.record, "write every keyboard byte with its time, as a script",
                  "FILE");
  add_text_option(app, "--capture", o.capture, "write each new 70 Hz picture as an indexed PNG",
                  "DIR");
  add_text_option(app, "--wav", o.wav, "write the speaker's sound as 16-bit mono 48000 Hz WAV",
                  "FILE");
  add_text_option(app, "--trace", o.trace, "write the virtual PC's events as JSON lines", "FILE");
  add_text_option(app, "--until", o.until, "end the run at emulated time MS with status 3", "MS");
  app.add_option("--scale", o.player.scale, "window size as a multiple of 320x240")
      ->type_name("N")
      ->check(CLI::Range(1, vpc::kMaxScale));
  app.add_flag("--fullscreen", o.fullscreen, "start full screen");
  app.add_flag("--windowed", o.windowed, "start in a window (over the settings file)");
  app.add_flag("--no-aspect", o.no_aspect, "show square pixels, 320x200 per scale step");
  app.add_option("--renderer", o.player.renderer, "SDL's render driver (opengl, software...)")
      ->type_name("NAME");
  app.add_option("--volume", o.player.volume, "sound card volume in percent (default 100)")
      ->type_name("PERCENT")
      ->check(CLI::Range(0, 100));
  app.add_flag("--mute", o.mute, "start with the sound card muted");
  app.set_version_flag("--version", std::string("palette-knight ") + PK_VERSION);
  app.footer(vpc::help_footer());
}

// The window's settings: the settings file's, with what the command line says over them. Each
// faulty line gives a warning, and none stops the game.
vpc::WindowOptions window_options(const Options& o) {
  const vpc::Environment env = vpc::process_environment();
  vpc::CommandLineSettings command_line = o.player;
  if (o.fullscreen || o.windowed) command_line.fullscreen = o.fullscreen;
  if (o.no_aspect) command_line.aspect = false;
  if (o.mute) command_line.mute = true;
  vpc::WindowOptions options;
  options.settings_file = vpc::settings_path(env);
  vpc::SettingsRead read;
  if (options.settings_file) read = vpc::read_settings_file(*options.settings_file);
  for (const std::string& warning : read.warnings) vpc::print_message(warning);
  options.player = std::move(read.settings);
  vpc::apply_command_line(options.player, command_line);
  options.scale = options.player.scale;
  options.fullscreen = options.player.fullscreen;
  options.aspect = options.player.aspect;
  options.screenshot_folder = vpc::screenshot_folder(options.player.screenshot_folder, env);
  return options;
}

}  // namespace

int host_main(int argc, char** argv, void (*entry)(),
              std::span<const vpc::RequiredFile> data_files) {
  CLI::App app{
      "Palette Knight: a small side-view action game in the style of an early-1990s DOS game,\n"
      "on a virtual PC of its own.",
      "palette-knight"};
  Options o;
  describe_options(app, o);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here too: CLI11 prints them on standard output, status 0.
    if (error.get_exit_code() == 0) return app.exit(error);
    return report_fault(std::string(error.what()) + " (see --help)",
                        vpc::ExitStatus::kBadCommandLine);
  }
  std::error_code no_folder;
  if (!o.data_dir.empty() && !std::filesystem::is_directory(o.data_dir, no_folder)) {
    return report_fault("--data: '" + o.data_dir + "' is not a folder",
                        vpc::ExitStatus::kBadCommandLine);
  }
  std::optional<vpc::Ticks> until;
  if (!o.until.empty()) {
    until = vpc::parse_ms(o.until);
    if (!until)
      return report_fault("--until: '" + o.until + "' is not a time in ms",
                          vpc::ExitStatus::kBadCommandLine);
  }

  // The data is checked before any file is written or a window opens.
  std::filesystem::path data_folder;
  try {
    vpc::DataSearch search{std::nullopt, ".", vpc::installed_data_folder(vpc::program_folder())};
    if (!o.data_dir.empty()) search.given = o.data_dir;
    data_folder = vpc::find_data_folder(search, data_files);
  } catch (const vpc::MachineStop& stop) {
    vpc::print_message(stop.message);
    return stop.status;
  }

  // Checked before any output is opened (opening truncates).
  std::vector<vpc::NamedFile> files;
  for (auto [option, path] : {std::pair{"--keys", &o.keys}, std::pair{"--record", &o.record},
                              std::pair{"--capture", &o.capture}, std::pair{"--wav", &o.wav},
                              std::pair{"--trace", &o.trace}}) {
    if (!path->empty()) files.push_back({option, *path});
  }
  const std::string overlap = vpc::same_file_fault(files);
  if (!overlap.empty()) return report_fault(overlap, vpc::ExitStatus::kBadCommandLine);
  for (const std::string* output : {&o.trace, &o.record, &o.wav}) {
    if (output->empty()) continue;
    const std::string fault = vpc::output_fault(*output);
    if (!fault.empty()) return report_fault(fault, vpc::ExitStatus::kBadCommandLine);
  }

  // Every output is opened here, before the game starts.
  std::vector<vpc::ScriptedByte> script;
  std::vector<std::unique_ptr<vpc::MachineObserver>> writers;
  try {
    if (!o.keys.empty()) script = vpc::load_key_script(o.keys);
    // The capture folder first: making it truncates nothing, while the files opened after it
    // are emptied at once.
    std::unique_ptr<vpc::MachineObserver> capture;
    if (!o.capture.empty()) capture = vpc::make_capture_writer(o.capture);
    if (!o.trace.empty()) writers.push_back(vpc::make_trace_writer(o.trace));
    if (!o.record.empty()) writers.push_back(vpc::make_key_recorder(o.record));
    if (capture) writers.push_back(std::move(capture));
    if (!o.wav.empty()) writers.push_back(vpc::make_wav_writer(o.wav));
  } catch (const std::exception& fault) {
    return report_fault(fault.what(), vpc::ExitStatus::kBadCommandLine);
  } catch (const vpc::MachineStop& stop) {
    return report_fault(stop.message, vpc::ExitStatus::kBadCommandLine);
  }

  vpc::catch_stop_signals();
  std::unique_ptr<vpc::Host> host;
  try {
    host = o.headless ? vpc::make_headless_host() : vpc::load_window_host(window_options(o));
  } catch (const vpc::MachineStop& stop) {
    vpc::print_message(stop.message);
    return stop.status;
  }

  vpc::Machine machine(data_folder, host.get());
  for (const auto& writer : writers) machine.add_observer(writer.get());
  if (until) machine.set_until(*until);
  for (const vpc::ScriptedByte& b : script) machine.queue_key(b.stamp, b.byte);
  return vpc::run_program(machine, entry);
}
