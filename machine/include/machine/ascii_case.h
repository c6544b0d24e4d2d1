// Names compared as DOS, key tables and settings files compare them: letters of either case
// equal, bytes outside ASCII compared as they are.
#pragma once
#include <algorithm>
#include <cctype>
#include <string_view>

namespace vpc {

inline bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace vpc
