// ETS memory: the stage memories in slots 0-3 of the controller's bus. Each holds its
// stored content; the controller works on a copy of it. Writes change the working
// copy, "!etssave" stores data groups of it in the memory, "!etsread" and a bus scan
// load the memory into the working copy, "!etsclear" erases data groups of both.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/area.h"

namespace sim {
namespace {

// Data groups of "!etssave" and "!etsclear"; descriptor sets and temperature
// compensation are saved per axis, with the axis bits 0x100 (X) to 0x800 (A). Erased
// only: 0x01 the serial number, 0x08 1D correction; 0x20 with the axis "y" the 2D
// correction table, with "x" the slide-loader data, else the wheel.
constexpr unsigned kSerial = 0x01, kAxisData = 0x02, kUserData = 0x04, kCorr1d = 0x08, kDescriptor = 0x10,
                   kWheel = 0x20, kTempComp = 0x40, kBrake = 0x80, kPiezo = 0x1000;
constexpr int kErrEts = 71;  // the stage memory is absent or cannot be written

// How long the controller is busy (it holds the following input back).
constexpr std::chrono::milliseconds kScanTime{300}, kCopyTime{50}, kSaveTime{150}, kEraseTime{100};

// The kind decides two conversions: normalized() checks a value sent in and brings it to the text
// the memory keeps, and replyText() turns that text into the answer.
enum class Kind { Int, Real, Bits, Hex, Letter };
enum class Place { Axis, Slot };  // one entry per axis of the memory, or one per slot

// One row drives everything about a value: onField reads and writes it, forGroup copies and erases
// it with its group, and control() lists it. A new row therefore needs no handler of its own, as
// the constructor registers each keyword of the table.
struct Field {
    // Serves both as the command keyword and as the first word of the key in Memory::values.
    const char* keyword;
    Place place;
    Kind kind;
    int count;       // values of one entry
    int indexes;     // entries numbered from firstIndex (the command's number after the slot), or 0
    int firstIndex;  //
    // Exactly one group bit. forGroup compares it for equality, so a row with two bits combined
    // would match none of the groups that save() and erase() pass.
    unsigned group;
    // With a compact profile, onField answers the keywords of all other rows as unknown.
    bool compact;     // kept by the compact stage memories too
    // Must have as many words as count, since write() starts from these values and replaces them
    // by position. A numbered field has either one part per entry or a single part that holds for
    // all of them.
    const char* def;  // values of a blank memory; "|" between the entries of numbered ones
};

constexpr Place X = Place::Axis, S = Place::Slot;
constexpr Kind I = Kind::Int, R = Kind::Real;

// The order of the rows is the order of the lines of "ets stored". The keywords must be unique,
// because findField takes the first match and the keyword is part of the storage key.
const Field kFields[] = {
    // Stage data per axis.
    {"etsassign", X, Kind::Bits, 1, 0, 0, kAxisData, false, "0000000000000000"},
    {"etsassignext", X, Kind::Bits, 1, 0, 0, kAxisData, false, "0000000000000000"},
    {"etsassignaux", X, Kind::Bits, 1, 0, 0, kAxisData, false, "0000000000000000"},
    {"etsmotorsteps", X, I, 1, 0, 0, kAxisData, false, "200"},
    {"etsmotortable", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etspitch", X, R, 1, 0, 0, kAxisData, false, "1"},
    {"etspitchtol", X, R, 1, 0, 0, kAxisData, false, "0.01"},
    {"etsgear", X, R, 1, 0, 0, kAxisData, false, "1"},
    {"etscur", X, R, 1, 0, 0, kAxisData, false, "1"},
    {"etsmaxcur", X, R, 1, 0, 0, kAxisData, false, "1.25"},
    {"etsmaxvel", X, R, 1, 0, 0, kAxisData, false, "200"},
    {"etsmaxaccel", X, R, 1, 0, 0, kAxisData, false, "2"},
    {"etsaxisdir", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsswact", X, I, 3, 0, 0, kAxisData, false, "1 0 1"},
    {"etsswpol", X, I, 3, 0, 0, kAxisData, false, "0 0 0"},
    {"etsswtyp", X, I, 3, 0, 0, kAxisData, false, "1 1 1"},
    {"etsswdir", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsencttl", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsenctype", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsencperiod", X, R, 1, 0, 0, kAxisData, false, "0.5"},
    {"etsbacklash", X, R, 1, 0, 0, kAxisData, true, "0"},
    {"etsanglecorr", X, R, 1, 0, 0, kAxisData, true, "0"},
    {"etshdidir", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsaxlen", X, R, 1, 0, 0, kAxisData, true, "0"},
    {"etslockpos", X, R, 1, 0, 0, kAxisData, true, "0"},
    {"etsmaxjerk", X, R, 1, 0, 0, kAxisData, false, "10"},
    {"etscaloffset", X, R, 1, 0, 0, kAxisData, false, "0"},
    {"etsrmoffset", X, R, 1, 0, 0, kAxisData, false, "0"},
    {"etsmotcpa", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsmotcpb", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsmotcpc", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsmotcps", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsmotcr", X, R, 1, 0, 0, kAxisData, false, "1"},
    {"etscallrnpos", X, I, 2, 0, 0, kAxisData, false, "0 0"},
    {"etscallrnposmot", X, I, 2, 0, 0, kAxisData, false, "0 0"},
    {"etspitchcomp", X, R, 5, 0, 0, kAxisData, false, "0 0 0 0 0"},
    {"etsencref", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etscaldir", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsrefdir", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsencdir", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsposshift", X, R, 1, 0, 0, kAxisData, false, "0"},
    {"etsencres", X, R, 1, 0, 0, kAxisData, false, "78.125"},
    {"etsencform", X, I, 1, 0, 0, kAxisData, false, "24"},
    {"etsencfreq", X, R, 1, 0, 0, kAxisData, false, "0"},
    {"etsenctout", X, R, 1, 0, 0, kAxisData, false, "0"},
    {"etsencack", X, R, 1, 0, 0, kAxisData, false, "0"},
    {"etsssishift", X, I, 1, 0, 0, kAxisData, false, "0"},
    {"etsstopdist", X, R, 1, 0, 0, kAxisData, false, "0"},
    // Descriptor sets; the five of the position modes numbered 0 to 2.
    {"etsxjhwstartup", X, I, 1, 0, 0, kDescriptor, true, "1"},
    {"etsxjaxismode", X, I, 1, 0, 0, kDescriptor, true, "3"},
    {"etsxjvelaccel", X, R, 1, 0, 0, kDescriptor, true, "0.2"},
    {"etsxjhwfactor", X, R, 1, 0, 0, kDescriptor, true, "14"},
    {"etsxjhwfactorb", X, R, 1, 0, 0, kDescriptor, true, "1.4"},
    {"etsxjtbfactor", X, R, 1, 0, 0, kDescriptor, true, "0.5"},
    {"etsxjjoyvel", X, R, 1, 0, 0, kDescriptor, true, "25"},
    {"etsxjkeyspeed", X, R, 2, 0, 0, kDescriptor, true, "20 2"},
    {"etsxjvel", X, R, 1, 3, 0, kDescriptor, true, "25|10|25"},
    {"etsxjaccel", X, R, 1, 3, 0, kDescriptor, true, "0.5|0.2|0.5"},
    {"etsxjstopaccel", X, R, 1, 3, 0, kDescriptor, true, "1.5|1.5|1.5"},
    {"etsxjtwi", X, R, 1, 3, 0, kDescriptor, true, "0.001|0.001|0.001"},
    {"etsxjctrd", X, I, 1, 3, 0, kDescriptor, true, "100|200|50"},
    // Temperature compensation.
    {"etstempmode", X, I, 1, 0, 0, kTempComp, false, "0"},
    {"etstempref", X, R, 1, 0, 0, kTempComp, false, "25"},
    {"etstempco", X, R, 1, 0, 0, kTempComp, false, "0"},
    {"etstemppos", X, R, 1, 0, 0, kTempComp, false, "0"},
    {"etstempadr", X, Kind::Hex, 1, 0, 0, kTempComp, false, "0"},
    {"etstempfract", X, I, 1, 0, 0, kTempComp, false, "7"},
    // Motor brake.
    {"etsbrakeen", S, I, 1, 0, 0, kBrake, false, "0"},
    {"etsbrake", S, I, 4, 0, 0, kBrake, false, "0 0 0 0"},
    {"etsbrakedelay", S, I, 1, 0, 0, kBrake, false, "100"},
    {"etsvbrake", S, R, 2, 0, 0, kBrake, false, "24 24"},
    // Filter wheel or objective revolver.
    {"etswtype", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswaxis", S, Kind::Letter, 1, 0, 0, kWheel, false, "0"},
    {"etswnumpos", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswswivel", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswteethmot", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswteethwheel", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswdir", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswrefmode", S, I, 1, 0, 0, kWheel, false, "1"},
    {"etswaccelfunc", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswinstantcl", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswcur", S, R, 1, 0, 0, kWheel, false, "1"},
    {"etswred", S, I, 1, 0, 0, kWheel, false, "100"},
    {"etswmotsteps", S, I, 1, 0, 0, kWheel, false, "200"},
    {"etswmotcpa", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswmotcpb", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswenclines", S, I, 1, 0, 0, kWheel, false, "0"},
    {"etswencmount", S, I, 1, 0, 0, kWheel, false, "2"},
    {"etswenctype", S, I, 1, 0, 0, kWheel, false, "2"},
    {"etswctrsm", S, I, 1, 0, 0, kWheel, false, "1"},
    {"etswctrs", S, R, 1, 0, 0, kWheel, false, "0.001"},
    {"etswctrff", S, R, 2, 0, 0, kWheel, false, "0.2 1"},
    {"etswtwi", S, R, 1, 0, 0, kWheel, false, "0.0001"},
    {"etswctrd", S, I, 1, 0, 0, kWheel, false, "30"},
    {"etswvel", S, R, 1, 0, 0, kWheel, false, "5"},
    {"etswcalvel", S, R, 2, 0, 0, kWheel, false, "3 0.2"},
    {"etswaccel", S, R, 1, 0, 0, kWheel, false, "0.05"},
    {"etswstopaccel", S, R, 1, 0, 0, kWheel, false, "0.1"},
    {"etswjerk", S, R, 1, 0, 0, kWheel, false, "0"},
    {"etswposshift", S, R, 1, 0, 0, kWheel, false, "0"},
    {"etswposcorr", S, R, 1, 8, 1, kWheel, false, "0|0|0|0|0|0|0|0"},
    // XY piezo values, in hexadecimal.
    {"etspiezodata", S, Kind::Hex, 2, 16, 1, kPiezo, false, "ffffffff ffffffff"},
};

// Exact, case-sensitive search. Unknown keywords give nullptr, yet callers dereference the result
// directly; they may do so because they pass literals of the table or a keyword registered from
// it.
const Field* findField(const std::string& keyword) {
    for (const Field& f : kFields) {
        if (keyword == f.keyword) return &f;
    }
    return nullptr;
}

// The defaults of entry index (counted from 0) of a field.
std::vector<std::string> defaultValues(const Field& f, int index) {
    const std::string all = f.def;
    std::size_t start = 0;
    // Steps past one "|" per entry. For "0.5|0.2|0.5" and index 1, start becomes 4 and the part
    // taken is "0.2". Without any "|", find gives npos and adding 1 wraps to 0, so all sixteen
    // entries of etspiezodata get the same default text.
    for (int i = 0; i < index; ++i) start = all.find('|', start) + 1;
    // For the last part find gives npos; the length is then far too large and substr cuts it at
    // the end of the string.
    return splitWords(all.substr(start, all.find('|', start) - start));
}

// One stage memory's content, or the controller's working copy of it. Values not
// written hold the defaults of a blank memory.
struct Memory {
    // Sparse: a missing key means the default, so erasing a value is the same as resetting it. The
    // index in the key counts from 0, whatever firstIndex is, and slot fields use axis 0.
    std::map<std::string, std::vector<std::string>> values;  // "keyword axis index"
    std::string serial = "--------";
    std::string name;
    std::string partNo;
    std::string opHours = "0";
    // Says that a descriptor set was saved for the axis, not that its values differ from the
    // defaults. Writing a value leaves this flag alone; save() sets it and erase() clears it. The
    // same goes for tempComp, wheel, brake and piezo.
    std::array<bool, 4> descriptor{};
    std::array<bool, 4> tempComp{};
    bool wheel = false;
    bool brake = false;
    bool piezo = false;
    // User data has no rows in kFields, so this flag is all that is kept of it.
    bool userData = false;
    std::array<bool, 4> corr1d{};  // 1D position correction per axis
    bool table2d = false;          // the 2D correction table
    bool loader = false;           // slide-loader data
};

// The one place where the key is formed; reading, writing, copying and erasing must all go through
// it. Entry 8 of etswposcorr on the command line has the key "etswposcorr 0 7".
std::string entryKey(const Field& f, int axis, int index) {
    return std::string(f.keyword) + ' ' + std::to_string(axis) + ' ' + std::to_string(index);
}

// Returns a copy, so callers can change the values before they hand them to setValues.
std::vector<std::string> valuesOf(const Memory& m, const Field& f, int axis, int index) {
    const auto it = m.values.find(entryKey(f, axis, index));
    return it != m.values.end() ? it->second : defaultValues(f, index);
}

// Stores without any check. Values from a command must have passed normalized() first, and there
// must be f.count of them.
void setValues(Memory& m, const Field& f, int axis, int index, std::vector<std::string> values) {
    m.values[entryKey(f, axis, index)] = std::move(values);
}

// A field without numbered entries still has entry 0, so loops over the entries visit it once.
int entryCount(const Field& f) {
    return f.indexes > 0 ? f.indexes : 1;
}

// Copies or erases the entries of one data group, for one axis or all (-1).
template <class Fn>
void forGroup(unsigned group, int axis, Fn fn) {
    // Visits the keys whether or not the memory holds a value under them; the callback has to cope
    // with a missing one.
    for (const Field& f : kFields) {
        if (f.group != group) continue;
        const int axes = f.place == Place::Axis ? 4 : 1;
        for (int a = 0; a < axes; ++a) {
            // The axis restricts axis fields only. Slot fields such as those of the brake or the
            // wheel are visited whatever axis is given.
            if (axis >= 0 && f.place == Place::Axis && a != axis) continue;
            for (int i = 0; i < entryCount(f); ++i) fn(entryKey(f, a, i));
        }
    }
}

// Makes the group in the target equal to the source.
void copyGroup(const Memory& from, Memory& to, unsigned group, int axis) {
    forGroup(group, axis, [&](const std::string& key) {
        const auto it = from.values.find(key);
        if (it == from.values.end()) {
            // A value missing in the source stands for its default, so the target's value must go
            // too. Merely skipping it would leave the old value in the target after a save.
            to.values.erase(key);
        } else {
            to.values[key] = it->second;
        }
    });
}

void eraseGroup(Memory& m, unsigned group, int axis) {
    forGroup(group, axis, [&](const std::string& key) { m.values.erase(key); });
}

// Looks at the first value only, which is enough for the assignment words as they have one value
// each. "0000000000000000" gives false.
bool anyOne(const std::vector<std::string>& bits) {
    return !bits.empty() && bits[0].find('1') != std::string::npos;
}

// An empty list or a text that is no number counts as 0, which the flag tests of stageDataPresent
// take as not set.
double numberOf(const std::vector<std::string>& values) {
    return values.empty() ? 0.0 : parseNumber(values[0]).value_or(0.0);
}

// What a stage memory of the factory holds: a stage with X and Y, a descriptor set for
// X, and its serial number, name and part number.
Memory factoryMemory(int slot) {
    Memory m;
    // Gives "240312010" for slot 0 to "240312013" for slot 3: nine digits, a form that
    // "!configstagesn" accepts as well.
    m.serial = "2403120" + std::to_string(10 + slot);
    m.name = "SCAN 130x85";
    m.partNo = "00-24-579-0000";
    m.opHours = slot == 0 ? "152.25" : "8";
    for (int axis = 0; axis < 2; ++axis) {
        // The ones in this word are what makes "?etsfix" report the axis on a full-form memory.
        // Only X and Y get them, so the answer for such a memory is "1 1 0 0".
        setValues(m, *findField("etsassign"), axis, 0, {"1111111110000000"});
        setValues(m, *findField("etspitch"), axis, 0, {"2"});
        setValues(m, *findField("etscur"), axis, 0, {"1.5"});
        setValues(m, *findField("etsmaxvel"), axis, 0, {"50"});
        setValues(m, *findField("etsaxlen"), axis, 0, {axis == 0 ? "130" : "85"});
    }
    setValues(m, *findField("etsbacklash"), 0, 0, {"2.5"});
    // The flag has to be set by hand here, as setValues does not touch it; without it "?etsopt"
    // would not show the set for X.
    m.descriptor[0] = true;
    setValues(m, *findField("etsxjjoyvel"), 0, 0, {"12.5"});
    return m;
}

// Commands that read or write values use the working content. The stored content outlasts
// restart(), which overwrites the working copy with it.
struct Slot {
    Memory stored;
    Memory working;
    bool plugged = false;  // a stage memory is on the bus
    bool present = false;  // found by the last scan
};

class EtsArea : public Area {
  public:
    explicit EtsArea(ControllerState& s) : Area(s) {
        for (int i = 0; i < 4; ++i) slots_[static_cast<std::size_t>(i)].stored = factoryMemory(i);
        // The profile can plug in the memory of slot 0 only. Slots 1 to 3 have their content from
        // the start but are absent until "!simets" plugs them in.
        slots_[0].plugged = (s_.profile.det & 0x80000) != 0;
        // Has to follow the two steps above, because it derives present and working from plugged
        // and stored.
        restart();
        on("etspresent", kRead, &EtsArea::onPresent);
        on("etsscan", kQuery | kSet, &EtsArea::onScan);
        on("etsread", kSet, &EtsArea::onRead);
        on("etssave", kSet, &EtsArea::onSave);
        on("etsclear", kSet, &EtsArea::onClear);
        on("etstest", kSet, &EtsArea::onTest);
        on("etsfirmware", kRead, &EtsArea::onFirmware);
        on("etsophours", kRead, &EtsArea::onOpHours);
        on("stagesn", kRead, &EtsArea::onSerial);
        on("etsname", kRead, &EtsArea::onName);
        on("etspartno", kRead, &EtsArea::onPartNo);
        on("configstagesn", kSet, &EtsArea::onConfigSerial);
        on("configetsname", kSet, &EtsArea::onConfigName);
        on("configetspartno", kSet, &EtsArea::onConfigPartNo);
        for (const char* flags : {"etsfix", "etsparstruct", "etsopt", "etsparam", "etscorr", "etstempcomp",
                                  "etsaddstruct", "etsextparstruct"})
            on(flags, kRead, &EtsArea::onFlags);
        // One handler serves the whole table and finds the row again by the command's keyword.
        for (const Field& f : kFields) on(f.keyword, kQuery | kSet, &EtsArea::onField);
        on("simets", kSet, &EtsArea::onSimEts);
        on("simetsdata", kSet, &EtsArea::onSimEtsData);
        // Lets other code ask for a slot through the shared state. The mask folds the number into
        // 0 to 3, so 4 asks for slot 0. The function holds this object's address and must not be
        // called after the object is gone.
        s_.etsSlotPresent = [this](int slot) { return slots_[static_cast<std::size_t>(slot & 3)].present; };
    }

    // Loads all slots, the absent ones included, so unsaved changes are lost. It also drops a scan
    // still running, whose answer is then never sent.
    void restart() override {
        for (Slot& slot : slots_) {
            slot.present = slot.plugged;
            slot.working = slot.stored;
        }
        busyUntil_ = s_.now();
        scanning_ = false;
    }

    bool holdsInput() const override { return s_.now() < busyUntil_; }

    // "ets stored S": what the memory in slot S keeps, every value as a query answers it (the
    // defaults of a blank memory where none was written), its texts and its content, one line
    // each.
    std::optional<std::string> control(const std::vector<std::string>& words) override {
        // Words meant for another area give nullopt, which differs from the error text for a
        // malformed "ets" request.
        if (words.empty() || words[0] != "ets") return std::nullopt;
        const auto n = words.size() == 3 && words[1] == "stored" ? parseInteger(words[2]) : std::nullopt;
        if (!n || *n < 0 || *n > 3) return "error: ets stored 0 to 3\n";
        // Does not ask whether the memory is present: the content of an unplugged slot can be read
        // here, without an error 71.
        const Memory& m = slots_[static_cast<std::size_t>(*n)].stored;
        std::string text;
        for (const Field& f : kFields) {
            for (int axis = 0; axis < (f.place == Place::Axis ? 4 : 1); ++axis) {
                for (int i = 0; i < entryCount(f); ++i) {
                    // The line is the storage key followed by the values, so numbered entries
                    // appear counted from 0. For slot 0 as delivered, the pitch of X gives
                    // "etspitch 0 0 2" and that of Z the default, "etspitch 2 0 1".
                    text += entryKey(f, axis, i) + ' ' + joined(f, valuesOf(m, f, axis, i), -1) + '\n';
                }
            }
        }
        const auto bits = [](const std::array<bool, 4>& b) {
            return std::string{b[0] ? '1' : '0', b[1] ? '1' : '0', b[2] ? '1' : '0', b[3] ? '1' : '0'};
        };
        text += "serial " + m.serial + "\nname " + m.name + "\npartno " + m.partNo + "\n";
        text += "descriptor " + bits(m.descriptor) + "\ntempcomp " + bits(m.tempComp) + "\ncorr1d " +
                bits(m.corr1d) + "\n";
        text += std::string("wheel ") + (m.wheel ? "1" : "0") + "\nbrake " + (m.brake ? "1" : "0") +
                "\npiezo " + (m.piezo ? "1" : "0") + "\nuserdata " + (m.userData ? "1" : "0") + "\ntable2d " +
                (m.table2d ? "1" : "0") + "\nloader " + (m.loader ? "1" : "0") + "\n";
        return text + "ok\n";
    }

    // Finishes a scan. onScan only starts it; the presence of the slots and their working copies
    // change here, once the scan time is over.
    void tick() override {
        if (!scanning_ || s_.now() < busyUntil_) return;
        // Cleared first, so that the scan is finished once and later ticks return at the top.
        scanning_ = false;
        for (Slot& slot : slots_) {
            slot.present = slot.plugged;
            // Replaces unsaved changes by the stored content. A slot found empty keeps its working
            // copy, which slotArg makes unreachable for commands while the slot is absent.
            if (slot.present) slot.working = slot.stored;
        }
        // The "!" form is not answered. The answer carries the time of the request along, as it
        // comes long after the command.
        if (scanReply_) s_.answer(presence(), scanAsked_);
    }

  private:
    // Replaces the end of the busy time rather than adding to it; the time counts from now.
    void busyFor(std::chrono::milliseconds time) { busyUntil_ = s_.now() + time; }

    // One digit per slot, slot 0 first: "1010" means memories in slots 0 and 2. "!simets" takes
    // the same form.
    std::string presence() const {
        std::string text;
        for (const Slot& slot : slots_) text += slot.present ? '1' : '0';
        return text;
    }

    // The slot of an argument: 0 to 3, else error 5; a slot without a stage memory is
    // error 71.
    Slot* slotArg(const Command& cmd, std::size_t index) {
        if (index >= cmd.args.size()) {
            s_.fail(kErrArgCount);
            return nullptr;
        }
        const auto n = parseInteger(cmd.args[index]);
        if (!n || *n < 0 || *n > 3) {
            s_.fail(kErrRange);
            return nullptr;
        }
        Slot& slot = slots_[static_cast<std::size_t>(*n)];
        if (!slot.present) {
            s_.fail(kErrEts);
            return nullptr;
        }
        return &slot;
    }

    void onPresent(const Command&) { s_.emit(presence()); }

    void onScan(const Command& cmd) {
        scanning_ = true;
        // Remembered until tick(), as the command itself is gone by then.
        scanReply_ = cmd.kind == '?';
        scanAsked_ = s_.now();
        busyFor(kScanTime);
    }

    // "!etsread -1" and "-2" of older firmware load every memory. The correction tables a
    // memory stores are loaded with it.
    void onRead(const Command& cmd) {
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        busyFor(kCopyTime);
        // Overwrites the working copy, with any changes not saved, and then tells the listener, if
        // one is set. The slot's number is its distance from the start of the array, so load must
        // be given an element of slots_ and not a copy.
        const auto load = [this](Slot& slot) {
            slot.working = slot.stored;
            if (s_.etsSlotLoaded) s_.etsSlotLoaded(static_cast<int>(&slot - slots_.data()));
        };
        if (cmd.args[0] == "-1" || cmd.args[0] == "-2") {
            for (Slot& slot : slots_) {
                // Absent slots are passed over without an error, even when no memory is present at
                // all.
                if (slot.present) load(slot);
            }
            return;
        }
        if (Slot* slot = slotArg(cmd, 0)) load(*slot);
    }

    // The slot is judged before the mask: with an absent memory and an unreadable mask the answer
    // is error 71. The busy time starts only when something will be saved.
    void onSave(const Command& cmd) {
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        Slot* slot = slotArg(cmd, 0);
        const auto mask = parseInteger(cmd.args[1]);
        if (slot == nullptr) return;
        if (!mask) return s_.fail(kErrRange);
        busyFor(kSaveTime);
        save(*slot, static_cast<unsigned>(*mask));
    }

    // Copies the chosen groups from the working copy to the stored content. The bits for the
    // serial number and 1D correction have no effect here.
    static void save(Slot& slot, unsigned mask) {
        Memory& w = slot.working;
        Memory& m = slot.stored;
        // These groups are saved whole: -1 takes all four axes, whatever axis bits the mask has.
        for (unsigned group : {kAxisData, kWheel, kBrake, kPiezo}) {
            if (mask & group) copyGroup(w, m, group, -1);
        }
        // The flag is set in both copies because the flag queries read the working one, which
        // would otherwise not show the data until the next read.
        if (mask & kWheel) w.wheel = m.wheel = true;
        if (mask & kBrake) w.brake = m.brake = true;
        if (mask & kPiezo) w.piezo = m.piezo = true;
        if (mask & kUserData) w.userData = m.userData = true;
        for (int axis = 0; axis < 4; ++axis) {
            // The shift gives 0x100, 0x200, 0x400 and 0x800 for X, Y, Z and A. Mask 0x310 saves
            // the descriptor sets of X and Y, while 0x10 alone has no axis bit and saves none.
            if ((mask & (0x100u << axis)) == 0) continue;
            if (mask & kDescriptor) {
                copyGroup(w, m, kDescriptor, axis);
                w.descriptor[static_cast<std::size_t>(axis)] = m.descriptor[static_cast<std::size_t>(axis)] =
                    true;
            }
            if (mask & kTempComp) {
                copyGroup(w, m, kTempComp, axis);
                w.tempComp[static_cast<std::size_t>(axis)] = m.tempComp[static_cast<std::size_t>(axis)] =
                    true;
            }
        }
    }

    // "!etsclear s" the whole slot; "!etsclear <axis> s mask" data groups of one axis;
    // "!etsclear s mask" (the axis a blank) of every axis.
    void onClear(const Command& cmd) {
        const std::size_t n = cmd.args.size();
        if (n < 1 || n > 3) return s_.fail(kErrArgCount);
        // -1 stands for all axes and stays so in the form with slot and mask only.
        int axis = -1;
        if (n == 3) {
            // An argument that is not exactly one character long is looked up as a blank and not
            // by its first letter.
            axis = axisIndex(cmd.args[0].size() == 1 ? cmd.args[0][0] : ' ');
            if (axis < 0) return s_.fail(kErrNoAxis);
        }
        Slot* slot = slotArg(cmd, n == 3 ? 1 : 0);
        if (slot == nullptr) return;
        busyFor(kEraseTime);
        if (n == 1) {
            // The only form that also resets the name, part number and operating hours, which no
            // mask bit reaches. The slot stays plugged in and present.
            slot->stored = slot->working = Memory{};
            return;
        }
        const auto mask = parseInteger(cmd.args[n - 1]);
        if (!mask) return s_.fail(kErrRange);
        // Both copies are erased alike. If the working copy kept its values, the next "!etssave"
        // of the group would bring them back into the memory.
        for (Memory* m : {&slot->stored, &slot->working}) erase(*m, static_cast<unsigned>(*mask), axis);
    }

    static void erase(Memory& m, unsigned mask, int axis) {
        // 0x20 names the 2D table with the axis Y and the loader data with X.
        const bool table2d = (mask & kWheel) && axis == 1;
        const bool loader = (mask & kWheel) && axis == 0;
        // Takes the wheel bit out so that the steps below leave the wheel's values and flag alone.
        // With axis Y, mask 0x20 becomes 0 and only the 2D table flag is cleared; with Z, A or no
        // axis the bit stays and erases the wheel.
        if (table2d || loader) mask &= ~kWheel;
        for (unsigned group : {kAxisData, kDescriptor, kTempComp, kWheel, kBrake, kPiezo}) {
            if (mask & group) eraseGroup(m, group, axis);
        }
        // Clears the per-axis flags of the given axis, or of all four for -1. No axis bits are
        // needed in the mask here, unlike in save(), as the axis is an argument of its own.
        for (int a = 0; a < 4; ++a) {
            if (axis >= 0 && a != axis) continue;
            if (mask & kDescriptor) m.descriptor[static_cast<std::size_t>(a)] = false;
            if (mask & kTempComp) m.tempComp[static_cast<std::size_t>(a)] = false;
            if (mask & kCorr1d) m.corr1d[static_cast<std::size_t>(a)] = false;
        }
        if (table2d) m.table2d = false;
        if (loader) m.loader = false;
        // Takes the dashes from a blank memory, so the text of an unset serial number is defined
        // once, in Memory.
        if (mask & kSerial) m.serial = Memory{}.serial;
        if (mask & kWheel) m.wheel = false;
        if (mask & kBrake) m.brake = false;
        if (mask & kPiezo) m.piezo = false;
        if (mask & kUserData) m.userData = false;
    }

    // The second argument must be there but is not looked at. A present memory answers "0"
    // whatever test is asked for.
    void onTest(const Command& cmd) {
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        if (slotArg(cmd, 0) != nullptr) s_.emit("0");
    }

    // ---- header ----

    Memory* workingOf(const Command& cmd) {
        if (cmd.args.size() != 1) {
            s_.fail(kErrArgCount);
            return nullptr;
        }
        Slot* slot = slotArg(cmd, 0);
        return slot != nullptr ? &slot->working : nullptr;
    }

    void onFirmware(const Command& cmd) {
        if (workingOf(cmd) != nullptr) s_.emit("6");
    }
    void onOpHours(const Command& cmd) {
        // Comes before the argument check: a compact profile answers an unknown keyword even if
        // the slot is missing or wrong.
        if (refusedByCompact()) return;
        if (const Memory* m = workingOf(cmd)) s_.emit(m->opHours);
    }
    void onSerial(const Command& cmd) {
        if (const Memory* m = workingOf(cmd)) s_.emit(m->serial);
    }
    void onName(const Command& cmd) {
        if (refusedByCompact()) return;
        // An empty name is answered as "-", so the reply is never an empty line.
        if (const Memory* m = workingOf(cmd)) s_.emit(m->name.empty() ? "-" : m->name);
    }
    void onPartNo(const Command& cmd) {
        if (refusedByCompact()) return;
        if (const Memory* m = workingOf(cmd)) s_.emit(m->partNo.empty() ? "-" : m->partNo);
    }

    // The text after the slot number; the memory takes it at once.
    template <class Set>
    void configText(const Command& cmd, Set set) {
        if (cmd.args.empty()) return s_.fail(kErrArgCount);
        Slot* slot = slotArg(cmd, 0);
        if (slot == nullptr) return;
        // The text is cut from the raw line and not put together from the arguments, so blanks
        // inside it are kept: "0 SCAN 130x85" gives "SCAN 130x85". With no blank after the slot
        // the text is empty, which clears a name or part number but is refused for a serial
        // number.
        const auto blank = cmd.rest.find(' ');
        const std::string text =
            blank == std::string::npos ? "" : cmd.rest.substr(cmd.rest.find_first_not_of(' ', blank));
        if (!set(text)) return s_.fail(kErrRange);
        // Both copies take the text, as no "!etssave" group covers it and a later read would
        // otherwise bring the old one back.
        for (Memory* m : {&slot->stored, &slot->working}) apply(*m, cmd.keyword, text);
    }

    static void apply(Memory& m, const std::string& keyword, const std::string& text) {
        if (keyword == "configstagesn") m.serial = text;
        if (keyword == "configetsname") m.name = text;
        if (keyword == "configetspartno") m.partNo = text;
    }

    void onConfigSerial(const Command& cmd) {
        // Eight or nine characters, digits only. An empty text fails on its length.
        configText(cmd, [](const std::string& text) {
            return (text.size() == 8 || text.size() == 9) &&
                   text.find_first_not_of("0123456789") == std::string::npos;
        });
    }
    void onConfigName(const Command& cmd) {
        if (refusedByCompact()) return;
        configText(cmd, [](const std::string& text) { return text.size() <= 27; });
    }
    void onConfigPartNo(const Command& cmd) {
        if (refusedByCompact()) return;
        configText(cmd, [](const std::string& text) { return text.size() <= 18; });
    }

    // ---- content flags ----

    // Full-form memories name their stage data in the assignment words, compact ones
    // hold it where their values are set.
    bool stageDataPresent(const Memory& m, int axis) const {
        const auto number = [&](const char* kw) { return numberOf(valuesOf(m, *findField(kw), axis, 0)); };
        if (s_.profile.compactEts)
            return number("etsbacklash") != 0 || number("etsanglecorr") != 0 || number("etsaxlen") > 0 ||
                   number("etslockpos") > 0;
        for (const char* kw : {"etsassign", "etsassignext", "etsassignaux"}) {
            if (anyOne(valuesOf(m, *findField(kw), axis, 0))) return true;
        }
        return false;
    }

    // Answers one digit per axis, X to A, separated by blanks. The keyword matches one of the
    // tests below, and the position that stays false gives "0".
    void onFlags(const Command& cmd) {
        const Memory* m = workingOf(cmd);
        if (m == nullptr) return;
        const int slot = static_cast<int>(parseInteger(cmd.args[0]).value_or(0));
        // The hook may be unset, which counts as nothing stored. It gets the slot's number, which
        // workingOf has already checked to be 0 to 3.
        const auto corrStored = [&](int axis) { return s_.etsCorrStored && s_.etsCorrStored(slot, axis); };
        const std::string& kw = cmd.keyword;
        std::string text;
        for (int axis = 0; axis < 4; ++axis) {
            const auto a = static_cast<std::size_t>(axis);
            bool on = false;
            if (kw == "etsfix") on = stageDataPresent(*m, axis);
            if (kw == "etsopt") on = m->descriptor[a];
            if (kw == "etstempcomp") on = m->tempComp[a];
            if (kw == "etsparam") on = m->userData && axis < s_.axisCount;
            // Correction tables come from the correction area's stores or from a test's hook.
            if (kw == "etscorr") on = m->corr1d[a] || corrStored(axis);
            // The positions stand for kinds of data here and not for axes: loader data, 2D table,
            // wheel. A memory with only the wheel saved answers "0 0 1 0". The hook is asked with
            // -1 in place of an axis for the second one.
            if (kw == "etsparstruct")
                on = (axis == 0 && m->loader) || (axis == 1 && (m->table2d || corrStored(-1))) ||
                     (axis == 2 && m->wheel);
            // Needs both the saved brake data and the brake enabled in the working copy. Taking
            // the first value relies on etsbrakeen having one: its default has, and write()
            // refuses any other count.
            if (kw == "etsaddstruct")
                on = axis == 0 && m->brake && valuesOf(*m, *findField("etsbrakeen"), 0, 0)[0] == "1";
            if (kw == "etsextparstruct") on = axis == 0 && m->piezo;
            text += std::string(axis ? " " : "") + (on ? "1" : "0");
        }
        s_.emit(text);
    }

    // ---- values ----

    bool refusedByCompact() {
        if (!s_.profile.compactEts) return false;
        s_.fail(kErrUnknownKeyword);
        return true;
    }

    // One value as the memory keeps it; nothing when it is not of the field's kind.
    static std::optional<std::string> normalized(Kind kind, const std::string& token) {
        switch (kind) {
            case Kind::Int: {
                const auto v = parseInteger(token);
                // Converted to a number and back, so that different spellings of one number are
                // kept as the same text.
                return v ? std::optional<std::string>(std::to_string(*v)) : std::nullopt;
            }
            case Kind::Real: {
                const auto v = parseNumber(token);
                if (!v) return std::nullopt;
                char buf[32];
                // 17 significant digits bring a double back unchanged when the text is parsed
                // again, so saving and loading lose nothing.
                std::snprintf(buf, sizeof buf, "%.17g", *v);
                return buf;
            }
            case Kind::Bits:
                // Kept as text, with its leading zeros, since the position of a digit counts.
                if (token.size() < 16 || token.size() > 22 ||
                    token.find_first_not_of("01") != std::string::npos)
                    return std::nullopt;
                return token;
            case Kind::Hex: {
                if (token.empty() || token.size() > 8 ||
                    token.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    return std::nullopt;
                char buf[16];
                // Drops leading zeros and turns letters small: "00FF" is kept as "ff". At most
                // eight digits are let through above, which fit the 32 bits that unsigned long has
                // at least.
                std::snprintf(buf, sizeof buf, "%lx", std::strtoul(token.c_str(), nullptr, 16));
                return buf;
            }
            case Kind::Letter: {
                const std::string l = toLower(token);
                if (l.size() != 1 || std::string("xyza0").find(l) == std::string::npos) return std::nullopt;
                return l;
            }
        }
        return std::nullopt;
    }

    // Negative decimals mean none were asked for. They affect real values only.
    static std::string replyText(Kind kind, const std::string& value, int decimals) {
        char buf[64];
        switch (kind) {
            case Kind::Real: {
                const double v = parseNumber(value).value_or(0.0);
                if (decimals >= 0) return fixed(v, decimals);
                // Two digits fewer than are stored hide the rounding of binary fractions: 0.1 is
                // kept as "0.10000000000000001" but answered as "0.1".
                std::snprintf(buf, sizeof buf, "%.15g", v);
                return buf;
            }
            case Kind::Hex:
                // Pads to at least two digits, so a kept "0" is answered as "00".
                std::snprintf(buf, sizeof buf, "%02lx", std::strtoul(value.c_str(), nullptr, 16));
                return buf;
            default:
                return value;
        }
    }

    // Expects values in the kept form, from valuesOf; it converts each for the reply and puts
    // single blanks between them.
    static std::string joined(const Field& f, const std::vector<std::string>& values, int decimals) {
        std::string text;
        for (const std::string& v : values)
            text += (text.empty() ? "" : " ") + replyText(f.kind, v, decimals);
        return text;
    }

    // "?<field> <axis> <slot> [<n>] [<decimals>]" one entry; "?<field> <slot> [<decimals>]"
    // all four axes of a one-value field; a slot field "?<field> <slot> [<n>]".
    // "!" forms give the values after the same leading arguments; a one-value axis field
    // also takes "!<field> <slot> x y z a".
    void onField(const Command& cmd) {
        const Field& f = *findField(cmd.keyword);
        if (!f.compact && refusedByCompact()) return;
        std::size_t at = 0;
        // -1 marks an axis field whose axis was not given. Slot fields keep their values under
        // axis 0.
        int axis = f.place == Place::Slot ? 0 : -1;
        if (f.place == Place::Axis && !cmd.args.empty()) {
            const std::string& first = cmd.args[0];
            // A first argument that is no axis letter is left in place and read as the slot.
            if (first.size() == 1 && axisIndex(first[0]) >= 0) {
                axis = axisIndex(first[0]);
                at = 1;
            }
        }
        Slot* slot = slotArg(cmd, at++);
        if (slot == nullptr) return;
        int index = 0;
        if (f.indexes > 0) {
            const auto n = at < cmd.args.size() ? parseInteger(cmd.args[at]) : std::nullopt;
            if (!n || *n < f.firstIndex || *n >= f.firstIndex + f.indexes) return s_.fail(kErrRange);
            // From here on entries count from 0: the command's 1 to 8 of etswposcorr become 0 to
            // 7.
            index = static_cast<int>(*n) - f.firstIndex;
            ++at;
        }
        // The form for all axes works only where each axis has one value. With several values or
        // numbered entries, the four answers could not be told apart.
        if (f.place == Place::Axis && axis < 0 && (f.count != 1 || f.indexes > 0)) return s_.fail(kErrNoAxis);
        // slotArg and the entry check fail when their argument is missing, so at never passes the
        // end of the arguments here.
        const std::vector<std::string> rest(cmd.args.begin() + static_cast<long>(at), cmd.args.end());
        // Writes go to the working copy alone; "!etssave" is needed to keep them over a restart, a
        // read or a scan.
        if (cmd.kind == '!') return write(f, slot->working, axis, index, rest);
        int decimals = -1;
        if (rest.size() > 1) return s_.fail(kErrArgCount);
        if (rest.size() == 1) {
            const auto d = parseInteger(rest[0]);
            // The last argument is the number of decimals, 0 to 16.
            if (!d || *d < 0 || *d > 16) return s_.fail(kErrRange);
            decimals = static_cast<int>(*d);
        }
        // Gives X, Y, Z and A in one line. For slot 0 as delivered, "?etspitch 0" is answered "2 2
        // 1 1".
        if (f.place == Place::Axis && axis < 0) {
            std::string text;
            for (int a = 0; a < 4; ++a)
                text += (a ? " " : "") + joined(f, valuesOf(slot->working, f, a, 0), decimals);
            return s_.emit(text);
        }
        s_.emit(joined(f, valuesOf(slot->working, f, axis, index), decimals));
    }

    // Changes either all the values given or none: every token is checked before setValues is
    // called, so a refused command leaves the memory as it was.
    void write(const Field& f, Memory& m, int axis, int index, const std::vector<std::string>& tokens) {
        if (f.place == Place::Axis && axis < 0) {
            if (tokens.size() != 4) return s_.fail(kErrArgCount);
            for (int a = 0; a < 4; ++a) {
                if (!normalized(f.kind, tokens[static_cast<std::size_t>(a)])) return s_.fail(kErrRange);
            }
            for (int a = 0; a < 4; ++a)
                setValues(m, f, a, 0, {*normalized(f.kind, tokens[static_cast<std::size_t>(a)])});
            return;
        }
        std::vector<std::string> given = tokens;
        // Starts from the present values, since the Cal Learn fields may set just one of their two
        // and the other must stay.
        std::vector<std::string> values = valuesOf(m, f, axis, index);
        std::size_t first = 0;
        // The Cal Learn positions name which of the two they set: 0, 1 or 2 for both.
        if (f.keyword == std::string("etscallrnpos") || f.keyword == std::string("etscallrnposmot")) {
            const auto mode = given.empty() ? std::nullopt : parseInteger(given[0]);
            if (!mode || *mode < 0 || *mode > 2) return s_.fail(kErrRange);
            given.erase(given.begin());
            // The mode is removed from the list and becomes the position of the first value.
            // "!etscallrnpos x 0 1 250" leaves "250" for position 1, so "0 0" becomes "0 250".
            first = *mode == 1 ? 1 : 0;
            if (given.size() != (*mode == 2 ? 2u : 1u)) return s_.fail(kErrArgCount);
        } else if (f.keyword == std::string("etspitchcomp") && !given.empty() &&
                   given.size() < static_cast<std::size_t>(f.count)) {
            // As "!pitchcomp": the values left out are 0, so "0" alone switches it off.
            given.resize(static_cast<std::size_t>(f.count), "0");
        } else if (given.size() != static_cast<std::size_t>(f.count)) {
            return s_.fail(kErrArgCount);
        }
        for (std::size_t i = 0; i < given.size(); ++i) {
            const auto v = normalized(f.kind, given[i]);
            if (!v) return s_.fail(kErrRange);
            // Changes the local copy only. The position stays below count, because the checks
            // above limit first and the number of values together.
            values[first + i] = *v;
        }
        setValues(m, f, axis, index, values);
    }

    // "!simets 1010": which slots hold a stage memory, found at once.
    void onSimEts(const Command& cmd) {
        if (cmd.args.size() != 1 || cmd.args[0].size() != 4 ||
            cmd.args[0].find_first_not_of("01") != std::string::npos)
            return s_.fail(kErrRange);
        for (std::size_t i = 0; i < 4; ++i) {
            // Sets present along with plugged, so no scan is needed and no busy time starts.
            slots_[i].plugged = slots_[i].present = cmd.args[0][i] == '1';
            // A newly plugged memory starts from its stored content. This also reloads slots that
            // were plugged in before, and drops their unsaved changes.
            if (slots_[i].present) slots_[i].working = slots_[i].stored;
        }
    }

    // "!simetsdata s corr x", "!simetsdata s table2d", "!simetsdata s loader": the memory
    // in slot s holds that data (a 1D correction of one axis, the 2D table, loader data).
    void onSimEtsData(const Command& cmd) {
        if (cmd.args.size() < 2 || cmd.args.size() > 3) return s_.fail(kErrArgCount);
        Slot* slot = slotArg(cmd, 0);
        if (slot == nullptr) return;
        const std::string& what = cmd.args[1];
        // Stays -1 when the axis is missing or longer than one letter. Only "corr" needs it; the
        // other two ignore a third argument.
        const int axis = cmd.args.size() == 3 && cmd.args[2].size() == 1 ? axisIndex(cmd.args[2][0]) : -1;
        if (what == "corr" && axis < 0) return s_.fail(kErrNoAxis);
        if (what != "corr" && what != "table2d" && what != "loader") return s_.fail(kErrRange);
        // Sets flags only, no table values. Both copies get them, so the flag queries show the
        // data at once and a later read does not remove it.
        for (Memory* m : {&slot->stored, &slot->working}) {
            if (what == "corr") m->corr1d[static_cast<std::size_t>(axis)] = true;
            if (what == "table2d") m->table2d = true;
            if (what == "loader") m->loader = true;
        }
    }

    std::array<Slot, 4> slots_{};
    // Ends the busy time of any command here, and also marks when tick() may finish a scan.
    TimePoint busyUntil_{};
    bool scanning_ = false;
    bool scanReply_ = false;
    TimePoint scanAsked_{};
};

// An object at namespace scope, so it is constructed at program start without other code having to
// name EtsArea.
const AreaRegistration registered{"ets", kRankKeywords, makeArea<EtsArea>};

}  // namespace
}  // namespace sim
