// The command line: CLI11 parses the options; then the script is read, the writers and the
// host are made, and the game runs on a fresh machine. Every fault before the run is reported
// here, on one line that names the option, with kBadCommandLine (kFault when no window can be
// opened).
#include "hosts/cli.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command_line_faults.h"
#include "data_digest.h"
#include "file_options.h"
#include "headless_host.h"
#include "help_text.h"
#include "install_layout.h"
#include "machine/machine.h"
#include "machine/message.h"
#include "player/look.h"
#include "player/screenshot_files.h"
#include "player/settings.h"
#include "player/xdg_dirs.h"
#include "recorders/capture.h"
#include "recorders/key_recorder.h"
#include "recorders/key_script.h"
#include "recorders/ms_format.h"
#include "recorders/save_file.h"
#include "recorders/trace.h"
#include "recorders/video_writer.h"
#include "recorders/wav_writer.h"
#include "render_progress.h"
#include "stop_signals.h"
#include "video_loader.h"
#include "window_loader.h"

namespace {

struct Options {
  std::string data_dir;
  bool headless = false;
  std::string keys;
  std::string record;
  std::string save;
  std::string load;
  std::string capture;
  std::string wav;
  std::string video;
  std::optional<int> video_scale;
  std::optional<std::string> video_look;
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

// --save: the moment the run ended and the keys that led there (those stamped later are the
// next run's). A save that cannot be written makes the run's status a failed write.
int save_run(const vpc::Machine& machine, const std::filesystem::path& path,
             const vpc::Digest& digest, int status) {
  vpc::SaveFile save{PK_VERSION, digest, machine.now(), machine.rerecords(), {}};
  for (const vpc::StampedByte& b : machine.movie()) {
    if (b.stamp < save.time) save.movie.push_back(b);
  }
  try {
    vpc::write_save_file(path, save);
  } catch (const std::runtime_error& fault) {
    return report_fault(std::string("--save ") + fault.what(), vpc::ExitStatus::kWriteFailed);
  }
  return status;
}

// The options, each with a validator that words its faults (command_line_faults.h) and, for an
// option with a value, what that value is ("N, 1 to 16") for the fault of a missing one.
class OptionTable {
 public:
  explicit OptionTable(CLI::App& app) : app_(app) {}

  void text(const std::string& name, std::string& value, const std::string& help,
            const std::string& kind) {
    add(name, value, help, kind, vpc::not_empty(kind));
  }
  void folder(const std::string& name, std::string& value, const std::string& help) {
    add(name, value, help, "DIR", vpc::existing_folder("DIR"));
  }
  void time(const std::string& name, std::string& value, const std::string& help) {
    add(name, value, help, "MS", vpc::time_in_ms("MS"));
  }
  void number(const std::string& name, std::optional<int>& value, const std::string& help,
              const std::string& kind, int low, int high) {
    const std::string words = kind + ", " + std::to_string(low) + " to " + std::to_string(high);
    app_.add_option(name, value, help)->type_name(kind)->check(vpc::whole_number(low, high, words));
    words_[name] = words;
  }
  // Any text, an empty one too ("" is SDL's own choice).
  void name(const std::string& name, std::optional<std::string>& value, const std::string& help,
            const std::string& kind) {
    app_.add_option(name, value, help)->type_name(kind);
    words_[name] = kind;
  }
  void flag(const std::string& name, bool& value, const std::string& help) {
    app_.add_flag(name, value, help)->check(vpc::no_value());
  }

  const vpc::ValueWords& words() const { return words_; }

 private:
  void add(const std::string& name, std::string& value, const std::string& help,
           const std::string& kind, const CLI::Validator& validator) {
    app_.add_option(name, value, help)->type_name(kind)->check(validator);
    words_[name] = kind;
  }

