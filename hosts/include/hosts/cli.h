// The command line of the virtual PC and its hosts: parses the options, builds the machine,
// its writers and the chosen host, and runs the game's entry. Returns the exit status.
#pragma once

int host_main(int argc, char** argv, void (*entry)());
