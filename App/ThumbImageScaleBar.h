// The thumbnail scale bar: one slider from 50 to 150 percent. Every change
// of its position, by mouse or key (Home and End too), is debounced 200 ms
// into one announcement of the final position. UI thread only.
#pragma once

#include <wx/aui/auibar.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "App/ScaleDebouncer.h"

class wxSlider;

// The debounce timer on a wxTimer, held rather than inherited so that its
// Start does not hide wxTimer's.
class WxOneShotTimer : public hdx::OneShotTimer {
 public:
  explicit WxOneShotTimer(std::function<void()> fired) : m_timer(std::move(fired)) {}
  void Start(int milliseconds) override { m_timer.StartOnce(milliseconds); }
  void Stop() override { m_timer.Stop(); }
  bool IsRunning() const override { return m_timer.IsRunning(); }

 private:
  class Timer : public wxTimer {
   public:
    explicit Timer(std::function<void()> fired) : m_fired(std::move(fired)) {}
    void Notify() override { m_fired(); }

   private:
    std::function<void()> m_fired;
  };
  Timer m_timer;
};

class CThumbImageScaleBar : public wxAuiToolBar {
 public:
  enum : int { IDC_SCALE_SLIDER = 1257 };
  static constexpr int kSliderWidth = 200;

  // `announce` gets the position once the slider has rested 200 ms.
  CThumbImageScaleBar(wxWindow* parent, int position, std::function<void(int position)> announce);
  ~CThumbImageScaleBar() override;

  wxSlider* Slider() const { return m_slider; }
  hdx::ScaleDebouncer& Debouncer() { return *m_debouncer; }

 private:
  wxSlider* m_slider = nullptr;
  std::unique_ptr<WxOneShotTimer> m_timer;
  std::unique_ptr<hdx::ScaleDebouncer> m_debouncer;
};
