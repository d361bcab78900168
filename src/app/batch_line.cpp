/*
 * Turns the program's command line into one transfer order and words its outcome. ParseBatchLine
 * resets the shared batch globals and splits the line at the address or COM port into keywords in
 * front and a path behind. The file kind, MACCLR and READ then choose the action in that order, a
 * later one replacing an earlier one. The order stays in the globals, so BatchLongNameText, which
 * reads them, belongs after a parse. BatchResultCode and FormatBatchResultLine work on their
 * parameters alone.
 */
#include "app/batch_line.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/program_folders.h"
#include "platform/safe_write.h"
#include "texts/text_tables.h"

BatchArguments g_BatchArguments;
int g_BatchIsSnippet = 0;
int g_BatchSlot = -1;
int g_BatchExitCode = -1;

namespace {

constexpr std::size_t kMaxName = 63;
constexpr std::size_t kMaxPath = 255;
constexpr std::size_t kMaxAddress = 23;

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7F would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool Has(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of a dotted address (four groups of 1 to 3 digits, each at most 255) at
// text[at], followed by the end, a blank or a double quote; 0 when there is none.
std::size_t DottedAddressAt(const std::string& text, std::size_t at) {
    std::size_t i = at;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (i >= text.size() || text[i] != '.') return 0;
            ++i;
        }
        std::size_t digits = 0;
        int value = 0;
        // Up to four digits are read so that a group such as "1234" is seen as too long and
        // refused below; the bound also keeps value at 9999 or less.
        while (i < text.size() && IsDigit(text[i]) && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) return 0;
    }
    if (i < text.size() && text[i] != ' ' && text[i] != '"') return 0;
    const std::size_t length = i - at;
    return length <= kMaxAddress ? length : 0;
}

// Where the folder of a path ends: its last '/' or '\\', else the ':' of a drive in front
// ("C:name.ini", the letter upper case as Windows writes drives). Any other ':' is part
// of a Linux file name ("/data/r:1", "x:y.ini").
std::size_t FolderSeparator(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) return slash;
    const bool drive = path.size() >= 2 && path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':';
    return drive ? 1 : std::string::npos;
}

// The first file of the folder whose name ends in the extension (case-blind), by name.
std::string FirstFileWithExtension(const std::string& folder, const std::string& extension) {
    // The folder must end in its separator and the extension must be lower case, since only the
    // file's side is lowered before the comparison.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // A name that is nothing but the extension, such as ".ini", does not count.
            if (name.size() <= extension.size()) continue;
            if (Lower(name.substr(name.size() - extension.size())) != extension) continue;
            struct stat info {};
            // stat follows links, so a link to a regular file is taken, while a folder named
            // "x.ini" is not.
            if (::stat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
        }
        ::closedir(dir);
    }
    if (names.empty()) return {};
    // readdir gives no fixed order, so the smallest name is picked to make the choice repeatable.
    // The comparison is by bytes: "B.ini" comes before "a.ini".
    return *std::min_element(names.begin(), names.end());
}

// Clears what an earlier parse left, so that a line without a keyword gets the defaults and not
// old values. g_BatchExitCode is left alone, as it belongs to the run's result and not to the
// parse.
void ResetBatchState() {
    g_BatchArguments = BatchArguments{};
    g_BatchAction = 0;
    g_BatchStatus = 0;
    g_BatchIsSnippet = 0;
    g_BatchSlot = -1;
    g_BatchMacroNumber = -1;
    g_BatchAxisCount = -1;
}

// The slot the keywords name: ETSn, USERn or CORn; '#' for the first present slot.
int SlotFromKeywords(const std::string& arguments) {
    // The digit is the outer loop, so the lowest number wins whatever the keyword or its place:
    // "USER1 ETS0" gives 0. '#' is tried last and counts only when no numbered keyword is there.
    // With no keyword at all the slot is 0.
    for (char slot : {'0', '1', '2', '3', '#'}) {
        for (const char* keyword : {"ETS", "USER", "COR"}) {
            if (Has(arguments, std::string(keyword) + slot)) return slot == '#' ? -1 : slot - '0';
        }
    }
    return 0;
}

