// The command line with the headless host: exit statuses, the trace's exact text, and a
// recording that replays to the very same interrupt steps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

using testing::read_file;
using testing::run_command_line;
using testing::write_file;

// Returns once a key arrives, which gives exit status 0. With no key left in the script the wait
// cannot end, and the run stops with status 4.
void waits_for_a_key() {
  bios_video_interrupt(0x13);
  wait_key();
}

// Has no end of its own, so --until must stop it. With 120.5 ms the limit falls inside the third
// wait, which spans 100 to 150 ms, and the status is 3.
void runs_for_ever() {
  while (true) wait_ms(50);
}

// Status -1 comes out as 255, so a 255 in the tables below proves that the command line was
// accepted and the game ran.
void quits() {
  exit_program(-1);
}

// The test points --data at a folder without this file, so the open itself fails and stops the run
// with status 1.
void opens_a_missing_file() {
  open_file("logo.pcx", "rb");
}

// GoogleTest builds a new fixture object for each test, so no test sees files that another one
// left in its folder.
class HostMain : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (folder / name).string(); }
  testing::ScratchFolder folder;
};

TEST_F(HostMain, ExitStatusesAndTheirMessages) {
  write_file(folder / "keys.txt", "5 1e\n");
  write_file(folder / "bad.txt", "5 1e\n4 9e\n");
  struct Case {
    std::vector<std::string> args;
    void (*entry)();
    int status;
    std::string stderr_text;
  };
  const Case cases[] = {
      {{"--headless", "--keys", path("keys.txt")}, waits_for_a_key, 0, ""},
      {{"--headless"},
       waits_for_a_key,
       4,
       "palette-knight: keyboard script used up while waiting for a key\n"},
      {{"--headless", "--until", "120.5"}, runs_for_ever, 3, ""},
      {{"--headless"}, quits, 255, ""},
      {{"--headless", "--data", folder.path().string()},
       opens_a_missing_file,
       1,
       "palette-knight: logo.pcx: cannot open (No such file or directory)\n"},
      {{"--headless", "--keys", path("bad.txt")},
       quits,
       2,
       "palette-knight: --keys {keys}:2: time 4 is before the previous line's 5\n"},
      {{"--headless", "--until", "soon"},
       quits,
       2,
       "palette-knight: --until soon: not a time in ms\n"},
      {{"--help"}, quits, 0, ""},
      {{"--version"}, quits, 0, ""},
  };
  for (const Case& c : cases) {
    // The last argument is enough to tell the cases apart in a failure report.
    SCOPED_TRACE(c.args.back());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line(c.args, c.entry), c.status);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::string expected = c.stderr_text;
    const size_t at = expected.find("{keys}");
    // The 6 is the length of "{keys}", the placeholder that stands for the script's path in the
    // expected message.
    if (at != std::string::npos) expected.replace(at, 6, path("bad.txt"));
    EXPECT_EQ(err, expected);
    if (c.args[0] == "--version") {
      // PK_VERSION is a string literal joined to its neighbours at compile time, so the whole
      // output is compared.
      EXPECT_EQ(out, "palette-knight " PK_VERSION "\n");
    }
    if (c.args[0] == "--help") {
      EXPECT_NE(out.find("--capture"), std::string::npos);
      // Value names without CLI11's type and range, the range in the option's own text.
      EXPECT_NE(out.find("\n  --scale N  "), std::string::npos) << out;
      EXPECT_NE(out.find("N from 1 to 16"), std::string::npos) << out;
      EXPECT_NE(out.find("\n  --volume PERCENT  "), std::string::npos) << out;
      EXPECT_EQ(out.find(":INT"), std::string::npos) << out;
      EXPECT_EQ(out.find(" in ["), std::string::npos) << out;
      // The newline and two spaces require each status to begin a line of its own, so a digit
      // elsewhere in the help text cannot satisfy the check.
      for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  255 "}) {
        EXPECT_NE(out.find(status), std::string::npos) << "--help lists exit status" << status;
      }
    }
  }
}

