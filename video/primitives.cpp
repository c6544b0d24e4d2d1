// Pixels, lines and rectangles written straight into video memory. Every pixel goes through
// put_pixel or xor_pixel, which drop a position off the screen instead of wrapping it.
#include "video/primitives.h"

#include "machine/hardware.h"
#include "machine/int16.h"
#include "machine/services.h"
#include "video/pages.h"

static bool on_screen(int16_t x, int16_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

void put_pixel(int16_t x, int16_t y, uint16_t colour) {
  if (on_screen(x, y)) video_memory()[kScreenWidth * y + x] = static_cast<uint8_t>(colour);
}

void xor_pixel(int16_t x, int16_t y, uint16_t colour) {
  if (on_screen(x, y)) video_memory()[kScreenWidth * y + x] ^= static_cast<uint8_t>(colour);
}

// The loops count in int so that an end at 32767 still stops.
void draw_hline(int16_t x1, int16_t y, int16_t x2, uint16_t colour) {
  for (int x = x1; x <= x2; x++) put_pixel(word(x), y, colour);
}

void xor_hline(int16_t x1, int16_t y, int16_t x2, uint16_t colour) {
  for (int x = x1; x <= x2; x++) xor_pixel(word(x), y, colour);
}

void draw_vline(int16_t x, int16_t y1, int16_t y2, uint16_t colour) {
  for (int y = y1; y <= y2; y++) put_pixel(x, word(y), colour);
}

void xor_vline(int16_t x, int16_t y1, int16_t y2, uint16_t colour) {
  for (int y = y1; y <= y2; y++) xor_pixel(x, word(y), colour);
}

// Top and bottom edges, then left and right edges: each pass visits every corner once, so an
// exclusive-or outline combines every corner twice and leaves it as it was.
static void outline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour,
                    void (*plot)(int16_t, int16_t, uint16_t)) {
  for (int x = x1; x <= x2; x++) {
    plot(word(x), y1, colour);
    plot(word(x), y2, colour);
  }
  for (int y = y1; y <= y2; y++) {
    plot(x1, word(y), colour);
    plot(x2, word(y), colour);
  }
}

void draw_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  outline(x1, y1, x2, y2, colour, put_pixel);
}

void xor_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  outline(x1, y1, x2, y2, colour, xor_pixel);
}

// One block fill per row, of the part of the rectangle that lies on the screen; a rectangle
// with x1 > x2 or y1 > y2 fills nothing.
void fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  int left = x1 < 0 ? 0 : x1;
  int top = y1 < 0 ? 0 : y1;
  int right = x2 > kScreenWidth - 1 ? kScreenWidth - 1 : x2;
  int bottom = y2 > kScreenHeight - 1 ? kScreenHeight - 1 : y2;
  if (left > right) return;
  for (int y = top; y <= bottom; y++)
    fill_bytes(video_memory() + kScreenWidth * y + left, static_cast<uint8_t>(colour),
               static_cast<size_t>(right - left + 1));
}
