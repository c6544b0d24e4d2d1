// The state keeper's requests. In play, every refresh's snapshot goes into the rewind history;
// a quick save takes that refresh's instead, with its movie, for the slot and its file. While
// the rewind key is held each refresh goes one snapshot further back (holding at the oldest);
// letting go loads the last one again as a new take and puts it back into the history.
#include "states/state_keeper.h"

#include <fmt/format.h>

#include <utility>

#include "machine/message.h"

namespace vpc {

StateKeeper::StateKeeper(Options options)
    : options_(std::move(options)), history_(options_.rewind_length) {}

void StateKeeper::select_slot(int step) {
  slot_ = ((slot_ + step) % kSlots + kSlots) % kSlots;
  message_ = fmt::format("Slot {}{}", slot_ + 1, slots_[slot_] ? "" : " (empty)");
}

void StateKeeper::rewind(bool held) {
  if (held == rewinding_) return;
  rewinding_ = held;
  if (!held) release_asked_ = true;
}

std::filesystem::path StateKeeper::slot_file(int slot) const {
  if (options_.slot_folder.empty()) return {};
  return options_.slot_folder / fmt::format("slot-{}.pks", slot + 1);
}

StateRequest StateKeeper::state_request(Ticks /*t*/, bool new_picture) {
  if (release_asked_) {
    release_asked_ = false;
    if (rewound_) {
      loading_ = Loading::rewind_end;
      return {.load = &*rewound_, .rerecord = true};
    }
  }
  if (rewinding_) {
    if (options_.rewind_length <= 0) return {};
    std::optional<Snapshot> back = history_.pop();
    if (back) rewound_ = std::move(back);
    if (!rewound_) return {};
    loading_ = Loading::rewind_step;
    return {.load = &*rewound_};
  }
  if (load_asked_) {
    load_asked_ = false;
    if (slots_[slot_]) {
      loading_ = Loading::slot;
      return {.load = &*slots_[slot_], .rerecord = true};
    }
    message_ = std::filesystem::exists(slot_file(slot_))
                   ? fmt::format("Slot {} is from another run: start with --load {}", slot_ + 1,
                                 slot_file(slot_).string())
                   : fmt::format("Slot {} is empty", slot_ + 1);
  }
  if (save_asked_) {
    save_asked_ = false;
    saving_ = true;
    return {.take = true, .take_movie = true};
  }
  return {.take = options_.rewind_length > 0 && (new_picture || history_.empty())};
}

void StateKeeper::state_taken(Snapshot snapshot) {
  if (saving_) {
    saving_ = false;
    save_to_slot(std::move(snapshot));
    return;
  }
  history_.push(std::move(snapshot));
}

std::optional<SaveFile> StateKeeper::slot_save(int slot) const {
  const std::optional<Snapshot>& snapshot = slots_[slot];
  if (!snapshot) return std::nullopt;
  // The keys stamped later are already queued only where a script queued them all.
  SaveFile save{options_.program_version, options_.data_digest, snapshot->time, 0, {}};
  for (const StampedByte& b : snapshot->movie) {
    if (b.stamp < snapshot->time) save.movie.push_back(b);
  }
  return save;
}

void StateKeeper::save_to_slot(Snapshot snapshot) {
  const std::filesystem::path file = slot_file(slot_);
  message_ = fmt::format("Saved slot {}", slot_ + 1);
  slots_[slot_] = std::move(snapshot);
  if (file.empty()) return;
  try {
    std::filesystem::create_directories(file.parent_path());
    write_save_file(file, *slot_save(slot_));
  } catch (const std::exception& fault) {
    message_ = fmt::format("Saved slot {}, not on disk", slot_ + 1);
    print_message(fault.what());
  }
}

void StateKeeper::state_loaded(Ticks /*t*/) {
  switch (loading_) {
    case Loading::slot:
      // The history was another timeline's.
      history_.clear();
      rewound_.reset();
      message_ = fmt::format("Loaded slot {}", slot_ + 1);
      break;
    case Loading::rewind_end:
      history_.push(std::move(*rewound_));
      rewound_.reset();
      break;
    case Loading::rewind_step:
    case Loading::none:
      break;
  }
  loading_ = Loading::none;
}

std::string StateKeeper::take_message() {
  return std::exchange(message_, {});
}

}  // namespace vpc
