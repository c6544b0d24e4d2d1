// The keys the game reads in play, and the host's own.
#include "web_key_rules.h"

namespace vpc {
namespace {

// The scan codes the stage reads: the arrows (and the keypad's 4 and 6, which share them), Alt,
// Space, Esc and G.
bool read_in_play(PcKey key) {
  switch (key.code) {
    case 0x4B:
    case 0x4D:
    case 0x38:
    case 0x39:
    case 0x01:
    case 0x22:
      return true;
    default:
      return false;
  }
}

}  // namespace

HostKeys page_host_keys() {
  HostKeys keys;
  limit_to_page(keys);
  return keys;
}

void limit_to_page(HostKeys& keys) {
  for (const HostAction action : {HostAction::speed_down, HostAction::speed_up,
                                  HostAction::frame_advance, HostAction::clip}) {
    keys.bind(action, {});
  }
}

bool page_keeps_key(uint16_t usage, bool alt, bool shortcut, const HostKeys& host_keys,
                    const KeyMap& keys, bool game_waits_for_key) {
  if (shortcut) return false;
  if (host_action(host_keys, keys, usage, alt) != HostAction::none) return true;
  const PcKey* key = keys.pc_key(usage);
  return key != nullptr && (game_waits_for_key || read_in_play(*key));
}

}  // namespace vpc
