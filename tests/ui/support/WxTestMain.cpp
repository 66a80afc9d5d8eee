// The GUI tests run inside a wx application on a display (Xvfb in CI): the
// cases run from OnRun, outside any event loop, and drive windows with the
// helpers of GuiTest.h. A wx assertion fails the running case. After each
// case every window is painted once more and deleted (DestroyAllWindows),
// so nothing a case left open (or only scheduled for deletion) paints,
// handles events or calls into the case's dead locals during the next case
// or the exit.
#include <wx/app.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <clocale>

#include "ui/support/GuiTest.h"

namespace {

void FailOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_str() << ": " << cond.utf8_str()
                                        << " " << msg.utf8_str();
}

class WindowSweeper : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& info) override {
    if (!guitest::DestroyAllWindows()) ADD_FAILURE() << info.name() << " left windows that cannot be destroyed";
  }
};

}  // namespace

// Outside the anonymous namespace: the wxGetApp() the macro defines for it
// would be an unused internal function.
class GuiTestApp : public wxApp {
 public:
  bool OnInit() override {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    wxImage::AddHandler(new wxPNGHandler);
    return true;
  }
  int OnRun() override { return RUN_ALL_TESTS(); }
};

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  wxSetAssertHandler(FailOnWxAssert);
  testing::UnitTest::GetInstance()->listeners().Append(new WindowSweeper);
  return wxEntry(argc, argv);
}
