// For the page's tests: the built page, what the page's test scripts write as the tests read it
// (result.txt's "name value..." lines, by name, as words or as the rest of the line), and a
// program run to its end.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pk_test {

// The web build of $PK_WEB_DIR, or an empty path when it holds no page (make web builds it).
std::filesystem::path built_page();

std::map<std::string, std::vector<std::string>> read_page_words(const std::filesystem::path& path);
std::map<std::string, std::string> read_page_values(const std::filesystem::path& path);

// Runs a program without a shell to its end (at most five minutes), its output into `output`;
// its exit status.
int run_to_end(const std::vector<std::string>& args, const std::filesystem::path& output);

}  // namespace pk_test