// A global because the game's entry is a plain function pointer and cannot carry state. Each run
// must reset it first, or a refused run would seem to have started.
bool game_started;

// Sets the flag before touching the machine, so even a run that fails later counts as started.
void marks_the_start_and_waits_for_a_key() {
  game_started = true;
  bios_video_interrupt(0x13);
  wait_key();
}

// Outputs are opened before the game starts, refused when two options name one file, and
// every write is checked: a failed one ends the run with status 5, never 0.
TEST_F(HostMain, OutputsAndOptionValuesThatCannotBeUsed) {
  write_file(folder / "keys.txt", "5 1e\n");
  write_file(folder / "plain.txt", "");
  std::filesystem::create_directory(folder / "folder");
  const std::string keys = path("keys.txt");
  // The folder "nowhere" is never made, so a file in it cannot be created.
  const std::string nowhere = path("nowhere/out");
  struct Case {
    std::vector<std::string> args;
    int status;
    bool started;
    std::string stderr_text;
  };
  // The device /dev/full opens normally and fails on writing, so those runs start and end with 5.
  // The faults found beforehand give 2 with no start. The spelling "/./keys.txt" must still be
  // recognised as the script, while /dev/null may be named twice.
  const Case cases[] = {
      {{"--trace", "/dev/full"},
       5,
       true,
       "palette-knight: /dev/full: cannot write (No space left on device)\n"},
      {{"--record", "/dev/full"},
       5,
       true,
       "palette-knight: /dev/full: cannot write (No space left on device)\n"},
      {{"--wav", "/dev/full"},
       5,
       true,
       "palette-knight: /dev/full: cannot write (No space left on device)\n"},
      {{"--wav", nowhere},
       2,
       false,
       "palette-knight: --wav " + nowhere + ": cannot write (No such file or directory)\n"},
      {{"--wav", path("folder")},
       2,
       false,
       "palette-knight: --wav " + path("folder") + ": cannot write (Is a directory)\n"},
      {{"--trace", nowhere},
       2,
       false,
       "palette-knight: --trace " + nowhere + ": cannot write (No such file or directory)\n"},
      {{"--capture", path("plain.txt")},
       2,
       false,
       "palette-knight: --capture " + path("plain.txt") + ": not a folder\n"},
      {{"--trace", path("same"), "--wav", path("same")},
       2,
       false,
       "palette-knight: --wav and --trace name the same file '" + path("same") + "'\n"},
      {{"--record", keys},
       2,
       false,
       "palette-knight: --keys and --record name the same file '" + keys + "'\n"},
      {{"--record", folder.path().string() + "/./keys.txt"},
       2,
       false,
       "palette-knight: --keys and --record name the same file '" + folder.path().string() +
           "/./keys.txt'\n"},
      {{"--trace", "/dev/null", "--wav", "/dev/null"}, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    // The script comes first in each run, so the --record cases collide with a file that is
    // already in use for reading.
    std::vector<std::string> args = {"--headless", "--keys", keys};
    args.insert(args.end(), c.args.begin(), c.args.end());
    game_started = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line(args, marks_the_start_and_waits_for_a_key), c.status);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderr_text);
    EXPECT_EQ(game_started, c.started);
  }
  // Several cases name the script as an output, and opening it for writing would have emptied it.
  EXPECT_EQ(read_file(folder / "keys.txt"), "5 1e\n") << "the script was not written over";
}