  CLI::App& app_;
  vpc::ValueWords words_;
};

void describe_options(CLI::App& app, OptionTable& table, Options& o) {
  // Every fault is found by the parse and worded by us: an option given twice and an argument
  // that is no option are looked for after it (usage_fault), not thrown by CLI11 in its words.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.allow_extras();
  app.set_help_flag("-h,--help", "show this help and end");
  table.folder("--data", o.data_dir, "read the game's files from DIR (else see Files below)");
  table.flag("--headless", o.headless,
             "no window and no sound device; emulated time as fast as the machine allows");
  table.text("--keys", o.keys,
             "keyboard script (- for standard input): a demo in the window, the only input "
             "headless",
             "FILE");
  table.text("--record", o.record,
             "write every keyboard byte with its time, as a script (- for standard output)",
             "FILE");
  table.text("--save", o.save,
             "when the run ends (--until, Esc, a signal), write a save of that moment", "FILE");
  table.text("--load", o.load,
             "start from a save; the --keys script's keys from the save's moment on", "FILE");
  table.text("--capture", o.capture, "write each new 70 Hz picture as an indexed PNG", "DIR");
  table.text("--wav", o.wav,
             "write the speaker's sound as 16-bit mono 48000 Hz WAV (- for standard output)",
             "FILE");
  table.text("--video", o.video,
             "write the run as a video: .mp4 (H.264, AAC), .webm (VP9, Opus), .gif or .mkv "
             "(lossless)",
             "FILE");
  table.number("--video-scale", o.video_scale,
               "the video's pictures as N times 320x200, nearest neighbour (default 1); with "
               "--video-look, as a window of N times 320x240 shows them",
               "N", 1, vpc::kMaxVideoScale);
  table.name("--video-look", o.video_look,
             "the video's pictures in a look of the window: sharp, pixel-perfect or crt (not "
             "for a GIF)",
             "LOOK");
  table.text("--trace", o.trace,
             "write the virtual PC's events as JSON lines (- for standard output)", "FILE");
  table.time("--until", o.until,
             "end the run at emulated time MS (decimals allowed) with status 3");
  table.number("--scale", o.player.scale,
               "window size as N times 320x240, N from 1 to " + std::to_string(vpc::kMaxScale), "N",
               1, vpc::kMaxScale);
  table.flag("--fullscreen", o.fullscreen, "start full screen");
  table.flag("--windowed", o.windowed, "start in a window (over the settings file)");
  table.flag("--no-aspect", o.no_aspect, "show square pixels, 320x200 per scale step");
  table.name("--renderer", o.player.renderer, "SDL's render driver (opengl, software...)", "NAME");
  table.number("--volume", o.player.volume,
               "sound card volume, 0 to 100 percent of the original level (default 100)", "PERCENT",
               0, 100);
  table.flag("--mute", o.mute, "start with the sound card muted");
  app.set_version_flag("--version", std::string("palette-knight ") + PK_VERSION,
                       "show the version and end");
  app.footer(vpc::help_footer());
}

// The window's settings: the settings file's, with what the command line says over them. Each
// faulty line gives a warning, and none stops the game.
vpc::WindowOptions window_options(const Options& o, const std::filesystem::path& data_folder,
                                  const vpc::Digest& data_digest) {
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
  if (!read.write_back) options.settings_file.reset();
  options.player = std::move(read.settings);
  vpc::apply_command_line(options.player, command_line);
  options.scale = options.player.scale;
  options.fullscreen = options.player.fullscreen;
  options.aspect = options.player.aspect;
  options.screenshot_folder = vpc::screenshot_folder(options.player.screenshot_folder, env);
  if (const auto data = vpc::data_home(env))
    options.slot_folder = *data / "palette-knight" / "saves";
  options.program_version = PK_VERSION;
  options.data_digest = data_digest;
  options.data_folder = data_folder;
  return options;
}

// A movie made by another version or with other data may replay another way: each is said
// once, as a save's refusal words it, with the movie's value and this run's (digests cut
// short unless they begin alike).
void warn_of_another_making(const std::string& script_name, const vpc::MovieHeader& movie,
                            const std::string& data_digest) {
  const std::string ending = "; it may replay differently";
  if (!movie.version.empty() && movie.version != PK_VERSION) {
    vpc::print_message("--keys " + script_name + ": recorded by version " + movie.version +
                       ", this is " + PK_VERSION + ending);
  }
  if (!movie.data_sha256.empty() && movie.data_sha256 != data_digest) {
    constexpr size_t kShortDigest = 12;
    const bool begin_alike =
        movie.data_sha256.compare(0, kShortDigest, data_digest, 0, kShortDigest) == 0;
    const auto shown = [&](const std::string& digest) {
      return begin_alike ? digest : digest.substr(0, kShortDigest);
    };
    vpc::print_message("--keys " + script_name + ": recorded with other data files (sha256 " +
                       shown(movie.data_sha256) + ", this data " + shown(data_digest) + ")" +
                       ending);
  }
}

// The first fault of the files the options name, checked before anything is opened (opening
// truncates): standard output named twice, two options naming one file (the script read from
// standard input included), an output over one of the game's data files or inside the capture
// folder, or an output that cannot be written.
std::string output_overlap_fault(const Options& o, const std::filesystem::path& data_folder,
                                 std::span<const vpc::RequiredFile> data_files) {
  std::vector<vpc::NamedFile> files;
  std::vector<vpc::NamedFile> outputs;
  const std::string keys = o.keys == "-" ? "/dev/stdin" : o.keys;
  for (auto [option, path] : {std::pair{"--keys", &keys}, std::pair{"--load", &o.load},
                              std::pair{"--save", &o.save}, std::pair{"--record", &o.record},
                              std::pair{"--capture", &o.capture}, std::pair{"--wav", &o.wav},
                              std::pair{"--video", &o.video}, std::pair{"--trace", &o.trace}}) {
    if (path->empty()) continue;
    files.push_back({option, *path});
    if (path != &keys && path != &o.load && path != &o.capture) outputs.push_back({option, *path});
  }
  const vpc::NamedFile* to_standard_output = nullptr;
  for (const vpc::NamedFile& output : outputs) {
    if (output.path != "/dev/stdout") continue;
    if (to_standard_output != nullptr)
      return to_standard_output->option + " and " + output.option + " both name standard output";
    to_standard_output = &output;
  }
  std::string fault = vpc::same_file_fault(files);
  if (!fault.empty()) return fault;
  std::vector<std::string> data_names;
  for (const vpc::RequiredFile& file : data_files) data_names.push_back(file.name);
  fault = vpc::data_file_fault(outputs, data_folder, data_names);
  if (!fault.empty()) return fault;
  if (!o.capture.empty()) fault = vpc::capture_folder_fault(outputs, o.capture);
  if (!fault.empty()) return fault;
  for (const vpc::NamedFile& output : outputs) {
    fault = vpc::output_fault(output.path);
    if (!fault.empty()) return output.option + " " + fault;
  }
  return "";
}

int parse_and_run(int argc, char** argv, void (*entry)(),
                  std::span<const vpc::RequiredFile> data_files) {
  CLI::App app{
      "Palette Knight: a small side-view action game in the style of an early-1990s DOS game,\n"
      "on a virtual PC of its own.",
      "palette-knight"};
  Options o;
  OptionTable table(app);
  describe_options(app, table, o);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here too: CLI11 prints them on standard output, status 0.
    if (error.get_exit_code() == 0) return app.exit(error);
    return report_fault(vpc::parse_fault(app, error, table.words()),
                        vpc::ExitStatus::kBadCommandLine);
  }
  const std::string usage = vpc::usage_fault(app);
  if (!usage.empty()) return report_fault(usage, vpc::ExitStatus::kBadCommandLine);
  if (!o.video.empty() && !vpc::video_name_fault(o.video).empty())
    return report_fault("--video " + vpc::video_name_fault(o.video),
                        vpc::ExitStatus::kBadCommandLine);
  if (o.video_scale && o.video.empty())
    return report_fault("--video-scale needs --video", vpc::ExitStatus::kBadCommandLine);
  vpc::VideoPictures video_pictures{o.video_scale.value_or(1), std::nullopt};
  if (o.video_look) {
    if (o.video.empty())
      return report_fault("--video-look needs --video", vpc::ExitStatus::kBadCommandLine);
    video_pictures.look = vpc::look_by_name(*o.video_look);
    if (!video_pictures.look)
      return report_fault(
          "--video-look " + *o.video_look + ": not a look; it is sharp, pixel-perfect or crt",
          vpc::ExitStatus::kBadCommandLine);
    const std::string fault = vpc::video_look_fault(o.video, video_pictures);
    if (!fault.empty()) return report_fault("--video " + fault, vpc::ExitStatus::kBadCommandLine);
  }
  // Checked by its validator already.
  const std::optional<vpc::Ticks> until = o.until.empty() ? std::nullopt : vpc::parse_ms(o.until);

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

