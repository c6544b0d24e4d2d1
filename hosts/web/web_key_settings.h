// The page's [keys]: the entries the player set in the Keys panel, in the order set, kept in
// the browser's storage as the lines of a settings file's [keys] and read with the settings'
// own rules (player/key_settings.h), applied over the page's host keys. An entry replaces an
// earlier one of the same target (the same action, or the same physical key), so the maps
// rebuilt from the stored lines at the next visit are the maps of this one.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/host_keys.h"
#include "player/key_map.h"
#include "player/key_settings.h"

namespace vpc {

class PageKeySettings {
 public:
  // From the stored lines; each faulty line or entry is left out, its fault said in `faults`.
  PageKeySettings(std::string_view stored, std::vector<std::string>& faults);

  // A new entry as a settings file names it: the fault, or nullopt once it is applied.
  std::optional<std::string> set(std::string_view name, std::string_view value);
  // The entry of this name's target is dropped (the key's own PC key again, the action's own
  // keys again).
  void forget(std::string_view name);
  // Back to the page's own keys.
  void reset();

  // The lines to keep in the storage ("" when nothing is set).
  std::string text() const;
  const KeyMap& keys() const { return keys_; }
  const HostKeys& host_keys() const { return host_keys_; }

  // What the panel shows for a row: the physical keys the page hears, by their browser names,
  // that do the host action of this name, or else that send the scan code of the PC key of this
  // name ("alt"); a key a host action keeps is not the game's. Comma-separated, "" for none.
  std::string keys_of(std::string_view name) const;

 private:
  void drop(std::string_view name);
  void rebuild();

  std::vector<KeySettingLine> lines_;
  KeyMap keys_;
  HostKeys host_keys_;
};

}  // namespace vpc
