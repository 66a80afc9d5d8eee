/*
 * Tests FqxValue, a typed value whose content sits in a reference-counted record that copies share
 * until one of them is written. A table reads every stored type through every To accessor. Later
 * tests check the record a setter leaves behind, that default values share one null record no
 * write may touch, and that changing one copy leaves the others alone. A tracking allocator
 * installed through FqxPolicy counts live blocks and can refuse one, which drives the bad_alloc
 * paths and checks them for leaks.
 */
#include "libfqx/dict/fqx_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <set>

#include "libfqx/core/fqx_object.h"
#include "libfqx/dict/fqx_dict.h"

namespace {

using Type = FqxValue::Type;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// Each stored value read through each conversion.
struct ConversionRow {
  const char* name;
  // Writes the stored value into a default FqxValue; the empty row writes nothing, so that value
  // stays on the null record.
  void (*set)(FqxValue&);
  int8_t i8;
  uint8_t u8;
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  float f;
  int64_t i64;
  double d;
};

// Integer reads keep the low bits of the number, so wide values wrap. For example, uint16 65000 is
// 0xFDE8: its low byte 0xE8 gives u8 232 and i8 -24, and as int16 it is 65000 - 65536 = -536.
// Floating values are truncated toward zero first, so -2.7 gives -2 and u8 254. Where i64 is
// kMin64, u32 takes that value's low 32 bits, which are all zero. The byte string reads 0
// everywhere.
const ConversionRow kConversions[] = {
    {"empty", [](FqxValue&) {}, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0.0},
    {"int8 -2", [](FqxValue& v) { v.SetInt8(-2); },
     -2, 254, -2, 65534, -2, 0xFFFFFFFEu, -2.0f, -2, -2.0},
    {"uint8 200", [](FqxValue& v) { v.SetUInt8(200); },
     -56, 200, 200, 200, 200, 200, 200.0f, 200, 200.0},
    {"int16 -2", [](FqxValue& v) { v.SetInt16(-2); },
     -2, 254, -2, 65534, -2, 0xFFFFFFFEu, -2.0f, -2, -2.0},
    {"uint16 65000", [](FqxValue& v) { v.SetUInt16(65000); },
     -24, 232, -536, 65000, 65000, 65000, 65000.0f, 65000, 65000.0},
    {"int32 -70000", [](FqxValue& v) { v.SetInt32(-70000); },
     -112, 144, -4464, 61072, -70000, 4294897296u, -70000.0f, -70000, -70000.0},
    {"uint32 4000000000", [](FqxValue& v) { v.SetUInt32(4000000000u); },
     0, 0, 10240, 10240, -294967296, 4000000000u, 4e9f, 4000000000, 4e9},
    {"int64 -5000000000", [](FqxValue& v) { v.SetInt64(-5000000000); },
     0, 0, 3584, 3584, -705032704, 3589934592u, -5e9f, -5000000000, -5e9},
    {"uint64 0xF000000000000001", [](FqxValue& v) { v.SetUInt64(0xF000000000000001u); },
     1, 1, 1, 1, 1, 1, 17293822569102704640.0f, -1152921504606846975,
     17293822569102704640.0},
    {"float -2.7", [](FqxValue& v) { v.SetFloat(-2.7f); },
     -2, 254, -2, 65534, -2, 0xFFFFFFFEu, -2.7f, -2, double{-2.7f}},
    // Beyond 32 bits: the 32-bit truncation gives its lowest value, the
    // 64-bit one (behind ToUInt32) the number.
    {"float 3e9", [](FqxValue& v) { v.SetFloat(3e9f); },
     0, 0, 0, 0, kMin32, 3000000000u, 3e9f, 3000000000, 3e9},
    {"double 2.7", [](FqxValue& v) { v.SetDouble(2.7); },
     2, 2, 2, 2, 2, 2, 2.7f, 2, 2.7},
    {"double -2.7", [](FqxValue& v) { v.SetDouble(-2.7); },
     -2, 254, -2, 65534, -2, 0xFFFFFFFEu, -2.7f, -2, -2.7},
    {"double 4e9", [](FqxValue& v) { v.SetDouble(4e9); },
     0, 0, 0, 0, kMin32, 4000000000u, 4e9f, 4000000000, 4e9},
    {"double 1e20", [](FqxValue& v) { v.SetDouble(1e20); },
     0, 0, 0, 0, kMin32, 0, 1e20f, kMin64, 1e20},
    {"double -1e20", [](FqxValue& v) { v.SetDouble(-1e20); },
     0, 0, 0, 0, kMin32, 0, -1e20f, kMin64, -1e20},
    {"double NaN", [](FqxValue& v) { v.SetDouble(kNaN); },
     0, 0, 0, 0, kMin32, 0, std::numeric_limits<float>::quiet_NaN(), kMin64, kNaN},
    {"double 1e300", [](FqxValue& v) { v.SetDouble(1e300); },
     0, 0, 0, 0, kMin32, 0, std::numeric_limits<float>::infinity(), kMin64, 1e300},
    {"bool true", [](FqxValue& v) { v.SetBool(true); }, 1, 1, 1, 1, 1, 1, 1.0f, 1, 1.0},
    {"bool false", [](FqxValue& v) { v.SetBool(false); }, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0.0},
    {"bytes", [](FqxValue& v) { v.SetBytes("\x7F\x01\x02\x03\x04\x05\x06\x07", 8); },
     0, 0, 0, 0, 0, 0, 0.0f, 0, 0.0},
};

// NaN never equals itself, so a NaN expectation only requires a NaN result; any other value,
// infinity included, must match exactly.
template <class T>
void ExpectSameFloating(T expected, T got) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(got)) << got;
  else
    EXPECT_EQ(expected, got);
}

