#pragma once
// The user-interface texts in English, German and French, compiled in and constant.
// A table has one row per language (0 English, 1 German, 2 French) and a fixed number
// of entries; callers name entries by their fixed numbers. Texts are UTF-8.
#include <array>
#include <cstddef>

#include "core/language.h"

inline constexpr int kLanguageCount = 3;

// The row for a language; a value outside 0..2 (possible between reading a settings
// file and checking it) reads English rather than past the table.
constexpr int TextRow(int language) {
    return language >= 0 && language < kLanguageCount ? language : 0;
}

template <std::size_t N>
struct TextTable {
    std::array<std::array<const char*, N>, kLanguageCount> rows;

    // The entry in the current language (g_Language).
    const char* operator[](std::size_t entry) const { return at(g_Language, entry); }
    const char* at(int language, std::size_t entry) const { return rows[TextRow(language)][entry]; }
    static constexpr std::size_t size() { return N; }
};

// A table whose entries read the same in every language.
template <std::size_t N>
struct TextList {
    std::array<const char*, N> entries;

    const char* operator[](std::size_t entry) const { return entries[entry]; }
    static constexpr std::size_t size() { return N; }
};

// Main window, settings, connection, info, synchronisation and firmware pages.
extern const TextTable<8> g_TextMain;          // main window captions
extern const TextTable<3> g_TextResult;        // "OK.", ">ERROR!<", ">NO ETS<" flashed on buttons
extern const TextTable<78> g_TextTree;         // page-tree captions, by tree node
extern const TextTable<11> g_TextUnits;        // position unit names, by unit code
extern const TextTable<26> g_TextConnect;      // Connect page
extern const TextTable<29> g_TextInfo;         // Info page
extern const TextTable<41> g_TextLoadSave;     // Synchronize Settings page and parameter messages
extern const TextTable<32> g_TextMisc;         // language names, display and program settings
extern const TextTable<49> g_TextFirmware;     // Firmware Update page and controller model names
extern const TextTable<8> g_TextFirmwareEnd;   // a firmware written whole, and its restart
extern const TextTable<12> g_TextMultiUpdatePort;  // how far a port of a multi-controller update got
extern const TextTable<13> g_TextEtsStatus;    // file and ETS error and progress messages
extern const TextTable<2> g_TextSettingsFile;  // a settings folder or file the program cannot use
extern const TextTable<5> g_TextProgress;      // the message line while long work runs
extern const TextTable<1> g_TextAbout;         // the menu item of the About box
extern const TextTable<3> g_TextNumberFields;  // a number field an action refuses to read

// Axis and encoder setup.
extern const TextTable<6> g_TextStartupModes;        // closed-loop and CAL start-up modes
extern const TextTable<112> g_TextAxisSetup;         // axis setup pages
extern const TextTable<47> g_TextClosedLoopEncoder;  // closed-loop, lock-in range and encoder options
extern const TextTable<71> g_TextScopeSignals;       // oscilloscope signal names
extern const TextList<71> g_ScopeSignalUnits;        // their units; "*" is the axis's position unit
extern const TextTable<6> g_TextUnitAwaitsWrite;     // a value in a unit the controller does not use

// Operating tools.
extern const TextTable<34> g_TextManualMove;    // Manual Move page and its dialogs
extern const TextTable<19> g_TextTerminal;      // Command Terminal page
extern const TextTable<25> g_TextMeander;       // Meander page
extern const TextTable<20> g_TextPositionList;  // position-list options
extern const TextTable<36> g_TextLoader;        // side-panel, ETS and slide-loader texts

// Inputs, outputs and input devices.
extern const TextTable<26> g_TextIoMonitor;   // I/O monitor page and label editor
extern const TextTable<29> g_TextHdiSetup;    // input-device pages
extern const TextTable<4> g_TextIoButtons;    // side-panel captions of the I/O pages
extern const TextTable<13> g_TextFKeys;       // F-key function setup
extern const TextTable<20> g_TextSnapshot;    // snapshot page
extern const TextTable<39> g_TextTrigger;     // trigger page
extern const TextTable<19> g_TextHdiDevices;  // input-device names, by device id
// Key-function lists, entry = function code + 1, by firmware: below 1.7829, from 1.7829, from 1.826.
extern const TextList<129> g_KeyFunctionListOldest;
extern const TextList<129> g_KeyFunctionListMiddle;
extern const TextList<129> g_KeyFunctionListNewest;

// Stage-memory (ETS) editor pages.
extern const TextTable<85> g_TextEts;

// Files a reader refuses, and correction data the controller did not take.
extern const TextTable<11> g_TextFileRefusal;  // the file named, nothing taken, and the reason
extern const TextTable<7> g_TextFileAccess;    // a file not read at all, or holding nothing of its kind
extern const TextTable<3> g_TextLongName;      // a batch line's file name, folder or path too long
extern const TextTable<9> g_TextCorrFailure;   // what failed when correction data was sent
extern const TextTable<3> g_TextFileCut;       // a file cut off: inside its last line, a table short or long
extern const TextTable<4> g_TextFileLines;     // what no line holds: a NUL, a stray CR, a key with blanks,
                                               // a control character in a command
extern const TextTable<12> g_TextFileForms;    // a key or section in another case, a "[" line, Ctrl-Z,
                                               // UTF-16, a value longer than its command holds, a
                                               // header damaged, a header after other text, a text
                                               // value with a control character; in a file of some
                                               // parameters only a "]" line that heads no
                                               // section, a damaged header, a key given twice
// A line of a file of some parameters only that the program does not take, by why
// (IniKeyNotTaken::Why: a key in no section the program reads, a key its section does not hold,
// a line that is no key).
extern const TextTable<3> g_TextKeysNotTaken;

// Further reasons a macro file is refused, after the first sentence of g_TextFileRefusal.
extern const TextTable<3> g_TextMacroFileRefusal;

// The Position Correction page's labels of the step size and of the inspector's name, and
// the box of a Write with points not set (the list of points).
extern const TextTable<3> g_TextCorrection;

// A read that wrote no file because the controller gave a value the file's key table refuses
// (or a mode the parameter file's refuses); the reason follows it.
extern const TextTable<2> g_TextReadRefusal;
// A read that wrote no file because a question got no answer: what came instead.
extern const TextTable<12> g_TextReadFailure;

// Where a store into a stage memory ended, for batch mode's line on standard error.
extern const TextTable<11> g_TextStoreStep;
// The same line for a store whose step is not confirmed, and what the controller already
// carried out of the store, or may have.
extern const TextTable<5> g_TextStoreOutcome;
// A setting a store changed for its own work and could not put back, by PutBackSetting, with
// the values the user must restore; the sentence follows the step in that line.
extern const TextTable<3> g_TextPutBack;
// Why a row of a parameter store was not taken, behind its name in batch mode's line: the
// controller refused it with an error number, reports another value, or it was not sent; a
// secondary velocity lowered to the stop distance (as sent and as the file gives it), or not
// checked against it (the stop acceleration).
extern const TextTable<5> g_TextRowNotTaken;
// What the erases a failed store carried out (or may have) took from the stage memory, in
// words: the sentences, the data groups of an erase's mask, and a group of one axis.
extern const TextTable<15> g_TextErased;
// The message line after user data saved into a stage memory that held user data: only the
// controller's answer tells the save, nothing reads user data back.
extern const TextTable<1> g_TextUserDataSaved;
