// The held keys and the events waiting for the host.
#include "web_key_inbox.h"

#include <algorithm>

namespace vpc {

void PageKeyInbox::key(PcKey key, bool down) {
  const auto held = std::find(held_.begin(), held_.end(), key);
  if (down == (held != held_.end())) return;
  if (down) {
    held_.push_back(key);
  } else {
    held_.erase(held);
  }
  events_.push_back({key, down});
}

void PageKeyInbox::release_all() {
  for (const PcKey key : held_) events_.push_back({key, false});
  held_.clear();
}

std::vector<PageKeyEvent> PageKeyInbox::take() {
  std::vector<PageKeyEvent> taken;
  taken.swap(events_);
  return taken;
}

}  // namespace vpc
