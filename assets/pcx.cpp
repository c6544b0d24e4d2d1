// The PCX picture decoder: palette first, then the run-length pixel stream into a 320x200
// target, for the screen (through a staging buffer) or for a page.
#include "assets/pcx.h"

#include "machine/int16.h"
#include "machine/services.h"
#include "machine/state_memory.h"
#include "video/pages.h"
#include "video/palette.h"

constexpr int kHeaderBytes = 128;

static uint8_t* staging_buffer;
static PcxHeader screen_header;
static PcxHeader page_header;
KEEP_IN_STATE(staging_buffer);
KEEP_IN_STATE(screen_header);
KEEP_IN_STATE(page_header);

static int16_t header_word(const PcxHeader& header, int offset) {
  return word(header.bytes[offset] | header.bytes[offset + 1] << 8);
}

// The run-length pixel stream, read a byte at a time, into rows 0 to last_row of target.
// Runs are not cut at a row end: they spill into the next row, whose own values follow.
// The row ends only after a whole code. Past the end of the file read_byte gives -1, whose
// low byte 255 is a run of 63 pixels of colour 255. A row ends once col passes last_col, so
// col stays below 320 + 64 and row below 201: index never wraps, and a run is stored as one
// block fill that only the end of the target can cut.
static void decode_pixels(FileHandle file, uint8_t* target, int16_t last_col, int16_t last_row) {
  int16_t col = 0;
  int16_t row = 0;
  do {
    uint8_t code = static_cast<uint8_t>(read_byte(file));
    int index = kScreenWidth * row + col;
    if ((code & 0xC0) == 0xC0) {
      int count = code & 0x3F;
      uint8_t value = static_cast<uint8_t>(read_byte(file));
      int end = index + count > kPageBytes ? kPageBytes : index + count;
      while (index < end) target[index++] = value;
      col = add16(col, static_cast<int16_t>(count));
    } else {
      if (index < kPageBytes) target[index] = code;
      col = add16(col, 1);
    }
    if (col > last_col) {
      col = 0;
      row = add16(row, 1);
    }
  } while (row <= last_row);
}

// Decodes the named picture into target and leaves the file open for the caller to close.
static FileHandle decode_picture(const char* name, uint8_t* target, PcxHeader& header) {
  FileHandle file = open_file(name, "rb");
  require_file_size(file, kHeaderBytes + kPaletteBytes);
  read_block(header.bytes, kHeaderBytes, 1, file);

  // The palette is always the file's last 768 bytes, whatever marker byte precedes it.
  seek_file(file, -kPaletteBytes, kSeekFromEnd);
  read_block(palette, kPaletteBytes, 1, file);
  for (int i = 0; i < kPaletteBytes; i++) palette[i] = palette[i] >> 2;
  set_palette(palette);
  seek_file(file, kHeaderBytes, kSeekFromStart);

  // A row takes x_max + 1 values, but 321 for any picture wider than the screen.
  int16_t x_max = header_word(header, 8);
  int16_t y_max = header_word(header, 10);
  int16_t last_col = x_max > 319 ? int16_t{320} : x_max;
  int16_t last_row = y_max > 199 ? int16_t{199} : y_max;
  decode_pixels(file, target, last_col, last_row);
  return file;
}

// Decoded off screen and shown whole with one copy; the uncovered rest of the screen is 0.
void load_picture_to_screen(const char* name) {
  staging_buffer = static_cast<uint8_t*>(alloc_block(kPageBytes));
  fill_bytes(staging_buffer, 0, kPageBytes);
  FileHandle file = decode_picture(name, staging_buffer, screen_header);
  show_buffer(staging_buffer);
  close_file(file);
  free_block(staging_buffer);
}

// The page is not cleared: bytes the picture does not cover keep what they held.
void load_picture_to_page(const char* name, int16_t n) {
  FileHandle file = decode_picture(name, pages[n], page_header);
  close_file(file);
}