// No output may write over a data file, the script (read from standard input too), another
// output through a link that leads to nothing yet, or a name inside the capture folder; "-" is
// standard output, which only one output may name.
TEST_F(HostMain, OutputsThatWouldWriteOverAnotherFileAreRefused) {
  namespace fs = std::filesystem;
  const fs::path data = folder / "data";
  fs::create_directories(data);
  // The file on disk is in capitals while the required name and the --trace path are in small
  // letters, so the refusal has to match names without regard to case.
  write_file(data / "LOGO.PCX", "picture");
  write_file(folder / "keys.txt", "5 1e\n");
  fs::create_symlink(data / "LOGO.PCX", folder / "to-logo");
  // The target is relative and does not exist yet. Writing through the link would create newfile,
  // so the two names must be seen as one file although neither can be opened.
  fs::create_symlink("newfile", folder / "dangle");
  fs::create_directories(folder / "shots");
  // Asks for 4 bytes and the file has 7, so the data folder is accepted and the run gets as far as
  // checking its outputs.
  const vpc::RequiredFile data_files[] = {{"logo.pcx", 4, false}};
  const std::string logo = (data / "logo.pcx").string();
  const std::string shot = path("shots/000005-00000557.png");
  struct Case {
    std::vector<std::string> args;
    bool keys_from_standard_input;
    std::string stderr_text;
  };
  // The paths inside the capture folder do not exist, and one lies in a subfolder that was never
  // made, so the refusal has to come from the path itself.
  const Case cases[] = {
      {{"--trace", logo}, false, "--trace names the game's data file '" + logo + "'"},
      {{"--wav", path("to-logo")},
       false,
       "--wav names the game's data file '" + path("to-logo") + "'"},
      {{"--trace", path("dangle"), "--wav", path("newfile")},
       false,
       "--wav and --trace name the same file '" + path("dangle") + "'"},
      {{"--record", path("keys.txt")},
       true,
       "--keys and --record name the same file '" + path("keys.txt") + "'"},
      {{"--capture", path("shots"), "--trace", shot},
       false,
       "--trace names a file inside the capture folder '" + path("shots") + "'"},
      {{"--capture", path("shots"), "--record", path("shots/sub/keys.txt")},
       false,
       "--record names a file inside the capture folder '" + path("shots") + "'"},
      {{"--trace", "-", "--record", "-"}, false, "--record and --trace both name standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    // This test calls host_main directly to hand it the required files, so it must supply the
    // program name as the first argument itself.
    std::vector<std::string> args = {
        "palette-knight", "--headless", "--data",
        data.string(),    "--keys",     c.keys_from_standard_input ? "-" : path("keys.txt")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not be changed or resized until
    // host_main has returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    // Keeps a copy of the real standard input, which is put back after the run so that later cases
    // and tests do not read the script.
    const int saved_input = ::dup(0);
    const int script = ::open(path("keys.txt").c_str(), O_RDONLY);
    ASSERT_GE(script, 0);
    // Standard input becomes the script file itself, so "-" and --record with that path refer to
    // one file, though the two arguments have nothing in common as text.
    if (c.keys_from_standard_input) ::dup2(script, 0);
    game_started = false;
    ::testing::internal::CaptureStderr();
    const int status = host_main(static_cast<int>(argv.size()), argv.data(),
                                 marks_the_start_and_waits_for_a_key, data_files);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::dup2(saved_input, 0);
    ::close(saved_input);
    ::close(script);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(said, "palette-knight: " + c.stderr_text + "\n");
    EXPECT_FALSE(game_started);
  }
  // The refusals must come before any opening: the old contents are intact, the link's target was
  // not created and no picture was written.
  EXPECT_EQ(read_file(data / "LOGO.PCX"), "picture");
  EXPECT_EQ(read_file(folder / "keys.txt"), "5 1e\n");
  EXPECT_FALSE(fs::exists(folder / "newfile"));
  EXPECT_TRUE(fs::is_empty(folder / "shots"));
}

// "-" names standard output for an output, as it names standard input for the script.
TEST_F(HostMain, ADashWritesTheOutputOnStandardOutput) {
  write_file(folder / "keys.txt", "5 1e\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_command_line({"--headless", "--keys", path("keys.txt"), "--trace", "-"},
                             marks_the_start_and_waits_for_a_key),
            0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Mode 19 is the 0x13 that the entry function sets, written in decimal. It and the exit line
  // show that the trace reached standard output from start to end.
  EXPECT_NE(out.find("{\"t\":0,\"ev\":\"mode\",\"mode\":19}\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"ev\":\"exit\",\"status\":0}\n"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(folder / "-"));
}

// A refused output costs no other output its old contents: every output file is tried before
// any is opened (opening truncates), a capture folder refused after them truncates nothing, and
// a window that cannot start (no display) is found out before any output is opened.
TEST_F(HostMain, ARefusedOutputLeavesTheOthersAsTheyWere) {
  write_file(folder / "keys.txt", "5 1e\n");
  write_file(folder / "plain.txt", "");
  const std::string nowhere = path("nowhere/out");
  struct Case {
    // Option and path alternate, so index 1 is the first path and index 3 the second.
    std::vector<std::string> outputs;  // the first names a file that must keep its contents
    bool headless;
    int status;
  };
  // In the headless cases the second output is the one refused. In the windowed cases both outputs
  // are usable and it is the missing display that ends the run, with status 1.
  const Case cases[] = {
      {{"--trace", path("old.trace"), "--wav", nowhere}, true, 2},
      {{"--record", path("old.record"), "--trace", nowhere}, true, 2},
      {{"--wav", path("old.wav"), "--record", nowhere}, true, 2},
      {{"--trace", path("old.trace"), "--capture", path("plain.txt")}, true, 2},
      {{"--trace", path("old.trace"), "--record", path("old.record")}, false, 1},
      {{"--wav", path("old.wav"), "--record", path("old.record")}, false, 1},
  };
  // Copied before the variable is removed, since the pointer from getenv need not stay valid after
  // unsetenv.
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputs[0] + " " + c.outputs[2]);
    // Written again for each case, because file names recur and damage done in one case must not
    // carry over to the next.
    write_file(c.outputs[1], "kept\n");
    if (!c.headless) write_file(c.outputs[3], "kept too\n");
    std::vector<std::string> args = {"--keys", path("keys.txt")};
    if (c.headless) args.push_back("--headless");
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    ::testing::internal::CaptureStderr();
    game_started = false;
    EXPECT_EQ(run_command_line(args, marks_the_start_and_waits_for_a_key), c.status);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(game_started);
    EXPECT_EQ(read_file(c.outputs[1]), "kept\n");
    if (!c.headless) {
      EXPECT_EQ(read_file(c.outputs[3]), "kept too\n");
    }
  }
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  // Testing whether a new file can be written means creating it for a moment. The refused --wav
  // must not leave that empty file behind.
  const std::string fresh = path("fresh.trace");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_command_line({"--headless", "--trace", fresh, "--wav", nowhere}, waits_for_a_key),
            2);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "a file made only to try it is removed";
}

