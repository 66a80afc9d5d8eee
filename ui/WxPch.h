// Precompiled for hdxui: the wx headers nearly every window file includes.
#pragma once

#include <wx/wx.h>

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/selstore.h>
