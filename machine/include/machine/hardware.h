// The PC hardware that the game programs directly: I/O ports, the processor's interrupt flag,
// the BIOS video interrupt and the mode 0x13 frame memory at segment 0xA000.
#pragma once
#include <cstdint>

#include "machine/screen.h"

// An interrupt service routine, as held by an interrupt vector.
using InterruptHandler = void (*)();

// OUT and IN on an 8-bit port.
void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

// CLI and STI.
void disable_interrupts();
void enable_interrupts();

// INT 0x10 with the given AX: function AH = 0 sets video mode AL (0x13 or 0x03).
void bios_video_interrupt(uint16_t ax);

// The 64000 bytes at A000:0000; pixel (x, y) of mode 0x13 is byte 320*y + x.
uint8_t* video_memory();

constexpr uint16_t kPortKeyboardData = 0x60;
constexpr uint16_t kPortSpeakerControl = 0x61;
constexpr uint16_t kPortPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kPortPitChannel2 = 0x42;
constexpr uint16_t kPortPitControl = 0x43;
constexpr uint16_t kPortDacWriteIndex = 0x3C8;
constexpr uint16_t kPortDacData = 0x3C9;
constexpr uint8_t kKeyboardVector = 9;
