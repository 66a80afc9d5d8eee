// The settings file as the windows read and write their own keys in it
// (bar layout, panel states, notices, recent files): each write loads the
// file, changes it and saves it at once, so the keys of the options and of
// other owners stay. Without a settings folder nothing is read or written.
// UI thread only.
#pragma once

#include <functional>

#include "Main/IniFile.h"

namespace hdx {

IniFile LoadProfile();
// False when the file could not be saved, or no settings folder is set.
bool UpdateProfile(const std::function<void(IniFile&)>& change);

}  // namespace hdx
