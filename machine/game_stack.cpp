// The game's own stack: the keeper (the caller of run) and the game switch to each other; the
// keeper copies the game's frames out or back in while the game is switched away. Natively with
// Boost.Context's switch (the registers a call keeps, pushed on the stack that leaves: no system
// call, where ucontext's swapcontext makes one for the signal mask at every switch); in the web
// build with emscripten's fibers (the first section below). Natively,
// under the address sanitizer every switch is announced, and copied frames are read and written
// without its checks (their red zones are poisoned; after a copy back they are left open).
#include "game_stack.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/fiber.h>

#include <cstring>
#else
#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/detail/fcontext.hpp>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PK_STACK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PK_STACK_SANITIZED 1
#endif
#ifdef PK_STACK_SANITIZED
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define PK_NOT_SANITIZED __attribute__((no_sanitize("address")))
#else
#define PK_NOT_SANITIZED
#endif

namespace vpc {
namespace {

thread_local GameStack* active_stack = nullptr;
thread_local GameStack* starting_stack = nullptr;

}  // namespace

#ifdef __EMSCRIPTEN__

// Emscripten's fibers (ASYNCIFY): a switch unwinds the side that leaves, writing the locals of
// each of its frames into its fiber's unwind buffer, and rewinds the other from its own. A game
// switched away is then wholly in memory: its C stack from the fiber's stack pointer up, its
// unwind buffer up to that buffer's pointer, and those pointers in the fiber. The page's
// sleeps (emscripten_sleep, which the web host calls inside a refresh) unwind the game's fiber
// into a buffer of their own and rewind it later, as on the page's stack.
namespace {
// The C stack holds only what a frame keeps in memory (locals whose address is taken, arrays);
// the unwind buffer a few words a frame.
constexpr size_t kStackBytes = size_t{2} << 20;
constexpr size_t kUnwindBytes = size_t{64} << 10;
constexpr uintptr_t kStackAlign = 16;
}  // namespace

struct GameStack::Switch {
  emscripten_fiber_t game{};
  emscripten_fiber_t keeper{};
  std::vector<uint8_t> stack = std::vector<uint8_t>(kStackBytes + kStackAlign);
  std::vector<uint8_t> game_unwind = std::vector<uint8_t>(kUnwindBytes);
  std::vector<uint8_t> keeper_unwind = std::vector<uint8_t>(kUnwindBytes);
  uint8_t* bottom() {
    const auto at = reinterpret_cast<uintptr_t>(stack.data());
    return reinterpret_cast<uint8_t*>((at + kStackAlign - 1) & ~(kStackAlign - 1));
  }
  uint8_t* top() { return bottom() + kStackBytes; }
  uint8_t* unwind_begin() { return game_unwind.data(); }
};

GameStack::GameStack() : switch_(std::make_unique<Switch>()) {}
GameStack::~GameStack() = default;

// The keeper's fiber is taken afresh from wherever launch or resume is called.
void GameStack::switch_to_game() {
  Switch& s = *switch_;
  emscripten_fiber_init_from_current_context(&s.keeper, s.keeper_unwind.data(),
                                             s.keeper_unwind.size());
  GameStack* const outer = active_stack;
  active_stack = this;
  emscripten_fiber_swap(&s.keeper, &s.game);
  active_stack = outer;
}

void GameStack::switch_to_keeper() {
  Switch& s = *switch_;
  emscripten_fiber_swap(&s.game, &s.keeper);
}

// The game's side is first entered in start_game.
void GameStack::make_game_context() {
  Switch& s = *switch_;
  emscripten_fiber_init(
      &s.game, [](void*) { start_game(); }, nullptr, s.bottom(), kStackBytes, s.unwind_begin(),
      kUnwindBytes);
}

void GameStack::entered_game_stack() {}

bool GameStack::keep_place(std::vector<uint8_t>& out) {
  keep_into_ = &out;
  resumed_ = false;
  request_ = Request::keep;
  switch_to_keeper();
  return resumed_;
}

// The place: the game's fiber as the switch left it, its C stack from its stack pointer up and
// its unwind buffer up to that buffer's pointer.
void GameStack::serve_keep() {
  Switch& s = *switch_;
  keep_from_ = reinterpret_cast<uintptr_t>(s.game.stack_ptr);
  const auto* stack = reinterpret_cast<const uint8_t*>(keep_from_);
  const auto* unwound = static_cast<const uint8_t*>(s.game.asyncify_data.stack_ptr);
  std::vector<uint8_t>& out = *keep_into_;
  const auto* fiber = reinterpret_cast<const uint8_t*>(&s.game);
  out.insert(out.end(), fiber, fiber + sizeof s.game);
  out.insert(out.end(), stack, static_cast<const uint8_t*>(s.top()));
  out.insert(out.end(), static_cast<const uint8_t*>(s.unwind_begin()), unwound);
}

// Everything of the place goes back where it was kept from: the fiber's pointers name the same
// addresses in this process.
void GameStack::serve_go_to() {
  Switch& s = *switch_;
  emscripten_fiber_t fiber;
  if (go_to_.size() < sizeof fiber) throw std::logic_error("a place too short");
  std::memcpy(&fiber, go_to_.data(), sizeof fiber);
  auto* const stack = static_cast<uint8_t*>(fiber.stack_ptr);
  auto* const unwound = static_cast<uint8_t*>(fiber.asyncify_data.stack_ptr);
  const bool fits = fiber.stack_base == s.top() && fiber.stack_limit == s.bottom() &&
                    fiber.entry == nullptr && stack >= s.bottom() && stack <= s.top() &&
                    unwound >= s.unwind_begin() && unwound <= s.unwind_begin() + kUnwindBytes;
  const size_t stack_bytes = fits ? static_cast<size_t>(s.top() - stack) : 0;
  const size_t unwound_bytes = fits ? static_cast<size_t>(unwound - s.unwind_begin()) : 0;
  if (!fits || go_to_.size() != sizeof fiber + stack_bytes + unwound_bytes)
    throw std::logic_error("a place that does not fit the game's stack");
  std::memcpy(stack, go_to_.data() + sizeof fiber, stack_bytes);
  std::memcpy(s.unwind_begin(), go_to_.data() + sizeof fiber + stack_bytes, unwound_bytes);
  s.game = fiber;
  resumed_ = true;
}

#else

namespace {
// Deep enough for whatever a host does inside a refresh (a graphics driver included); the
// pages are only touched as far as they are used.
constexpr size_t kStackBytes = size_t{8} << 20;
// Below the frames kept, a margin for the switch's own frame and the red zone.
constexpr uintptr_t kMargin = 1024;

PK_NOT_SANITIZED void copy_unchecked(uint8_t* to, const uint8_t* from, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) to[i] = from[i];
}
}  // namespace

