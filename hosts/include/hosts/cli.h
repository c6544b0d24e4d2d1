// The command line of the virtual PC and its hosts: parses the options, builds the machine,
// its writers and the chosen host, and runs the game's entry. Returns the exit status.
#pragma once
#include <span>

#include "hosts/data_folder.h"

// data_files: what the data folder must hold before the entry runs (none for a test's entry).
int host_main(int argc, char** argv, void (*entry)(),
              std::span<const vpc::RequiredFile> data_files = {});
