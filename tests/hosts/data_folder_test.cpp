// The data folder search: --data, the current folder, the installed folder, and the one-line
// message that names the file, the folders searched and --data.
#include "hosts/data_folder.h"

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

using testing::write_file;
namespace fs = std::filesystem;

const RequiredFile kFiles[] = {{"logo.pcx", 6, false}, {"hero01.img", 4, true}};

void fill(const fs::path& folder) {
  fs::create_directories(folder);
  write_file(folder / "logo.pcx", "pcxpcxpcx");
  write_file(folder / "hero01.img", "spri");
}

TEST(DataFolder, FaultOfOneFolder) {
  testing::ScratchFolder scratch;
  struct Case {
    const char* name;
    void (*change)(const fs::path& folder);
    std::string fault;
  };
  const Case cases[] = {
      {"complete", [](const fs::path&) {}, ""},
      {"names ignore case", [](const fs::path& f) { fs::rename(f / "logo.pcx", f / "LOGO.PCX"); },
       ""},
      {"longer than at least", [](const fs::path& f) { write_file(f / "logo.pcx", "1234567"); },
       ""},
      {"missing", [](const fs::path& f) { fs::remove(f / "hero01.img"); }, "hero01.img: missing"},
      {"short of read exactly", [](const fs::path& f) { write_file(f / "hero01.img", "spr"); },
       "hero01.img: file is 3 bytes, expected 4"},
      {"longer than read exactly",
       [](const fs::path& f) { write_file(f / "hero01.img", "sprite"); }, ""},
      {"short of at least", [](const fs::path& f) { write_file(f / "logo.pcx", "pcx"); },
       "logo.pcx: file is 3 bytes, expected at least 6"},
      {"a folder by the name",
       [](const fs::path& f) {
         fs::remove(f / "logo.pcx");
         fs::create_directory(f / "logo.pcx");
       },
       "logo.pcx: is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = scratch / c.name;
    fill(folder);
    c.change(folder);
    EXPECT_EQ(data_folder_fault(folder, kFiles), c.fault);
  }
}

std::string stop_message(const DataSearch& search) {
  try {
    find_data_folder(search, kFiles);
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.status, 1);
    return stop.message;
  }
  ADD_FAILURE() << "no stop";
  return "";
}

TEST(DataFolder, SearchOrder) {
  testing::ScratchFolder scratch;
  const fs::path given = scratch / "given", current = scratch / "current",
                 installed = scratch / "installed";
  fill(given);
  fill(current);
  fill(installed);
  EXPECT_EQ(find_data_folder({given, current, installed}, kFiles), given);
  EXPECT_EQ(find_data_folder({std::nullopt, current, installed}, kFiles), current);
  fs::remove(current / "logo.pcx");
  EXPECT_EQ(find_data_folder({std::nullopt, current, installed}, kFiles), installed)
      << "a current folder without every file is not the data folder";
  fs::remove(given / "hero01.img");
  EXPECT_EQ(stop_message({given, current, installed}),
            "--data " + given.string() + ": hero01.img: missing")
      << "a given folder is never passed over";
  write_file(installed / "hero01.img", "sp");
  EXPECT_EQ(stop_message({std::nullopt, current, installed}),
            "the game's files are neither in the current folder " + current.string() +
                " (logo.pcx: missing) nor in " + installed.string() +
                " (hero01.img: file is 2 bytes, expected 4); name their folder with --data DIR");
  EXPECT_EQ(stop_message({std::nullopt, installed, installed}),
            "the game's files are not complete in the current folder " + installed.string() +
                " (hero01.img: file is 2 bytes, expected 4); name their folder with --data DIR");
  EXPECT_EQ(find_data_folder({std::nullopt, scratch / "nowhere", installed}, {}),
            scratch / "nowhere")
      << "a program that reads no file takes the current folder";
}

}  // namespace
}  // namespace vpc
