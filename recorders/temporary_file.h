// A file made new beside a path, for a writer that renames it over the path only once it is
// complete: NAME.part, else NAME.1.part, NAME.2.part... Made with O_EXCL and O_NOFOLLOW, so
// that a file or a link already under a temporary name (left by a killed run, or planted) is
// never written through.
#pragma once
#include <filesystem>

namespace vpc {

// The open descriptor (write only, close-on-exec) and its name in temporary, or -1 with errno
// set (EEXIST when every name is taken) and temporary empty.
int create_temporary_beside(const std::filesystem::path& path, std::filesystem::path& temporary);

}  // namespace vpc
