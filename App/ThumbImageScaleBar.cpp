/*
 * Builds a toolbar that holds one slider, and routes each slider change through a ScaleDebouncer
 * driven by a wxTimer wrapper. The timer and the debouncer are created after the slider, and the
 * timer's callback reaches the debouncer through this bar.
 */
#include "App/ThumbImageScaleBar.h"

#include <wx/slider.h>

#include "App/FrameCommandIds.h"

CThumbImageScaleBar::CThumbImageScaleBar(wxWindow* parent, int position, std::function<void(int)> announce)
    : wxAuiToolBar(parent, hdx::kThumbScaleBarId, wxDefaultPosition, wxDefaultSize,
                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER) {
  // A stored position outside 50..150 is clamped before the slider gets it, so it never starts
  // outside its own range.
  m_slider = new wxSlider(this, IDC_SCALE_SLIDER, hdx::ClampThumbScale(position), hdx::kThumbScaleMin,
                          hdx::kThumbScaleMax, wxDefaultPosition, wxSize(kSliderWidth, -1), wxSL_HORIZONTAL);
  AddControl(m_slider);
  Realize();
  // The callback reads m_debouncer only when the timer fires, and the timer can fire only after a
  // Start; by then the next line has set the debouncer.
  m_timer = std::make_unique<WxOneShotTimer>([this] { m_debouncer->OnTimer(); });
  m_debouncer = std::make_unique<hdx::ScaleDebouncer>(*m_timer, std::move(announce));
  // wxEVT_SLIDER comes for every change of position, keys and drags alike.
  m_slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { m_debouncer->OnPositionChanged(m_slider->GetValue()); });
}

CThumbImageScaleBar::~CThumbImageScaleBar() {
  // Any pending run is stopped while both members still exist; m_debouncer is destroyed first
  // because members go in reverse order of declaration.
  if (m_timer) m_timer->Stop();
}
