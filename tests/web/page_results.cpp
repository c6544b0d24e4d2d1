// The built page found, the page scripts' result.txt read, and a program run, for the page's
// tests.
#include "page_results.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "support/child_process.h"
#include "support/text_files.h"

namespace pk_test {

// Finds the page under test, parses the result lines its scripts leave behind, and runs a program
// under a time limit. A missing page comes back as an empty path, which a caller can check before
// using it. The two parsers treat a repeated name differently: its words add up across lines,
// while its whole-line value is replaced by the last one.
std::filesystem::path built_page() {
  const char* folder = std::getenv("PK_WEB_DIR");
  if (folder == nullptr || !std::filesystem::exists(std::filesystem::path(folder) / "index.html"))
    return {};
  return folder;
}

std::map<std::string, std::vector<std::string>> read_page_words(const std::filesystem::path& path) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream text(vpc::testing::read_text(path));
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    // Indexing creates the entry, so a name without words is still found, with an empty list.
    std::vector<std::string>& values = lines[name];
    for (std::string word; words >> word;) values.push_back(word);
  }
  return lines;
}

std::map<std::string, std::string> read_page_values(const std::filesystem::path& path) {
  std::map<std::string, std::string> lines;
  std::istringstream text(vpc::testing::read_text(path));
  for (std::string line; std::getline(text, line);) {
    const size_t space = line.find(' ');
    lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return lines;
}

int run_to_end(const std::vector<std::string>& args, const std::filesystem::path& output) {
  Child child(args, output);
  return child.wait_for(std::chrono::minutes(5)).status;
}

}  // namespace pk_test
