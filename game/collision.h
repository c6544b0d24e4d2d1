// The collision test between the hero's hit rectangle and those of the other slots.
#pragma once
#include <cstdint>

// The first slot of 1 to count whose rectangle overlaps the hero's (slot 0), or 0.
int16_t find_hit(int16_t count);
