// The data folder search and its check of every file's presence and size.
#include "hosts/data_folder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "machine/dos_names.h"
#include "machine/machine.h"

namespace vpc {
namespace {

// What stands where a file should, in the words the machine's file services use too.
std::string kind_of(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory:
      return "is a folder, not a file";
    case std::filesystem::file_type::fifo:
      return "is a FIFO, not a file";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
      return "is a device, not a file";
    case std::filesystem::file_type::socket:
      return "is a socket, not a file";
    default:
      return "not a file";
  }
}

// Why the folder cannot be listed, or "" when it can: a name not found in a folder that cannot
// be listed is the folder's fault, not the file's.
std::string listing_fault(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::directory_iterator listing(folder, error);
  if (!error || error == std::errc::no_such_file_or_directory) return "";
  return fmt::format("cannot read the folder ({})", error.message());
}

// Why the path cannot be looked at, in the words of what stands there.
std::string status_fault(const std::filesystem::path& folder, const std::filesystem::path& path,
                         const RequiredFile& file, std::error_code error) {
  if (error == std::errc::too_many_symbolic_link_levels) return file.name + ": a link loop";
  if (error == std::errc::permission_denied) {
    // The folder itself, or only the way a link leads on from it.
    std::error_code folder_error;
    if (!std::filesystem::exists(folder / ".", folder_error) && folder_error)
      return fmt::format("cannot read the folder ({})", folder_error.message());
  }
  if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
    return fmt::format("{}: cannot open ({})", file.name, error.message());
  }
  std::error_code no_link;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, no_link))) {
    return file.name + ": a link to a missing file";
  }
  const std::string folder_fault = listing_fault(folder);
  return folder_fault.empty() ? file.name + ": missing" : folder_fault;
}

std::string file_fault(const std::filesystem::path& folder, const RequiredFile& file) {
  const std::filesystem::path path = find_in_folder(folder, file.name);
  std::error_code error;
  const std::filesystem::file_type type = std::filesystem::status(path, error).type();
  if (error) return status_fault(folder, path, file, error);
  if (type != std::filesystem::file_type::regular) return file.name + ": " + kind_of(type);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> readable(std::fopen(path.c_str(), "rb"),
                                                                 &std::fclose);
  if (!readable) return fmt::format("{}: cannot open ({})", file.name, std::strerror(errno));
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return fmt::format("{}: cannot tell its size ({})", file.name, error.message());
  // Bytes past those the game reads are never looked at, so only a short file is a fault.
  if (size >= file.bytes) return "";
  return fmt::format("{}: file is {} bytes, expected {}{}", file.name, size,
                     file.read_exactly ? "" : "at least ", file.bytes);
}

std::string shown(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::weakly_canonical(folder, error);
  return (error ? folder : absolute).string();
}

}  // namespace

std::string data_folder_fault(const std::filesystem::path& folder,
                              std::span<const RequiredFile> files) {
  for (const RequiredFile& file : files) {
    std::string fault = file_fault(folder, file);
    if (!fault.empty()) return fault;
  }
  return "";
}

std::filesystem::path find_data_folder(const DataSearch& search,
                                       std::span<const RequiredFile> files) {
  if (search.given) {
    const std::string fault = data_folder_fault(*search.given, files);
    if (fault.empty()) return *search.given;
    throw MachineStop(ExitStatus::kFault,
                      fmt::format("--data {}: {}", shown(*search.given), fault));
  }
  const std::string in_current = data_folder_fault(search.current, files);
  if (in_current.empty()) return search.current;
  if (shown(search.current) == shown(search.installed)) {
    throw MachineStop(ExitStatus::kFault,
                      fmt::format("the game's files are not complete in the current folder {} "
                                  "({}); name their folder with --data DIR",
                                  shown(search.current), in_current));
  }
  const std::string in_installed = data_folder_fault(search.installed, files);
  if (in_installed.empty()) return search.installed;
  throw MachineStop(
      ExitStatus::kFault,
      fmt::format("the game's files are neither in the current folder {} ({}) nor "
                  "in {} ({}); name their folder with --data DIR",
                  shown(search.current), in_current, shown(search.installed), in_installed));
}

}  // namespace vpc
