#pragma once
// Reader of settings and parameter files in the program's own INI format; files
// of the older family are handed to ParseVorixIniKey (vrx_reader.h). The main
// window's CKelvaneDlg::ReadIniFile, LoadIniFile and ParseIniKey forward here.
#include <string>
#include <vector>

#include "files/file_values.h"

// Set when a [Connect] key changed a connection setting during the last read.
extern int g_ConnectSettingsRead;
// Section lines the last read recognised, in either format; 0 for a file that is no
// settings or parameter file at all.
extern int g_IniSectionsRead;

// Reads path. mode is the format taken when the file shows neither "[Morva" nor
// "[Vorix]" (0 own, 1 older). skipProgramSettings leaves [Common] and [Connect]
// alone; keepImage applies the file on top of the image (no reset) and clears
// the skip. Returns 1 when a parameter section was read, else 0; a file that
// cannot be read changes nothing.
int ReadIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage);

// ReadIniFile with keepImage 0.
int LoadIniFile(int mode, const std::string& path, int skipProgramSettings);

// What makes a file of the own format, read as ReadIniFile would read it, unfit to be a
// parameter file: the first value that is no number of its field (in the sections and keys
// the reader takes), else, unless keepImage (an .ins file holds some parameters only), a
// missing [Morva] or axis section, or an axis section that lacks a key another one holds
// (a file cut short). An empty refusal for a file that is fine, that cannot be read, is of
// the older format or holds no parameter section: ReadIniFile decides those.
FileRefusal CheckIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage);

// ReadIniFile for a parameter file that goes to a controller: a file CheckIniFile refuses
// changes nothing and gives 0, its refusal in refusal (empty otherwise) when given.
int ReadCheckedIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage,
                       FileRefusal* refusal = nullptr);

// Reader state that the key handlers carry from line to line.
struct IniReadState {
    int count = 0;        // parameter sections seen
    int known = 0;        // section lines recognised
    int section = 0;      // the handler's own section code; 0 none
    int skip = 0;         // [Common] and [Connect] are left alone
    int qplFileRead = 0;  // the file named a position list file
};

// A section header a key handler recognises: matched as a substring of the line; its
// code and whether it counts as a parameter section.
struct IniSectionName {
    std::string name;
    int section;
    bool counted;
};

// Takes a section line for a key handler: the first name the line holds sets the
// section (and counts it); any other bracketed line leaves no section (code 0).
// False when the line is no section line.
bool TakeIniSectionLine(const std::string& key, const std::vector<IniSectionName>& names,
                        IniReadState& state);

// Key handler of the own format: 0 ends the reading of the file, else 1.
int ParseIniKey(const std::string& key, const std::string& value, IniReadState& state);
