/*
 * Builds finders from search settings and records searches that ran to their end. CreateFinder
 * fills and prepares a local finder and touches the request only after Prepare succeeds. The two
 * record functions copy the finder's text and switches back as preparing left them, and add the
 * text to the search history.
 */
#include "Search/SearchRequest.h"

#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "Search/RegexpFinder.h"
#include "Search/WildcardFinder.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "util/MRUStringList.h"

hdx::DefaultFinderPtr NewFinderForMode(int32_t mode) {
  switch (mode) {
    // Each mode makes its own finder class; all of them are handed out as a DefaultFinderPtr.
    case SearchSettings::kModePlain: return std::make_shared<hdx::DefaultFinder>();
    case SearchSettings::kModeWildcard: return std::make_shared<hdx::WildcardFinder>();
    case SearchSettings::kModeRegex: return std::make_shared<hdx::RegexpFinder>();
    default: return nullptr;
  }
}

bool CreateFinder(SearchRequest& request, const SearchSettings& settings) {
  hdx::DefaultFinderPtr finder = NewFinderForMode(settings.m_mode);
  if (!finder) return false;
  finder->m_text = settings.m_text;
  finder->m_options = settings.m_options;
  // Prepare runs on the local finder, so a refused text leaves the request unchanged.
  if (!finder->Prepare()) return false;
  request.m_finder = std::move(finder);
  request.m_mode = settings.m_mode;
  request.m_tag = settings.m_tag;
  return true;
}

void RecordFinishedSearch(const SearchRequest& request) {
  if (!request.m_finder) return;
  VantrelSys& sys = GetSys();
  sys.lastSearch.m_text = request.m_finder->m_text;
  sys.lastSearch.m_mode = request.m_mode;
  sys.lastSearch.m_options = request.m_finder->m_options;
  sys.lastSearch.m_tag = request.m_tag;
  // lastSearch is filled before the broadcast, so a panel reading it on this message sees the new
  // values.
  BroadcastToPanels(fqx::FrameMessage::WM_APP_SEARCH_SETTINGS, 0, 0);
  sys.searchHistory.Add(request.m_finder->m_text);
}

void RecordFinishedNarrowing(SearchSettings& settings, const hdx::DefaultFinder& finder, int32_t mode) {
  settings.m_text = finder.m_text;
  settings.m_mode = mode;
  settings.m_options = finder.m_options;
  GetSys().searchHistory.Add(finder.m_text);
}
