#pragma once
// Key handler for the older family's files (.vrx) and the predecessor
// program's settings file "PARLON4.INI"; ReadIniFile calls it for every line of
// a file in that format. CKelvaneDlg::ParseVorixIniKey forwards here.
#include <string>
#include <vector>

#include "files/ini_reader.h"

// 0 ends the reading of the file (an own-format section begins), else 1.
int ParseVorixIniKey(const std::string& key, const std::string& value, IniReadState& state);

// The older format's check, the reader run over a file's lines (decoded) without taking
// anything: the first refusal of a file the reader must not take. Refused, in this order: a
// file that holds no counted section or ends where an own section begins (NoParameters);
// lineRefusal, what the file's lines break (files/text_file.h); the first value that is no
// number of its field or lies beyond the range of the field it fills (an empty one included),
// or a key with blanks or tabs around it; then, unless keepImage, what a cut file lacks of
// what the export writes: [Vorix], the four axis sections and the calibration sections, each
// with every key the export writes and the reader reads (an axis section the keys another
// axis section holds: older writers wrote fewer keys, but the same ones for every axis).
FileRefusal CheckVorixLines(const std::vector<std::string>& lines, IniReadState& state, int keepImage,
                            const FileRefusal& lineRefusal);
