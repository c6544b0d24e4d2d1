// A fresh virtual PC per test, reading its files from a temporary folder of fixtures.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/temp_folder.h"
#include "video/pages.h"

// A folder of its own for one test's files (see temp_folder.h).
class TempDir : public pk_test::TempFolder {
 public:
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
};

// Where two byte sequences first differ ("" when they are the same), for short failure output.
inline std::string first_difference(std::span<const uint8_t> actual,
                                    std::span<const uint8_t> expected) {
  if (actual.size() != expected.size())
    return "size " + std::to_string(actual.size()) + " vs " + std::to_string(expected.size());
  for (size_t i = 0; i < actual.size(); i++)
    if (actual[i] != expected[i])
      return "byte " + std::to_string(i) + " (x " + std::to_string(i % 320) + ", y " +
             std::to_string(i / 320) + "): " + std::to_string(actual[i]) + " vs " +
             std::to_string(expected[i]);
  return "";
}

// The stop with which a call ends the run (a failed test when it returns normally).
template <class Call>
vpc::MachineStop stop_of(Call call) {
  try {
    call();
  } catch (const vpc::MachineStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "the run went on";
  return vpc::MachineStop(vpc::ExitStatus::kNormalEnd);
}

class MachineTest : public ::testing::Test {
 protected:
  TempDir dir;
  vpc::Machine machine{dir.path()};
  vpc::MachineScope scope{machine};
};

// A machine whose frame pages a test may create; they are released again after the test.
class MachineWithPagesTest : public MachineTest {
 protected:
  void TearDown() override {
    if (created) release_pages();
  }
  void create() {
    create_pages();
    created = true;
  }
  bool created = false;
};