// Returns how many axes may be used, or -1 when the line sets no limit.
int AxisLimitFromKeywords(const std::string& arguments) {
    int limit = -1;
    if (const std::size_t at = arguments.find("AXBITS"); at != std::string::npos) {
        const char d = at + 6 < arguments.size() ? arguments[at + 6] : '\0';
        const int mask = d >= '0' && d <= '7' ? d - '0' : 0;
        // The highest axis in the mask decides the count, because axes are counted from X upwards:
        // mask 5 (X and Z) gives 3, mask 2 (Y alone) gives 2. A missing or unfit digit counts as
        // mask 0.
        limit = mask >= 4 ? 3 : mask >= 2 ? 2 : mask == 1 ? 1 : 0;
    }
    // AXES has a say only when AXBITS gave nothing usable: "AXBITS0 AXES2" gives 2, but "AXBITS5
    // AXES1" stays at 3.
    if (const std::size_t at = arguments.find("AXES"); at != std::string::npos && limit <= 0) {
        const char d = at + 4 < arguments.size() ? arguments[at + 4] : '\0';
        if (d >= '0' && d <= '4') limit = d - '0';
    }
    return limit;
}

// Sets the macro number and, for MACCLR, the action too. It has to run after ActionFromFileKind,
// whose action MACCLR replaces.
void ReadMacroNumber(const std::string& arguments) {
    const auto digitAfter = [&](std::size_t at) {
        const char d = at < arguments.size() ? arguments[at] : '\0';
        // Macro numbers run from 0 to 8; another character or the end of the line gives -1,
        // meaning no number.
        return d >= '0' && d <= '8' ? d - '0' : -1;
    };
    // MACCLR is tested first because it contains "MAC" and would otherwise be taken for the plain
    // keyword.
    if (const std::size_t at = arguments.find("MACCLR"); at != std::string::npos) {
        g_BatchMacroNumber = digitAfter(at + 6);
        g_BatchAction = kBatchDeleteMacro;
    } else if (const std::size_t mac = arguments.find("MAC"); mac != std::string::npos) {
        if (const int digit = digitAfter(mac + 3); digit >= 0) g_BatchMacroNumber = digit;
    }
}

// The name given on the line, whichever field the file kind put it in.
std::string& NamedFile(BatchArguments& args) {
    // ActionFromFileKind moves the name out of IniFile for the other kinds, so at most one of the
    // fields is filled when this is called. The result refers into args and changes with it.
    for (std::string* field : {&args.EtsFile, &args.CorFile, &args.MacFile}) {
        if (!field->empty()) return *field;
    }
    return args.IniFile;
}

// Notes the first of the name, the folder and the whole path that is longer than the program
// takes (a name or folder cut to the limits could be another); false when none is.
bool NoteLongName(const std::string& name, const std::string& folder, const std::string& path) {
    BatchLongName& noted = g_BatchArguments.LongName;
    // The limits count bytes, not characters, and are inclusive: a name of 63 bytes passes, one of
    // 64 is noted.
    if (name.size() > kMaxName) {
        noted = {BatchLongName::Kind::Name, name};
    } else if (folder.size() > kMaxPath) {
        noted = {BatchLongName::Kind::Folder, folder};
    } else if (path.size() > kMaxPath) {
        noted = {BatchLongName::Kind::Path, path};
    } else {
        return false;
    }
    return true;
}