TEST_F(HostMain, ScriptsAndOptionValuesInTheirOwnWords) {
  // A byte order mark ahead of the first line must be skipped. The literal is split because a hex
  // escape takes in every hex digit that follows, so "\xBF5" would be read as one escape.
  write_file(folder / "bom.txt",
             "\xEF\xBB\xBF"
             "5 1e\n");
  write_file(folder / "escape.txt", "5 1e\n\x1b[2J 1e\n");
  std::filesystem::create_directory(folder / "folder");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string stderr_text;
  };
  const Case cases[] = {
      {{"--keys", path("bom.txt")}, 0, ""},
      {{"--keys", path("escape.txt")},
       2,
       "palette-knight: --keys " + path("escape.txt") + ":2: '\\x1b[2J' is not a time in ms\n"},
      {{"--keys", path("folder")},
       2,
       "palette-knight: --keys " + path("folder") + ": is a folder, not a keyboard script\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line(args, waits_for_a_key), c.status);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderr_text);
  }
}

// Every kind of bad command line, told in one line that names the option and what is wrong,
// with status 2 before anything is opened; values at the ends of a range are taken. "{dir}"
// stands for the test's folder.
TEST_F(HostMain, BadCommandLinesInTheProgramsWords) {
  write_file(folder / "keys.txt", "5 1e\n");
  write_file(folder / "plain.txt", "");
  struct Case {
    std::vector<std::string> args;
    // Accepted command lines give 255, the status of the entry function quits, and have an empty
    // message.
    int status;
    std::string message;  // without the program's prefix and the line's end
  };
  // Scale values such as 0x10, 2.5 and +2 show that nothing but plain decimal digits is taken. 0
  // and 17 lie just outside the range, 16 on its end, and 99999999999 is too large for a 32-bit
  // number.
  const Case cases[] = {
      // Whole numbers in a range.
      {{"--scale", "abc"}, 2, "--scale abc: not a whole number from 1 to 16"},
      {{"--scale", "0"}, 2, "--scale 0: not a whole number from 1 to 16"},
      {{"--scale", "17"}, 2, "--scale 17: not a whole number from 1 to 16"},
      {{"--scale", "0x10"}, 2, "--scale 0x10: not a whole number from 1 to 16"},
      {{"--scale", "2.5"}, 2, "--scale 2.5: not a whole number from 1 to 16"},
      {{"--scale", "+2"}, 2, "--scale +2: not a whole number from 1 to 16"},
      {{"--scale", "1 2"}, 2, "--scale '1 2': not a whole number from 1 to 16"},
      {{"--scale=99999999999"}, 2, "--scale 99999999999: not a whole number from 1 to 16"},
      {{"--scale", ""}, 2, "--scale needs a value (N, 1 to 16)"},
      {{"--scale"}, 2, "--scale needs a value (N, 1 to 16)"},
      {{"--scale", "16"}, 255, ""},
      {{"--volume", "101"}, 2, "--volume 101: not a whole number from 0 to 100"},
      {{"--volume", "-5"}, 2, "--volume -5: not a whole number from 0 to 100"},
      {{"--volume"}, 2, "--volume needs a value (PERCENT, 0 to 100)"},
      {{"--volume", "0"}, 255, ""},
      {{"--until", "soon"}, 2, "--until soon: not a time in ms"},
      {{"--until", "-5"}, 2, "--until -5: not a time in ms"},
      {{"--until", ""}, 2, "--until needs a value (MS)"},
      {{"--until"}, 2, "--until needs a value (MS)"},
      // Files and folders.
      {{"--keys", "{dir}/missing.txt"},
       2,
       "--keys {dir}/missing.txt: cannot open (No such file or directory)"},
      {{"--keys", ""}, 2, "--keys needs a value (FILE)"},
      {{"--keys"}, 2, "--keys needs a value (FILE)"},
      {{"--data", "{dir}/nowhere"}, 2, "--data {dir}/nowhere: not a folder"},
      {{"--data", "{dir}/plain.txt"}, 2, "--data {dir}/plain.txt: not a folder"},
      {{"--data", ""}, 2, "--data needs a value (DIR)"},
      {{"--data"}, 2, "--data needs a value (DIR)"},
      {{"--record", "{dir}/nowhere/keys.txt"},
       2,
       "--record {dir}/nowhere/keys.txt: cannot write (No such file or directory)"},
      {{"--record"}, 2, "--record needs a value (FILE)"},
      {{"--trace", ""}, 2, "--trace needs a value (FILE)"},
      {{"--trace"}, 2, "--trace needs a value (FILE)"},
      {{"--wav", "{dir}"}, 2, "--wav {dir}: cannot write (Is a directory)"},
      {{"--wav"}, 2, "--wav needs a value (FILE)"},
      {{"--capture", "{dir}/plain.txt"}, 2, "--capture {dir}/plain.txt: not a folder"},
      {{"--capture"}, 2, "--capture needs a value (DIR)"},
      {{"--renderer"}, 2, "--renderer needs a value (NAME)"},
      // Flags given a value.
      {{"--mute=no"}, 2, "--mute takes no value"},
      {{"--fullscreen=1"}, 2, "--fullscreen takes no value"},
      {{"--no-aspect=yes"}, 2, "--no-aspect takes no value"},
      // Options given more than once.
      {{"--scale", "2", "--scale", "3"}, 2, "--scale given twice"},
      {{"--keys", "{dir}/keys.txt", "--keys", "{dir}/keys.txt"}, 2, "--keys given twice"},
      {{"--mute", "--mute", "--mute"}, 2, "--mute given 3 times"},
      // Arguments that are no option.
      {{"--bogus"}, 2, "--bogus: no such option (see --help)"},
      {{"--bogus=3"}, 2, "--bogus: no such option (see --help)"},
      {{"-x"}, 2, "-x: no such option (see --help)"},
      {{"extra"}, 2, "extra: not an option (see --help)"},
      {{"--", "--scale"}, 2, "--scale: not an option (see --help)"},
  };
  // Replaces each "{dir}", five characters long, and searches again from the start. The folder's
  // own path must not contain "{dir}", or the loop would not end.
  const auto in_folder = [&](std::string text) {
    for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
      text.replace(at, 5, folder.path().string());
    return text;
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless"};
    for (const std::string& arg : c.args) args.push_back(in_folder(arg));
    SCOPED_TRACE(::testing::PrintToString(args));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line(args, quits), c.status);
    // An accepted run must print nothing at all, so the program's prefix is added only where a
    // message is expected.
    const std::string expected =
        c.message.empty() ? "" : "palette-knight: " + in_folder(c.message) + "\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "nowhere")) << "nothing made for a refused run";
}

