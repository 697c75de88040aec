#pragma once

#include <vorn/value.h>

#include <memory>
#include <type_traits>

namespace vorn {

class BinaryReader;
class BinaryWriter;

// The type-erased face of an adapter, as the registry keeps it.
class AnyTypeAdapter {
 public:
  virtual ~AnyTypeAdapter() = default;
  virtual int typeId() const = 0;
  virtual RecordPtr readRecord(BinaryReader& reader) const = 0;
  // Reads past one stored record, throwing what readRecord() would throw
  // for it. An adapter that can tell without building the record overrides
  // it; a box's open runs it on every value it loads.
  virtual void checkRecord(BinaryReader& reader) const { (void)readRecord(reader); }
  virtual void writeRecord(BinaryWriter& writer, const Record& record) const = 0;
};

// Stores records of class T. An adapter writes only the payload; the caller
// writes the type byte (typeId + 32).
template <class T>
class TypeAdapter : public AnyTypeAdapter {
  static_assert(std::is_base_of_v<Record, T>, "adapters store classes derived from vorn::Record");

 public:
  virtual std::shared_ptr<T> read(BinaryReader& reader) const = 0;
  virtual void write(BinaryWriter& writer, const T& value) const = 0;

  RecordPtr readRecord(BinaryReader& reader) const final { return read(reader); }
  void writeRecord(BinaryWriter& writer, const Record& record) const final {
    write(writer, dynamic_cast<const T&>(record));
  }
};

}  // namespace vorn
