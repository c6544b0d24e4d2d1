// The help text after the options, as headed paragraphs ("Controls:" ...) that help2man turns
// into the man page's sections. Key names come from the key table, statuses from their table.
#include "help_text.h"

#include "keys/pc_keys.h"
#include "machine/exit_status.h"

namespace vpc {
namespace {

constexpr const char* kControls =
    "Controls:\n"
    "  Left, Right  walk\n"
    "  Alt          jump (hold it to keep jumping)\n"
    "  Space        swing the sword\n"
    "  G            add energy while held\n"
    "  Esc          quit\n"
    "  any key      leave the title screen\n"
    "  A gamepad plays too: the D-pad or the left stick walks, A jumps, B swings the sword,\n"
    "  Start is Enter and Back is Esc.\n";

constexpr const char* kWindowKeys =
    "Window keys (the host's own; the game never sees them):\n"
    "  Pause, P     pause and go on (losing the focus pauses too; the emulated clock stops)\n"
    "  -, =         volume down and up (also the keypad's - and +, and the volume keys)\n"
    "  M            mute and unmute\n"
    "  F11, Alt+Enter  full screen on and off (the game sees the Alt, not the Enter)\n"
    "  F12          screenshot (see Files)\n"
    "  A key remapped in the settings is the game's, whatever it was.\n";

constexpr const char* kSettings =
    "Settings:\n"
    "  A window run reads $XDG_CONFIG_HOME/palette-knight/settings.ini (without XDG_CONFIG_HOME,\n"
    "  ~/.config/palette-knight/settings.ini); a headless run reads no settings. INI text, #\n"
    "  or ; starts a comment; yes/no for switches:\n"
    "    [window]       scale = 1..16, fullscreen, aspect, renderer = an SDL render driver,\n"
    "                   pause_on_focus_loss\n"
    "    [sound]        volume = 0..100 (of the original level), mute\n"
    "    [screenshots]  folder = DIR, window_size (also write a copy at the window's size)\n"
    "    [keys]         KEY = PCKEY: a key of your keyboard sends a PC key, e.g. z = alt\n"
    "                   (keys by script name or browser code: KeyZ, ShiftLeft, Minus...)\n"
    "    [gamepad]      INPUT = PCKEY or none; inputs a b x y back guide start leftstick\n"
    "                   rightstick leftshoulder rightshoulder dpup dpdown dpleft dpright\n"
    "                   stickleft stickright stickup stickdown\n"
    "  The options --scale, --fullscreen, --windowed, --no-aspect, --renderer, --volume and\n"
    "  --mute win over the file. A faulty line is named in one warning and ignored, keeping\n"
    "  its default. Volume, mute and full screen changed in play are written back, with every\n"
    "  other line of the file kept as it was.\n";

constexpr const char* kScripts =
    "Keyboard scripts:\n"
    "  One event a line: \"<ms> down <key>\", \"<ms> up <key>\" or \"<ms> <hex byte>...\", at\n"
    "  emulated milliseconds from the start, never going back; # starts a comment. --keys -\n"
    "  reads the script from standard input. Key names, in any case (left, right, up, down and\n"
    "  ralt are the grey keys, sent after E0):\n";

constexpr const char* kFiles =
    "Files:\n"
    "  The game's files are read from --data DIR, else from the current folder when it holds\n"
    "  them all, else from the folder installed with the program: share/games/palette-knight\n"
    "  beside its games folder (/usr/share/games/palette-knight from the package), or data\n"
    "  beside it in a build tree. Each file is checked for its size before the game starts.\n"
    "  F12 writes palette-knight-NNNN.png, never over an existing file, into the settings'\n"
    "  screenshot folder, else $XDG_PICTURES_DIR/palette-knight (or the pictures folder named\n"
    "  in user-dirs.dirs), else $XDG_DATA_HOME/palette-knight/screenshots.\n";

// The script names of the key table, wrapped to the help's width.
std::string key_names() {
  constexpr size_t kWidth = 78;
  std::string text;
  std::string line = " ";
  for (const KeyEntry& entry : pc_keys()) {
    if (entry.script_name.empty()) continue;
    if (line.size() + 1 + entry.script_name.size() > kWidth) {
      text += line + "\n";
      line = " ";
    }
    line += " ";
    line += entry.script_name;
  }
  return text + line + "\n";
}

}  // namespace

std::string help_footer() {
  return std::string(kControls) + "\n" + kWindowKeys + "\n" + kSettings + "\n" + kScripts +
         key_names() + "\n" + kFiles + "\n" + exit_status_table();
}

}  // namespace vpc