// Reads the byte and then acknowledges the interrupt, because a PC's interrupt controller holds
// back further keyboard interrupts until it is told that this one is done. It passes no key on to
// the BIOS.
void handler_that_acknowledges() {
  port_in(kPortKeyboardData);
  port_out(kPortPicCommand, kEndOfInterrupt);
}

// Makes events in a known order for the trace test. The saved BIOS handler has to be back before
// wait_key, since the game's handler above delivers no keys.
void traced_run() {
  bios_video_interrupt(0x13);
  close_file(open_file("abc.bin", "rb"));
  const InterruptHandler bios = get_interrupt_vector(kKeyboardVector);
  set_interrupt_vector(kKeyboardVector, handler_that_acknowledges);
  // The script's first byte falls at 1 ms, inside this wait, so the game's handler takes it and
  // the trace shows an "irq" line without a "key" line.
  wait_ms(2);
  // Choosing the index is enough for a "palette" line, even though no colour follows, and the
  // trace time stays at 2.
  port_out(kPortDacWriteIndex, 0);
  // The expected divisor is the PC timer's rate of about 1,193,182 Hz divided by 1000, with the
  // fraction dropped: 1193.
  start_tone(1000);
  stop_tone();
  set_interrupt_vector(kKeyboardVector, bios);
  wait_key();
  exit_program(-1);
}

