// The game runs on a stack of its own, so that a state can hold the game's place in its own
// code: the frames of its procedures down to the machine's refresh are copied while the game is
// switched away, and copied back to go on from there. The stack sits at one address for the
// whole process, so the frames' pointers (into the stack, the machine, the arena) stay true.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

namespace vpc {

class GameStack {
 public:
  GameStack();
  ~GameStack();
  GameStack(const GameStack&) = delete;
  GameStack& operator=(const GameStack&) = delete;

  // Runs entry on the game's stack until it returns; what it throws is thrown here.
  void run(void (*entry)());
  // The same a step at a time, for a host that must return between pictures: launch starts the
  // entry and resume goes on, each until the game yields (true) or ends (false; what it threw
  // is thrown here).
  bool launch(void (*entry)());
  bool resume();
  // On the game's stack: back to the caller of launch or resume, until the next resume.
  void yield();
  // On the game's stack: appends the game's place (its frames from the caller's on, and where
  // to go on) to out. Returns false then, and true when go_to_place of it goes on from here.
  bool keep_place(std::vector<uint8_t>& out);
  // On the game's stack: goes on from a place that keep_place appended.
  [[noreturn]] void go_to_place(std::span<const uint8_t> place);
  // The stack the game runs on now, or nullptr when the caller is not on one.
  static GameStack* active();

 private:
  struct Switch;
  enum class Request { none, keep, go_to, yield };
  bool serve();
  void switch_to_keeper();
  void switch_to_game();
  void serve_keep();
  void serve_go_to();
  // The game's entry on its own stack, made by each kind of stack's make_game_context;
  // entered_game_stack is what that kind does first there.
  void make_game_context();
  void entered_game_stack();
  static void start_game();

  std::unique_ptr<Switch> switch_;
  void (*entry_)() = nullptr;
  std::exception_ptr failure_;
  bool finished_ = false;
  Request request_ = Request::none;
  std::vector<uint8_t>* keep_into_ = nullptr;
  std::span<const uint8_t> go_to_;
  uintptr_t keep_from_ = 0;  // the lowest address of the frames to keep
  bool resumed_ = false;
};

}  // namespace vpc
