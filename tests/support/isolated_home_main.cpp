// The main of every test program. Before any test runs, HOME, the XDG folders and TMPDIR point
// into a temporary folder of this process's own, removed when the tests end: nothing of the
// user's (settings, pictures folder, data folders) can decide a test, the programs a test starts
// inherit the same, and two test runs at once never share a file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace {

void point_at(const char* name, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  ::setenv(name, folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const pk_test::TempFolder home("home");
  point_at("HOME", home.path());
  point_at("XDG_CONFIG_HOME", home / ".config");
  point_at("XDG_DATA_HOME", home / ".local/share");
  point_at("XDG_STATE_HOME", home / ".local/state");
  point_at("XDG_CACHE_HOME", home / ".cache");
  point_at("XDG_RUNTIME_DIR", home / "runtime");
  ::chmod((home / "runtime").c_str(), 0700);  // as a session's runtime folder is
  point_at("TMPDIR", home / "tmp");
  // The pictures folder then comes from the home above, as user-dirs.dirs would give it.
  ::unsetenv("XDG_PICTURES_DIR");
  return RUN_ALL_TESTS();
}
