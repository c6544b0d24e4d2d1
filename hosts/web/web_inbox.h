// The page's key events as the host takes them: PC keys going down and up, in order. Repeats
// and releases of keys not held are ignored (the keyboard's typematic repeat is emulated
// instead of the browser's), and keys held when the page loses focus are let go, since their
// releases will never come.
#pragma once
#include <vector>

#include "keys/pc_keys.h"

namespace vpc {

struct PageKeyEvent {
  PcKey key;
  bool down;
  bool operator==(const PageKeyEvent&) const = default;
};

class PageKeyInbox {
 public:
  // A press or release from the page.
  void key(PcKey key, bool down);
  // The page lost focus: every held key is released.
  void release_all();
  // The events since the last call, oldest first.
  std::vector<PageKeyEvent> take();

 private:
  std::vector<PcKey> held_;
  std::vector<PageKeyEvent> events_;
};

}  // namespace vpc
