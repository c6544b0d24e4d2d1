// The files that the command line's options name: each one a file of its own, so that no
// output writes over the keyboard script or over another output, and each one writable before
// any of them is opened.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vpc {

struct NamedFile {
  std::string option;  // "--trace"
  std::string path;
};

// "--trace and --wav name the same file 'x'" for the first two options (in order) that name
// one file, or "". Special files (/dev/null) may be named more than once. A link is followed
// even where it leads to nothing yet, as the write would follow it.
std::string same_file_fault(const std::vector<NamedFile>& files);

// "--trace names the game's data file 'DATA/logo.pcx'" for the first output that leads to one
// of the data files (links included) or to a name in the data folder that the game would open
// as one (DOS names ignore case), or "".
std::string data_file_fault(const std::vector<NamedFile>& outputs,
                            const std::filesystem::path& data_folder,
                            const std::vector<std::string>& data_names);

// "--trace names a file inside the capture folder 'shots'" for the first output that would be
// written inside the capture folder, whose names belong to its pictures, or "".
std::string capture_folder_fault(const std::vector<NamedFile>& outputs,
                                 const std::string& capture_folder);

// "<path>: cannot write (<reason>)" when the output file could not be opened for writing, or
// "". Nothing is truncated or left behind: a file made to try is removed again, so a later
// output that fails cannot cost an earlier one its old contents. Only plain files (and names
// not made yet) are tried; pipes, devices and links to nothing are left to the real open.
std::string output_fault(const std::string& path);

}  // namespace vpc
