#pragma once
// The .ets file: one slot of the ETS image as Windows-1252 text with CR LF, in the
// layout the Windows program reads and writes, so that a stage memory saved on one
// side can be programmed from the other.
#include <set>
#include <string>

#include "files/file_values.h"

// Where the line handler stands in a file: the section it is in (0 none, 1 [ETS],
// 2 [ETS_OPTION1], 3 [ETS_BRAKE], 4 [ETS_WHEEL], 5 [ETS_XY_PIEZO]), the axis chosen by
// the last "CurrentAxis" (-1 none) and how many known section headers it met.
struct EtsReadState {
    int section = 0;
    int axis = -1;
    int sections = 0;
    int axisBlocks = 0;          // bit 0 (X) to bit 3 (A): the axes [ETS] began a block for
    int sectionsMet = 0;         // bit n: the known section of code n was met
    std::set<std::string> keys;  // the keys with a value of the current section
    // The first value its field does not take (no number, or beyond the field), which the
    // field then did not get.
    FileRefusal refusal;

    // What the file lacks of what the program's writer always writes of the stage: the
    // four axis blocks of [ETS], [ETS_OPTION1] and [ETS_BRAKE], and the keys of the section
    // it ends in, so that no block was cut off. Empty when it holds all of it.
    FileRefusal Missing() const;
};

// The text of the slot (0 to 3) as the file holds it, lines ended by "\n". With
// firmware above 1.402 a set bit 15 of an axis's assignment word moves to bit 16 in
// the image first; [ETS_WHEEL] only when the controller keeps wheel data.
std::string EtsFileText(int slot);

// Writes the slot through the safe write: 0, or the errno of the failure (the previous
// file is then left as it was); EINVAL for a slot outside 0 to 3.
int WriteEtsFileChecked(const std::string& path, int slot);
bool WriteEtsFile(const std::string& path, int slot);

// Reads a file into the slot: 1 when it could be read, holds the whole stage and every value
// is one its field takes (EtsReadState). The slot's axis, descriptor, brake, wheel and
// piezo records are reset first and filled from the file; a file that cannot be read,
// holds no known section, was cut short or holds a value that is no number of its field
// leaves the slot (and "WriteUserData") as it was and gives 0: what it lacks would be
// programmed as defaults. refusal, when given, gets why a file with a known section was
// refused (empty otherwise).
int ReadEtsFile(const std::string& path, int slot, FileRefusal* refusal = nullptr);
// The line reading of ReadEtsFile on a file's bytes: the slot's records reset, then
// every line handed to the line handler; the state it ended in. Nothing is put back.
EtsReadState ReadEtsText(const std::string& bytes, int slot);

// One line of the file: its key (at most 63 characters, never empty) and value (at most
// 63 characters, ended before the first '['). Every line is accepted; a value its field
// does not take is noted in state.refusal (the first one) and left out.
void ParseEtsLine(const std::string& key, const std::string& value, EtsReadState& state, int slot);

// The file dialogs of the ETS pages. Open: the chosen file is read into the slot; the
// result of ReadEtsFile, 1 when cancelled. Save: the slot is written to the chosen
// file (".ets" added to a name without extension, an existing file replaced after the
// dialog asked); a failed write shows the box of a file that could not be saved and
// gives 0; 1 when written or cancelled.
int OpenEtsFileDialog(int slot);
int SaveEtsFileDialog(int slot);
