// The machine's DOS services: data files and conventional memory.
#include <fmt/format.h>

#include "machine_state.h"

namespace vpc {

// Passes file calls to the state's file table and memory calls to its heap. Opening reports to
// observers only when there is a handle, so an optional file that yields null leaves no event. A
// refused allocation or release ends in fail, which throws MachineStop.
FileHandle Machine::open(const char* name, bool required) {
  const FileHandle file = s_->files.open(name, required);
  if (file != nullptr) s_->report([&](MachineObserver& o) { o.on_open(s_->now, file->name); });
  return file;
}

size_t Machine::read(void* buffer, size_t bytes, FileHandle file, bool required) {
  return s_->files.read(buffer, bytes, file, required);
}

void Machine::seek(FileHandle file, int32_t offset, int origin) {
  s_->files.seek(file, offset, origin);
}

int Machine::read_byte(FileHandle file) {
  return s_->files.read_byte(file);
}
void Machine::close(FileHandle file) {
  s_->files.close(file);
}

void Machine::require_size(FileHandle file, int32_t min_bytes) {
  s_->files.require_size(file, min_bytes);
}

void* Machine::alloc(uint32_t bytes) {
  uint8_t* block = s_->heap.allocate(bytes);
  if (block == nullptr) fail(fmt::format("out of memory: cannot allocate {} bytes", bytes));
  return block;
}

void Machine::free(void* block) {
  // Null is accepted as nothing to free; a block the heap refuses, by contrast, stops the run.
  if (block == nullptr) return;
  if (!s_->heap.release(block)) fail("free_block of a block that was not allocated");
}

}  // namespace vpc
