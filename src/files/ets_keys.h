#pragma once
// The keys of the .ets file, one row per key in the order the writer puts them: its section
// and whether it stands in a "CurrentAxis=" block, the type of its value, the width the file
// or the controller's command carries it in, the range a value must lie in and whether every
// writer writes it. The writer, the reader and the check (the reader that stores nothing)
// all take the keys from this table.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bounded_text.h"
#include "core/ets_image.h"
#include "files/file_keys.h"

// Everything of one slot an .ets file holds.
struct EtsFileRecords {
    BoundedText<28> PartName;
    BoundedText<24> PartNo;
    std::int32_t WriteUserData = 0;
    EtsOptionUse Use;
    EtsAxisData Axis[4];
    EtsDescriptorAxis Descriptor[4];
    EtsBrakeData Brake;
    EtsWheelData Wheel;
    EtsPiezoData Piezo;
    std::int32_t AssignPiezoData = 0;  // element 0 of the header's ExtParStructFlags

    // The slot's records as the image holds them.
    static EtsFileRecords Of(int slot);
    // Into the slot: every record above, the header's names and piezo flag, WriteUserData.
    void StoreIn(int slot) const;
};

// The sections in the order the writer puts them; None before the first and after a header
// the reader does not know.
enum class EtsSection { None, Ets, Option, Brake, Wheel, Piezo };

// The section's header line, "[ETS]" to "[ETS_XY_PIEZO]".
const char* EtsSectionName(EtsSection section);

struct EtsKey {
    std::string name;
    EtsSection section = EtsSection::None;
    bool axisBlock = false;  // in a "CurrentAxis=" block of its section, once per axis
    KeyType type = KeyType::Whole;
    // Whole: the bits of the number the command carries (32: a signed "%d"); Hex: the digits
    // the writer writes; Real: the decimals the command sends; Text: the characters kept.
    int width = 32;
    double low = 0;  // the range a value must lie in (Whole, Real; Hex from 0 to high)
    double high = 0;
    // Every writer writes it wherever it writes its section or block: without it the file was
    // cut, and what the key sets would be programmed as its default.
    bool everyWriter = true;
    bool blankBefore = false;  // the writer puts an empty line before it
    // An assignment word: every other key of the axis first moves the word's bit 15 to bit
    // 16 and, unless the user asked for them, clears the backlash and angle-correction bits.
    bool assignment = false;
    // The key that assigns its section's function (AssignBrake, AssignWheel): the controller
    // keeps the section's data only while it is nonzero, and a read asks for them only then.
    bool assignsSection = false;
    // The range while the section is assigned, where it is narrower than low to high: what the
    // controller's read of the stage memory takes (a wheel's reference mode is one of 1 to 4;
    // 0, none, only while no wheel is assigned).
    std::optional<std::pair<double, double>> whileAssigned;
    std::function<double(const EtsFileRecords&, int axis)> get;
    std::function<void(EtsFileRecords&, int axis, double value)> set;
    std::function<std::string(const EtsFileRecords&)> getText;  // Text keys
    std::function<void(EtsFileRecords&, const std::string&)> setText;
};

// Every key of the file, in the writer's order.
const std::vector<EtsKey>& EtsKeys();
// The row of the key named in the section (axisBlock: one of a "CurrentAxis=" block), or null.
const EtsKey* FindEtsKey(EtsSection section, bool axisBlock, const std::string& name);
// The range a value of the key must lie in: low to high, or its range while its section is
// assigned when assigned.
std::pair<double, double> EtsKeyRange(const EtsKey& key, bool assigned);
