#pragma once
// Key handler for the older family's files (.vrx) and the predecessor
// program's settings file "PARLON4.INI"; ReadIniFile calls it for every line of
// a file in that format. CKelvaneDlg::ParseVorixIniKey forwards here.
#include <string>
#include <vector>

#include "files/ini_reader.h"

// 0 ends the reading of the file (an own-format section begins), else 1. While the file is
// only checked (state.check), it takes nothing and notes what it would take: the first value
// that is no number of its field or lies beyond the range of the field it fills (an empty one
// included), or a key with blanks or tabs around it.
int ParseVorixIniKey(const std::string& key, const std::string& value, IniReadState& state);

// The section headers of the older format, as the handler takes them.
const std::vector<IniSectionName>& VorixSectionNames();

// What a file of the older format that the handler checked lacks of what the export writes,
// as a cut file lacks it: every section the export writes ([Vorix], [Options], the four axis
// sections, [Vorix\FactorPitch] and the calibration sections), each with every key the
// export writes and the reader reads (an axis section the keys another axis section holds:
// older writers wrote fewer keys, but the same ones for every axis). Empty when it lacks
// nothing.
FileRefusal CheckWholeVorixFile(const IniCheck& check, int skip);
