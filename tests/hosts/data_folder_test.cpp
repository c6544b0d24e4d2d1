// The data folder search: --data, the current folder, the installed folder, and the one-line
// message that names the file, the folders searched and --data.
#include "hosts/data_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

using testing::write_file;
namespace fs = std::filesystem;

// The last field changes just how a short file is reported: three bytes of hero01.img give
// "expected 4", three of logo.pcx "expected at least 6". Extra bytes are accepted for both, as the
// two "longer" cases show.
const RequiredFile kFiles[] = {{"logo.pcx", 6, false}, {"hero01.img", 4, true}};

// Makes a folder that passes: logo.pcx has 9 bytes where 6 are asked for, hero01.img exactly its
// 4. Tests then spoil one thing at a time.
void fill(const fs::path& folder) {
  fs::create_directories(folder);
  write_file(folder / "logo.pcx", "pcxpcxpcx");
  write_file(folder / "hero01.img", "spri");
}

TEST(DataFolder, FaultOfOneFolder) {
  testing::ScratchFolder scratch;
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and work on the folder
    // they are handed.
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
         // The file has to go first, since a folder cannot be created over an existing file.
         fs::remove(f / "logo.pcx");
         fs::create_directory(f / "logo.pcx");
       },
       "logo.pcx: is a folder, not a file"},
      {"a link loop",
       [](const fs::path& f) {
         fs::remove(f / "logo.pcx");
         // A relative target is resolved from the link's own folder, so this link leads to itself.
         fs::create_symlink("logo.pcx", f / "logo.pcx");
       },
       "logo.pcx: a link loop"},
      {"a link to a missing file",
       [](const fs::path& f) {
         fs::remove(f / "hero01.img");
         fs::create_symlink("gone.img", f / "hero01.img");
       },
       "hero01.img: a link to a missing file"},
      {"a link on through a file",
       [](const fs::path& f) {
         fs::remove(f / "logo.pcx");
         // hero01.img is a plain file, so the path cannot go on through it. The system's error
         // differs from that of an absent target, yet the same words are expected.
         fs::create_symlink("hero01.img/logo.pcx", f / "logo.pcx");
       },
       "logo.pcx: a link to a missing file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name doubles as the folder name, so names must be unique or one case would inherit
    // the changes of another.
    const fs::path folder = scratch / c.name;
    fill(folder);
    c.change(folder);
    EXPECT_EQ(data_folder_fault(folder, kFiles), c.fault);
  }
}

// data_folder_fault as a user without root's power to read past permissions: as root, it runs
// in a child that has become the user nobody, from within folder's parent, since the folders
// above (the tests' own home) let no one else through.
std::string fault_without_root(const fs::path& folder) {
  // Permissions already bind an ordinary user, so the check can run in this process.
  if (::geteuid() != 0) return data_folder_fault(folder, kFiles);
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  // The user is changed in a child because a process that gives up root this way cannot take it
  // back, and the later tests would then run as nobody.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    constexpr uid_t kNobody = 65534;
    // The order matters: chdir needs root to get through the folders above, and the group must
    // change before the user, since setgid would be refused once root is gone.
    const bool became_nobody = ::chdir(folder.parent_path().c_str()) == 0 &&
                               ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    // The bare folder name is looked up from the working folder just entered, so the closed
    // folders above are not walked again.
    const std::string fault =
        became_nobody ? data_folder_fault(folder.filename(), kFiles) : "cannot become nobody";
    // A short or failed write becomes exit status 1, which the parent reports. Leaving by _exit
    // keeps the child from running the remaining tests or the parent's destructors.
    const bool written =
        ::write(ends[1], fault.data(), fault.size()) == static_cast<ssize_t>(fault.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(ends[1]);
  std::string fault;
  char chunk[256];
  // Reads until the pipe ends, which happens once no process holds the writing end. That is why
  // the parent closes its own copy before this loop.
  for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) fault.append(chunk, n);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return fault;
}

// Permissions are given to owner and others alike, so the cases hold for an ordinary user who owns
// the folders as well as for root's child running as nobody.
TEST(DataFolder, AFolderThatCannotBeReadIsSaidToBeSo) {
  testing::ScratchFolder scratch;
  // Others may pass through the scratch folder, so that nobody reaches the folders in it.
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::others_exec);
  struct Case {
    const char* name;
    fs::perms perms;
    // False renames logo.pcx to LOGO.PCX, so that finding it takes a listing of the folder. With
    // exact names, passing through the folder is enough.
    bool exact_names;
    std::string fault;
  };
  constexpr fs::perms kNone = fs::perms::none;
  constexpr fs::perms kRead = fs::perms::owner_read | fs::perms::others_read;
  constexpr fs::perms kPass = fs::perms::owner_exec | fs::perms::others_exec;
  const Case cases[] = {
      {"neither read nor passed", kNone, true, "cannot read the folder (Permission denied)"},
      {"read but not passed", kRead, true, "cannot read the folder (Permission denied)"},
      {"passed but not listed, names to look up", kPass, false,
       "cannot read the folder (Permission denied)"},
      {"passed but not listed, exact names", kPass, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = scratch / c.name;
    fill(folder);
    // Opens the folder while its files are prepared, since the rename below needs write
    // permission. The case's own permissions therefore come last.
    fs::permissions(folder, fs::perms::all);
    fs::permissions(folder / "logo.pcx", fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(folder / "hero01.img", fs::perms::owner_read | fs::perms::others_read);
    if (!c.exact_names) fs::rename(folder / "logo.pcx", folder / "LOGO.PCX");
    fs::permissions(folder, c.perms);
    EXPECT_EQ(fault_without_root(folder), c.fault);
    // An owner who is not root needs these rights back before the folder's contents can be
    // deleted.
    fs::permissions(folder, fs::perms::owner_all);
  }
}

// Returns the message of the stop that the search must end in. A search that finds a folder fails
// the test here and yields an empty string.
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

// The steps build on each other: files removed or shortened stay so for the later checks, so their
// order cannot be changed freely.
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
  // The installed folder is still complete here, so falling back to it would have succeeded; the
  // stop shows that a given folder ends the search.
  EXPECT_EQ(stop_message({given, current, installed}),
            "--data " + given.string() + ": hero01.img: missing")
      << "a given folder is never passed over";
  // From here no folder is complete, and the message must give each searched folder its own fault.
  write_file(installed / "hero01.img", "sp");
  EXPECT_EQ(stop_message({std::nullopt, current, installed}),
            "the game's files are neither in the current folder " + current.string() +
                " (logo.pcx: missing) nor in " + installed.string() +
                " (hero01.img: file is 2 bytes, expected 4); name their folder with --data DIR");
  // When the current folder is also the installed one, it is named once and the wording changes
  // from "neither ... nor" to "not complete in".
  EXPECT_EQ(stop_message({std::nullopt, installed, installed}),
            "the game's files are not complete in the current folder " + installed.string() +
                " (hero01.img: file is 2 bytes, expected 4); name their folder with --data DIR");
  // The folder "nowhere" is never created: with an empty list of files there is nothing to find
  // missing, so the current folder wins without being looked at for files.
  EXPECT_EQ(find_data_folder({std::nullopt, scratch / "nowhere", installed}, {}),
            scratch / "nowhere")
      << "a program that reads no file takes the current folder";
}

}  // namespace
}  // namespace vpc