  // "-" is standard input for the script and standard output for an output.
  for (std::string* output : {&o.trace, &o.record, &o.wav}) {
    if (*output == "-") *output = "/dev/stdout";
  }
  const std::string overlap = output_overlap_fault(o, data_folder, data_files);
  if (!overlap.empty()) return report_fault(overlap, vpc::ExitStatus::kBadCommandLine);

  // Every input and output is opened here, before the game starts; a fault names the option,
  // as in "--keys x: cannot open (No such file or directory)".
  const auto open = [](const char* option, const auto& opener) {
    try {
      return opener();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& fault) {
      throw vpc::MachineStop(vpc::ExitStatus::kBadCommandLine,
                             std::string(option) + " " + fault.what());
    } catch (const vpc::MachineStop& stop) {
      throw vpc::MachineStop(vpc::ExitStatus::kBadCommandLine,
                             std::string(option) + " " + stop.message);
    }
  };
  vpc::KeyScript script;
  std::optional<vpc::SaveFile> loaded;
  // The data's digest, read from every data file only when a save, a movie or the window's
  // slots name it.
  std::optional<vpc::Digest> known_digest;
  const auto digest = [&]() -> const vpc::Digest& {
    if (!known_digest) known_digest = vpc::data_digest(data_folder, data_files);
    return *known_digest;
  };
  std::vector<std::unique_ptr<vpc::MachineObserver>> writers;
  // The capture folder first: making it truncates nothing.
  std::unique_ptr<vpc::MachineObserver> capture;
  try {
    if (!o.keys.empty()) script = open("--keys", [&] { return vpc::load_key_script(o.keys); });
    if (!o.load.empty()) {
      try {
        loaded = vpc::read_save_file(o.load, PK_VERSION, digest());
      } catch (const vpc::SaveFileError& fault) {
        throw vpc::MachineStop(vpc::ExitStatus::kBadCommandLine,
                               std::string("--load ") + fault.what());
      }
      if (until && *until < loaded->time) {
        throw vpc::MachineStop(vpc::ExitStatus::kBadCommandLine,
                               "--until " + o.until + " is before the save's moment (" +
                                   vpc::format_ms(loaded->time, vpc::kExactMsDecimals) + " ms)");
      }
    }
    if (!o.capture.empty())
      capture = open("--capture", [&] { return vpc::make_capture_writer(o.capture); });
  } catch (const vpc::MachineStop& stop) {
    return report_fault(stop.message, vpc::ExitStatus::kBadCommandLine);
  }
  if (script.header)
    warn_of_another_making(o.keys == "-" ? "standard input" : o.keys, *script.header,
                           vpc::hex(digest()));

