// The hit effect: twenty one-millisecond notes from a 21-byte sound-effect file, each note
// followed by a millisecond of silence. A missing or short file plays its absent bytes as 0,
// which is silence, so the effect keeps its 40 ms and the game goes on.
#include "assets/sound.h"

#include <cstdio>

#include "machine/int16.h"
#include "machine/services.h"

static_assert(sizeof(SoundRecord) == 21, "the record is the file's first 21 bytes");

static FileHandle sound_file;
static bool sound_warned;

static void warn_short_sound(const char* name, size_t bytes) {
  char message[128];
  if (sound_warned) return;
  sound_warned = true;
  if (sound_file == nullptr) {
    std::snprintf(message, sizeof message, "%s: missing, the hit effect plays silence", name);
  } else {
    std::snprintf(message, sizeof message,
                  "%s: file is %u bytes, expected %u; the hit effect plays silence", name,
                  static_cast<unsigned>(bytes), static_cast<unsigned>(sizeof(SoundRecord)));
  }
  warn(message);
}

void play_sound_file(const char* name) {
  SoundRecord record = {};
  size_t bytes = 0;
  int k;

  sound_file = open_file_if_present(name);
  if (sound_file != nullptr) bytes = read_available(&record, sizeof record, sound_file);
  if (bytes < sizeof record) warn_short_sound(name, bytes);

  for (k = 0; k < kSoundNotes; k++) {
    // The product's 16-bit pattern goes out unsigned: a negative one becomes a tone above
    // hearing, not a low one.
    start_tone(word(record.pitches[k] * record.multiplier));
    wait_ms(1);
    stop_tone();
    wait_ms(1);
  }

  if (sound_file != nullptr) close_file(sound_file);
  sound_file = nullptr;
}
