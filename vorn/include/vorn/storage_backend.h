#pragma once

#include <vorn/frame.h>
#include <vorn/future.h>

#include <exception>
#include <string>
#include <vector>

namespace vorn {

class Keystore;
class TypeRegistry;

// How an append ended: null, or its error.
using WriteDone = CallbackOf<std::exception_ptr>;

// The file storage behind one open box.
class StorageBackend {
 public:
  virtual ~StorageBackend() = default;

  // Fills `keystore` from the box's file, frame after frame, and leaves the
  // file ending at its last good frame (a damaged tail is cut away), so that
  // later appends follow good bytes. Called once, while the box opens.
  virtual void initialize(const TypeRegistry* registry, Keystore& keystore) = 0;
  // Writes the whole batch at the end of the file in one write call; once
  // that succeeded, each of its frames knows its encoded size (length) and
  // where it starts in the file (offset). done gets null once the bytes are
  // written, or the error; appends end in the order they were requested. A
  // callback instead of a future spares the caller a second promise chained
  // on this one.
  virtual void writeFrames(FrameBatch frames, WriteDone done) = 0;
  // Rewrites the data file with only the values that are durably in it.
  virtual Future<void> compact() = 0;
  // Releases handles and the lock after every earlier task.
  virtual Future<void> close() = 0;
  // Completes once every task queued so far has ended.
  virtual Future<void> whenIdle() = 0;

  virtual const std::string& path() const = 0;
  virtual bool supportsCompaction() const = 0;
};

}  // namespace vorn
