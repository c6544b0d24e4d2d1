// Any command line: the options are parsed and checked, files opened and refused, and a tiny
// program run headless; every outcome is a status and one line, never a crash. Arguments that
// name a place outside the scratch folder (a '/' in them) are left out, so the fuzzer writes
// only there.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "hosts/cli.h"
#include "machine/machine.h"

namespace {

void short_program() {
  bios_video_interrupt(0x13);
  wait_ms(20);
  wait_key();
}

}  // namespace

// The arguments are the input split at NUL bytes, after "--headless".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('/') != std::string::npos) return 0;
  // The run's own folder is the current one while it runs (libFuzzer reads its corpus by
  // relative names, so the program's folder is put back after).
  static const std::filesystem::path work = [] {
    const std::filesystem::path folder = pk_fuzz::scratch_folder() / "work";
    std::filesystem::create_directories(folder);
    return folder;
  }();
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(work);
  std::vector<std::string> args = {"palette-knight", "--headless", "--data", PK_FUZZ_DATA_DIR};
  size_t start = 0;
  while (start <= text.size() && args.size() < 24) {
    const size_t end = std::min(text.find('\0', start), text.size());
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status = host_main(static_cast<int>(args.size()), argv.data(), short_program);
  if (status < 0 || status > 255) ::abort();
  // What a run wrote goes, so that the next one starts from an empty folder.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(work, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  std::filesystem::current_path(home);
  return 0;
}
