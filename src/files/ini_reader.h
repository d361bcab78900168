#pragma once
// Reader of settings and parameter files in the program's own INI format; files
// of the older family are handed to ParseVorixIniKey (vrx_reader.h). The main
// window's CKelvaneDlg::ReadIniFile, LoadIniFile and ParseIniKey forward here.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"
#include "files/ini_keys.h"

// Set when a [Connect] key changed a connection setting during the last read.
extern int g_ConnectSettingsRead;
// Section lines the last read recognised, in either format; 0 for a file that is no
// settings or parameter file at all.
extern int g_IniSectionsRead;

// A line of a file of some parameters only (.ins) that the program does not take; the reader
// skips it. section: the header the line stands under as the file gives it, empty before the
// first.
struct IniKeyNotTaken {
    enum class Why {
        NoSection,     // a key before the first section header, or under one of a section no reader knows
        NotInSection,  // a key its section does not hold
        NoKey,         // a line that is no key, no comment and no section header ("Vel 7.5")
    };
    int line = 0;
    std::string key;  // the key; for a line that is no key, the line
    std::string section;
    Why why = Why::NoSection;
};
// The lines ReadCheckedIniFile last read on top of the image left so (empty for a whole file).
extern std::vector<IniKeyNotTaken> g_IniKeysNotTaken;

// Reads path. mode is the format taken when the file shows neither "[Morva" nor
// "[Vorix]" (0 own, 1 older). skipProgramSettings leaves [Common] and [Connect]
// alone; keepImage applies the file on top of the image (no reset) and clears
// the skip. Returns 1 when a parameter section was read, else 0; a file that
// cannot be read changes nothing.
int ReadIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage);

// ReadIniFile with keepImage 0.
int LoadIniFile(int mode, const std::string& path, int skipProgramSettings);

// The reader run over a file without taking anything: the first refusal of a file the
// reader must not take as a parameter file, empty when it takes it. Refused: a file that
// cannot be read (missing, a folder, no permission) or is empty; one whose lines break the
// rules of files/text_file.h (a NUL, a carriage return that ends no line, a last line
// without its line end: what a cut left of it); one of the own format that holds no
// parameter section (NoParameters: it may be of the older format); and, read with the
// sections and keys ReadIniFile takes, the first value that is no number of its field (an
// empty one included) or lies beyond its width or range (ini_keys.h), a key with blanks
// or a tab around it, which the reader does not take as that key, or a line that holds a
// section's header after other text (a comment that names it). A file read on top of the image
// (keepImage: an .ins file holds some parameters only, and what it lacks is no fault) is held
// to what it holds: a line that holds "[" or "]" but heads no section, with a key behind it that
// would then be skipped or read into the section before (NotASection, BracketLine), a line
// that heads a section no reader knows written as a known header otherwise (UnknownHeader),
// and a key given twice in one section (KeyTwice), refuse it by their line; the lines the
// program does not take (NoteLineNotTaken) go to notTaken (when given).
// Then, unless keepImage: a section the writer writes into every file
// of the file's mode, or a key it writes into one of them, that the file lacks. A file
// holding a section of the program's settings was written in full mode and begins with
// [Common]. An older writer (FileVersion below 2.24; a file of the parameter mode holds
// none and counts as 1.0) may lack an axis key in every axis section alike (a key another
// axis section holds is required there), and its settings' sections are not looked into.
// A file of the older format is checked by its own key handler and CheckWholeVorixFile
// (vrx_reader.h), also one whose [Vorix] header is damaged. A section lacked while a line
// holds its header written otherwise refuses the file by that line (NameDamagedHeader).
FileRefusal CheckIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage);
// CheckIniFile for the bytes a file at path holds (or would hold).
FileRefusal CheckIniBytes(int mode, const std::string& path, std::string_view bytes, int skipProgramSettings,
                          int keepImage, std::vector<IniKeyNotTaken>* notTaken = nullptr);

// ReadIniFile for a parameter file that goes to a controller: CheckIniFile first, and only
// a file it takes is read (the bytes it checked). A refused file changes nothing and gives
// 0, its refusal in refusal (empty when the file was read) when given. g_IniKeysNotTaken
// holds the keys of a file read on top of the image that no section took.
int ReadCheckedIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage,
                       FileRefusal* refusal = nullptr);