namespace fcontext = boost::context::detail;

// Each side's context is where its registers were pushed when it last switched away.
struct GameStack::Switch {
  fcontext::fcontext_t game = nullptr;
  fcontext::fcontext_t keeper = nullptr;
  uint8_t* memory = nullptr;  // a guard page, then the stack
  size_t guard = 0;
  uint8_t* bottom() const { return memory + guard; }
  uint8_t* top() const { return memory + guard + kStackBytes; }
  // What the sanitizer needs to know of each side.
  void* game_fake = nullptr;
  void* keeper_fake = nullptr;
  const void* keeper_bottom = nullptr;
  size_t keeper_size = 0;
};

GameStack::GameStack() : switch_(std::make_unique<Switch>()) {
  Switch& s = *switch_;
  s.guard = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* memory = ::mmap(nullptr, s.guard + kStackBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  s.memory = static_cast<uint8_t*>(memory);
  ::mprotect(s.memory, s.guard, PROT_NONE);
}

// The frames left on the stack leave their red zones in the sanitizer's shadow, which would
// outlive the mapping and greet the next one at the same address.
GameStack::~GameStack() {
#ifdef PK_STACK_SANITIZED
  __asan_unpoison_memory_region(switch_->bottom(), kStackBytes);
#endif
  ::munmap(switch_->memory, switch_->guard + kStackBytes);
}

void GameStack::switch_to_game() {
  Switch& s = *switch_;
#ifdef PK_STACK_SANITIZED
  __sanitizer_start_switch_fiber(&s.keeper_fake, s.bottom(), kStackBytes);
#endif
  GameStack* const outer = active_stack;
  active_stack = this;
  s.game = fcontext::jump_fcontext(s.game, nullptr).fctx;
  active_stack = outer;
#ifdef PK_STACK_SANITIZED
  __sanitizer_finish_switch_fiber(s.keeper_fake, nullptr, nullptr);
#endif
}

void GameStack::switch_to_keeper() {
  Switch& s = *switch_;
#ifdef PK_STACK_SANITIZED
  // A finished game's stack is given up: its fake frames go with it.
  __sanitizer_start_switch_fiber(finished_ ? nullptr : &s.game_fake, s.keeper_bottom,
                                 s.keeper_size);
#endif
  s.keeper = fcontext::jump_fcontext(s.keeper, nullptr).fctx;
#ifdef PK_STACK_SANITIZED
  __sanitizer_finish_switch_fiber(s.game_fake, &s.keeper_bottom, &s.keeper_size);
#endif
}

// The game's side is first entered in start_game, with the keeper's context it came from.
void GameStack::make_game_context() {
  Switch& s = *switch_;
  s.game = fcontext::make_fcontext(s.top(), kStackBytes, [](fcontext::transfer_t from) {
    starting_stack->switch_->keeper = from.fctx;
    start_game();
  });
}

void GameStack::entered_game_stack() {
#ifdef PK_STACK_SANITIZED
  __sanitizer_finish_switch_fiber(nullptr, &switch_->keeper_bottom, &switch_->keeper_size);
#endif
}

bool GameStack::keep_place(std::vector<uint8_t>& out) {
  const volatile uint8_t marker = 0;
  keep_from_ = (reinterpret_cast<uintptr_t>(&marker) - kMargin) & ~uintptr_t{15};
  keep_into_ = &out;
  resumed_ = false;
  request_ = Request::keep;
  switch_to_keeper();
  return resumed_;
}

// The place: where the game's registers were pushed, the depth kept and the frames' bytes
// (the registers among them: they lie just below the frames of keep_place).
void GameStack::serve_keep() {
  Switch& s = *switch_;
  const uintptr_t top = reinterpret_cast<uintptr_t>(s.top());
  const auto pushed = reinterpret_cast<uintptr_t>(s.game);
  keep_from_ = std::min(keep_from_, pushed & ~uintptr_t{15});
  const uint64_t depth = top - keep_from_;
  std::vector<uint8_t>& out = *keep_into_;
  const size_t at = out.size();
  out.resize(at + sizeof pushed + sizeof depth + depth);
  copy_unchecked(out.data() + at, reinterpret_cast<const uint8_t*>(&pushed), sizeof pushed);
  copy_unchecked(out.data() + at + sizeof pushed, reinterpret_cast<const uint8_t*>(&depth),
                 sizeof depth);
  copy_unchecked(out.data() + at + sizeof pushed + sizeof depth,
                 reinterpret_cast<const uint8_t*>(keep_from_), depth);
}

void GameStack::serve_go_to() {
  Switch& s = *switch_;
  uintptr_t pushed = 0;
  uint64_t depth = 0;
  if (go_to_.size() < sizeof pushed + sizeof depth) throw std::logic_error("a place too short");
  copy_unchecked(reinterpret_cast<uint8_t*>(&pushed), go_to_.data(), sizeof pushed);
  copy_unchecked(reinterpret_cast<uint8_t*>(&depth), go_to_.data() + sizeof pushed, sizeof depth);
  uint8_t* const from = s.top() - std::min<uint64_t>(depth, kStackBytes);
  if (depth > kStackBytes || go_to_.size() != sizeof pushed + sizeof depth + depth ||
      pushed < reinterpret_cast<uintptr_t>(from) || pushed >= reinterpret_cast<uintptr_t>(s.top()))
    throw std::logic_error("a place that does not fit the game's stack");
#ifdef PK_STACK_SANITIZED
  // The frames given up leave their red zones behind, below the place as well as in it.
  __asan_unpoison_memory_region(s.bottom(), kStackBytes);
#endif
  copy_unchecked(from, go_to_.data() + sizeof pushed + sizeof depth, depth);
  s.game = reinterpret_cast<fcontext::fcontext_t>(pushed);
  resumed_ = true;
}

#endif

// What both kinds of stack share: the keeper serves the game's requests until it yields or
// ends.
GameStack* GameStack::active() {
  return active_stack;
}

void GameStack::start_game() {
  GameStack* self = starting_stack;
  self->entered_game_stack();
  try {
    self->entry_();
  } catch (...) {
    self->failure_ = std::current_exception();
  }
  self->finished_ = true;
  self->switch_to_keeper();
}

bool GameStack::launch(void (*entry)()) {
  entry_ = entry;
  finished_ = false;
  failure_ = nullptr;
  starting_stack = this;
  make_game_context();
  switch_to_game();
  return serve();
}

void GameStack::run(void (*entry)()) {
  for (bool going = launch(entry); going; going = resume()) {
  }
}

bool GameStack::resume() {
  if (finished_) return false;
  switch_to_game();
  return serve();
}

bool GameStack::serve() {
  while (!finished_) {
    const Request request = std::exchange(request_, Request::none);
    if (request == Request::yield) return true;
    if (request == Request::keep) serve_keep();
    if (request == Request::go_to) serve_go_to();
    switch_to_game();
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return false;
}

void GameStack::yield() {
  request_ = Request::yield;
  switch_to_keeper();
}

void GameStack::go_to_place(std::span<const uint8_t> place) {
  go_to_ = place;
  request_ = Request::go_to;
  switch_to_keeper();
  throw std::logic_error("the game's place was not gone to");
}

}  // namespace vpc