TEST_F(HostMain, TraceLinesInEventOrder) {
  write_file(folder / "abc.bin", "ABC");
  // Uses both ways of writing a key: the hex byte 1e appears in the trace as 30, and "down s" as
  // 31.
  write_file(folder / "keys.txt", "1 1e\n5.5 down s\n");
  const int status = run_command_line({"--headless", "--data", folder.path().string(), "--keys",
                                       path("keys.txt"), "--trace", path("trace.jsonl")},
                                      traced_run);
  EXPECT_EQ(status, 255);
  // The text is compared whole, so the order of fields, the order of lines and the number format
  // are all fixed. Whole times have no decimals, while 5.5 keeps its one.
  EXPECT_EQ(read_file(folder / "trace.jsonl"),
            "{\"t\":0,\"ev\":\"mode\",\"mode\":19}\n"
            "{\"t\":0,\"ev\":\"open\",\"name\":\"abc.bin\"}\n"
            "{\"t\":0,\"ev\":\"vector\",\"n\":9,\"handler\":\"game\"}\n"
            "{\"t\":0,\"ev\":\"wait\",\"ms\":2}\n"
            "{\"t\":1,\"ev\":\"irq\",\"byte\":30}\n"
            "{\"t\":2,\"ev\":\"palette\"}\n"
            "{\"t\":2,\"ev\":\"tone\",\"value\":1000,\"divisor\":1193}\n"
            "{\"t\":2,\"ev\":\"tone_off\"}\n"
            "{\"t\":2,\"ev\":\"vector\",\"n\":9,\"handler\":\"bios\"}\n"
            "{\"t\":5.5,\"ev\":\"irq\",\"byte\":31}\n"
            "{\"t\":5.5,\"ev\":\"key\"}\n"
            "{\"t\":5.5,\"ev\":\"exit\",\"status\":255}\n");
}