// Settles what a READ writes: the keyword in front of the port picks the kind and the field, and
// the name from the line is moved there whatever its extension. "READ ETS1 COM7 stage" ends with
// the action kBatchReadEts and EtsFile "stage.ets".
void PrepareReadTarget(const BatchParseEnv& env, bool nameTooLong) {
    BatchArguments& args = g_BatchArguments;
    if (args.Folder.empty()) args.Folder = env.currentDir;
    // This must be a copy: NamedFile returns a reference to one of the fields cleared next.
    std::string name = NamedFile(args);
    args.IniFile.clear();
    args.EtsFile.clear();
    args.CorFile.clear();
    args.MacFile.clear();
    const std::string& arguments = args.Arguments;
    std::string* target = &args.IniFile;
    const char* fallback = "MORVA_READOUT.ini";
    const char* extension = ".ini";
    g_BatchAction = kBatchReadIni;
    // The first match wins, ETS before MAC before COR; with none of them the parameters are read
    // into an .ini file.
    if (Has(arguments, "ETS")) {
        target = &args.EtsFile, fallback = "MORVA_READOUT.ets", extension = ".ets", g_BatchAction = kBatchReadEts;
    } else if (Has(arguments, "MAC")) {
        target = &args.MacFile, fallback = "MORVA_READOUT.mac", extension = ".mac", g_BatchAction = kBatchReadMacro;
    } else if (Has(arguments, "COR")) {
        target = &args.CorFile, fallback = "MORVA_READOUT.cor", extension = ".cor", g_BatchAction = kBatchReadCor;
    }
    if (name.empty()) name = fallback;
    // Any dot in the name keeps it as given, so "backup.old" gets no extension.
    if (name.find('.') == std::string::npos) name += extension;
    // A name the limits would cut is refused: the cut name could be another file.
    if (nameTooLong || NoteLongName(name, args.Folder, {})) {
        g_BatchStatus |= kBatchFileError;
        return;
    }
    *target = name;
    // A stale file must never pass for the result of this run; what is no file (a folder, a
    // device, a pipe, itself or through a link) is no such file and stays (the write then
    // refuses it and says so).
    const std::string path = args.Folder + name;
    if (env.touchFiles && !files::isNoRegularFile(path)) ::unlink(path.c_str());
}

// Looks for the second file when a keyword asks for the .ini and .ets files of one folder
// together. It works only with a folder given on the line and leaves the action as it is when no
// such keyword applies.
void FindCompanionFile() {
    BatchArguments& args = g_BatchArguments;
    if (args.Folder.empty() || (args.IniFile.empty() && args.EtsFile.empty() && args.CorFile.empty())) return;
    if (Has(args.Arguments, "INI") && g_BatchAction == kBatchWriteEts) {
        args.IniFile = FirstFileWithExtension(args.Folder, ".ini");
    } else if (Has(args.Arguments, "ETS") && (g_BatchAction & 3) == 1) {
        args.EtsFile = FirstFileWithExtension(args.Folder, ".ets");
    } else {
        return;
    }
    // A missing companion refuses the whole line instead of storing one file alone. Action 0 makes
    // ParseBatchLine add kBatchLineInvalid to the file error.
    if (args.IniFile.empty() || args.EtsFile.empty()) {
        g_BatchStatus |= kBatchFileError;
        g_BatchAction = 0;
    } else {
        g_BatchAction = kBatchStoreIniAndEts;
    }
}

// What the file's kind asks for; false for a snippet (the other kinds are not tested).
void ActionFromFileKind() {
    BatchArguments& args = g_BatchArguments;
    // ParseBatchLine puts every name into IniFile first; the other kinds move it to their own
    // field here. A name of no known kind leaves the action at 0.
    const std::string lower = Lower(args.IniFile);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".ins") == 0) {
        g_BatchIsSnippet = 1;
        // Only .ins has to stand at the end of the name. The kinds below are found anywhere in it
        // and in this order, so "a.ini.ets" counts as an .ini file.
        g_BatchAction = kBatchStoreIni;
    } else if (Has(lower, ".ini") || Has(lower, ".vrx")) {
        g_BatchAction = Has(args.Arguments, "USER") ? kBatchUserData : kBatchStoreIni;
    } else if (Has(lower, ".ets")) {
        args.EtsFile = std::move(args.IniFile);
        // A moved-from string has no guaranteed content, so it is emptied; later tests take an
        // empty IniFile to mean that there is none.
        args.IniFile.clear();
        g_BatchAction = kBatchWriteEts;
    } else if (Has(lower, ".cor")) {
        args.CorFile = std::move(args.IniFile);
        args.IniFile.clear();
        g_BatchAction = kBatchWriteCor;
    } else if (Has(lower, ".mac")) {
        args.MacFile = std::move(args.IniFile);
        args.IniFile.clear();
        g_BatchAction = kBatchSendMacro;
    }
}

}  // namespace

