// A fresh virtual PC per test, reading its files from a temporary folder of fixtures.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"

class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("pk-video-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// The stop with which a call ends the run (a failed test when it returns normally).
template <class Call>
vpc::MachineStop stop_of(Call call) {
  try {
    call();
  } catch (const vpc::MachineStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "the run went on";
  return {-1, ""};
}

class MachineTest : public ::testing::Test {
 protected:
  TempDir dir;
  vpc::Machine machine{dir.path()};
  vpc::MachineScope scope{machine};
};
