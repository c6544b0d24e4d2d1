// Inputs from emscripten's html5 callbacks and the page's exports into the inbox.
#include "web_keys.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string_view>

#include "web_key_rules.h"
#include "web_page.h"

namespace vpc {
namespace {

// The callbacks and the exports are plain functions without an object, so they find the listener's
// references here. The pointers are borrowed: what they point to must outlive the PageListener. A
// null inbox means that nothing listens, and inputs are then dropped.
struct Listening {
  PageInbox* inbox = nullptr;
  const PlayerSettings* settings = nullptr;
  const bool* game_waits_for_key = nullptr;
};
Listening listening;

// Prefixes match the left and the right key alike, as ControlLeft and ControlRight.
bool is_modifier(std::string_view code) {
  return code.starts_with("Control") || code.starts_with("Meta") || code.starts_with("Alt") ||
         code.starts_with("Shift");
}

// The result tells emscripten whether to suppress the browser's default action; it does not decide
// whether the input is queued.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void*) {
  const KeyEntry* entry = key_by_web_code(event->code);
  if (entry == nullptr || listening.inbox == nullptr) return EM_FALSE;
  // A repeat queues nothing but still gets an answer below; otherwise a held arrow key could
  // scroll the page from its second event on.
  if (!event->repeat) {
    listening.inbox->key(entry->usage, type == EMSCRIPTEN_EVENT_KEYDOWN, event->altKey);
    page::wake();
  }
  // The keydown of Ctrl itself already has ctrlKey set, so without the exception a lone Ctrl would
  // count as a shortcut. Ctrl with R does count: it is left to the browser, though the inbox has
  // it already.
  const bool shortcut = (event->ctrlKey || event->metaKey) && !is_modifier(event->code);
  return page_keeps_key(entry->usage, event->altKey, shortcut, listening.settings->host_keys,
                        listening.settings->keys, *listening.game_waits_for_key);
}

void focus(bool gained) {
  if (listening.inbox == nullptr) return;
  listening.inbox->focus(gained);
  page::wake();
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
  focus(false);
  return EM_FALSE;
}

EM_BOOL on_focus(int, const EmscriptenFocusEvent*, void*) {
  focus(true);
  return EM_FALSE;
}

// Hiding the page may come with a blur as well; the inbox then gets two losses, and the second has
// no keys left to release.
EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  focus(!event->hidden);
  return EM_FALSE;
}

void set_callbacks(bool on) {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  // A null callback removes the one registered before. EM_TRUE asks for the capture phase, so the
  // window's handler runs before those of the elements inside it.
  emscripten_set_keydown_callback(window, nullptr, EM_TRUE, on ? on_key : nullptr);
  emscripten_set_keyup_callback(window, nullptr, EM_TRUE, on ? on_key : nullptr);
  emscripten_set_blur_callback(window, nullptr, EM_TRUE, on ? on_blur : nullptr);
  emscripten_set_focus_callback(window, nullptr, EM_TRUE, on ? on_focus : nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on ? on_visibility : nullptr);
}

}  // namespace

PageListener::PageListener(PageInbox& inbox, const PlayerSettings& settings,
                           const bool& game_waits_for_key) {
  // The pointers are set before the callbacks are registered, and the destructor goes the other
  // way round, so no callback finds them half set.
  listening = {&inbox, &settings, &game_waits_for_key};
  set_callbacks(true);
}

PageListener::~PageListener() {
  set_callbacks(false);
  listening = {};
}

}  // namespace vpc

// The page's script: a touch pad button (by the usage of the key it plays), a gamepad's button
// (a PadInput) or stick axis, a button for a host key (a HostAction), clicked or held.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pk_touch(int usage, int down) {
  if (vpc::listening.inbox == nullptr) return;
  vpc::listening.inbox->touch(static_cast<uint16_t>(usage), down != 0);
  vpc::page::wake();
}

EMSCRIPTEN_KEEPALIVE void pk_pad_button(int pad, int input, int down) {
  if (vpc::listening.inbox == nullptr) return;
  vpc::listening.inbox->pad_button(static_cast<uint8_t>(pad), static_cast<uint16_t>(input),
                                   down != 0);
  vpc::page::wake();
}

EMSCRIPTEN_KEEPALIVE void pk_pad_axis(int pad, int axis, int position) {
  if (vpc::listening.inbox == nullptr) return;
  vpc::listening.inbox->pad_axis(static_cast<uint8_t>(pad), static_cast<uint16_t>(axis), position);
  vpc::page::wake();
}

// A click has no release: only the press is queued, unlike pk_hold, which queues both.
EMSCRIPTEN_KEEPALIVE void pk_action(int action) {
  if (vpc::listening.inbox == nullptr) return;
  vpc::listening.inbox->action(static_cast<uint16_t>(action), true);
  vpc::page::wake();
}

// A button held for as long as a key would be (the rewind's): 1 pressed, 0 let go.
EMSCRIPTEN_KEEPALIVE void pk_hold(int action, int down) {
  if (vpc::listening.inbox == nullptr) return;
  vpc::listening.inbox->action(static_cast<uint16_t>(action), down != 0);
  vpc::page::wake();
}
}
