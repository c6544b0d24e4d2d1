// Ending a run: the machine is put back first (text mode, speaker off, the writers finished),
// and only then does the stop's message go to standard error.
#include <gtest/gtest.h>

#include <cstdio>

#include "machine/machine.h"
#include "machine/speaker_ports.h"
#include "vga.h"

namespace vpc {
namespace {

// Notes, at the end of the run, the mode the machine was left in and that it was asked to
// finish, writing a marker to standard error where the message would otherwise come first.
class ExitWatcher : public MachineObserver {
 public:
  explicit ExitWatcher(const Machine& machine) : machine_(machine) {}
  void on_exit(Ticks, int status) override {
    mode_at_exit = machine_.video_mode();
    status_at_exit = status;
    std::fputs("[finished]", stderr);
  }
  int mode_at_exit = -1;
  int status_at_exit = -1;

 private:
  const Machine& machine_;
};

void sounds_then_opens_a_missing_file() {
  bios_video_interrupt(0x13);
  start_tone(1000);
  open_file("logo.pcx", "rb");
}

TEST(RunProgram, PutsTheMachineBackBeforeTheMessage) {
  Machine machine("/nonexistent-data-folder");
  ExitWatcher watcher(machine);
  machine.add_observer(&watcher);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_program(machine, sounds_then_opens_a_missing_file), code(ExitStatus::kFault));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[finished]palette-knight: logo.pcx: cannot open (No such file or directory)\n");
  EXPECT_EQ(watcher.mode_at_exit, kModeText);
  EXPECT_EQ(watcher.status_at_exit, code(ExitStatus::kFault));
  EXPECT_EQ(machine.in(kPortSpeakerControl)&kSpeakerGateAndData, 0);
}

}  // namespace
}  // namespace vpc
