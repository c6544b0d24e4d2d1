// The held keys and the inputs waiting for the host.
#include "web_inbox.h"

#include <algorithm>

namespace vpc {

void PageInbox::key(uint16_t usage, bool down, bool alt) {
  const auto held = std::find(held_.begin(), held_.end(), usage);
  // Only a change of state passes: a press of a held key and a release of an absent one both
  // return here. So held_ has each usage at most once, and the erase below gets a valid iterator.
  if (down == (held != held_.end())) return;
  if (down) {
    held_.push_back(usage);
  } else {
    held_.erase(held);
  }
  inputs_.push_back({PageInput::Kind::key, usage, down ? 1 : 0, 0, alt});
}

void PageInbox::touch(uint16_t usage, bool down) {
  inputs_.push_back({PageInput::Kind::touch, usage, down ? 1 : 0});
}

void PageInbox::pad_button(uint8_t pad, uint16_t input, bool down) {
  inputs_.push_back({PageInput::Kind::pad_button, input, down ? 1 : 0, pad});
}

void PageInbox::pad_axis(uint8_t pad, uint16_t axis, int position) {
  inputs_.push_back({PageInput::Kind::pad_axis, axis, position, pad});
}

void PageInbox::action(uint16_t host_action, bool down) {
  inputs_.push_back({PageInput::Kind::action, host_action, down ? 1 : 0});
}

void PageInbox::focus(bool gained) {
  if (!gained) {
    // The releases go in ahead of the focus record, in the order of the presses; a second loss in
    // a row finds held_ empty.
    for (const uint16_t usage : held_) inputs_.push_back({PageInput::Kind::key, usage, 0});
    held_.clear();
  }
  inputs_.push_back({PageInput::Kind::focus, 0, gained ? 1 : 0});
}

std::vector<PageInput> PageInbox::take() {
  std::vector<PageInput> taken;
  // Only the queue is emptied: held_ stays, so a key held across two calls still gets its release.
  taken.swap(inputs_);
  return taken;
}

}  // namespace vpc