  // The host before the files: a window that cannot start leaves every output as it was.
  vpc::catch_stop_signals();
  std::unique_ptr<vpc::Host> host;
  try {
    host = o.headless ? vpc::make_headless_host()
                      : vpc::load_window_host(window_options(o, data_folder, digest()));
  } catch (const vpc::MachineStop& stop) {
    vpc::print_message(stop.message);
    return stop.status;
  }

  // The recording's header: this program, the data it reads and the save it starts from.
  const vpc::MovieHeader movie{PK_VERSION, o.record.empty() ? "" : vpc::hex(digest()), o.load, 0};

  // Opening empties a file: each was tried above.
  try {
    if (!o.trace.empty())
      writers.push_back(open("--trace", [&] { return vpc::make_trace_writer(o.trace); }));
    if (!o.record.empty())
      writers.push_back(open("--record", [&] {
        return vpc::make_key_recorder(o.record, movie, loaded ? loaded->time : 0);
      }));
    if (capture) writers.push_back(std::move(capture));
    if (!o.wav.empty())
      writers.push_back(open("--wav", [&] { return vpc::make_wav_writer(o.wav); }));
    if (!o.video.empty()) {
      writers.push_back(
          open("--video", [&] { return vpc::load_video_writer(o.video, video_pictures); }));
    }
  } catch (const vpc::MachineStop& stop) {
    return report_fault(stop.message, vpc::ExitStatus::kBadCommandLine);
  }

  // A headless video shows its progress on a terminal; the line is wiped before the writers
  // finish, so that what they say stands on a line of its own.
  if (o.headless && !o.video.empty()) {
    if (auto progress = vpc::make_render_progress(2, until))
      writers.insert(writers.begin(), std::move(progress));
  }

  vpc::Machine machine(data_folder, host.get());
  for (const auto& writer : writers) machine.add_observer(writer.get());
  if (until) machine.set_until(*until);
  // A save's movie is replayed unseen up to its moment, and the script goes on from there.
  if (loaded) {
    machine.replay_until(loaded->time);
    for (const vpc::StampedByte& b : loaded->movie) machine.queue_key(b.stamp, b.byte);
  }
  for (const vpc::ScriptedByte& b : script.bytes) {
    if (!loaded || b.stamp >= loaded->time) machine.queue_key(b.stamp, b.byte);
  }
  const int status = vpc::run_program(machine, entry);
  if (o.save.empty()) return status;
  return save_run(machine, o.save, digest(), status);
}

}  // namespace

// Memory that cannot be had before the run (the machine's own, the writers' buffers) ends it
// with one line; during the run the machine says the same.
int host_main(int argc, char** argv, void (*entry)(),
              std::span<const vpc::RequiredFile> data_files) {
  try {
    return parse_and_run(argc, argv, entry, data_files);
  } catch (const std::bad_alloc&) {
    return report_fault("out of memory", vpc::ExitStatus::kFault);
  }
}