std::string JoinBatchArguments(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        // The quotes keep a path with blanks in one piece: the words COM7 and "/data/my file.ini"
        // become COM7 "/data/my file.ini", and the parse reads the path up to the closing quote.
        // Quotes inside a word are not escaped.
        line += word.find(' ') != std::string::npos ? '"' + word + '"' : word;
    }
    return line;
}

// A return of 0 has two meanings, which only *invalid tells apart: a normal start, or a batch run
// that was refused. invalid may be null. Each call overwrites the batch globals, even when the
// line turns out to be a normal start.
unsigned ParseBatchLine(const std::string& line, const BatchParseEnv& env, bool* invalid) {
    if (invalid != nullptr) *invalid = false;
    ResetBatchState();
    BatchArguments& args = g_BatchArguments;
    args.Arguments = line;
    // The shortest line that names a connection is a port such as "COM7", four characters.
    if (args.Arguments.size() < 4) return 0;

    // The address, at the start or behind a blank, before the first double quote.
    const std::size_t quote = std::min(args.Arguments.find('"'), args.Arguments.size());
    std::size_t addressAt = std::string::npos;
    std::size_t addressLength = 0;
    for (std::size_t i = 0; i < quote; ++i) {
        // An address is looked for only where a word begins, so digits in the middle of a word
        // don't match.
        if (i != 0 && args.Arguments[i - 1] != ' ') continue;
        addressLength = DottedAddressAt(args.Arguments, i);
        if (addressLength != 0) {
            addressAt = i;
            break;
        }
    }
    std::string rest;
    const std::size_t com = args.Arguments.find("COM");
    // An address wins over a COM port when the line holds both.
    if (addressAt != std::string::npos) {
        args.IpAddress = args.Arguments.substr(addressAt, addressLength);
        rest = args.Arguments.substr(addressAt + addressLength);
        // Only what stands in front of the connection is kept for the keyword searches. A folder
        // or file called "ETS" behind it therefore can't act as a keyword. rest has to be copied
        // before this cut.
        args.Arguments.resize(addressAt);
    } else if (com != std::string::npos) {
        std::size_t end = com + 3;
        while (end < args.Arguments.size() && end - com - 3 < 7 && args.Arguments[end] >= 0x30 &&
               args.Arguments[end] <= 0x4F)
            ++end;
        args.PortNumber = args.Arguments.substr(com + 3, end - com - 3);
        // At most seven characters were taken, so the number stays far within an int.
        const int number = std::atoi(args.PortNumber.c_str());
        // A port out of range is dropped, and the test for a missing connection further down then
        // ends the parse as a normal start: "COM300 a.ini" returns 0 with *invalid false.
        if (number < 1 || number > 255) args.PortNumber.clear();
        rest = args.Arguments.substr(end);
        args.Arguments.resize(com);
    } else {
        return 0;
    }

    // File kinds are matched without regard to case, whereas the keywords must be in capitals.
    const std::string lowerRest = Lower(rest);
    bool asksForFile = false;
    for (const char* kind : {".ini", ".vrx", ".ets", ".cor", ".mac", ".ins"}) asksForFile |= Has(lowerRest, kind);
    // Without a file, READ or MACCLR the line only names a connection, and the program starts
    // normally. "READ COM7" passes because the cut at "COM" leaves "READ " with its blank.
    if (!asksForFile && !Has(args.Arguments, "READ ") && !Has(args.Arguments, "MACCLR")) return 0;

    // The path: up to the next double quote, blanks inside it kept.
    const std::size_t start = rest.find_first_not_of(" \"");
    std::string path = start == std::string::npos ? std::string() : rest.substr(start);
    // Without a closing quote find gives npos and substr keeps the whole rest, blanks at its end
    // included.
    path = path.substr(0, path.find('"'));
    const std::size_t separator = FolderSeparator(path);
    if (separator == std::string::npos) {
        args.IniFile = path;
    } else {
        args.Folder = path.substr(0, separator + 1);
        // A drive without a slash gets one, because the folder and the name are simply joined
        // later: "C:name.ini" becomes folder "C:\" and name "name.ini".
        if (path[separator] == ':') args.Folder += '\\';
        args.IniFile = path.substr(separator + 1);
    }
    // The length is noted here but refused further down, once the action is known, so that the
    // result line can name the action that failed.
    const bool nameTooLong = NoteLongName(args.IniFile, args.Folder, path);

    if (args.PortNumber.empty() && args.IpAddress.empty()) return 0;

    // The order matters: the file kind sets the action, MACCLR in ReadMacroNumber may replace it,
    // and a READ replaces either.
    ActionFromFileKind();
    g_BatchSlot = SlotFromKeywords(args.Arguments);
    ReadMacroNumber(args.Arguments);
    g_BatchAxisCount = AxisLimitFromKeywords(args.Arguments);
    if (Has(args.Arguments, "READ ")) {
        PrepareReadTarget(env, nameTooLong);
    } else if (nameTooLong) {
        g_BatchStatus |= kBatchFileError;
    } else if (env.touchFiles) {
        // This comes last because it needs the final action of the file kind. It is skipped when
        // files must not be touched, and the line then keeps its single-file action.
        FindCompanionFile();
    }

    // No action at this point means that a batch run was asked for but nothing fits. After a
    // missing companion file both bits are set, which gives "1, No command line mode ERROR: File
    // error, Command Line mode not valid."
    if (g_BatchAction == 0) g_BatchStatus |= kBatchLineInvalid;
    if (g_BatchAction == 0 || g_BatchStatus != 0) {
        if (invalid != nullptr) *invalid = true;
        return 0;
    }
    return g_BatchAction;
}

