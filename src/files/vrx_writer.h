#pragma once
// Export of the parameter image as an older-family configuration file (.vrx).
// CKelvaneDlg::ExportVorixIni forwards here.
#include <string>

// Returns 1 when the file was written, 0 when it could not be; then an existing
// file at path is left as it was.
int ExportVorixIni(const std::string& path);

// The text of that file, lines ended by "\n".
std::string VorixFileText();
