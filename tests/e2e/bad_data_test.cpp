// Every data file, damaged every way a disk or a user can damage it, under the real binary run
// headless through the demo: each run ends within its time limit with the status and the one
// line that name the file and the fault, or, where the damage leaves a file the game's rules
// can read, the run plays on as with good data (warnings allowed, each one line).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/data_files.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;
using vpc::testing::read_text;
using namespace std::chrono_literals;

enum class Damage {
  kMissing,
  kEmpty,
  kInsideTheHeader,
  kOneByteShort,
  kOversized,
  kRandom,
  kFolder,
  kFifo
};

struct DamageCase {
  Damage damage;
  const char* name;
};

constexpr DamageCase kDamages[] = {
    {Damage::kMissing, "missing"},
    {Damage::kEmpty, "empty"},
    {Damage::kInsideTheHeader, "inside the header"},
    {Damage::kOneByteShort, "one byte short"},
    {Damage::kOversized, "oversized"},
    {Damage::kRandom, "random"},
    {Damage::kFolder, "folder"},
    {Damage::kFifo, "FIFO"},
};

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes before the data proper: the PCX header, the sprite's width and height; the font
// and the effect have none, so their first glyph and their first note count instead.
size_t header_bytes(const std::string& name) {
  if (name.size() > 4 && name.substr(name.size() - 4) == ".pcx") return 128;
  if (name.size() > 4 && name.substr(name.size() - 4) == ".img") return 4;
  return 8;
}

std::string size_fault(const DataFile& file, uintmax_t size) {
  return std::string(file.name) + ": file is " + std::to_string(size) + " bytes, expected " +
         (file.read_exactly ? "" : "at least ") + std::to_string(file.bytes);
}

struct Outcome {
  pk_test::ChildEnd end;
  std::string output;
  std::string trace;
};

class BadData : public ::testing::TestWithParam<DataFile> {
 protected:
  Outcome run(const fs::path& data) {
    const fs::path output = folder_ / "output.txt", trace = folder_ / "trace.jsonl";
    pk_test::Child child({binary_, "--headless", "--data", data.string(), "--keys", demo_,
                          "--until", "20000", "--trace", trace.string()},
                         output);
    Outcome outcome{child.wait_for(60s), "", ""};
    outcome.output = read_text(output);
    outcome.trace = read_text(trace);
    return outcome;
  }

  std::string binary_ = pk_test::test_env("PK_BINARY");
  fs::path data_ = pk_test::test_env("PK_DATA_DIR");
  std::string demo_ = pk_test::test_env("PK_SOURCE_DIR") + "/demos/demo.keys";
  pk_test::TempFolder folder_{"bad-data"};
};

TEST_P(BadData, EveryDamageEndsWithItsStatusAndOneLine) {
  const DataFile file = GetParam();
  const Outcome good = run(data_);
  ASSERT_FALSE(good.end.timed_out);
  ASSERT_EQ(good.output, "") << "the good data runs without a word";
  ASSERT_NE(good.trace.find("\"ev\":\"exit\""), std::string::npos) << "the good run is traced";
  const std::string original = read_text(data_ / file.name);
  ASSERT_EQ(original.size() >= file.bytes, true);

  for (const DamageCase& d : kDamages) {
    SCOPED_TRACE(d.name);
    const fs::path data = folder_ / "data";
    fs::remove_all(data);
    fs::copy(data_, data);
    const fs::path path = data / file.name;
    fs::remove(path);
    std::string fault;  // the expected line after "--data DIR: ", or "" when the game plays on
    switch (d.damage) {
      case Damage::kMissing:
        fault = std::string(file.name) + ": missing";
        break;
      case Damage::kEmpty:
        write_bytes(path, "");
        fault = size_fault(file, 0);
        break;
      case Damage::kInsideTheHeader:
        write_bytes(path, original.substr(0, header_bytes(file.name) / 2));
        fault = size_fault(file, header_bytes(file.name) / 2);
        break;
      case Damage::kOneByteShort:
        write_bytes(path, original.substr(0, file.bytes - 1));
        fault = size_fault(file, file.bytes - 1u);
        break;
      case Damage::kOversized:
        write_bytes(path, original + std::string(1000, '\x5a'));
        break;
      case Damage::kRandom: {
        std::mt19937 random(static_cast<unsigned>(original.size()));
        std::string bytes(original.size(), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        write_bytes(path, bytes);
        break;
      }
      case Damage::kFolder:
        fs::create_directory(path);
        fault = std::string(file.name) + ": is a folder, not a file";
        break;
      case Damage::kFifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        fault = std::string(file.name) + ": is a FIFO, not a file";
        break;
    }
    const Outcome damaged = run(data);
    EXPECT_FALSE(damaged.end.timed_out) << "the run ended by itself";
    EXPECT_EQ(damaged.end.signal, 0) << damaged.output;
    if (!fault.empty()) {
      EXPECT_EQ(damaged.end.status, 1);
      EXPECT_EQ(damaged.output, "palette-knight: --data " + fs::weakly_canonical(data).string() +
                                    ": " + fault + "\n");
      continue;
    }
    // The rules read the file: the game plays on. A picture's palette sets how long its fade
    // takes and a sprite's header how the fight goes, so with those the demo's keys land
    // elsewhere and only the ways a run may end are fixed; the font and the effect change
    // nothing of the play.
    const std::string name = file.name;
    const bool same_play = name == "ENG.FNT" || name == "OK.SND";
    if (d.damage == Damage::kOversized && file.read_exactly) {
      // The bytes past those a sprite file is read for are never looked at: the same run.
      EXPECT_EQ(damaged.end.status, good.end.status) << damaged.output;
      EXPECT_EQ(damaged.trace, good.trace);
    } else if (same_play) {
      EXPECT_EQ(damaged.end.status, good.end.status) << damaged.output;
    } else {
      EXPECT_TRUE(damaged.end.status == 0 || damaged.end.status == 3 || damaged.end.status == 4 ||
                  damaged.end.status == 255)
          << damaged.end.status << "\n"
          << damaged.output;
    }
    size_t line_start = 0;
    while (line_start < damaged.output.size()) {
      EXPECT_EQ(damaged.output.compare(line_start, 16, "palette-knight: "), 0) << damaged.output;
      line_start = damaged.output.find('\n', line_start) + 1;
      if (line_start == 0) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, BadData, ::testing::ValuesIn(data_files),
                         [](const ::testing::TestParamInfo<DataFile>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