// What the check notes while a key handler runs over a file.
struct IniCheck {
    FileRefusal refusal;                        // the first value or line refused
    std::set<int> sections;                     // the sections met
    std::map<int, std::set<std::string>> keys;  // the keys met, by section
    std::optional<double> fileVersion;          // the value of [Common] FileVersion, when the file has one
    // The last line that holds "[" but names no section the handler knows, and the section it
    // ended (0 for none): a key of that section behind it would be skipped.
    struct {
        int line = 0;  // 0: a known section line came after it, or none was met
        std::string text;
        int ended = 0;
    } notAHeader;
    // A file of some parameters only, read on top of the image: its lines are held to what they
    // hold (CheckIniBytes), and the lines the program does not take noted (NoteLineNotTaken).
    bool partial = false;
    // The header the lines stand under, as the file gives it: a section's, or "[Name]" of a
    // section no reader knows; empty before the first header and behind a line holding "[" that
    // is no header.
    std::string header;
    std::vector<IniKeyNotTaken> notTaken;
    // The last line that holds "]" but no "[" since the last header, a comment aside: a header
    // with its opening bracket lost, behind which keys are read into the section before it.
    struct {
        int line = 0;
        std::string text;
    } strayBracket;
};

// Reader state that the key handlers carry from line to line.
struct IniReadState {
    int count = 0;        // parameter sections seen
    int known = 0;        // section lines recognised
    int section = 0;      // the handler's own section code; 0 none
    int skip = 0;         // [Common] and [Connect] are left alone
    int qplFileRead = 0;  // the file named a position list file
    // Set while the file is only checked: the key handler takes nothing and notes here what
    // it would take.
    IniCheck* check = nullptr;
    // The line the handler is given (numbered from 1) and its text, for what the check says.
    int line = 0;
    std::string_view lineText;
};

// A section header a key handler recognises: matched as a substring of the line; its
// code and whether it counts as a parameter section.
struct IniSectionName {
    std::string name;
    int section;
    bool counted;
};

// Takes a section line for a key handler: the first name the line holds sets the
// section (and counts it); any other bracketed line leaves no section (code 0), and while the
// file is checked it is noted (IniCheck::notAHeader), or refused when it names a section in
// another case, or, in a file of some parameters only, when it is a header "[Name]" written as
// one of names otherwise (such a file notes a line holding "]" alone that is no comment,
// IniCheck::strayBracket). False when the line is no section line.
bool TakeIniSectionLine(const std::string& key, const std::vector<IniSectionName>& names,
                        IniReadState& state);

// A line the check met that the program does not take, in a file of some parameters only (key:
// the line's key as the handler got it): a key outside every section the program reads, a key
// its section does not hold, or a line that is no key (no "=" after a key), no comment (";" or
// "#" first) and no section header; blanks and tabs alone are no line. A key refuses the file
// behind a line that holds "[" or "]" but heads no section (NotASection, BracketLine); every
// other such line is noted as not taken (IniCheck::notTaken), with the header it stands under.
// keysKnown: the tables of the file's sections hold every key its files hold. The older
// family's files hold keys the reader leaves alone by design: there only a line that is no
// key is noted of a section the reader knows.
void NoteLineNotTaken(IniReadState& state, const std::string& key, bool keysKnown = true);

// A key the check met in the state's section that the section's table knows (read: the key as the
// table names it): noted in IniCheck::keys; in a file of some parameters only a key met there
// before, or behind a line holding "]" alone (IniCheck::strayBracket), refuses the file by this
// line (sectionName: the section as the file writes it).
void NoteKeyMet(IniReadState& state, const std::string& read, const std::string& sectionName);

// While the file is checked and no section is open: a key of the section that a line read as a
// header of none ended (known: whether that section knows the key) is refused, naming that
// line, rather than skipped.
// In a file of some parameters only, the line is noted as not taken (NoteLineNotTaken).
template <class Known>
void CheckKeyOutsideSections(IniReadState& state, const std::string& key, Known known) {
    IniCheck& check = *state.check;
    NoteLineNotTaken(state, key);
    if (check.refusal || check.notAHeader.line == 0 || check.notAHeader.ended == 0) return;
    if (known(check.notAHeader.ended, key))
        check.refusal = FileRefusal::NotASection(check.notAHeader.line, check.notAHeader.text, key);
}

// Key handler of the own format: 0 ends the reading of the file, else 1.
int ParseIniKey(const std::string& key, const std::string& value, IniReadState& state);
