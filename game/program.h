// The program entry: title, the two stages and the return to text mode.
#pragma once

void program_entry();
