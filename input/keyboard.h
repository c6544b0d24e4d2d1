// The game's keyboard interrupt handler and the key tables it keeps, indexed by scan code.
#pragma once
#include <cstdint>

#include "machine/hardware.h"

constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanG = 0x22;
constexpr uint8_t kScanAlt = 0x38;
constexpr uint8_t kScanSpace = 0x39;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;

extern volatile uint8_t key_down[128];
extern volatile uint8_t key_pressed[128];
extern InterruptHandler saved_keyboard_vector;

void install_keyboard();
void restore_keyboard();
void keyboard_handler();