// Reads the note the last ParseBatchLine left in g_BatchArguments; the next parse clears it.
std::string BatchLongNameText() {
    const BatchLongName& noted = g_BatchArguments.LongName;
    const auto text = [&noted](int entry, std::size_t limit) {
        const char* format = g_TextLongName[static_cast<std::size_t>(entry)];
        // The first call writes nothing and only measures, so a path of any length fits. A
        // negative result, which means an encoding error, becomes an empty string below.
        const int size = std::snprintf(nullptr, 0, format, noted.text.c_str(), static_cast<int>(limit));
        std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
        // The size is one more than the string's because snprintf also writes the closing zero,
        // which lands on the string's own terminator.
        std::snprintf(out.data(), out.size() + 1, format, noted.text.c_str(), static_cast<int>(limit));
        return out;
    };
    switch (noted.kind) {
        case BatchLongName::Kind::None:
            break;
        case BatchLongName::Kind::Name:
            return text(0, kMaxName);
        case BatchLongName::Kind::Folder:
            return text(1, kMaxPath);
        case BatchLongName::Kind::Path:
            return text(2, kMaxPath);
    }
    return {};
}

// Runs the real parse and puts the globals back afterwards, so that it can be asked at any time
// without disturbing a parsed line. A global newly written by ParseBatchLine must be saved and
// restored here too.
bool IsBatchCommandLine(const std::vector<std::string>& words) {
    const BatchArguments saved = g_BatchArguments;
    const unsigned action = g_BatchAction, status = g_BatchStatus;
    const int snippet = g_BatchIsSnippet, slot = g_BatchSlot, macro = g_BatchMacroNumber, axes = g_BatchAxisCount;
    bool invalid = false;
    // A refused line counts as batch as well, since its result line is still due.
    const bool batch = ParseBatchLine(JoinBatchArguments(words), BatchParseEnv{{}, false}, &invalid) != 0 || invalid;
    g_BatchArguments = saved;
    g_BatchAction = action, g_BatchStatus = status;
    g_BatchIsSnippet = snippet, g_BatchSlot = slot, g_BatchMacroNumber = macro, g_BatchAxisCount = axes;
    return batch;
}

int BatchResultCode(unsigned status) {
    // Success needs both the connected and the written bit, not just the absence of errors:
    // 0x50000 gives 0, 0x10000 alone gives 1. kBatchNotAccepted (0x800) is the one low bit left
    // out of the error mask, so 0x50800 gives 2.
    if ((status & kBatchErrorMask) != 0 || (status & (kBatchConnected | kBatchWritten)) != (kBatchConnected | kBatchWritten))
        return 1;
    return (status & kBatchNotAccepted) != 0 ? 2 : 0;
}

