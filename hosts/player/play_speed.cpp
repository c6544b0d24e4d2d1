// Stepping through the speeds, which are in ascending order.
#include "player/play_speed.h"

namespace vpc {

int slower_speed(int percent) {
  int slower = kPlaySpeeds.front();
  for (const int speed : kPlaySpeeds) {
    if (speed < percent) slower = speed;
  }
  return slower;
}

int faster_speed(int percent) {
  for (const int speed : kPlaySpeeds) {
    if (speed > percent) return speed;
  }
  return kPlaySpeeds.back();
}

}  // namespace vpc
