// The title screen: the title picture, a key wait and a fade of the palette to black.
#pragma once
#include <cstdint>

void title_screen();
// One pass of the fade over 768 palette bytes, uploaded at its end; returns how many bytes
// were already 0 when the pass reached them.
uint16_t fade_pass(uint8_t* colours);
