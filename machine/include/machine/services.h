// The PC services that the game calls by name: DOS file and memory calls, the C library's
// helpers, the speaker, the timer wait, the BIOS key read, interrupt vectors and process exit.
// Every service that cannot do what the game relies on ends the program with a message naming
// the file and the fault (status 1); the game itself tests no result.
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/hardware.h"

struct DosFile;
using FileHandle = DosFile*;

constexpr int kSeekFromStart = 0;
constexpr int kSeekFromEnd = 2;

// Opens a data file (mode "rb"); a file that cannot be opened, or that is not a regular file
// (a folder, a FIFO, a device), ends the program.
FileHandle open_file(const char* name, const char* mode);
// Reads size*count bytes; a read that comes short ends the program. Returns count.
size_t read_block(void* buffer, size_t size, size_t count, FileHandle file);
// Moves to offset from the start (origin 0) or the end (origin 2); outside the file ends the
// program.
void seek_file(FileHandle file, int32_t offset, int origin);
// The next byte, or -1 at the end of the file. Buffered as a C library's getc is: the bytes
// still to come of the file read last wait in read_stream, and only when it runs dry or
// another file is read does the call reach the machine, which checks the handle and fills it
// again. The machine empties the stream before it closes, seeks or block-reads that file and
// when another machine becomes current, so the stream only ever holds an open file's bytes.
struct ReadStream {
  FileHandle file;
  const uint8_t* next;
  const uint8_t* end;
};
// inline: one object, also where the window module carries its own copy of the machine.
inline ReadStream read_stream{};
int refill_read_stream(FileHandle file);
inline int read_byte(FileHandle file) {
  if (file == read_stream.file && read_stream.next != read_stream.end) return *read_stream.next++;
  return refill_read_stream(file);
}
// nullptr (an optional file that could not be had) is no file: nothing to close.
void close_file(FileHandle file);

// For data the game survives without (the sound effect): nothing is fatal. A file that cannot
// be opened gives nullptr and a read of nullptr reads nothing; a read that comes short fills
// the rest of the buffer with 0. Each is warned about once per run, naming the file and why.
FileHandle open_file_if_present(const char* name);
size_t read_available(void* buffer, size_t size, FileHandle file);  // bytes actually read
// One line on standard error with the program's prefix.
void warn(const char* message);
// Ends the program unless the open file is at least min_bytes long.
void require_file_size(FileHandle file, int32_t min_bytes);

// One contiguous block of conventional memory; none to be had ends the program.
void* alloc_block(uint32_t bytes);
void free_block(void* block);
void fill_bytes(void* buffer, uint8_t value, size_t count);

// The speaker through PIT channel 2 and port 0x61.
void start_tone(uint16_t value);
void stop_tone();

// Waits ms milliseconds: the emulated clock moves on by exactly that, delivering the keyboard
// interrupts that fall due meanwhile.
void wait_ms(uint16_t ms);
// Waits for a typed key from the BIOS key buffer (a key typed earlier counts); no echo.
void wait_key();

// Writes value in the radix with a leading '-' when negative, then a NUL (at most 10 bytes).
void format_decimal(int16_t value, char* buffer, int radix);
uint16_t string_length(const char* text);

InterruptHandler get_interrupt_vector(uint8_t n);
void set_interrupt_vector(uint8_t n, InterruptHandler handler);

// Ends the process with the low byte of status; vector 9 is not put back.
[[noreturn]] void exit_program(int status);
