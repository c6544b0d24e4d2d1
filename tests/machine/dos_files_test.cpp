// The DOS file services over the data folder: reading, seeking, and the message of each fault.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

class DosFiles : public ::testing::Test {
 protected:
  // Besides two plain files, the folder holds what a name can wrongly lead to: a folder, a FIFO, a
  // link to a device and a link to itself. Opening a FIFO to read can block until a writer comes,
  // so the file services have to notice it first.
  void SetUp() override {
    testing::write_file(folder / "hero03.img", std::string(1200, 'x'));
    testing::write_file(folder / "abc.bin", "ABC");
    std::filesystem::create_directory(folder / "stage1.pcx");
    ASSERT_EQ(::mkfifo((folder / "logo.pcx").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "ENG.FNT");
    std::filesystem::create_symlink(folder / "loop.img", folder / "loop.img");
  }
  // Must stay declared before machine, whose initializer uses its path.
  testing::ScratchFolder folder;
  Machine machine{folder.path()};
};

TEST_F(DosFiles, ReadsSeeksAndReportsTheOpen) {
  testing::EventLog log;
  machine.add_observer(&log);
  const MachineScope scope(machine);
  FileHandle file = open_file("abc.bin", "rb");
  char two[2];
  // The arguments are block size, then count, and the result counts whole blocks: one block of 2
  // bytes gives 1, not 2.
  EXPECT_EQ(read_block(two, 2, 1, file), 1u);
  EXPECT_EQ(std::string(two, 2), "AB");
  EXPECT_EQ(read_byte(file), 'C');
  EXPECT_EQ(read_byte(file), -1);
  // Two back from the end of 3 bytes is position 1, the 'B'. Seeking to 3, the end itself, is
  // allowed too; a read there gives -1.
  seek_file(file, -2, kSeekFromEnd);
  EXPECT_EQ(read_byte(file), 'B');
  seek_file(file, 3, kSeekFromStart);
  EXPECT_EQ(read_byte(file), -1);
  close_file(file);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 open abc.bin"}));
}

// The file on disk is abc.bin, so a host file system that tells cases apart would not find this
// name by itself.
TEST_F(DosFiles, NamesAreFoundIgnoringCaseAsOnDos) {
  const MachineScope scope(machine);
  FileHandle file = open_file("ABC.BIN", "rb");
  EXPECT_EQ(read_byte(file), 'A');
  close_file(file);
}

TEST_F(DosFiles, OptionalReadsNeverFailAndWarnOncePerFile) {
  const MachineScope scope(machine);
  ::testing::internal::CaptureStderr();
  // Opened twice, yet the text expected below has one line for missing.snd. The name with a folder
  // in it also gives a null handle, but no warning.
  EXPECT_EQ(open_file_if_present("missing.snd"), nullptr);
  EXPECT_EQ(open_file_if_present("missing.snd"), nullptr);
  EXPECT_EQ(open_file_if_present("../abc.bin"), nullptr);
  EXPECT_EQ(open_file_if_present("logo.pcx"), nullptr);
  // Filled with ones so that the zeros checked after the read can only come from read_available,
  // which clears the buffer even for a null handle.
  char buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(read_available(buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
  close_file(nullptr);
  FileHandle file = open_file_if_present("abc.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(read_available(buffer, sizeof buffer, file), 3u);
  EXPECT_EQ(std::string(buffer, 8), std::string("ABC\0\0\0\0\0", 8));
  // At the end of the file the read gives 0 bytes, and the short file is not warned about again.
  EXPECT_EQ(read_available(buffer, sizeof buffer, file), 0u);
  close_file(file);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "palette-knight: missing.snd: missing; read as empty\n"
            "palette-knight: logo.pcx: is a FIFO, not a file; read as empty\n"
            "palette-knight: abc.bin: file is 3 bytes, expected 8; the rest reads as 0\n");
}

// read_byte reads ahead a window at a time; seeks move it.
TEST_F(DosFiles, ReadByteAcrossItsReadAheadAndAfterSeeks) {
  std::string bytes;
  // Neighbouring bytes differ by 7 modulo 256, so a byte skipped or read twice where one window
  // meets the next shows at once.
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 7);
  testing::write_file(folder / "long.bin", bytes);
  const MachineScope scope(machine);
  FileHandle file = open_file("long.bin", "rb");
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(read_byte(file), static_cast<uint8_t>(i * 7)) << i;
  EXPECT_EQ(read_byte(file), -1);
  seek_file(file, 4095, kSeekFromStart);
  EXPECT_EQ(read_byte(file), static_cast<uint8_t>(4095 * 7));
  char two[2];
  // The block read must start where read_byte stopped for the caller, not where its read-ahead
  // ended: after byte 4095 it takes 4096 and 4097, and read_byte goes on at 4098.
  read_block(two, 2, 1, file);
  EXPECT_EQ(static_cast<uint8_t>(two[1]), static_cast<uint8_t>(4097 * 7));
  EXPECT_EQ(read_byte(file), static_cast<uint8_t>(4098 * 7));
  seek_file(file, -1, kSeekFromEnd);
  EXPECT_EQ(read_byte(file), static_cast<uint8_t>(9999 * 7));
  close_file(file);
}

// read_byte keeps the rest of its window at hand for the file read last; each file and each
// machine still goes on from its own position.
TEST_F(DosFiles, ReadByteAlternatingBetweenFilesAndMachines) {
  testing::ScratchFolder other_folder;
  testing::write_file(other_folder / "abc.bin", "xyz");
  Machine other{other_folder.path()};
  const MachineScope scope(machine);
  FileHandle a = open_file("abc.bin", "rb");
  FileHandle b = open_file("abc.bin", "rb");
  EXPECT_EQ(read_byte(a), 'A');
  EXPECT_EQ(read_byte(b), 'A');
  EXPECT_EQ(read_byte(a), 'B');
  {
    const MachineScope inner(other);
    FileHandle x = open_file("abc.bin", "rb");
    EXPECT_EQ(read_byte(x), 'x');
    // The handle is still open on the outer machine, but services act on the machine in scope. The
    // refused read must not move it either: its next byte below is 'C'.
    EXPECT_THROW(read_byte(a), MachineStop) << "not a handle of this machine";
  }
  EXPECT_EQ(read_byte(a), 'C');
  EXPECT_EQ(read_byte(b), 'B');
  close_file(a);
  close_file(b);
}

TEST_F(DosFiles, EachFaultStopsTheRunNamingTheFileAndTheFault) {
  struct Case {
    const char* expected_message;
    std::function<void()> action;
  };
  char buffer[4096];
  const Case cases[] = {
      {"missing.pcx: cannot open (No such file or directory)",
       [] { open_file("missing.pcx", "rb"); }},
      {"hero03.img: file is 1200 bytes, expected 2308",
       [&] {
         // The size expected in the message is counted from the start of the file: 4 bytes already
         // read plus 2304 wanted make 2308.
         FileHandle f = open_file("hero03.img", "rb");
         read_block(buffer, 4, 1, f);
         read_block(buffer, 2304, 1, f);
       }},
      {"hero03.img: seek to 1201 outside the file (1200 bytes)",
       [] { seek_file(open_file("hero03.img", "rb"), 1, kSeekFromEnd); }},
      {"hero03.img: seek to -1 outside the file (1200 bytes)",
       [] { seek_file(open_file("hero03.img", "rb"), -1, kSeekFromStart); }},
      {"hero03.img: file is 1200 bytes, expected at least 1201",
       [] { require_file_size(open_file("hero03.img", "rb"), 1201); }},
      {"../abc.bin: not a plain file name in the data folder",
       [] { open_file("../abc.bin", "rb"); }},
      {"sub/abc.bin: not a plain file name in the data folder",
       [] { open_file("sub/abc.bin", "rb"); }},
      {"a\\b: not a plain file name in the data folder", [] { open_file("a\\b", "rb"); }},
      {"stage1.pcx: is a folder, not a file", [] { open_file("stage1.pcx", "rb"); }},
      {"logo.pcx: is a FIFO, not a file", [] { open_file("logo.pcx", "rb"); }},
      {"ENG.FNT: is a device, not a file", [] { open_file("ENG.FNT", "rb"); }},
      {"loop.img: cannot open (Too many levels of symbolic links)",
       [] { open_file("loop.img", "rb"); }},
      {"a file service was given a handle that is not open",
       [] {
         FileHandle f = open_file("abc.bin", "rb");
         close_file(f);
         read_byte(f);
       }},
      // read_byte serves the file read last from its buffer: closing it must still end that.
      {"a file service was given a handle that is not open",
       [] {
         // One byte of three is read before second is closed and one after, so the 'C' is still
         // unread when first is closed. The last read must fault instead of returning it.
         FileHandle first = open_file("abc.bin", "rb");
         FileHandle second = open_file("abc.bin", "rb");
         read_byte(first);
         close_file(second);
         read_byte(first);
         close_file(first);
         read_byte(first);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_message);
    // A new machine for each case, as the actions leave handles open and end in a stop.
    Machine fresh{folder.path()};
    const MachineScope scope(fresh);
    try {
      c.action();
      ADD_FAILURE() << "no fault";
    } catch (const MachineStop& stop) {
      EXPECT_EQ(stop.status, 1);
      EXPECT_EQ(stop.message, c.expected_message);
    }
  }
}

// A closed file's descriptor is kept for the next open of its name; whatever happened to the
// file in between, that open sees it as a fresh one would, and is traced as every open is.
TEST(DosFilesOpenedAgain, SeeTheFileAsItIsNow) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& folder)> change;
    const char* expected;  // the bytes read at the second open, or its fault's message
  };
  // Renaming over ok.snd puts a different file under the name, while writing to it keeps the same
  // one. "other" and "again" are as long as "first", so the size alone can't reveal either change.
  const auto replace_with = [](const std::filesystem::path& folder, const char* bytes) {
    testing::write_file(folder / "new.snd", bytes);
    std::filesystem::rename(folder / "new.snd", folder / "ok.snd");
  };
  const Case cases[] = {
      {"unchanged", [](const std::filesystem::path&) {}, "first"},
      {"rewritten in place, same size",
       [](const std::filesystem::path& folder) { testing::write_file(folder / "ok.snd", "again"); },
       "again"},
      {"grown",
       [](const std::filesystem::path& folder) {
         testing::write_file(folder / "ok.snd", "first and more");
       },
       "first and more"},
      {"replaced by another file",
       [&](const std::filesystem::path& f) { replace_with(f, "other"); }, "other"},
      {"removed", [](const std::filesystem::path& f) { std::filesystem::remove(f / "ok.snd"); },
       "ok.snd: cannot open (No such file or directory)"},
      {"renamed to another case",
       [](const std::filesystem::path& f) { std::filesystem::rename(f / "ok.snd", f / "OK.SND"); },
       "first"},
      {"replaced by a folder",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f / "ok.snd");
         std::filesystem::create_directory(f / "ok.snd");
       },
       "ok.snd: is a folder, not a file"},
      {"replaced by a FIFO",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f / "ok.snd");
         ASSERT_EQ(::mkfifo((f / "ok.snd").c_str(), 0600), 0);
       },
       "ok.snd: is a FIFO, not a file"},
      {"replaced by a link to another file",
       [](const std::filesystem::path& f) {
         testing::write_file(f / "abc.bin", "ABC");
         std::filesystem::remove(f / "ok.snd");
         std::filesystem::create_symlink(f / "abc.bin", f / "ok.snd");
       },
       "ABC"},
      {"unchanged, after other files were opened and closed",
       [](const std::filesystem::path& f) {
         // Opens six other names in between, so the second open has to work whether or not the
         // descriptor of ok.snd is still kept.
         for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
           testing::write_file(f / name, name);
           close_file(open_file(name, "rb"));
         }
       },
       "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Folder and machine are new for each case, so the only earlier open of ok.snd is the one made
    // here.
    testing::ScratchFolder folder;
    testing::write_file(folder / "ok.snd", "first");
    Machine machine{folder.path()};
    testing::EventLog log;
    machine.add_observer(&log);
    const MachineScope scope(machine);
    const auto read_all = [](FileHandle file) {
      std::string bytes;
      for (int byte = read_byte(file); byte >= 0; byte = read_byte(file))
        bytes += static_cast<char>(byte);
      return bytes;
    };
    FileHandle first = open_file("ok.snd", "rb");
    EXPECT_EQ(read_all(first), "first");
    close_file(first);
    // Runs after the close, when the descriptor may be kept, and inside the machine's scope, which
    // the case that opens other files needs.
    c.change(folder.path());
    // Where the change makes the open fail, the stop lands in the catch below and expected is its
    // message; otherwise expected is the content. The log gives the name asked for, so it reads
    // ok.snd even when the file is now OK.SND.
    try {
      FileHandle again = open_file("ok.snd", "rb");
      EXPECT_EQ(read_all(again), c.expected);
      EXPECT_EQ(log.lines.back(), "0 open ok.snd");
      close_file(again);
      EXPECT_THROW(read_byte(again), MachineStop) << "a closed handle, its descriptor kept";
    } catch (const MachineStop& stop) {
      EXPECT_EQ(stop.message, c.expected);
    }
  }
}

