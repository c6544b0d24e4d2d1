// The speaker effect: twenty one-millisecond notes from a 21-byte sound-effect file.
#pragma once
#include <cstdint>

constexpr int kSoundNotes = 20;

struct SoundRecord {
  int8_t pitches[kSoundNotes];
  int8_t multiplier;
};

void play_sound_file(const char* name);
