// The header of a recording (a movie): comment lines at the top of the keyboard script, so that
// any reader of scripts skips them, saying what the movie was made with and from:
//   # palette-knight movie 1
//   # version 1.4.0
//   # data sha256 <64 hex digits>     (or "unknown")
//   # start power-on                  (or "start save NAME")
//   # rerecords 0000000000            (fixed width, rewritten in place as states are loaded)
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vpc {

struct MovieHeader {
  std::string version;      // the program's; empty when not known
  std::string data_sha256;  // 64 lower-case hex digits; empty when not known
  std::string start_save;   // the save the run started from; empty for power-on
  uint32_t rerecords = 0;   // states loaded during the run
};

// The header's lines, and where the rerecord count's digits stand in them.
struct MovieHeaderText {
  std::string lines;
  size_t rerecords_at;
};
MovieHeaderText movie_header_text(const MovieHeader& header);

// The rerecord count as the header holds it: always the same number of digits.
std::string rerecords_digits(uint32_t rerecords);

// The header among the comment lines at the top of a script, or nullopt when there is none.
// A field that is missing or malformed is left empty (a count, 0): a header is only comments,
// and no script is refused over them.
std::optional<MovieHeader> read_movie_header(std::string_view script);

}  // namespace vpc