TEST_F(DosFiles, AShortRequiredReadLeavesThePositionForTheMessage) {
  const MachineScope scope(machine);
  FileHandle file = open_file("abc.bin", "rb");
  require_file_size(file, 3);
  char buffer[4];
  // Two blocks of 2 bytes need 4 and the file has 3. The read stops without using up any of them,
  // so the next byte is still 'A'.
  EXPECT_THROW(read_block(buffer, 2, 2, file), MachineStop);
  EXPECT_EQ(read_byte(file), 'A');
}

TEST_F(DosFiles, ShutdownClosesEveryFileAndReportsTheExit) {
  testing::EventLog log;
  machine.add_observer(&log);
  // Declared outside the scope and left open on purpose: shutdown has to close it, after which
  // reading it is a fault.
  FileHandle file;
  {
    const MachineScope scope(machine);
    file = open_file("abc.bin", "rb");
    bios_video_interrupt(0x13);
    machine.shutdown(0);
    machine.shutdown(5);  // a second shutdown does nothing
    EXPECT_THROW(read_byte(file), MachineStop);
  }
  // Shutdown returns to text mode 3 without logging a mode change; the one logged, 19, is the 0x13
  // set above.
  EXPECT_EQ(machine.video_mode(), 0x03);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 open abc.bin", "0 mode 19", "0 exit 0"}));
}

}  // namespace
}  // namespace vpc
