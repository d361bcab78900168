#pragma once
// Batch mode: the command line that asks for one transfer between a file and the
// controller, and the one result line the run prints before the program ends.
#include <string>
#include <vector>

// What of the line's file is longer than the program takes: its name (more than 63
// characters), its folder or its whole path (more than 255 each).
struct BatchLongName {
    enum class Kind { None, Name, Folder, Path };
    Kind kind = Kind::None;
    std::string text;  // as the line gave it (a READ target's name with the extension it gets)
};

// What the command line named. Folder ends in its separator; the names are bare file names.
struct BatchArguments {
    std::string PortNumber;  // the characters behind "COM" (a number 1 to 255), or empty
    std::string Folder;
    std::string IniFile;  // .ini, .vrx or .ins file, also the target of a parameter read
    std::string EtsFile;
    std::string CorFile;
    std::string MacFile;
    std::string Arguments;  // the line behind the program name, cut where the port or address begins
    std::string IpAddress;
    BatchLongName LongName;  // the first of them a line refused for its length gave
};

extern BatchArguments g_BatchArguments;
// The file is an .ins snippet: only some parameters, the rest comes from the controller.
extern int g_BatchIsSnippet;
// ETS slot 0 to 3 the line named; -1: the first slot that holds a stage memory.
extern int g_BatchSlot;
// The exit status of a batch run (the code of its result line); -1 outside batch mode.
extern int g_BatchExitCode;

// Actions (g_BatchAction).
enum BatchActionBits : unsigned {
    kBatchStoreIni = 0x1,
    kBatchWriteEts = 0x2,
    kBatchStoreIniAndEts = 0x3,
    kBatchReadIni = 0x4,
    kBatchReadEts = 0x8,
    kBatchUserData = 0x10,
    kBatchWriteCor = 0x20,
    kBatchReadCor = 0x40,
    kBatchSendMacro = 0x80,
    kBatchReadMacro = 0x100,
    kBatchDeleteMacro = 0x200,
    kBatchRunOver = 0x80000000u,
};

// Status bits (g_BatchStatus). Every bit of kBatchErrorMask is an error.
enum BatchStatusBits : unsigned {
    kBatchNotConnected = 0x1,
    kBatchDropFailedBit = 0x4,
    kBatchFileError = 0x8,
    kBatchIniNotRead = 0x10,
    kBatchSaveFailed = 0x20,
    kBatchCommError = 0x40,
    kBatchSendError = 0x80,
    kBatchIniTransfer = 0x100,
    kBatchEtsTransfer = 0x200,
    kBatchEtsError = 0x400,
    kBatchNotAccepted = 0x800,
    kBatchLineInvalid = 0x4000,
    kBatchConnected = 0x10000,
    kBatchRead = 0x20000,
    kBatchWritten = 0x40000,
    kBatchErrorMask = 0xF7FF,
};

// The command-line words behind the program name as one line: joined by blanks, a word
// holding a blank in double quotes.
std::string JoinBatchArguments(const std::vector<std::string>& words);

// What the parse needs of the file system. currentDir ends in '/'; a READ target given
// without a folder goes there.
struct BatchParseEnv {
    std::string currentDir;
    bool touchFiles = true;  // false: neither delete the READ target nor search companion files
};

// Parses a command line (JoinBatchArguments of the words) into g_BatchArguments and the
// batch globals and returns the action, 0 for a normal start. *invalid is set when the
// line asked for a batch run that cannot be done: its result line is due and the program
// must end without starting.
unsigned ParseBatchLine(const std::string& line, const BatchParseEnv& env, bool* invalid);

// Why the line parsed last was refused for a name, folder or path longer than the program
// takes, as one sentence in the current language; empty when it was not.
std::string BatchLongNameText();

// Whether the words ask for a batch run, valid or not (no file is touched).
bool IsBatchCommandLine(const std::vector<std::string>& words);

// 0 success, 2 success with parameters not accepted, 1 failure.
int BatchResultCode(unsigned status);

// The result line without its line end, in German for language 1, else in English.
std::string FormatBatchResultLine(unsigned action, unsigned status, int snippet, int slot, int macroNumber,
                                  int language);

// The usage text of --help.
std::string BatchUsageText();
