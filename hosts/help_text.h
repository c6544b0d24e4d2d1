// The parts of --help after the options: the controls and the window's keys, the settings, the
// keyboard scripts with every key name, the environment, the files and the exit statuses. The
// man page is made from the same text.
#pragma once
#include <string>

namespace vpc {

std::string help_footer();

}  // namespace vpc
