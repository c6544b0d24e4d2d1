// The command line's faults in the program's own words, one line each that names the option:
// "--scale abc: not a whole number from 1 to 16", "--keys needs a value (FILE)", "--mute given
// twice", "--bogus: no such option (see --help)". CLI11 finds the faults; the validators below
// say what is wrong with a value, and the rest is worded from the kind of fault CLI11 found.
#pragma once
#include <CLI/CLI.hpp>

#include <map>
#include <string>

namespace vpc {

// What a value of each option is, by the option's name, for "--scale needs a value (N, 1 to
// 16)": "N, 1 to 16", "FILE".
using ValueWords = std::map<std::string, std::string>;

// A validator's message is the line after the option's name: "abc: not a whole number from 1
// to 16" (the value shown first) or "needs a value (FILE)".

// A whole number from low to high, written in plain decimal digits; the value is rewritten
// without leading zeros, as CLI11 would read "010" as octal and "0x10" as hexadecimal.
CLI::Validator whole_number(int low, int high, const std::string& value_words);

// Any text but an empty one.
CLI::Validator not_empty(const std::string& value_words);

// An emulated time in ms, as parse_ms reads it.
CLI::Validator time_in_ms(const std::string& value_words);

// An existing folder.
CLI::Validator existing_folder(const std::string& value_words);

// For a flag: CLI11 hands it "true" when given bare; any other value is a fault.
CLI::Validator no_value();

// The line for a fault that CLI11 threw while parsing (not --help or --version).
std::string parse_fault(const CLI::App& app, const CLI::ParseError& error, const ValueWords& words);

// After a parse that allowed extras: the first argument that is no option or an option given
// more than once, or "".
std::string usage_fault(const CLI::App& app);

}  // namespace vpc
