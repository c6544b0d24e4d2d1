// The words of the host's messages.
#include "host_message.h"

namespace vpc {

std::string volume_message(int volume, bool mute) {
  return mute ? std::string("Muted") : "Volume " + std::to_string(volume) + "%";
}

std::string speed_message(int percent) {
  return "Speed " + std::to_string(percent) + "%";
}

std::string screenshot_message(std::string_view file_name) {
  return "Saved " + std::string(file_name);
}

}  // namespace vpc
