// The default preset (the settings of the last catalog made) in section
// "DefaultPreset" of the settings file.
#pragma once

struct MakeCatalogPreset;
class IniFile;

// A preset with the constructor's defaults, filled from the keys; its name
// and root folder stay empty. Fields no key names keep the constructor's
// values. "FILTER_TYPE" is read back when it holds 0 to 3.
MakeCatalogPreset LoadDefaultPreset(const IniFile& ini);
void SaveDefaultPreset(IniFile& ini, const MakeCatalogPreset& preset);
