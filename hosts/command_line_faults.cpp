// The command line's faults worded by the program. CLI11 writes every fault about an option as
// "<name>: <its words>"; the option is found by that name, and the validators' words (or ours
// for a missing value) replace CLI11's.
#include "command_line_faults.h"

#include <algorithm>
#include <charconv>

#include "recorders/ms_format.h"

namespace vpc {
namespace {

// A value as the message shows it: quoted when it holds a space, so that its end is seen.
std::string shown(const std::string& value) {
  if (value.find_first_of(" \t") == std::string::npos) return value;
  return "'" + value + "'";
}

std::string needs_a_value(const std::string& value_words) {
  return "needs a value (" + value_words + ")";
}

// The option whose fault CLI11's message is, or nullptr.
const CLI::Option* named_option(const CLI::App& app, const std::string& message) {
  for (const CLI::Option* option : app.get_options()) {
    if (message.rfind(option->get_name() + ":", 0) == 0) return option;
  }
  return nullptr;
}

std::string times(size_t count) {
  return count == 2 ? "twice" : std::to_string(count) + " times";
}

}  // namespace

CLI::Validator whole_number(int low, int high, const std::string& value_words) {
  const std::string fault =
      ": not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [=](std::string& value) {
        if (value.empty()) return needs_a_value(value_words);
        const bool digits =
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        int number = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        if (!digits || error != std::errc() || stop != end || number < low || number > high) {
          return shown(value) + fault;
        }
        value = std::to_string(number);
        return std::string();
      },
      "");
}

CLI::Validator not_empty(const std::string& value_words) {
  return CLI::Validator(
      [=](const std::string& value) { return value.empty() ? needs_a_value(value_words) : ""; },
      "");
}

CLI::Validator time_in_ms(const std::string& value_words) {
  return CLI::Validator(
      [=](const std::string& value) {
        if (value.empty()) return needs_a_value(value_words);
        return parse_ms(value) ? std::string() : shown(value) + ": not a time in ms";
      },
      "");
}

CLI::Validator existing_folder(const std::string& value_words) {
  return CLI::Validator(
      [=](const std::string& value) {
        if (value.empty()) return needs_a_value(value_words);
        std::error_code no_folder;
        return std::filesystem::is_directory(value, no_folder) ? std::string()
                                                               : shown(value) + ": not a folder";
      },
      "");
}

CLI::Validator no_value() {
  return CLI::Validator(
      [](const std::string& value) { return value == "true" ? "" : "takes no value"; }, "");
}

std::string parse_fault(const CLI::App& app, const CLI::ParseError& error,
                        const ValueWords& words) {
  const std::string what = error.what();
  if (const CLI::Option* option = named_option(app, what)) {
    const std::string name = option->get_name();
    // "--scale: abc: not a whole number..." from a validator.
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
      return name + " " + what.substr(name.size() + 2);
    }
    // "--scale: 1 required N missing": the value was the last argument, or left out. Flags
    // take no value, so only an option with a value comes here.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
      const auto value = words.find(name);
      return name + " " +
             needs_a_value(value != words.end() ? value->second : option->get_type_name());
    }
  }
  return what + " (see --help)";
}

std::string usage_fault(const CLI::App& app) {
  bool options_ended = false;  // after "--" every argument is a plain one
  for (const std::string& argument : app.remaining()) {
    if (argument == "--" && !options_ended) {
      options_ended = true;
      continue;
    }
    if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      return argument.substr(0, argument.find('=')) + ": no such option (see --help)";
    }
    return shown(argument) + ": not an option (see --help)";
  }
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() > 1) return option->get_name() + " given " + times(option->count());
  }
  return "";
}

}  // namespace vpc
