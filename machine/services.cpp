// The free-function hardware primitives and PC services, each acting on the current machine.
#include <string>
#include <string_view>

#include "machine/machine.h"
#include "machine/message.h"

using vpc::current_machine;

void port_out(uint16_t port, uint8_t value) {
  current_machine().out(port, value);
}
uint8_t port_in(uint16_t port) {
  return current_machine().in(port);
}
// The flag does not count: one enable_interrupts undoes any number of calls here.
void disable_interrupts() {
  current_machine().set_interrupt_flag(false);
}
void enable_interrupts() {
  current_machine().set_interrupt_flag(true);
}
void bios_video_interrupt(uint16_t ax) {
  current_machine().bios_video(ax);
}
// Writes through this pointer change the machine's memory directly, with no further call.
uint8_t* video_memory() {
  return current_machine().vram().data();
}

FileHandle open_file(const char* name, const char* mode) {
  // The mode's text is compared whole, so "r" or "rb+" is refused as well.
  if (std::string_view(mode) != "rb") {
    current_machine().fail(std::string(name) + ": only reading (mode rb) is provided");
  }
  return current_machine().open(name, true);
}

// Returns count whatever the machine's read gives back; read_available passes that result on
// instead.
size_t read_block(void* buffer, size_t size, size_t count, FileHandle file) {
  current_machine().read(buffer, size * count, file, true);
  return count;
}

void seek_file(FileHandle file, int32_t offset, int origin) {
  current_machine().seek(file, offset, origin);
}

int refill_read_stream(FileHandle file) {
  return current_machine().read_byte(file);
}
void close_file(FileHandle file) {
  current_machine().close(file);
}
FileHandle open_file_if_present(const char* name) {
  return current_machine().open(name, false);
}

size_t read_available(void* buffer, size_t size, FileHandle file) {
  return current_machine().read(buffer, size, file, false);
}

// Goes through print_message, so it needs no current machine, and control bytes in the message are
// escaped.
void warn(const char* message) {
  vpc::print_message(message);
}

void require_file_size(FileHandle file, int32_t min_bytes) {
  current_machine().require_size(file, min_bytes);
}

void* alloc_block(uint32_t bytes) {
  return current_machine().alloc(bytes);
}
void free_block(void* block) {
  current_machine().free(block);
}
void start_tone(uint16_t value) {
  current_machine().start_tone(value);
}
void stop_tone() {
  current_machine().stop_tone();
}
void wait_ms(uint16_t ms) {
  current_machine().wait_ms(ms);
}
void wait_key() {
  current_machine().wait_key();
}

// A uint8_t n cannot reach outside the 256 vectors the machine keeps.
InterruptHandler get_interrupt_vector(uint8_t n) {
  return current_machine().get_vector(n);
}
void set_interrupt_vector(uint8_t n, InterruptHandler handler) {
  current_machine().set_vector(n, handler);
}

// Ends the game by an exception, so destructors on the way run and nothing after the call does.
// SteppedRun::step catches it and hands the stop's status to shutdown; a catch-all in the game's
// code would keep it from getting there.
void exit_program(int status) {
  throw vpc::MachineStop::program_exit(status);
}
