#pragma once
// Key handler for the older family's files (.vrx) and the predecessor
// program's settings file "PARLON4.INI"; ReadIniFile calls it for every line of
// a file in that format. CKelvaneDlg::ParseVorixIniKey forwards here.
#include <string>

#include "files/ini_reader.h"

// 0 ends the reading of the file (an own-format section begins), else 1.
int ParseVorixIniKey(const std::string& key, const std::string& value, IniReadState& state);
