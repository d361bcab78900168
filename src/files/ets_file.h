#pragma once
// The .ets file: one slot of the ETS image as Windows-1252 text with CR LF, in the
// layout the Windows program reads and writes, so that a stage memory saved on one
// side can be programmed from the other.
#include <string>

#include "files/ets_keys.h"
#include "files/file_values.h"

// What the reader made of a file: the slot's records as the file gives them, over the
// defaults, how many known section headers it met, and its first refusal.
struct EtsReading {
    EtsFileRecords records;
    int sections = 0;
    // The first thing that makes the file no whole stage memory: what its lines break
    // (files/text_file.h: a NUL or a carriage return that ends no line, after which nothing
    // is read; a last line without its line end, which gives no value), then, in the order
    // the reader meets it, a value its key does not take (no number, an empty one, or one
    // beyond its field's range; a value is read whole however long), a key with blanks or a
    // tab around it or in other letter case, a header in other letter case or after other
    // text in its line, a key of another section than the one it stands in (that section's
    // header lost) or behind a line read as a header of no section, a block, key or section
    // that every writer writes and the file lacks (an axis block in [ETS] for every axis, in
    // [ETS_OPTION1] for every axis it uses; a section lacked while a line holds its header
    // written otherwise: that line), a value of an assigned section beyond what a read of
    // the stored slot takes (EtsKey::whileAssigned). Empty for a whole file.
    FileRefusal refusal;
};

// The text of the slot (0 to 3) as the file holds it, lines ended by "\n". With
// firmware above 1.402 a set bit 15 of an axis's assignment word moves to bit 16 in
// the image first; [ETS_WHEEL] only when the controller keeps wheel data.
std::string EtsFileText(int slot);

// Writes the slot through the safe write: 0, or the errno of the failure (the previous
// file is then left as it was); EINVAL for a slot outside 0 to 3.
int WriteEtsFileChecked(const std::string& path, int slot);
bool WriteEtsFile(const std::string& path, int slot);

// The most bytes a stage-memory file may hold: many times what a slot with every block and
// name at its longest is written as. A larger file is none.
inline constexpr long long kEtsFileMaxBytes = 1LL << 20;
// The file's bytes (files/file_bytes.h, at most kEtsFileMaxBytes); the refusal of a file that
// cannot be read, empty when read.
FileRefusal ReadEtsBytes(const std::string& path, std::string& bytes);

// Reads a file into the slot: 1 when it could be read and the reader took it whole
// (EtsReading); the slot's axis, descriptor, brake, wheel and piezo records, its names, its
// piezo flag and "WriteUserData" then hold what the file gives. A file that cannot be read
// or is refused leaves all of it as it was and gives 0: what it lacks or holds beyond its
// fields would be programmed. refusal, when given, gets why the file was refused: one that
// cannot be read (ReadEtsBytes) or that the reader refused (empty otherwise).
int ReadEtsFile(const std::string& path, int slot, FileRefusal* refusal = nullptr);
// The reader on a file's bytes, over the slot's records reset to their defaults (the fields
// the reset keeps, kept): nothing is stored.
EtsReading ReadEtsText(const std::string& bytes, int slot);

// The file dialogs of the ETS pages. Open: the chosen file is read into the slot; the
// result of ReadEtsFile, 1 when cancelled. Save: the slot is written to the chosen
// file (".ets" added to a name without extension, an existing file replaced after the
// dialog asked); a failed write shows the box of a file that could not be saved and
// gives 0; 1 when written or cancelled.
int OpenEtsFileDialog(int slot);
int SaveEtsFileDialog(int slot);
