// A print surface that measures through another one and keeps the texts
// drawn on each page: what a printout puts on its pages, compared between
// the preview and a PDF.
#pragma once

#include <string>
#include <vector>

#include "Print/PrintJob.h"
#include "platform/codepage.h"

namespace printtest {

class PageRecorder : public hdx::PrintSurface {
 public:
  explicit PageRecorder(hdx::PrintSurface& measure) : m_measure(measure) {}
  hdx::TwipSize PageSize() override { return m_measure.PageSize(); }
  void SelectFont(hdx::PrintFont font) override { m_measure.SelectFont(font); }
  hdx::TwipSize Measure(std::wstring_view text) override { return m_measure.Measure(text); }
  void DrawText(const hdx::TwipRect& box, std::wstring_view text, hdx::PrintAlign) override {
    texts.push_back(std::to_string(box.top) + " " + platform::WideToUtf8Lossy(text));
  }
  void DrawRule(int, int y, int) override { texts.push_back(std::to_string(y) + " rule"); }
  void Fill(const hdx::TwipRect& rect) override { texts.push_back(std::to_string(rect.top) + " bar"); }

  std::vector<std::string> texts;  // "top text", "y rule", "top bar"

 private:
  hdx::PrintSurface& m_measure;
};

// Each page of a prepared job as its drawing calls, measured on `measure`.
inline std::vector<std::vector<std::string>> Pages(const hdx::PrintJob& job, hdx::PrintSurface& measure) {
  std::vector<std::vector<std::string>> pages;
  for (int page = 1; page <= job.PageCount(); ++page) {
    PageRecorder recorder(measure);
    job.DrawPage(recorder, page);
    pages.push_back(std::move(recorder.texts));
  }
  return pages;
}

}  // namespace printtest