namespace {

// One error bit and its wording. A text ending in a comma and a blank can be followed by the next
// one; FormatBatchResultLine trims what is left at the end.
struct StatusText {
    unsigned bit;
    const char* english;
    // The umlauts are written as UTF-8 bytes. Some literals are split after \x9c because the
    // following b would be read as one more hex digit.
    const char* german;
};

// In the order the line names them.
constexpr StatusText kStatusTexts[] = {
    {kBatchNotConnected, "COM port not connected, ", "COM Port nicht verbunden, "},
    {kBatchFileError, "File error, ", "Dateifehler, "},
    {kBatchDropFailedBit, "Dropfile function failed, ", "Dropfile Funktion fehlgeschlagen, "},
    {kBatchIniNotRead, "INI file could not be read, ", "INI Datei konnte nicht gelesen werden, "},
    {kBatchSaveFailed, "Save instruction failed, ", "Save Befehl fehlgeschlagen, "},
    {kBatchCommError, "Communication error, ", "Kommunikationsfehler, "},
    {kBatchIniTransfer, "Transmission of INI file, ", "\xc3\x9c" "bertragung der INI Datei, "},
    {kBatchEtsTransfer, "Transmission of ETS file, ", "\xc3\x9c" "bertragung der ETS Datei, "},
    {kBatchEtsError, "ETS error, ", "ETS Fehler, "},
    {kBatchNotAccepted, "Some parameters were not accepted, ", "Einige Parameter wurden nicht akzeptiert, "},
    {kBatchSendError, "Error while sending parameters", "Fehler beim Senden der Parameter"},
    {kBatchLineInvalid, "Command Line mode not valid", "Ung\xc3\xbcltiger Kommandozeilen-Modus"},
};

// The pattern must hold a single %d and no other conversion. Text beyond 127 bytes would be cut.
std::string Format(const char* pattern, int value) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string ActionText(unsigned action, int snippet, int slot, int macroNumber, bool german) {
    // The action is compared as a whole value and not bit by bit, so a caller has to remove
    // kBatchRunOver first or the default text comes out. Each text ends in a blank, ready for the
    // verdict.
    switch (action) {
        case kBatchStoreIni:
            if (snippet != 0) return german ? "INS Schnipsel in MORVA speichern = " : "Store INS snippet in MORVA = ";
            return german ? "INI Datei in MORVA speichern = " : "Store INI file in MORVA = ";
        case kBatchWriteEts:
            return Format(german ? "ETS Datei in ETS%d speichern = " : "Store ETS file in ETS%d = ", slot);
        case kBatchStoreIniAndEts:
            return Format(german ? "INI und ETS%d beschreiben = " : "Store INI and ETS%d files = ", slot);
        case kBatchReadIni:
            return german ? "MORVA INI Datei erzeugen = " : "Read INI file from MORVA = ";
        case kBatchReadEts:
            return Format(german ? "MORVA ETS%d Datei erzeugen = " : "Read ETS%d file from MORVA = ", slot);
        case kBatchUserData:
            return Format(german ? "INI Datei in ETS%d speichern = " : "Store INI file in ETS%d = ", slot);
        case kBatchWriteCor:
            return Format(german ? "COR Datei in ETS%d speichern = " : "Store COR file in ETS%d = ", slot);
        case kBatchReadCor:
            return Format(german ? "MORVA COR%d Datei erzeugen = " : "Read COR%d file from MORVA = ", slot);
        case kBatchSendMacro:
            return german ? "MAC Datei in MORVA speichern = " : "Store MAC file in MORVA = ";
        case kBatchReadMacro:
            // Without a number macro 0 is read: the line names the macro that was read.
            return Format(german ? "MORVA Makro %d auslesen = " : "Read macro %d from MORVA = ", std::max(macroNumber, 0));
        case kBatchDeleteMacro:
            // Number 0 deletes every macro, as no number does: the line says so.
            if (macroNumber <= 0) return german ? "Alle MORVA Makros loeschen = " : "Delete all MORVA macros = ";
            return Format(german ? "MORVA Makro %d loeschen = " : "Delete MORVA macro %d = ", macroNumber);
        default:
            return german ? "Kein Kommandozeilen-Modus " : "No command line mode ";
    }
}

}  // namespace

