// The page's keyboard: key events of the window, by their KeyboardEvent.code, turned into PC keys
// through the one key table and kept until the host next takes them. The browser's own
// auto-repeat is dropped (the keyboard's typematic repeat is emulated instead), and keys held
// when the page loses focus are let go, since their releases will never come.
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
  // A press or release from the page; repeats and releases of keys not held are ignored.
  void key(PcKey key, bool down);
  // The page lost focus: every held key is released.
  void release_all();
  // The events since the last call, oldest first.
  std::vector<PageKeyEvent> take();

 private:
  std::vector<PcKey> held_;
  std::vector<PageKeyEvent> events_;
};

// Listens to the page's key and focus events for the inbox while it lives; the page's events
// after that go to the browser alone.
class PageKeyListener {
 public:
  explicit PageKeyListener(PageKeyInbox& inbox);
  ~PageKeyListener();
  PageKeyListener(const PageKeyListener&) = delete;
  PageKeyListener& operator=(const PageKeyListener&) = delete;
};

}  // namespace vpc
