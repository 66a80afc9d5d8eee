#include "libfqx/dict/fqx_value.h"

#include <cstring>
#include <new>
#include <utility>

#include "libfqx/core/fqx_policy.h"

using fqx::FqxPolicy;

namespace {

// Shared by every empty value of every thread. Constant and uncounted, so
// no thread writes it: it lands in read-only memory, where a stray write
// faults at once instead of changing every empty value in the process.
constexpr FqxValue::Record kNullRecord = {{0}, 0, 1, FqxValue::Type::kEmpty};

FqxValue::Record* NullRecord() { return const_cast<FqxValue::Record*>(&kNullRecord); }

bool HasPayload(FqxValue::Type type) {
  return type == FqxValue::Type::kHeap11 || type == FqxValue::Type::kHeap12 ||
         type == FqxValue::Type::kBytes;
}

void Share(FqxValue::Record* rec) {
  if (rec != NullRecord()) ++rec->count;
}

void Drop(FqxValue::Record* rec) {
  if (rec == NullRecord() || --rec->count > 0) return;
  if (HasPayload(rec->type)) FqxPolicy::Free(rec->value.bytes);
  FqxPolicy::Free(rec);
}

}  // namespace

FqxValue::FqxValue() : m_rec(NullRecord()) {}

FqxValue::FqxValue(const FqxValue& other) : m_rec(other.m_rec) { Share(m_rec); }

FqxValue::FqxValue(FqxValue&& other) noexcept : m_rec(std::exchange(other.m_rec, NullRecord())) {}

FqxValue& FqxValue::operator=(const FqxValue& other) {
  // Shared before the own one is dropped, so assigning a value to itself
  // keeps its record alive.
  Share(other.m_rec);
  Drop(m_rec);
  m_rec = other.m_rec;
  return *this;
}

FqxValue& FqxValue::operator=(FqxValue&& other) noexcept {
  if (this != &other) {
    Drop(m_rec);
    m_rec = std::exchange(other.m_rec, NullRecord());
  }
  return *this;
}

FqxValue::~FqxValue() { Drop(m_rec); }

void FqxValue::Reset() {
  Drop(std::exchange(m_rec, NullRecord()));
  void* block = FqxPolicy::Alloc(sizeof(Record));
  if (!block) throw std::bad_alloc();
  m_rec = new (block) Record{{0}, 0, 1, Type::kEmpty};
}

void FqxValue::SetNumber(Type type, uint32_t size, uint64_t bits) {
  Reset();
  m_rec->type = type;
  m_rec->size = size;
  m_rec->value.bits = bits;
}

void FqxValue::SetInt8(int8_t v) { SetNumber(Type::kInt8, 1, static_cast<uint8_t>(v)); }
void FqxValue::SetUInt8(uint8_t v) { SetNumber(Type::kUInt8, 1, v); }
void FqxValue::SetInt16(int16_t v) { SetNumber(Type::kInt16, 2, static_cast<uint16_t>(v)); }
void FqxValue::SetUInt16(uint16_t v) { SetNumber(Type::kUInt16, 2, v); }
void FqxValue::SetInt32(int32_t v) { SetNumber(Type::kInt32, 4, static_cast<uint32_t>(v)); }
void FqxValue::SetUInt32(uint32_t v) { SetNumber(Type::kUInt32, 4, v); }
void FqxValue::SetInt64(int64_t v) { SetNumber(Type::kInt64, 8, static_cast<uint64_t>(v)); }
void FqxValue::SetUInt64(uint64_t v) { SetNumber(Type::kUInt64, 8, v); }
void FqxValue::SetBool(bool v) { SetNumber(Type::kBool, 1, v ? 1 : 0); }

void FqxValue::SetFloat(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  SetNumber(Type::kFloat, 4, bits);
}

void FqxValue::SetDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  SetNumber(Type::kDouble, 8, bits);
}

uint8_t* FqxValue::SetBytes(const void* data, unsigned size) {
  // A record of its own first: writing into the one it finds would change
  // every copy, or every empty value through the null record.
  Reset();
  uint8_t* payload = nullptr;
  if (size > 0) {
    payload = static_cast<uint8_t*>(FqxPolicy::Alloc(size));
    if (!payload) {
      Drop(std::exchange(m_rec, NullRecord()));
      throw std::bad_alloc();
    }
    // Zeros rather than leftover heap bytes, which the document would store.
    if (data)
      std::memcpy(payload, data, size);
    else
      std::memset(payload, 0, size);
  }
  m_rec->type = Type::kBytes;
  m_rec->size = size;
  m_rec->value.bytes = payload;
  return payload;
}

const uint8_t* FqxValue::GetBytes() const {
  return HasPayload(m_rec->type) ? m_rec->value.bytes : nullptr;
}
