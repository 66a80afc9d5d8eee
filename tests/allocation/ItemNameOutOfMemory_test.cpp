#include "Catalog/ItemName.h"

#include <gtest/gtest.h>

#include <new>
#include <string_view>

#include "allocation/AllocationSeam.h"

namespace {

// The new text is made before the old goes: a name that cannot get its new
// text keeps the old one, and nothing leaks (the leak check at exit).
TEST(ItemNameOutOfMemory, KeepsItsTextWhenTheNewOneCannotBeMade) {
  const struct {
    const wchar_t* before;
    const wchar_t* after;
  } cases[] = {
      {L"", L"a new name"},
      {L"the old name", L"a new name"},
      {L"the old name", L"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    hdx::ItemName name;
    name = c.before;
    const hdx::ItemName other = [&] {
      hdx::ItemName made;
      made = c.after;
      return made;
    }();
    for (int form = 0; form < 2; ++form) {
      bool thrown = false;
      hdxtest::ArmAllocationFailure(1);
      try {
        if (form == 0)
          name = std::wstring_view(c.after);
        else
          name = other;
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      hdxtest::DisarmAllocationFailure();
      EXPECT_TRUE(thrown);
      EXPECT_EQ(std::wstring_view(c.before), name.view());
    }
    name = other;
    EXPECT_EQ(std::wstring_view(c.after), name.view());
  }
}

}  // namespace
