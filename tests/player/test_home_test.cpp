// Every test program runs with a home of its own: the user's settings, pictures folder and data
// folders can never decide a test, and the programs a test starts see the same home.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

TEST(TestHome, HomeAndXdgFoldersAreTheTestsOwn) {
  const fs::path home = variable("HOME");
  ASSERT_FALSE(home.empty());
  EXPECT_TRUE(fs::is_directory(home));
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(account->pw_dir));
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                           "XDG_RUNTIME_DIR", "TMPDIR"}) {
    SCOPED_TRACE(name);
    const fs::path folder = variable(name);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folder.string().rfind(home.string() + "/", 0), 0u)
        << folder << " is outside " << home;
  }
  EXPECT_EQ(std::getenv("XDG_PICTURES_DIR"), nullptr);
  EXPECT_FALSE(fs::exists(fs::path(variable("XDG_CONFIG_HOME")) / "palette-knight"));
}

}  // namespace
