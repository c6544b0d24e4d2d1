// The help text after the options, as headed paragraphs ("Controls:" ...) that help2man turns
// into the man page's sections: a "key  text" row becomes a tagged paragraph, a row's next
// lines at its text's column go on with it, and a path too long for the column stands on a
// line of its own. Key names come from the key table, statuses from their table.
#include "help_text.h"

#include "keys/pc_keys.h"
#include "machine/exit_status.h"

namespace vpc {
namespace {

// Each row is two spaces, the key, at least two spaces, then the text at column 15. "Left, Right"
// takes 2 + 11 + 2 = 15, and the gamepad row's next line is indented by the same 15 spaces so that
// it still belongs to that row. A longer key name would move the column for the whole section.
// Each literal carries its own line end, as the compiler joins them with nothing between.
constexpr const char* kControls =
    "Controls:\n"
    "  Left, Right  walk\n"
    "  Alt          jump (hold it to keep jumping)\n"
    "  Space        swing the sword\n"
    "  G            add energy while held\n"
    "  Esc          quit\n"
    "  any key      leave the title screen\n"
    "  a gamepad    the D-pad or the left stick walks, A jumps, B swings the sword,\n"
    "               Start is Enter and Back is Esc\n";

// An introduction and then the keys, a blank line between them: a paragraph's next line at
// the same indent would be read as more of it.
constexpr const char* kWindowKeys =
    "Window keys:\n"
    "  The window's own keys; the game never sees them. The settings' [keys] may give\n"
    "  an action other keys; a key remapped there to a PC key is the game's instead,\n"
    "  whatever it was.\n"
    "\n"
    "  Pause, P     pause and go on (losing the focus pauses too; the emulated clock\n"
    "               stops)\n"
    "  -, =         volume down and up (also the keypad's - and +, and the volume\n"
    "               keys)\n"
    "  M            mute and unmute\n"
    "  F10          the next look: sharp, pixel-perfect, CRT\n"
    "  F11, Alt+Enter  full screen on and off (the game sees the Alt, not the Enter)\n"
    "  F12          screenshot (see Files)\n"
    "  [, ]         slow motion: the speed down to 75, 50 or 25 % and back up (the game\n"
    "               and its recordings are as at full speed; its sound plays slower)\n"
    "  .            paused: on to the next picture the game shows (at most 2 s of its\n"
    "               time), then paused again; playing: pause\n"
    "  F5, F9       quick save into the slot, quick load from it (also saved as a file,\n"
    "               see Files)\n"
    "  F6, F7       the slot before, the slot after (four slots)\n"
    "  Backspace    held: rewind, picture by picture; let go to play on from there\n"
    "  F8           a clip of the last 30 s as a video beside the screenshots\n";

// Three levels of indent carry the structure: prose at 2, a section's name at 4 and its keys at
// 19, where the next lines of a row also start. The rows are deeper than the introduction, so no
// blank line has to part them, and the closing paragraph goes back to 2. The ranges, the action
// names and the gamepad inputs are written out by hand, so a change to what the settings accept
// has to be repeated here.
constexpr const char* kSettings =
    "Settings:\n"
    "  A window run reads settings.ini (see Files); a headless run reads no settings. INI\n"
    "  text, # or ; starts a comment; yes/no for switches:\n"
    "    [window]       scale = 1..16, fullscreen, aspect, renderer = an SDL render driver,\n"
    "                   pause_on_focus_loss, look = sharp, pixel-perfect or crt,\n"
    "                   keys_hint (the window's keys in a line; cleared once shown)\n"
    "    [sound]        volume = 0..100 (of the original level), mute\n"
    "    [states]       rewind_seconds = 0..600 (how far back the rewind goes; 0: none),\n"
    "                   clip_seconds = 1..600, clip_format = mp4, webm, gif or mkv\n"
    "    [screenshots]  folder = DIR, window_size (also write a copy at the window's size)\n"
    "    [keys]         KEY = PCKEY: a key of your keyboard sends a PC key, e.g. z = alt\n"
    "                   (keys by script name or browser code: KeyZ, ShiftLeft, Minus...);\n"
    "                   ACTION = KEY, KEY... or none: the window's keys for one of its\n"
    "                   actions, e.g. pause = Pause, F4 (F11, F12, Pause, PrintScreen\n"
    "                   and Alt+KEY, acting only with Alt, name keys too); actions\n"
    "                   pause volume_down volume_up mute next_look fullscreen screenshot\n"
    "                   speed_down speed_up frame_advance quick_save quick_load\n"
    "                   previous_slot next_slot rewind clip\n"
    "    [gamepad]      INPUT = PCKEY or none; inputs a b x y back guide start leftstick\n"
    "                   rightstick leftshoulder rightshoulder dpup dpdown dpleft dpright\n"
    "                   stickleft stickright stickup stickdown\n"
    "  The options --scale, --fullscreen, --windowed, --no-aspect, --renderer, --volume and\n"
    "  --mute win over the file. A faulty line is named in one warning and ignored, keeping\n"
    "  its default. Volume, mute, full screen, the look and the keys' hint once shown are\n"
    "  written back, with every other line of the file kept as it was.\n";

// The text stops at a colon on purpose: help_footer() puts the lines of key_names() straight after
// it, with no blank line, and they share its indent of two so that they read as the end of this
// paragraph. Anything added to the section belongs before the sentence about key names.
constexpr const char* kScripts =
    "Keyboard scripts:\n"
    "  One event a line: \"<ms> down <key>\", \"<ms> up <key>\" or \"<ms> <hex byte>...\", at\n"
    "  emulated milliseconds from the start, never going back; # starts a comment. --keys -\n"
    "  reads the script from standard input. A --record file starts with a header in\n"
    "  comments (the version, the data's SHA-256, the start, the rerecord count), and --keys\n"
    "  warns of a movie of another version or other data. Key names, in any case (left,\n"
    "  right, up, down and ralt are the grey keys, sent after E0):\n";

// The texts stand at column 22, which leaves 18 characters for a name and its gap of two spaces.
// SDL_RENDER_DRIVER, with 17, still fits. "DISPLAY, WAYLAND_DISPLAY", with 24, does not, so its
// text starts on the next line at the same column.
constexpr const char* kEnvironment =
    "Environment:\n"
    "  A window run reads these; a headless run reads none of them. A folder is an\n"
    "  absolute path; any other value is ignored.\n"
    "\n"
    "  XDG_CONFIG_HOME     the folder of palette-knight/settings.ini and\n"
    "                      user-dirs.dirs (else ~/.config)\n"
    "  XDG_PICTURES_DIR    the pictures folder, for screenshots (else the one that\n"
    "                      user-dirs.dirs names)\n"
    "  XDG_DATA_HOME       for screenshots when there is no pictures folder (else\n"
    "                      ~/.local/share)\n"
    "  HOME                the home folder of the defaults above, of ~ in the\n"
    "                      settings' screenshot folder and of $HOME in user-dirs.dirs\n"
    "  SDL_VIDEODRIVER     SDL's video driver; one named here, even dummy or\n"
    "                      offscreen, opens a window without a display\n"
    "  SDL_RENDER_DRIVER   SDL's render driver, over --renderer and the settings\n"
    "  SDL_AUDIODRIVER     SDL's sound driver\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                      the display that SDL opens the window on\n";

// Each file as a path on a line of its own, its text below it.
constexpr const char* kFiles =
    "Files:\n"
    "  /usr/share/games/palette-knight/\n"
    "                      the game's files, as the package installs them. They are\n"
    "                      read from --data DIR, else from the current folder when it\n"
    "                      holds them all, else from share/games/palette-knight\n"
    "                      beside the program's games folder (data beside the program\n"
    "                      in a build tree). Each file is checked for its size before\n"
    "                      the game starts.\n"
    "  /usr/lib/games/palette-knight/palette-knight-window.so\n"
    "                      the window host, SDL's only user, loaded for a window run\n"
    "                      (from beside the program first, as in a build tree)\n"
    "  /usr/lib/games/palette-knight/palette-knight-video.so\n"
    "                      the video recorder, FFmpeg's only user, loaded for --video\n"
    "                      (found as the window host is)\n"
    "  $XDG_CONFIG_HOME/palette-knight/settings.ini\n"
    "                      the settings of a window run (see Settings), or\n"
    "                      ~/.config/palette-knight/settings.ini without\n"
    "                      XDG_CONFIG_HOME\n"
    "  $XDG_PICTURES_DIR/palette-knight/\n"
    "                      where F12 writes palette-knight-NNNN.png, never over an\n"
    "                      existing file, unless the settings name a screenshot\n"
    "                      folder; the pictures folder may also come from\n"
    "                      user-dirs.dirs, and without one the screenshots go to\n"
    "                      $XDG_DATA_HOME/palette-knight/screenshots\n"
    "  $XDG_DATA_HOME/palette-knight/saves/slot-N.pks\n"
    "                      the quick-save slots as save files (F5), for --load\n";

// The script names of the key table, wrapped to the help's width.
std::string key_names() {
  // Counts the characters of a line with its indent but without the line end.
  constexpr size_t kWidth = 78;
  std::string text;
  // One space, not two: each name brings a space of its own, so the first name of a line starts at
  // column 2 and the others stand one space apart.
  std::string line = " ";
  for (const KeyEntry& entry : pc_keys()) {
    // An entry without a script name cannot be written in a script, and here it would leave a
    // stray second space in the list.
    if (entry.script_name.empty()) continue;
    // The 1 is the space before the name. A line of 70 characters takes a name of 7 (70 + 1 + 7 =
    // 78) but not one of 8, which starts the next line. Names are not split, so one of more than
    // 76 characters would run past the width.
    if (line.size() + 1 + entry.script_name.size() > kWidth) {
      // A finished line has no space at its end, since the space goes in before a name and not
      // after it.
      text += line + "\n";
      line = " ";
    }
    line += " ";
    line += entry.script_name;
  }
  // The loop puts a line into the text only when the next name does not fit, so the last line is
  // still waiting here. The result ends in exactly one line end, to which help_footer() adds the
  // one that makes the blank line.
  return text + line + "\n";
}

}  // namespace

// Joins the sections in the order they are printed. Each one ends its own last line, so the "\n"
// between two of them gives the blank line that parts them; a section added here needs both. The
// exit statuses come last with nothing after them, so the end of the whole text is the end of
// their table.
std::string help_footer() {
  // The first piece has to be a std::string, because two plain character pointers cannot be joined
  // with +; from there on each + appends to a string.
  return std::string(kControls) + "\n" + kWindowKeys + "\n" + kSettings + "\n" + kScripts +
         key_names() + "\n" + kEnvironment + "\n" + kFiles + "\n" + exit_status_table();
}

}  // namespace vpc
