// The entry the command line finds in the loaded video module (or in a program that has the
// recorder linked in, as the tests do).
#include "recorders/video_writer.h"

extern "C" __attribute__((visibility("default"))) void pk_make_video_writer(
    const std::filesystem::path& path, const vpc::VideoPictures& pictures,
    std::unique_ptr<vpc::MachineObserver>& writer) {
  writer = vpc::make_video_writer(path, pictures);
}