// Builds the code, the action and the verdict, for example "0, Store INI file in MORVA =
// Successful" for action 1 and status 0x50000. Only the failure texts get a full stop at the end.
std::string FormatBatchResultLine(unsigned action, unsigned status, int snippet, int slot, int macroNumber,
                                  int language) {
    const bool german = language == 1;
    const int code = BatchResultCode(status);
    std::string line = std::to_string(code) + ", " + ActionText(action, snippet, slot, macroNumber, german);
    if (code == 0) return line + (german ? "Erfolgreich" : "Successful");
    if (code == 2)
        return line + (german ? "Erfolgreich, manche Parameter nicht akzeptiert" : "Successful, some parameters not accepted");
    line += german ? "FEHLER: " : "ERROR: ";
    // The low 16 bits hold the errors and the not accepted bit. If none is set, the run failed
    // only because connected or written is missing, and the line shows both values: should
    // 0x00050000, is 0x00010000 for a run that connected but wrote nothing.
    if ((status & 0xFFFF) != 0) {
        for (const StatusText& text : kStatusTexts) {
            if ((status & text.bit) != 0) line += german ? text.german : text.english;
        }
    } else {
        char text[128];
        std::snprintf(text, sizeof text,
                      german ? "Nicht alle Aufgaben wurden erledigt (soll:0x%08x:, ist:0x%08x)"
                             : "Not all tasks completed (should:0x%08x:, is:0x%08x)",
                      kBatchConnected | kBatchWritten, status);
        line += text;
    }
    // Removes the separator behind the last text: "File error, " loses its blank, then its comma,
    // and ends as "File error.".
    if (!line.empty() && line.back() == ' ') {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        while (!line.empty() && line.back() == ',') line.pop_back();
    }
    return line + ".";
}

// The keywords, slot range, port range and default file name are repeated here by hand, so a
// change in ParseBatchLine or its helpers has to be made in this text too.
std::string BatchUsageText() {
    return "Usage: kelvane [PORT | ADDRESS]\n"
           "       kelvane [KEYWORDS] PORT | ADDRESS [FILE]\n"
           "\n"
           "Without a file the program starts and connects to the controller at PORT (COM1 to\n"
           "COM255) or at the IPv4 ADDRESS (e.g. 192.168.0.10).\n"
           "\n"
           "With a file, or with READ or MACCLR, it runs one transfer without showing a window,\n"
           "prints one result line (\"0, ... = Successful\") and exits with its code: 0 success,\n"
           "2 success with some parameters not accepted, 1 failure. Keywords stand in front of\n"
           "the port or address:\n"
           "  FILE.ini | FILE.vrx      send the parameters and store them in the controller\n"
           "  FILE.ins                 send a snippet of parameters and store them\n"
           "  FILE.ets                 write the file into an ETS slot (ETS0-ETS3, ETS# = first present)\n"
           "  INI ... FILE.ets         also store the first .ini file of the file's folder\n"
           "  ETS ... FILE.ini         also write the first .ets file of the file's folder\n"
           "  USERn ... FILE.ini       send the parameters and write them as user data into slot n\n"
           "  CORn ... FILE.cor        write the correction data into slot n\n"
           "  FILE.mac                 send a macro file (MACn: as macro n)\n"
           "  MACCLR[n]                delete macro n, or every macro\n"
           "  READ [ETSn|CORn|MACn] [FILE]\n"
           "                           read the parameters, a slot, correction data or a macro\n"
           "                           into FILE (default MORVA_READOUT.*, in the current folder)\n"
           "  AXBITSm | AXESn          use at most the axes of mask m (X=1, Y=2, Z=4) or n axes\n"
           "\n"
           "Environment:\n"
           "  KELVANE_SETTINGS_DIR     folder of Kelvane.ini and the logs\n"
           "  KELVANE_PORT_MAP         file mapping COM names to devices (COM7=/dev/pts/5)\n"
           "  MORVA_TCP_PORT           TCP port of controllers reached by address (default 50023)\n"
           "  KELVANE_LOG              debug messages to print: link, worker, pages or all\n"
           "  KELVANE_THEME            light or dark\n";
}
