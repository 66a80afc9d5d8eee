// A reference-counted typed value: integers of 8 to 64 bits, float, double,
// bool or a byte string, with conversions between the numeric types.
//
// Copies share one record. The count is not atomic: a value and its copies
// belong to one thread at a time (a worker fills them, then hands them over).
#pragma once

#include <cstdint>

class FqxValue {
 public:
  // The numbers are stored with the values (the document keeps them).
  enum class Type : int32_t {
    kEmpty = 0,
    kInt8 = 1,
    kUInt8 = 2,
    kInt16 = 3,
    kUInt16 = 4,
    kInt32 = 5,
    kUInt32 = 6,
    kFloat = 7,
    kInt64 = 8,
    kUInt64 = 9,
    kDouble = 10,
    kHeap11 = 11,  // heap payloads no operation here makes
    kHeap12 = 12,
    kBool = 13,
    kBytes = 14,
  };

  // The shared record, read directly by the document writer and the column
  // texts. Numbers and bool sit in the low bits of `bits`, zero above; the
  // heap types keep their payload in `bytes`.
  struct Record {
    union {
      uint64_t bits;
      uint8_t* bytes;
    } value;
    uint32_t size;  // 1, 2, 4 or 8 for numbers, the payload length, 0 empty
    int32_t count;
    Type type;
  };

  // Empty: shares the process-wide null record, which is never counted,
  // changed or freed.
  FqxValue();
  FqxValue(const FqxValue& other);
  FqxValue(FqxValue&& other) noexcept;
  FqxValue& operator=(const FqxValue& other);
  FqxValue& operator=(FqxValue&& other) noexcept;
  ~FqxValue();

  // Points to a new empty record of its own. Throws std::bad_alloc when the
  // policy has no record to give; the value is then empty (the null record).
  void Reset();

  // Each setter starts from Reset, so copies keep their old value; each may
  // throw std::bad_alloc as Reset does.
  void SetInt8(int8_t v);
  void SetUInt8(uint8_t v);
  void SetInt16(int16_t v);
  void SetUInt16(uint16_t v);
  void SetInt32(int32_t v);
  void SetUInt32(uint32_t v);
  void SetFloat(float v);
  void SetInt64(int64_t v);
  void SetUInt64(uint64_t v);
  void SetDouble(double v);
  void SetBool(bool v);
  // A copy of `size` bytes from `data`, or zeros for a null `data`, for the
  // caller to fill through the result. Null for size 0.
  uint8_t* SetBytes(const void* data, unsigned size);

  // Conversions never fail: empty values and byte strings give 0. Floating
  // values are truncated toward zero; NaN and values whose truncation does
  // not fit the integer used give that integer's lowest value (0x80000000,
  // or 0x8000000000000000 where the conversion goes through 64 bits), as the
  // processor's own truncation does.
  int8_t ToInt8() const;
  uint8_t ToUInt8() const;
  int16_t ToInt16() const;
  uint16_t ToUInt16() const;
  int32_t ToInt32() const;
  uint32_t ToUInt32() const;
  float ToFloat() const;
  int64_t ToInt64() const;
  double ToDouble() const;

  const Record& GetRecord() const { return *m_rec; }
  Type GetType() const { return m_rec->type; }
  uint32_t GetSize() const { return m_rec->size; }
  // The payload of a byte string (GetSize() bytes), else null.
  const uint8_t* GetBytes() const;

 private:
  void SetNumber(Type type, uint32_t size, uint64_t bits);

  Record* m_rec;
};
