// Where the program and the user live. Every function may be called from any
// thread, as long as no thread changes the environment meanwhile.
#pragma once

#include <string>

namespace platform {

// Folder of /proc/self/exe, without a trailing "/"; empty on failure.
std::wstring ProgramFolder();
// Login name of the real user (password database, else $USER); empty when
// neither knows it.
std::wstring UserName();
// $HOME when set, else the password database's home; empty when unknown.
std::wstring HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else HomeFolder() + "/.config";
// empty when the home folder is unknown.
std::wstring XdgConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else HomeFolder() +
// "/.local/share"; empty when the home folder is unknown.
std::wstring XdgDataHome();

}  // namespace platform
