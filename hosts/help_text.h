// The parts of --help after the options: the controls, the keyboard scripts with every key name,
// where the files are, and the exit statuses. The man page is made from the same text.
#pragma once
#include <string>

namespace vpc {

std::string help_footer();

}  // namespace vpc
