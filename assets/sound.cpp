// The hit effect: twenty one-millisecond notes from a 21-byte sound-effect file, each note
// followed by a millisecond of silence. The file is optional data: a missing or short one reads
// its absent bytes as 0 (the machine warns once), which is silence, so the effect keeps its
// 40 ms and the game goes on.
#include "assets/sound.h"

#include "machine/int16.h"
#include "machine/services.h"
#include "machine/state_memory.h"

static_assert(sizeof(SoundRecord) == 21, "the record is the file's first 21 bytes");

static FileHandle sound_file;
KEEP_IN_STATE(sound_file);

void play_sound_file(const char* name) {
  SoundRecord record = {};
  int k;

  sound_file = open_file_if_present(name);
  read_available(&record, sizeof record, sound_file);

  for (k = 0; k < kSoundNotes; k++) {
    // The product's 16-bit pattern goes out unsigned: a negative one becomes a tone above
    // hearing, not a low one.
    start_tone(word(record.pitches[k] * record.multiplier));
    wait_ms(1);
    stop_tone();
    wait_ms(1);
  }

  close_file(sound_file);
  sound_file = nullptr;
}
