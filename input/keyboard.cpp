// The game's keyboard interrupt handler: every byte from the keyboard controller updates the
// held-key and fresh-press tables, indexed by scan code.
#include "input/keyboard.h"

#include "machine/services.h"
#include "machine/state_memory.h"

volatile uint8_t key_down[128];
volatile uint8_t key_pressed[128];
InterruptHandler saved_keyboard_vector;
KEEP_IN_STATE(key_down);
KEEP_IN_STATE(key_pressed);
KEEP_IN_STATE(saved_keyboard_vector);

// A key held while the tables are cleared counts as up until its next make code.
void install_keyboard() {
  fill_bytes(const_cast<uint8_t*>(key_down), 0, sizeof key_down);
  fill_bytes(const_cast<uint8_t*>(key_pressed), 0, sizeof key_pressed);
  saved_keyboard_vector = get_interrupt_vector(kKeyboardVector);
  set_interrupt_vector(kKeyboardVector, keyboard_handler);
}

void restore_keyboard() {
  set_interrupt_vector(kKeyboardVector, saved_keyboard_vector);
}

// Bit 7 alone decides make or break, so the 0xE0 prefix reads as a break of key 0x60 and the
// grey keys share the entries of their keypad twins. An auto-repeated make changes nothing.
// The replaced handler is never called: the BIOS sees no keys while this one is installed.
void keyboard_handler() {
  disable_interrupts();
  uint8_t b = port_in(kPortKeyboardData);
  uint8_t k = b & 0x7F;
  if (b < 0x80) {
    if (key_down[k] == 0) {
      key_down[k] = 1;
      key_pressed[k] = 1;
    }
  } else {
    key_down[k] = 0;
  }
  port_out(kPortPicCommand, kEndOfInterrupt);
  enable_interrupts();
}
