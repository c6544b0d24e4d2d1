// Opening an output file of the hosts' writers (trace, recording): a failure is reported with
// the path and the reason.
#pragma once
#include <filesystem>
#include <fstream>

namespace vpc {

// Throws std::runtime_error "<path>: cannot write (<reason>)".
std::ofstream open_output_file(const std::filesystem::path& path);

}  // namespace vpc
