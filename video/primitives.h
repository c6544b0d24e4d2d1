// Pixels, lines and rectangles drawn straight into video memory, plainly or by exclusive-or.
#pragma once
#include <cstdint>

void put_pixel(int16_t x, int16_t y, uint16_t colour);
// A second call with the same arguments restores the pixel; only the low byte of colour counts.
void xor_pixel(int16_t x, int16_t y, uint16_t colour);
// Both ends are drawn: x1 = 3 and x2 = 5 set three pixels, while x1 > x2 sets none.
void draw_hline(int16_t x1, int16_t y, int16_t x2, uint16_t colour);
void xor_hline(int16_t x1, int16_t y, int16_t x2, uint16_t colour);
void draw_vline(int16_t x, int16_t y1, int16_t y2, uint16_t colour);
void xor_vline(int16_t x, int16_t y1, int16_t y2, uint16_t colour);
void draw_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
void xor_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
void fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
