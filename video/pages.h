// The page table: the screen, the back page, the background page and a spare page, and the
// two ways in which a whole picture reaches the screen.
#pragma once
#include <cstdint>

#include "machine/screen.h"

// A page has the screen's layout: 320 bytes a row, 200 rows.
constexpr int kPageBytes = kVideoMemoryBytes;

using Page = uint8_t*;

constexpr int kScreenPage = 0;
constexpr int kBackPage = 1;
constexpr int kBackgroundPage = 2;
constexpr int kSparePage = 3;

extern Page pages[4];

void show_buffer(const uint8_t* buffer);
void create_pages();
void release_pages();
void copy_page(Page destination, const uint8_t* source);
void present_frame();
