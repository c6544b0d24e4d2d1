// Key events from emscripten's html5 callbacks into the inbox.
#include "web_keys.h"

#include <emscripten/html5.h>

#include <string_view>

namespace vpc {
namespace {

bool is_modifier(const EmscriptenKeyboardEvent& event) {
  const std::string_view code = event.code;
  return code.starts_with("Control") || code.starts_with("Meta") || code.starts_with("Alt") ||
         code.starts_with("Shift");
}

// A key of the table goes to the game and not to the page (no scrolling on the arrows or
// Space), except that a shortcut with Ctrl or the system key still reaches the browser. Keys
// outside the table (F11, F12, ...) are the browser's alone.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* inbox) {
  const KeyEntry* entry = key_by_web_code(event->code);
  if (entry == nullptr) return EM_FALSE;
  if (!event->repeat) {
    static_cast<PageKeyInbox*>(inbox)->key(entry->key, type == EMSCRIPTEN_EVENT_KEYDOWN);
  }
  const bool shortcut = (event->ctrlKey || event->metaKey) && !is_modifier(*event);
  return shortcut ? EM_FALSE : EM_TRUE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* inbox) {
  static_cast<PageKeyInbox*>(inbox)->release_all();
  return EM_FALSE;
}

}  // namespace

PageKeyListener::PageKeyListener(PageKeyInbox& inbox) {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, &inbox, EM_TRUE, on_key);
  emscripten_set_keyup_callback(window, &inbox, EM_TRUE, on_key);
  emscripten_set_blur_callback(window, &inbox, EM_TRUE, on_blur);
}

PageKeyListener::~PageKeyListener() {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(window, nullptr, EM_TRUE, nullptr);
  emscripten_set_blur_callback(window, nullptr, EM_TRUE, nullptr);
}

}  // namespace vpc
