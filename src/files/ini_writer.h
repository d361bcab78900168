#pragma once
// Writer of the program's own INI format. CKelvaneDlg::WriteIniFile forwards here.
#include <string>

// Writes the settings, page settings, function keys and labels followed by the
// parameter image (fullMode non-zero), or the parameter image alone. Returns 1
// when the file was written, 0 when it could not be; then an existing file at
// path is left as it was and failure, when given, receives the errno of the cause.
int WriteIniFile(const std::string& path, int fullMode, int* failure = nullptr);

// The text WriteIniFile writes to path, lines ended by "\n".
std::string IniFileText(const std::string& path, int fullMode);
