// The page's keyboard: key events of the window, by their KeyboardEvent.code, turned into PC keys
// through the one key table and put into the host's inbox; focus lost lets every key go.
#pragma once
#include "web_key_inbox.h"

namespace vpc {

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
