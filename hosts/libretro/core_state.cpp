// Writing and reading the core's state bytes, every length checked on the way in.
#include "core_state.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vpc {
namespace {

// The array holds exactly eight characters with no closing NUL, so its sizeof is the number of
// bytes written and compared.
constexpr char kMagic[8] = {'P', 'K', 'C', 'O', 'R', 'E', '\r', '\n'};
constexpr uint32_t kFormat = 2;

// at_ never passes the end, so the subtraction in put_bytes cannot wrap. A part that does not fit
// is skipped whole and fits_ stays false from then on, so callers need to ask only once, after the
// last part.
class Writer {
 public:
  explicit Writer(std::span<uint8_t> out) : out_(out) {}
  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    put_bytes({reinterpret_cast<const uint8_t*>(&value), sizeof value});
  }
  void put_bytes(std::span<const uint8_t> bytes) {
    if (bytes.size() > out_.size() - at_) {
      fits_ = false;
      return;
    }
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(out_.data() + at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  bool fits() const { return fits_; }
  size_t written() const { return at_; }

 private:
  std::span<uint8_t> out_;
  size_t at_ = 0;
  bool fits_ = true;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  template <typename T>
  bool get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (sizeof value > in_.size() - at_) return false;
    std::memcpy(&value, in_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool take(size_t bytes, std::span<const uint8_t>& out) {
    if (bytes > in_.size() - at_) return false;
    out = in_.subspan(at_, bytes);
    at_ += bytes;
    return true;
  }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

}  // namespace

// The order of the puts is the format and must match read_core_state. The fixed fields take 84
// bytes, so 1,048,492 of the 1,048,576 remain for the three parts. On false, out may already be
// partly written.
bool write_core_state(const CoreState& state, std::span<uint8_t> out) {
  if (state.version.size() > kCoreVersionBytes) return false;
  Writer w(out);
  w.put(kMagic);
  w.put(kFormat);
  char version[kCoreVersionBytes] = {};
  std::copy(state.version.begin(), state.version.end(), version);
  w.put(version);
  w.put(state.data_digest);
  w.put(state.time);
  w.put(static_cast<uint32_t>(state.renderer.size()));
  w.put(static_cast<uint32_t>(state.input.size()));
  w.put(static_cast<uint32_t>(state.movie.size()));
  w.put(state.movie_count);
  w.put_bytes(state.renderer);
  w.put_bytes(state.input);
  w.put_bytes(state.movie);
  if (!w.fits()) return false;
  // Clearing the rest keeps bytes left in the caller's buffer from making two equal states differ.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(w.written()), out.end(), uint8_t{0});
  return true;
}

// Magic and format are checked before the size, so a short state of another format is reported as
// such. The spans in the result point into `in`, which must outlive them.
std::optional<CoreState> read_core_state(std::span<const uint8_t> in, std::string& fault) {
  Reader r(in);
  char magic[sizeof kMagic];
  uint32_t format = 0;
  if (!r.get(magic) || !std::equal(magic, magic + sizeof magic, kMagic)) {
    fault = "not a state of this core";
    return std::nullopt;
  }
  if (!r.get(format) || format != kFormat) {
    fault = "a state of another format (" + std::to_string(format) + ")";
    return std::nullopt;
  }
  // Only a shorter buffer is refused; bytes after the parts are not looked at.
  if (in.size() < kCoreStateBytes) {
    fault = "a damaged state (cut short: " + std::to_string(in.size()) + " of " +
            std::to_string(kCoreStateBytes) + " bytes)";
    return std::nullopt;
  }
  CoreState state;
  char version[kCoreVersionBytes];
  uint32_t lengths[3] = {};
  bool whole = r.get(version) && r.get(state.data_digest) && r.get(state.time);
  // After the first failed read the && skips the rest.
  for (uint32_t& length : lengths) whole = whole && r.get(length);
  whole = whole && r.get(state.movie_count) && state.time >= 0;
  if (whole) {
    // A version that fills all 16 bytes has no NUL; the search then stops at the array's end and
    // takes them all.
    state.version.assign(version, std::find(version, version + kCoreVersionBytes, '\0'));
    whole = r.take(lengths[0], state.renderer) && r.take(lengths[1], state.input) &&
            r.take(lengths[2], state.movie);
  }
  if (!whole) {
    fault = "a damaged state (its parts run past its end)";
    return std::nullopt;
  }
  return state;
}

}  // namespace vpc
