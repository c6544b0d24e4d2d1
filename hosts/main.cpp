// Palette Knight: the game's entry, run on the virtual PC chosen by the command line, from a
// data folder checked against the game's own table of files.
#include <vector>

#include "game/data_files.h"
#include "game/program.h"
#include "hosts/cli.h"

int main(int argc, char** argv) {
  std::vector<vpc::RequiredFile> required;
  for (const DataFile& file : data_files) required.push_back({file.name, file.bytes, file.read_exactly});
  return host_main(argc, argv, program_entry, required);
}
