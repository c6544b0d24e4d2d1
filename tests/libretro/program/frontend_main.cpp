// The tests' front-end as a program of its own, for what must happen in another process:
//   CORE state DATA STATE PLAY FROM UNTIL OUT   loads the game from DATA and the state in the
//       file STATE, plays runs [FROM, UNTIL) of the named play and writes each run's picture
//       digest and every sample to OUT, as text, and its state after them to OUT.state (the
//       states test's fresh process);
//   CORE no-game SYSTEM                          loads with no game, SYSTEM the system folder,
//       runs ten refreshes and prints the core's log (the installed copy's test).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "libretro/scripted_play.h"

namespace {

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s CORE state DATA STATE PLAY FROM UNTIL OUT\n"
               "       %s CORE no-game SYSTEM\n",
               program, program);
  return 2;
}

void print_log(const pk_test::Frontend& frontend) {
  for (const std::string& line : frontend.log()) std::fputs(line.c_str(), stdout);
}

int play_from_state(char** argv) {
  const std::filesystem::path out = argv[8];
  pk_test::Frontend frontend(argv[1], out.parent_path() / "system");
  if (!frontend.load(std::filesystem::path(argv[3]))) {
    print_log(frontend);
    return 1;
  }
  std::ifstream in(argv[4], std::ios::binary);
  const std::vector<uint8_t> state{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  if (!frontend.load_state(state)) {
    print_log(frontend);
    return 1;
  }
  const pk_test::CoreRuns runs = pk_test::play_runs(frontend, pk_test::play_named(argv[5]),
                                                    std::stoi(argv[6]), std::stoi(argv[7]));
  const std::vector<uint8_t> end_state = frontend.save_state();
  std::ofstream(out.string() + ".state", std::ios::binary)
      .write(reinterpret_cast<const char*>(end_state.data()),
             static_cast<std::streamsize>(end_state.size()));
  std::ofstream written(out);
  written << runs.pictures.size() << "\n";
  for (uint64_t digest : runs.pictures) written << digest << "\n";
  written << runs.sound.size() << "\n";
  for (int16_t sample : runs.sound) written << sample << "\n";
  return written ? 0 : 1;
}

int no_game(char** argv) {
  pk_test::Frontend frontend(argv[1], argv[3]);
  const bool loaded = frontend.load(std::nullopt);
  for (int run = 0; loaded && run < 10; ++run) {
    frontend.run(0);
    if (frontend.video_calls() != 1 || frontend.picture().empty()) return 1;
  }
  print_log(frontend);
  return loaded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 9 && std::string(argv[2]) == "state") return play_from_state(argv);
  if (argc == 4 && std::string(argv[2]) == "no-game") return no_game(argv);
  return usage(argv[0]);
}
