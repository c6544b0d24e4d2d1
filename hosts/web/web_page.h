// The page around the game, as the web host reaches it: its clock, a wait that lets the browser
// run, the canvas, the sound queue and the end of the game. The only calls into JavaScript.
#pragma once
#include <cstdint>
#include <span>

namespace vpc::page {

// performance.now(): milliseconds of the page's clock.
double now_ms();
// Gives the browser control for about ms (at least one turn of its event loop); the game's
// stack is kept and resumes here (ASYNCIFY).
void sleep_ms(double ms);
// Draws the 320x200 RGBA picture of refresh number `refresh` into the canvas.
void present(std::span<const uint8_t> rgba, int64_t refresh);
// The canvas already shows what refresh number `refresh` shows.
void mark_presented(int64_t refresh);
// 48000 Hz samples for Web Audio; dropped until sound has started (the first key press).
void play(std::span<const int16_t> samples);
// The game is over with this status: the page says so and offers to start again.
void ended(int status);

}  // namespace vpc::page
