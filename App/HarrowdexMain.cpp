// The program's entry point; linked into the program alone.
#include <wx/app.h>

#include "App/HDXApp.h"

wxIMPLEMENT_APP(HDXApp);
