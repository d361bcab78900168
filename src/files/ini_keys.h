#pragma once
// The keys of the program's own INI format, section by section, in the order
// the writer puts them. The reader looks keys up in the same lists, so a key is
// named once for both directions.
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "files/file_values.h"

// A key whose text is formed from a field rather than being the number itself.
struct IniText {
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;  // empty: the key is never read
};

// What a key's value must be for a parameter file to be taken (CheckIniField): an int field
// a whole number (rounded half up, as the reader rounds it), a double field a number, each
// within the field's range; a text anything. A text field that holds a number says which.
enum class IniValue {
    ByTarget,
    Whole,  // a text field that holds a whole number
    Real,   // a text field that holds a number
};

// The widths the files and the controller's commands carry: a whole number is a 32-bit
// int; a real number takes no magnitude above 10^15, as the number fields of the pages, so
// that every command line it goes into keeps within what the controller takes.
inline constexpr double kIniRealLimit = 1e15;

// One key of a section, the one description of it that the writer, the reader and the
// check use.
struct IniField {
    std::string key;
    std::variant<int*, double*, IniText> target;
    // The writer writes the key in every file (in every axis section alike): a whole
    // parameter file of this version lacks none of them. False: accepted when read, never
    // written, or written only where the writer's context has it (IniWriteContext).
    bool written = true;
    IniValue value = IniValue::ByTarget;
    // The values the field takes, within its width: where the controller's commands or the
    // program give the field a range (unit codes 0 to 10, a velocity of 0 or more, a flag 0
    // or 1). Unbounded by default.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

using IniFields = std::vector<IniField>;

// Conditions of keys that only the writer knows.
struct IniWriteContext {
    bool settingsFile = false;  // the path names "Kelvane.ini"
    std::string serialNumber;   // ReadFromMorvaSN, left out when empty
    bool networkKeys = false;   // IPaddr, Netmask, Gateway
};

// The version the writer puts in [Common] "FileVersion": the version of the key tables.
inline constexpr double kIniFileVersion = 2.24;
inline constexpr const char* kIniFileVersionText = "2.24";

IniFields CommonFields(const IniWriteContext& context);
IniFields ConnectFields();
IniFields ManualMoveFields();
IniFields IoMonitorFields();
IniFields TerminalFields();
IniFields MeanderFields();
IniFields PositionListFields();
IniFields HdiFields();
IniFields IoLabelFields();
IniFields FKeyFields(int key);
IniFields EncoderInfoFields();
IniFields ScopeFields();
IniFields OvraSpeedFields();
IniFields EtsFields();
IniFields IoCardFields(int card);
IniFields OvraAxisFields(int axis);
IniFields OvraIoFields();
IniFields ControllerFields(const IniWriteContext& context);
IniFields AxisFields(int axis);

// Stores value into the field named key: ints rounded, doubles with a comma
// accepted as decimal point, texts through their setter. False when no field
// has that key or it is never read.
bool StoreIniField(const IniFields& fields, const std::string& key, const std::string& value);

// Whether the field named key takes value as a number of its kind (IniValue) within its
// width and range; an empty value is no number. An empty refusal when it does or when no
// field has that key, else the refusal naming the value as "where key" ("[Morva\X]
// MotorSteps") and, for a number out of range, the range.
FileRefusal CheckIniField(const IniFields& fields, const std::string& key, const std::string& value,
                          const std::string& where);
// The same for the field itself.
FileRefusal CheckIniValue(const IniField& field, const std::string& value, const std::string& where);

// The label key that key reads as with "Ein%d", "Eout%d" (card 2 only), "In%d"
// or "Out%d" of the C library's formatted input, e.g. "In05" is "In5"; "" when
// it reads as none or its number is out of range.
std::string IoLabelKey(const std::string& key, bool card2);

// Value conversions of the reader: a comma counts as a decimal point.
double IniDecimal(const std::string& value);
int IniRounded(const std::string& value);

// FKeyCommands on one line: a line feed is ";", a carriage return ":".
std::string EncodeFKeyCommands(const std::string& commands);
std::string DecodeFKeyCommands(const std::string& value);

inline constexpr char kAxisLetters[] = "XYZA";
