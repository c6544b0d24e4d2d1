// The page around the game, as the web host reaches it: its clock, a wait that lets the browser
// run, a rest until the next input, the canvas, the sound queue, the state of the player's
// controls, the browser's storage for settings and the quick-save slots, and the end of the
// game. The only calls into JavaScript.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace vpc::page {

// performance.now(): milliseconds of the page's clock.
double now_ms();
// Gives the browser control for about ms (at least one turn of its event loop); the game's
// stack is kept and resumes here (ASYNCIFY).
void sleep_ms(double ms);
// Gives the browser control until the next input wakes the host: no timer runs meanwhile.
void rest();
// An input has come: a rest ends.
void wake();
// Hands the 320x200 RGBA picture of refresh number `refresh` to the page, which draws it at once
// (the bytes are read during the call).
void present(std::span<const uint8_t> rgba, int64_t refresh);
// The canvas already shows what refresh number `refresh` shows.
void mark_presented(int64_t refresh);
// 48000 Hz samples for Web Audio at the player's volume, with the same samples before it for
// the page's tests; dropped until sound has started (the first key press or tap).
void play(std::span<const int16_t> samples, std::span<const int16_t> unscaled);
// The controls' state for the page's buttons: paused, the volume in percent, muted, the
// quick-save slot (from 0).
void show_controls(bool paused, int volume, bool mute, int slot);
// A line for the player (a slot saved or loaded), shown for a moment over the picture.
void show_message(const std::string& text);
// The quick-save slots kept in the browser's storage across visits, as save files: keeps the
// slot's file, says whether one is kept, and starts the game afresh from it (the page loads
// again: the game's tables start fresh, and the save's movie is replayed up to its moment).
void store_slot(int slot, std::span<const uint8_t> save_file);
bool slot_stored(int slot);
void start_from_slot(int slot);
// Keeps a setting changed in play in the browser's storage.
void save_setting(const std::string& section, const std::string& name, const std::string& value);
// Keeps the Keys panel's entries (the lines of a [keys] section; "": none) in the storage, and
// has the panel show the keys again.
void store_keys(const std::string& lines);
// The game is over with this status: the page says so and offers to start again.
void ended(int status);

}  // namespace vpc::page