// Every row starts from a fresh default value, so no row depends on an earlier one.
TEST(TypedValue, EachStoredTypeReadAsEachOther) {
  for (const ConversionRow& row : kConversions) {
    SCOPED_TRACE(row.name);
    FqxValue v;
    row.set(v);
    EXPECT_EQ(v.ToInt8(), row.i8);
    EXPECT_EQ(v.ToUInt8(), row.u8);
    EXPECT_EQ(v.ToInt16(), row.i16);
    EXPECT_EQ(v.ToUInt16(), row.u16);
    EXPECT_EQ(v.ToInt32(), row.i32);
    EXPECT_EQ(v.ToUInt32(), row.u32);
    ExpectSameFloating(row.f, v.ToFloat());
    EXPECT_EQ(v.ToInt64(), row.i64);
    ExpectSameFloating(row.d, v.ToDouble());
  }
}

// The record as the document writer reads it.
TEST(TypedValue, RecordHoldsTypeSizeAndLowBits) {
  struct Case {
    const char* name;
    void (*set)(FqxValue&);
    Type type;
    uint32_t size;
    uint64_t bits;
  };
  // bits is the record's 64-bit slot, with narrow signed values zero-extended: int8 -1 leaves
  // 0xFF, not all ones. Floating values appear as their IEEE patterns.
  const Case kCases[] = {
      {"int8", [](FqxValue& v) { v.SetInt8(-1); }, Type::kInt8, 1, 0xFF},
      {"uint8", [](FqxValue& v) { v.SetUInt8(0x80); }, Type::kUInt8, 1, 0x80},
      {"int16", [](FqxValue& v) { v.SetInt16(-2); }, Type::kInt16, 2, 0xFFFE},
      {"uint16", [](FqxValue& v) { v.SetUInt16(0xBEEF); }, Type::kUInt16, 2, 0xBEEF},
      {"int32", [](FqxValue& v) { v.SetInt32(-1); }, Type::kInt32, 4, 0xFFFFFFFF},
      {"uint32", [](FqxValue& v) { v.SetUInt32(7); }, Type::kUInt32, 4, 7},
      {"float", [](FqxValue& v) { v.SetFloat(1.0f); }, Type::kFloat, 4, 0x3F800000},
      {"int64", [](FqxValue& v) { v.SetInt64(-1); }, Type::kInt64, 8, ~uint64_t{0}},
      {"uint64", [](FqxValue& v) { v.SetUInt64(1ull << 63); }, Type::kUInt64, 8, 1ull << 63},
      {"double", [](FqxValue& v) { v.SetDouble(1.0); }, Type::kDouble, 8, 0x3FF0000000000000},
      {"bool", [](FqxValue& v) { v.SetBool(true); }, Type::kBool, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FqxValue v;
    // -1.0 is 0xBFF0000000000000, so for the uint8 case to read back exactly 0x80 the setter must
    // clear the high bytes.
    v.SetDouble(-1.0);  // every bit set below: a setter starts afresh
    c.set(v);
    EXPECT_EQ(v.GetType(), c.type);
    EXPECT_EQ(v.GetSize(), c.size);
    EXPECT_EQ(v.GetRecord().value.bits, c.bits);
    // Count 1 means the setter gave this value a record of its own.
    EXPECT_EQ(v.GetRecord().count, 1);
    EXPECT_EQ(v.GetBytes(), nullptr);
  }
  // Pins the numbers of the last two types, so inserting or reordering a type fails here.
  EXPECT_EQ(static_cast<int>(Type::kBool), 13);
  EXPECT_EQ(static_cast<int>(Type::kBytes), 14);
}

TEST(TypedValue, ByteStringsAreOwnCopies) {
  char source[] = "EXIF";
  FqxValue v;
  // SetBytes copies into a payload it owns and returns it; the change to source afterwards must
  // not reach the stored copy.
  uint8_t* payload = v.SetBytes(source, 4);
  source[0] = 'X';
  EXPECT_EQ(v.GetType(), Type::kBytes);
  ASSERT_EQ(v.GetSize(), 4u);
  EXPECT_EQ(v.GetBytes(), payload);
  EXPECT_EQ(std::memcmp(v.GetBytes(), "EXIF", 4), 0);

  FqxValue blank;
  const uint8_t zeros[16] = {};
  // A null source with a size gives a zero-filled payload of that size.
  blank.SetBytes(nullptr, 16);
  EXPECT_EQ(std::memcmp(blank.GetBytes(), zeros, 16), 0);

  FqxValue none;
  // Size zero returns null with no payload, yet the type still becomes kBytes.
  EXPECT_EQ(none.SetBytes("x", 0), nullptr);
  EXPECT_EQ(none.GetType(), Type::kBytes);
  EXPECT_EQ(none.GetSize(), 0u);
}

// a and b are alive when this first runs and count is still 1, so values on the null record are
// not counted in it.
void ExpectNullRecordPristine() {
  const FqxValue::Record& null = FqxValue().GetRecord();
  EXPECT_EQ(null.type, Type::kEmpty);
  EXPECT_EQ(null.size, 0u);
  EXPECT_EQ(null.value.bits, 0u);
  EXPECT_EQ(null.count, 1);
}

TEST(TypedValue, NullRecordIsSharedAndNeverChanged) {
  FqxValue a, b;
  EXPECT_EQ(&a.GetRecord(), &b.GetRecord());
  ExpectNullRecordPristine();
  {
    FqxValue copies[4] = {a, a, b, b};
    FqxValue moved(std::move(copies[0]));
    copies[1] = moved;
    EXPECT_EQ(&copies[1].GetRecord(), &a.GetRecord());
  }
  ExpectNullRecordPristine();

  // Writing into a value that still shares the null record.
  FqxValue c;
  // Each setter here must take a new record instead of writing into the shared null one.
  c.SetBytes("abc", 3);
  FqxValue d;
  d.SetInt32(5);
  EXPECT_EQ(a.GetType(), Type::kEmpty);
  EXPECT_EQ(a.GetBytes(), nullptr);
  ExpectNullRecordPristine();

  // A failed lookup, then a write into what it would have given.
  FqxDict dict;
  FqxValue e;
  // The throwing Get leaves e on the null record, so the SetBytes after it is another write that
  // must not land there.
  EXPECT_THROW(e = dict.Get("missing"), fqx::fqx_dict_exception);
  e.SetBytes("zz", 2);
  EXPECT_EQ(FqxValue().GetType(), Type::kEmpty);
  ExpectNullRecordPristine();
}

TEST(TypedValue, SettingOneCopyLeavesTheOthers) {
  struct Case {
    const char* name;
    void (*change)(FqxValue&);
  };
  const Case kCases[] = {
      {"Reset", [](FqxValue& v) { v.Reset(); }},
      {"SetInt32", [](FqxValue& v) { v.SetInt32(9); }},
      {"SetBytes", [](FqxValue& v) { v.SetBytes("xyz", 3); }},
      {"assign empty", [](FqxValue& v) { v = FqxValue(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FqxValue original;
    original.SetBytes("keep", 4);
    FqxValue copy = original;
    EXPECT_EQ(&copy.GetRecord(), &original.GetRecord());
    // The copy shares the record, so the count is 2. Each change must drop the copy's reference
    // back to 1 and leave original's bytes intact.
    EXPECT_EQ(original.GetRecord().count, 2);
    c.change(copy);
    EXPECT_EQ(original.GetRecord().count, 1);
    ASSERT_EQ(original.GetSize(), 4u);
    EXPECT_EQ(std::memcmp(original.GetBytes(), "keep", 4), 0);
  }
}

TEST(TypedValue, AssigningToItselfKeepsTheRecord) {
  FqxValue v;
  v.SetBytes("self", 4);
  FqxValue& alias = v;
  // Self-assignment must not release the record before taking it again, and must not count it
  // twice.
  v = alias;
  EXPECT_EQ(v.GetRecord().count, 1);
  ASSERT_EQ(v.GetSize(), 4u);
  EXPECT_EQ(std::memcmp(v.GetBytes(), "self", 4), 0);
  v = std::move(alias);
  EXPECT_EQ(v.GetSize(), 4u);
}

// Hands out blocks from malloc and remembers which are live; can refuse.
class TrackingAllocator : public fqx::FqxObject, public fqx::FqxXAllocator {
 public:
  FQX_FORWARD_UNKNOWN()
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  fqx::HRESULT QueryInterface(const fqx::GUID& id, void** out) override {
    return FqxObject::QueryInterface(id, out);
  }
  void* AllocDebug(size_t size, const char*, int) override { return Alloc(size); }
  // Returns null when allowed is 0 and counts positive values down. -1 is never counted down, so
  // it allows any number of blocks. Every block handed out stays in live until Free.
  void* Alloc(size_t size) override {
    if (allowed == 0) return nullptr;
    if (allowed > 0) --allowed;
    void* p = std::malloc(size);
    live.insert(p);
    return p;
  }
  void Free(void* block) override {
    live.erase(block);
    std::free(block);
  }
  std::set<void*> live;
  int allowed = -1;  // blocks still given; -1 for any number
};

class TypedValueMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before each test body, so records and payloads the test makes show up in live.
    m_alloc = new (std::malloc(sizeof(TrackingAllocator))) TrackingAllocator;
    fqx::FqxPolicy::SetAllocator(m_alloc);
    m_alloc->Release();
  }
  void TearDown() override { fqx::FqxPolicy::SetAllocator(nullptr); }
  TrackingAllocator* m_alloc = nullptr;
};

TEST_F(TypedValueMemory, LastCopyFreesRecordAndPayload) {
  {
    FqxDict dict;
    FqxValue bytes, number;
    bytes.SetBytes("payload", 7);
    number.SetDouble(1.5);
    EXPECT_EQ(m_alloc->live.size(), 3u);  // two records and one payload
    dict.Set("a", bytes);
    dict.Set("b", number);
    FqxValue again = dict.Get("a");
    // Reset allocates a fresh empty record (with no block allowed it throws, below). SetInt8
    // cannot write into the record the dictionary shares, so it allocates too: 3 + 1 + 1 = 5.
    bytes.Reset();
    number.SetInt8(1);
    EXPECT_EQ(m_alloc->live.size(), 5u);  // the dictionary keeps the old two
    // Replacing a frees nothing, because again still holds the byte record and its payload.
    dict.Set("a", number);
    dict.Set("b", number);
    // The double went with its last holder; `again` keeps the byte string.
    EXPECT_EQ(m_alloc->live.size(), 4u);
  }
  EXPECT_TRUE(m_alloc->live.empty());
}

TEST_F(TypedValueMemory, RefusedRecordLeavesTheValueEmpty) {
  struct Case {
    const char* name;
    void (*set)(FqxValue&);
    int allowed;
  };
  // allowed 0 refuses the new record itself. allowed 1 lets SetBytes have its record but refuses
  // the payload, so that half-built record must be freed.
  const Case kCases[] = {
      {"SetInt32", [](FqxValue& v) { v.SetInt32(3); }, 0},
      {"SetDouble", [](FqxValue& v) { v.SetDouble(3.0); }, 0},
      {"SetBytes without a record", [](FqxValue& v) { v.SetBytes("abc", 3); }, 0},
      {"SetBytes without a payload", [](FqxValue& v) { v.SetBytes("abc", 3); }, 1},
      {"Reset", [](FqxValue& v) { v.Reset(); }, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FqxValue v;
    v.SetInt16(7);
    // The copy keeps the int16 record shared, so the setter cannot write in place and must
    // allocate.
    FqxValue copy = v;
    m_alloc->allowed = c.allowed;
    EXPECT_THROW(c.set(v), std::bad_alloc);
    m_alloc->allowed = -1;
    // After bad_alloc the value is empty and reads 0, holding neither its old content nor a
    // partial one.
    EXPECT_EQ(v.GetType(), Type::kEmpty);
    EXPECT_EQ(v.ToInt32(), 0);
    EXPECT_EQ(copy.ToInt16(), 7);
    ExpectNullRecordPristine();
  }
  EXPECT_TRUE(m_alloc->live.empty());
}

}  // namespace
