// Palette Knight: the game's entry, run on the virtual PC chosen by the command line.
#include "game/program.h"
#include "hosts/cli.h"

int main(int argc, char** argv) {
  return host_main(argc, argv, program_entry);
}
