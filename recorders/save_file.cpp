// The save file's layout, all numbers little-endian:
//   "PKSAVE\r\n"  format 1 (u32)  version length (u16) and text  data digest (32)
//   time in ticks (i64)  rerecords (u32)  byte count (u32)
//   each byte: its stamp's step from the one before as a LEB128 number, then the byte
//   SHA-256 of everything above (32)
// A step is usually a few bytes, so half an hour of play fits in a few kilobytes.
#include "recorders/save_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recorders/leb128.h"
#include "recorders/sha256.h"
#include "temporary_file.h"

namespace vpc {
namespace {

// An array of eight characters with no closing zero, so sizeof kMagic is exactly the number of
// bytes written and compared. A transfer that rewrites line ends changes the last two, and the
// file is then refused as no save file.
constexpr char kMagic[8] = {'P', 'K', 'S', 'A', 'V', 'E', '\r', '\n'};
constexpr uint32_t kFormat = 1;
// The writer cuts the version text to this length and the reader refuses a longer one, so both
// sides rest on the same limit.
constexpr size_t kMaxVersionBytes = 64;

// Low byte first: 0x0102 in two bytes goes out as 02 01. Bits above the given byte count are
// dropped without notice, so the value must fit.
void put_number(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads the save's bytes in order; running past the end is a truncated file.
class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, const std::string& name) : bytes_(bytes), name_(name) {}
  uint64_t number(int bytes) {
    need(static_cast<size_t>(bytes));
    uint64_t value = 0;
    // Widened before the shift, which reaches 56 for an eight-byte number and would overflow an
    // int.
    for (int i = 0; i < bytes; ++i) value |= uint64_t{bytes_[at_++]} << (8 * i);
    return value;
  }
  std::span<const uint8_t> take(size_t bytes) {
    need(bytes);
    const std::span<const uint8_t> taken = bytes_.subspan(at_, bytes);
    at_ += bytes;
    return taken;
  }
  // Seven bits a byte, lowest group first, the top bit set on all but the last: AC 02 gives 0x2C +
  // (2 << 7) = 300. The shift runs from 0 to 63, so a tenth byte that still asks for more ends in
  // the error.
  uint64_t step() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = static_cast<uint8_t>(number(1));
      value |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) return value;
    }
    throw SaveFileError(name_ + ": damaged (a time step runs on)");
  }
  size_t left() const { return bytes_.size() - at_; }

 private:
  void need(size_t bytes) const {
    // Compared with what is left, since at_ + bytes could wrap for a huge count; at_ never passes
    // the end, so the subtraction cannot.
    if (bytes > bytes_.size() - at_) throw SaveFileError(name_ + ": truncated");
  }
  // Both this view and the name are borrowed: the bytes and the string must outlive the reader.
  std::span<const uint8_t> bytes_;
  const std::string& name_;
  size_t at_ = 0;
};

}  // namespace

std::string hex(const Digest& digest) {
  std::string text;
  for (uint8_t b : digest) text += fmt::format("{:02x}", b);
  return text;
}

Digest sha256(std::span<const uint8_t> bytes) {
  Sha256 hash;
  hash.add(bytes);
  return hash.finish();
}

// The order of the calls here is the layout, and decode_save_file must read in the same order.
// Stamps have to be in ascending order from 0, equal ones allowed: 100, 100, 350 are stored as
// steps 100, 0, 250, while a stamp going back would turn into an enormous unsigned step.
std::vector<uint8_t> encode_save_file(const SaveFile& save) {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  put_number(out, kFormat, 4);
  const std::string version = save.program_version.substr(0, kMaxVersionBytes);
  put_number(out, version.size(), 2);
  out.insert(out.end(), version.begin(), version.end());
  out.insert(out.end(), save.data_digest.begin(), save.data_digest.end());
  put_number(out, static_cast<uint64_t>(save.time), 8);
  put_number(out, save.rerecords, 4);
  put_number(out, save.movie.size(), 4);
  Ticks last = 0;
  for (const StampedByte& b : save.movie) {
    put_leb128(out, static_cast<uint64_t>(b.stamp - last));
    out.push_back(b.byte);
    last = b.stamp;
  }
  // Taken before it is appended, so the checksum covers everything but itself.
  const Digest check = sha256(out);
  out.insert(out.end(), check.begin(), check.end());
  return out;
}