// Which step of the run (one step per palette upload) each keyboard byte reached the handler in.
std::vector<int> step_of_byte;
// Shared with the interrupt handler, which runs in the middle of an upload and has no other way to
// learn which one is under way.
int step;

// Must acknowledge each byte like the handler above, or the later bytes of the script would be
// held back and missing from the list.
void counting_handler() {
  port_in(kPortKeyboardData);
  step_of_byte.push_back(step);
  port_out(kPortPicCommand, kEndOfInterrupt);
}

// Each upload takes exactly one refresh period, so every step ends on a refresh.
void uploads_palettes() {
  set_interrupt_vector(kKeyboardVector, counting_handler);
  // The loop counts in the global itself, so the handler sees the current value. Each step writes
  // 768 bytes, three for each of the 256 colours.
  for (step = 0; step < 4; ++step) {
    port_out(kPortDacWriteIndex, 0);
    for (int i = 0; i < 768; ++i) port_out(kPortDacData, 0);
  }
  // The counter is 4 by now, so a byte delivered this late would be noted as 4 and fail the
  // comparison.
  wait_ms(1);
}

TEST_F(HostMain, ARecordingReplaysToTheSameStepsAndRecordsItselfAgain) {
  // Bytes at refresh times, as the window host stamps them: 1/70 s and 2/70 s, then one
  // rounded just before the third refresh.
  write_file(folder / "keys.txt", "14.285714286 1e\n28.571428571 9e\n42.857 1f\n");
  const auto run = [&](const std::string& keys, const std::string& record) {
    // The list is global and would otherwise still hold the steps of the previous run. The caller
    // gets a copy, so the first result survives the second run.
    step_of_byte.clear();
    EXPECT_EQ(run_command_line({"--headless", "--keys", path(keys), "--record", path(record)},
                               uploads_palettes),
              0);
    return step_of_byte;
  };
  const std::vector<int> original = run("keys.txt", "first.txt");
  EXPECT_EQ(original, (std::vector<int>{1, 2, 2}));
  // Replaying the recording must put each byte in the same step, although its times were rounded
  // when written.
  EXPECT_EQ(run("first.txt", "second.txt"), original);
  // Recording the replay must give the identical file, so rounding does not shift the times
  // further with each generation.
  EXPECT_EQ(read_file(folder / "first.txt"), read_file(folder / "second.txt"));
  // The script's 28.571428571 is recorded with five decimals, and its byte 9e, the release of key
  // 1e, is written as "up a".
  EXPECT_NE(read_file(folder / "first.txt").find("\n28.57143 up a\n"), std::string::npos);
}

}  // namespace
}  // namespace vpc
