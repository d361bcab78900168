#pragma once
// What the stage-memory and correction reads take from the controller, held against the key
// table of the file it ends up in (files/ets_keys, CorKeys of files/cor_file, the [ETS]
// keys of files/ini_keys): a value that file's reader would refuse fails the read, so that
// no read writes a file the program then refuses, nor puts such a value into the image.
// A refusal names the value as the file's reader names it ("[TempCompHeader] EtsTempAdrX").
#include <optional>
#include <string>
#include <vector>

#include "files/cor_file.h"
#include "files/ets_keys.h"
#include "files/file_values.h"

// The stage-memory mode of a "?etsmode" reply (its first integer) as the parameter file's
// [ETS] Mode takes it; nothing when the reply holds no integer, or, with refusal set, when
// the file would refuse it.
std::optional<int> TakeEtsMode(const std::string& reply, FileRefusal& refusal);

// The slot's records as its .ets file would hold them, read back as a store reads that file:
// the first value the reader refuses, or an empty refusal. The image is left as it is.
FileRefusal EtsSlotRefusal(int slot);

// An integer a stage-memory query gave for a key of the slot (outside the axis blocks),
// held against its row (its range while its section is assigned: a read asks for a
// section's values only then) before a field narrower than an int takes it: the value, or
// nothing with refusal set.
std::optional<int> TakeEtsSlotInt(EtsSection section, const std::string& key, int value,
                                  FileRefusal& refusal);

// The words of a reply to a temperature-compensation query, one per axis from first on, as
// the correction file takes the key of each axis (key: "EtsTempMode" and the like): each a
// value of the key's type (an integer, a number, a hexadecimal number) within its range.
// Nothing when the reply holds other than count such words; refusal is then set when one
// of them is a value of the type that the key's range refuses. An axis whose bit in checked
// is clear gives 0 whatever its word (its value is not kept).
std::optional<std::vector<double>> TakeTempCompWords(const CorKey& key, const std::string& reply, int first,
                                                     int count, FileRefusal& refusal, unsigned checked = 0xF);

// The parameter file of the image at path (its parameters only, as a read into a file writes
// it) read back as the store reads a file: the first value its check refuses, or an empty
// refusal.
FileRefusal IniFileRefusal(const std::string& path);
