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
    "  F11          full screen on and off (window only)\n"
    "  F12          screenshot palette-knight-NNNN.png into the current folder (window only)\n";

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
    "  F12 screenshots go into the current folder.\n";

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
  return std::string(kControls) + "\n" + kScripts + key_names() + "\n" + kFiles + "\n" +
         exit_status_table();
}

}  // namespace vpc
