// The program's entry point; linked into the program alone.
#include <wx/app.h>

#include "Main/HDXApp.h"

wxIMPLEMENT_APP(HDXApp);
