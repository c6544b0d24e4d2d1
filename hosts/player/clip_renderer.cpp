// The clip's files and its process: the clip's name is claimed exclusively first, the save and
// the script go into a folder of their own, and the renderer is started without a shell, its
// arguments each one word, at a lower priority than the game.
#include "player/clip_renderer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "machine/exit_status.h"
#include "recorders/ms_format.h"

// Makes a video of the latest stretch of play by having a second, headless process replay it.
// start() claims the clip's name, writes a save for the clip's first moment and a script of the
// keys after it, and spawns the renderer. finished() is meant to be polled: it reaps the child and
// says how it ended. A child_ above 0 marks a clip in progress, and work_ names the folder that
// goes when it ends.
extern char** environ;

namespace vpc {
namespace {

constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 9999;

// palette-knight-clip-NNNN.EXT, the first number free, made empty so no file is overwritten.
std::filesystem::path claim_clip_name(const std::filesystem::path& folder,
                                      const std::string& format) {
  std::filesystem::create_directories(folder);
  for (int n = kFirstNumber; n <= kLastNumber; ++n) {
    const std::filesystem::path path =
        folder / fmt::format("palette-knight-clip-{:04}.{}", n, format);
    // O_EXCL makes the test and the creation one step, so two processes cannot claim the same
    // number.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth trying the next number; another error, such as a folder without
    // write permission, ends the search.
    if (errno != EEXIST) break;
  }
  throw std::runtime_error(fmt::format("{}: no clip name free", folder.string()));
}

}  // namespace

ClipRenderer::~ClipRenderer() {
  if (child_ > 0) ::waitpid(child_, nullptr, WNOHANG);
}

std::string ClipRenderer::start(const ClipRequest& r) {
  if (child_ > 0) return "A clip is being written";
  try {
    clip_ = claim_clip_name(r.folder, r.format);
    std::string work = (std::filesystem::temp_directory_path() / "palette-knight-clip-XXXXXX");
    if (::mkdtemp(work.data()) == nullptr) throw std::runtime_error(std::strerror(errno));
    work_ = work;
    // With now at 5 s and a length of 30 s the clip starts at 0 and covers 5 s.
    const Ticks from = std::max<Ticks>(0, r.now - r.length);
    SaveFile save{r.program_version, r.data_digest, from, 0, {}};
    std::ofstream script(work_ / "since.keys");
    for (const StampedByte& b : r.movie) {
      // A byte stamped exactly at from goes to the script, not the save, so no byte is played
      // twice or lost; bytes at or after now go to neither.
      if (b.stamp < from) {
        save.movie.push_back(b);
      } else if (b.stamp < r.now) {
        script << format_ms(b.stamp, kExactMsDecimals) << fmt::format(" {:02x}\n", b.byte);
      }
    }
    // Closing flushes the last keys, so a full disk shows in the stream's state before the
    // renderer can read a short script.
    script.close();
    if (!script) throw std::runtime_error("cannot write the clip's keys");
    write_save_file(work_ / "start.pks", save);
    const std::vector<std::string> args = {r.program.string(), "--headless",
                                           "--data",           r.data_folder.string(),
                                           "--load",           (work_ / "start.pks").string(),
                                           "--keys",           (work_ / "since.keys").string(),
                                           "--until",          format_ms(r.now, kExactMsDecimals),
                                           "--video",          clip_.string()};
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until the spawn returns.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, (work_ / "messages.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int failed = ::posix_spawn(&child_, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
      // posix_spawn returns its error instead of setting errno, and on failure leaves the pid
      // unspecified, so child_ is put back to mean no child.
      child_ = -1;
      throw std::runtime_error(std::strerror(failed));
    }
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(child_), 10);
    return fmt::format("Writing a clip of {} s", (r.now - from) / kTicksPerSecond);
  } catch (const std::exception& fault) {
    clean_up();
    std::error_code ignored;
    if (!clip_.empty()) std::filesystem::remove(clip_, ignored);
    return fmt::format("No clip: {}", fault.what());
  }
}

std::optional<std::string> ClipRenderer::finished() {
  if (child_ <= 0) return std::nullopt;
  int raw = 0;
  // WNOHANG gives 0 while the renderer still runs, so polling does not hold up the game.
  if (::waitpid(child_, &raw, WNOHANG) != child_) return std::nullopt;
  child_ = -1;
  std::string said;
  // The clip's file exists from the moment its name is claimed, so only the exit status tells
  // whether it was written.
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == code(ExitStatus::kUntilReached)) {
    said = "Saved " + clip_.filename().string();
  } else {
    // The spawn sent the renderer's stderr here; its first line must be read before clean_up()
    // removes the folder.
    std::ifstream messages(work_ / "messages.txt");
    std::string line;
    std::getline(messages, line);
    said = "No clip: " + (line.empty() ? std::string("the renderer failed") : line);
    std::error_code ignored;
    std::filesystem::remove(clip_, ignored);
  }
  clean_up();
  return said;
}

void ClipRenderer::clean_up() {
  // The error_code form does not throw on a file system error, which matters as start() calls this
  // from its catch block.
  std::error_code ignored;
  if (!work_.empty()) std::filesystem::remove_all(work_, ignored);
  work_.clear();
}

}  // namespace vpc
