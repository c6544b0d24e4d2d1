// The line the host shows over the picture for a moment (the volume, the speed, a screenshot's
// name, the keys' hint): the newest replaces the one before, and each goes when its time is up.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace vpc {

class HostMessage {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kShown{2000};

  void show(std::string text, Clock::time_point now, Clock::duration shown_for = kShown) {
    text_ = std::move(text);
    until_ = now + shown_for;
  }
  // The line to draw at `now`; empty when there is none.
  std::string_view text(Clock::time_point now) const {
    return now < until_ ? std::string_view(text_) : std::string_view();
  }

 private:
  std::string text_;
  Clock::time_point until_{};
};

// What the host says when the sound card's level or the speed changes, and for a screenshot
// written.
std::string volume_message(int volume, bool mute);
std::string speed_message(int percent);
std::string screenshot_message(std::string_view file_name);
// The window's keys in one line short enough for the smallest window.
inline constexpr std::string_view kKeysHint =
    "P pause -/= volume M mute F10 look F11 full F12 shot";

}  // namespace vpc