SaveFile decode_save_file(std::span<const uint8_t> bytes, const std::string& name) {
  // The size is tested first, so that memcmp never reads past a short input.
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    throw SaveFileError(name + ": not a save file");
  Digest check{};
  // Keeps the subtraction that finds the body from wrapping below zero.
  if (bytes.size() < sizeof kMagic + check.size()) throw SaveFileError(name + ": truncated");
  const std::span<const uint8_t> body = bytes.first(bytes.size() - check.size());
  std::memcpy(check.data(), bytes.data() + body.size(), check.size());
  Reader in(body, name);
  in.take(sizeof kMagic);
  const uint64_t format = in.number(4);
  // The checksum is judged before the format number is believed: after a mismatch that number may
  // itself be garbage, so only a matching one gets the plain "damaged" message.
  if (sha256(body) != check) {
    throw SaveFileError(name + (format == kFormat ? ": damaged (its checksum does not match)"
                                                  : ": truncated or damaged"));
  }
  if (format != kFormat)
    throw SaveFileError(
        fmt::format("{}: a save of format {}, this program reads {}", name, format, kFormat));
  SaveFile save;
  const size_t version_bytes = in.number(2);
  if (version_bytes > kMaxVersionBytes) throw SaveFileError(name + ": damaged (version)");
  const std::span<const uint8_t> version = in.take(version_bytes);
  save.program_version.assign(version.begin(), version.end());
  const std::span<const uint8_t> digest = in.take(save.data_digest.size());
  std::copy(digest.begin(), digest.end(), save.data_digest.begin());
  save.time = static_cast<Ticks>(in.number(8));
  save.rerecords = static_cast<uint32_t>(in.number(4));
  const uint64_t count = in.number(4);
  // Two bytes at least each: a count beyond that is a damaged file, not memory to reserve.
  if (count > in.left() / 2) throw SaveFileError(name + ": damaged (byte count)");
  // Must come before the loop, whose unsigned comparison relies on a time that is not negative.
  if (save.time < 0) throw SaveFileError(name + ": damaged (time)");
  save.movie.reserve(count);
  Ticks stamp = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t step = in.step();
    // Keeps stamp at or below save.time, so the difference is never negative and the sum cannot
    // overflow. With time 1000 and stamp 900, a step of 100 passes and 101 is refused.
    if (step > static_cast<uint64_t>(save.time - stamp))
      throw SaveFileError(name + ": damaged (a key after the save's moment)");
    stamp += static_cast<Ticks>(step);
    save.movie.push_back({stamp, static_cast<uint8_t>(in.number(1))});
  }
  if (in.left() != 0) throw SaveFileError(name + ": damaged (bytes after the keys)");
  return save;
}

SaveFile read_save_file(const std::filesystem::path& path, const std::string& program_version,
                        const Digest& data_digest) {
  const std::string name = path.string();
  // Without waiting: a FIFO is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw SaveFileError(fmt::format("{}: cannot open ({})", name, std::strerror(errno)));
  struct stat info {};
  // Asked of the open descriptor, not the path, so the file checked is the one read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw SaveFileError(name + ": not a save file (not a regular file)");
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  // A file of exactly the limit still gets the read that finds its end; a larger one stops the
  // loop at most one chunk over, without being read whole.
  while (bytes.size() <= kMaxSaveFileBytes) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Kept before close, which may change errno.
      const int error = errno;
      ::close(fd);
      throw SaveFileError(fmt::format("{}: cannot read ({})", name, std::strerror(error)));
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  if (bytes.size() > kMaxSaveFileBytes)
    throw SaveFileError(
        fmt::format("{}: not a save file (over {} MiB)", name, kMaxSaveFileBytes >> 20));
  SaveFile save = decode_save_file(bytes, name);
  if (save.program_version != program_version) {
    throw SaveFileError(fmt::format("{}: saved by version {}, this is {}", name,
                                    save.program_version, program_version));
  }
  if (save.data_digest != data_digest) {
    throw SaveFileError(fmt::format("{}: saved with other data files (sha256 {}, this data {})",
                                    name, hex(save.data_digest).substr(0, 12),
                                    hex(data_digest).substr(0, 12)));
  }
  return save;
}

// The bytes go to a temporary file that is renamed over the path only once written and closed, so
// a failure on the way leaves an earlier save as it was.
void write_save_file(const std::filesystem::path& path, const SaveFile& save) {
  const std::vector<uint8_t> bytes = encode_save_file(save);
  std::filesystem::path temporary;
  const int fd = create_temporary_beside(path, temporary);
  const auto fault = [&](int error) {
    return std::runtime_error(
        fmt::format("{}: cannot write ({})", path.string(), std::strerror(error)));
  };
  if (fd < 0) throw fault(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a full disk is reported in its place.
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(temporary.c_str());
      throw fault(error);
    }
    done += static_cast<size_t>(n);
  }
  // Close can still report a failed write, and the rename is then not attempted.
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw fault(error);
  }
}

}  // namespace vpc
