// How thumbnails are made: the box they are shrunk into, how many frames a
// video or a multi-frame picture gives, which pictures are too small, and
// the frame grabber to run. Handed to each making call, so two callers with
// different presets never see each other's values.
#pragma once

#include <string>

#include "Thumb/FramepickRunner.h"

namespace hdx {

// The defaults are those of a new preset.
struct ThumbMakeOptions {
  int m_maxWidth = 150;  // every thumbnail is shrunk into this box
  int m_maxHeight = 150;
  int m_frameCount = 3;  // thumbnails per video, and at most per multi-frame picture
  int m_interval = 0;    // seconds between video frames; 0 spreads them over the video
  int m_minWidth = 0;    // narrower or lower pictures get no thumbnail
  int m_minHeight = 0;
  // Framepick by absolute path (empty: videos get no thumbnail), and how
  // long one run may take.
  std::wstring m_framepickPath;
  int m_framepickWaitMs = kFramepickWaitMs;
};

}  // namespace hdx
