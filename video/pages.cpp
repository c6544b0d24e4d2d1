// The page table and the whole-page copies that bring a picture to the screen.
#include "video/pages.h"

#include <cstring>

#include "machine/hardware.h"
#include "machine/services.h"
#include "machine/state_memory.h"

Page pages[4];
KEEP_IN_STATE(pages);

// The whole page in one block move, as REP MOVSW moves its 32000 words. Source and
// destination never overlap, so the order of the moves cannot show and the library's block
// copy gives the same bytes at the speed of the memory.
static void move_page(uint8_t* destination, const uint8_t* source) {
  std::memcpy(destination, source, kPageBytes);
}

void show_buffer(const uint8_t* buffer) {
  move_page(video_memory(), buffer);
}

void create_pages() {
  pages[kScreenPage] = video_memory();
  pages[kBackPage] = static_cast<Page>(alloc_block(kPageBytes));
  pages[kBackgroundPage] = static_cast<Page>(alloc_block(kPageBytes));
  pages[kSparePage] = static_cast<Page>(alloc_block(kPageBytes));
  fill_bytes(pages[kBackPage], 0, kPageBytes);
  fill_bytes(pages[kBackgroundPage], 0, kPageBytes);
  fill_bytes(pages[kSparePage], 0, kPageBytes);
}

// The entries keep their old values; nothing uses them until the next create_pages.
void release_pages() {
  free_block(pages[kBackPage]);
  free_block(pages[kBackgroundPage]);
  free_block(pages[kSparePage]);
}

void copy_page(Page destination, const uint8_t* source) {
  move_page(destination, source);
}

// Show the finished back page, then give the back page a clean copy of the stage picture.
void present_frame() {
  copy_page(pages[kScreenPage], pages[kBackPage]);
  copy_page(pages[kBackPage], pages[kBackgroundPage]);
}
