#include "files/ets_file.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/ets_image.h"
#include "core/number_input.h"
#include "files/ini_format.h"
#include "files/ini_hooks.h"
#include "files/save_error.h"
#include "platform/codepage.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

// ---- Key tables -------------------------------------------------------------------------
// A key's value format follows from its field: doubles are decimals, whole numbers are
// written as such and read rounded, narrow ones keeping their low bits.

template <class R>
using Field = std::variant<double R::*, std::int32_t R::*, std::uint32_t R::*, std::uint16_t R::*,
                           std::uint8_t R::*, std::int8_t R::*>;

template <class R>
struct Key {
    const char* name;
    Field<R> field;
    bool flag = false;  // written as 1 when nonzero
};

#define K(Record, name) \
    { #name, &Record::name }

using A = EtsAxisData;
// The axis keys that take their field as it is, in the writer's order; the assignment
// words and "EncTTL" are written and read apart.
const Key<A> kAxisHead[] = {K(A, Apply)};
const Key<A> kAxisBody[] = {K(A, MotorSteps),  K(A, MotorTable),  K(A, PitchDefault),  K(A, PitchTolerance),
                            K(A, GearDefault), K(A, CurDefault),  K(A, CurMax),        K(A, VelMax),
                            K(A, AccelMax),    K(A, AxisDir),     K(A, Sw0Type),       K(A, Sw0Active),
                            K(A, Sw0Polarity), K(A, SwRefType),   K(A, SwRefActive),   K(A, SwRefPolarity),
                            K(A, SwEndType),   K(A, SwEndActive), K(A, SwEndPolarity), K(A, SwDirection)};
const Key<A> kAxisTail[] = {K(A, EncType),       K(A, EncPeriod),     K(A, BackLash),     K(A, AngleCorr),
                            K(A, HdiDir),        K(A, AxLen),         K(A, LockPos),      K(A, JerkMax),
                            K(A, CalibOffset),   K(A, RmOffset),      K(A, PosShift),     K(A, CalDir),
                            K(A, RefDir),        K(A, MotCPA),        K(A, MotCPB),       K(A, MotCPC),
                            K(A, MotCPS),        K(A, MotCR),         K(A, CalLrnPos0),   K(A, CalLrnPos1),
                            K(A, CalLrnPosMot0), K(A, CalLrnPosMot1), K(A, EncRef),       K(A, EncDir),
                            K(A, PitchComp_Lin), K(A, PitchComp_Amp), K(A, PitchComp_Ph), K(A, PitchComp_GA),
                            K(A, PitchComp_GP),  K(A, EncRes),        K(A, EncForm),      K(A, EncFreq),
                            K(A, EncTout),       K(A, EncAck),        K(A, SsiShift),     K(A, StopDist)};

using D = EtsDescriptorAxis;
const Key<D> kDescriptorKeys[] = {
    K(D, Vel0),       K(D, Vel1),       K(D, Vel2),       K(D, Accel0),    K(D, Accel1),    K(D, Accel2),
    K(D, StopAccel0), K(D, StopAccel1), K(D, StopAccel2), K(D, Twi0),      K(D, Twi1),      K(D, Twi2),
    K(D, CtrD0),      K(D, CtrD1),      K(D, CtrD2),      K(D, HwStartup), K(D, AxisMode),  K(D, VelAccel),
    K(D, HwFactor),   K(D, HwFactorB),  K(D, TbFactor),   K(D, JoyVel),    K(D, KeySpeed0), K(D, KeySpeed1)};

using B = EtsBrakeData;
const Key<B> kBrakeKeys[] = {{"AssignBrake", &B::AssignBrake, true},
                             K(B, BrakeX),
                             K(B, BrakeY),
                             K(B, BrakeZ),
                             K(B, BrakeA),
                             K(B, BrakeDelay),
                             K(B, Vbrake1),
                             K(B, Vbrake2)};

using W = EtsWheelData;
const Key<W> kWheelHead[] = {{"AssignWheel", &W::AssignWheel, true},
                             K(W, WheelType),
                             K(W, WheelAxis),
                             K(W, WheelNumPos),
                             K(W, WheelSwivelLim),
                             K(W, WheelTeethMot),
                             K(W, WheelTeethWheel)};
// After the four flag keys.
const Key<W> kWheelBody[] = {K(W, WheelMotSteps),  K(W, WheelMotCur),  K(W, WheelCurReduction),
                             K(W, WheelMotCPA),    K(W, WheelMotCPB),  K(W, WheelEncLines),
                             K(W, WheelEncMount),  K(W, WheelEncType), K(W, WheelCtrSM),
                             K(W, WheelCtrS),      K(W, WheelTwi),     K(W, WheelCtrD),
                             K(W, WheelCtrF1),     K(W, WheelCtrF2),   K(W, WheelVel),
                             K(W, WheelCalVel1),   K(W, WheelCalVel2), K(W, WheelAccel),
                             K(W, WheelStopAccel), K(W, WheelJerk),    K(W, WheelPosShift)};

#undef K

// The wheel's flag keys: a bit of WheelFlags each.
struct FlagKey {
    const char* name;
    std::uint8_t bit;
};
const FlagKey kWheelFlagKeys[] = {{"WheelAccelFunc", kWheelAccelFunc}, {"WheelInstantCL", kWheelInstantCL}};

constexpr std::size_t kLinePiece = 127;  // longest piece of a line one read takes
constexpr std::size_t kKeyValueChars = 63;
constexpr const char* kAxisLetters = "XYZA";

std::string WholeText(double value) {
    return IniNumberText(value, 1);
}

template <class R>
std::string ValueText(const R& record, const Key<R>& key) {
    return std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, double>) {
                return IniNumberText(record.*member, 0);
            } else {
                return WholeText(key.flag ? (record.*member != 0 ? 1.0 : 0.0)
                                          : static_cast<double>(record.*member));
            }
        },
        key.field);
}

// The field takes the value when it is a number within the field's range (whole numbers
// rounded half up); else the field is left alone and the refusal says why, naming where.
template <class R>
FileRefusal SetValue(R& record, const Key<R>& key, const std::string& value, const std::string& where) {
    return std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, double>) {
                const std::optional<double> real = FileRealNumber(value);
                if (!real) return FileRefusal::Real(where, value);
                record.*member = *real;
            } else {
                constexpr std::int64_t low = std::numeric_limits<T>::min();
                constexpr std::int64_t high = std::numeric_limits<T>::max();
                const std::optional<std::int64_t> whole = FileWholeNumber(value, low, high);
                if (!whole) return FileRefusal::Whole(where, value, low, high);
                record.*member = static_cast<T>(*whole);
            }
            return FileRefusal{};
        },
        key.field);
}

template <class R, std::size_t N>
void WriteKeys(IniOut& out, const R& record, const Key<R> (&keys)[N]) {
    for (const Key<R>& key : keys) out.keyValue(key.name, ValueText(record, key));
}

const char* const kSectionNames[] = {"[ETS]", "[ETS_OPTION1]", "[ETS_BRAKE]", "[ETS_WHEEL]",
                                     "[ETS_XY_PIEZO]"};

// Where a key stands, for a refusal: its section and, in an axis block, the axis.
std::string Where(const EtsReadState& state, const std::string& key) {
    std::string where = state.section >= 1 && state.section <= 5 ? kSectionNames[state.section - 1] : "";
    if ((state.section == 1 || state.section == 2) && state.axis >= 0)
        where += std::string(" ") + kAxisLetters[state.axis];
    return where + " " + key;
}

void Refuse(EtsReadState& state, FileRefusal refusal) {
    if (!state.refusal) state.refusal = std::move(refusal);
}

// True when the key is one of the table's; its field then takes the value, or the state
// notes the refusal.
template <class R, std::size_t N>
bool ReadKey(R& record, const Key<R> (&keys)[N], const std::string& name, const std::string& value,
             EtsReadState& state) {
    for (const Key<R>& key : keys) {
        if (name != key.name) continue;
        if (FileRefusal refused = SetValue(record, key, value, Where(state, name)))
            Refuse(state, std::move(refused));
        return true;
    }
    return false;
}

// A whole number of the 32-bit range, or nothing and the refusal noted.
std::optional<std::int32_t> WholeValue(const std::string& key, const std::string& value,
                                       EtsReadState& state) {
    const std::optional<std::int64_t> whole = FileInt32(value);
    if (!whole) {
        Refuse(state, FileRefusal::Whole(Where(state, key), value, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()));
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*whole);
}

std::optional<double> RealValue(const std::string& key, const std::string& value, EtsReadState& state) {
    const std::optional<double> real = FileRealNumber(value);
    if (!real) Refuse(state, FileRefusal::Real(Where(state, key), value));
    return real;
}

std::optional<std::uint32_t> HexValue(const std::string& key, const std::string& value, std::uint32_t high,
                                      EtsReadState& state) {
    const std::optional<std::uint32_t> hex = FileHexNumber(value, high);
    if (!hex) Refuse(state, FileRefusal::Hex(Where(state, key), value, high));
    return hex;
}

int WheelRefMode(std::uint8_t flags) {
    for (int mode = 1; mode <= 4; ++mode) {
        if (flags & kWheelRefBits[mode - 1]) return mode;
    }
    return 0;
}

std::string PiezoKey(char table, int n) {
    return std::string("PiezoData") + table + std::to_string(n);
}

std::string WheelPosCorrKey(int n) {
    return "WheelPosCorr" + std::to_string(n);
}

// ---- Writer ------------------------------------------------------------------------------

double FirmwareVersion() {
    return g_IniHooks.firmwareVersion ? g_IniHooks.firmwareVersion() : 0.0;
}

bool WheelSection() {
    return g_IniHooks.etsWheelData && g_IniHooks.etsWheelData();
}

void WriteAxis(IniOut& out, EtsAxisData& axis, int index) {
    constexpr std::uint32_t kBit15 = 0x8000, kBit16 = 0x10000;
    if (FirmwareVersion() > 1.402 && (axis.AssignWord() & kBit15))
        axis.SetAssignWord((axis.AssignWord() & ~kBit15) | kBit16);
    out.line(std::string("CurrentAxis=") + kAxisLetters[index]);
    WriteKeys(out, axis, kAxisHead);
    WriteIniHex(&out, "AssignBits", axis.AssignBits, 4);
    WriteIniHex(&out, "AssignBitsExt", axis.AssignBitsExt, 4);
    WriteIniHex(&out, "AssignBitsAux", axis.AssignBitsAux, 4);
    WriteKeys(out, axis, kAxisBody);
    out.keyValue("EncTTL", WholeText(axis.EncType == 1 ? 1 : 0));
    WriteKeys(out, axis, kAxisTail);
    out.line("");
}

void WriteOptionSection(IniOut& out, int slot) {
    const EtsOptionUse& use = g_EtsImage.OptionUse[slot];
    const std::int32_t flags[3] = {use.UseX, use.UseY, use.UseZ};
    out.line("[ETS_OPTION1]");
    out.keyValue("Use", WholeText(use.UseX != 0 && use.UseY != 0 ? 1 : 0));
    out.keyValue("UseX", WholeText(use.UseX));
    out.keyValue("UseY", WholeText(use.UseY));
    out.keyValue("UseZ", WholeText(use.UseZ));
    out.line("");
    for (int axis = 0; axis < 3; ++axis) {
        if (flags[axis] == 0) continue;
        out.line(std::string("CurrentAxis=") + kAxisLetters[axis]);
        WriteKeys(out, g_EtsImage.Descriptor[slot][axis], kDescriptorKeys);
        out.line("");
    }
}

void WriteWheelSection(IniOut& out, const EtsWheelData& wheel) {
    out.line("");
    out.line("[ETS_WHEEL]");
    WriteKeys(out, wheel, kWheelHead);
    out.keyValue("WheelDir", WholeText(wheel.WheelFlags & kWheelDir ? 1 : 0));
    out.keyValue("WheelRef", WholeText(WheelRefMode(wheel.WheelFlags)));
    for (const FlagKey& key : kWheelFlagKeys)
        out.keyValue(key.name, WholeText(wheel.WheelFlags & key.bit ? 1 : 0));
    // The wheel's position corrections come last, after its jerk and position shift.
    WriteKeys(out, wheel, kWheelBody);
    for (int n = 1; n <= 8; ++n)
        out.keyValue(WheelPosCorrKey(n), IniNumberText(wheel.WheelPosCorr[n - 1], 0));
}

void WritePiezoSection(IniOut& out, int slot) {
    const EtsPiezoData& piezo = g_EtsImage.Piezo[slot];
    out.line("");
    out.line("[ETS_XY_PIEZO]");
    out.keyValue("AssignPiezoData", WholeText(g_EtsImage.Header[slot].ExtParStructFlags[0]));
    for (int n = 1; n <= 16; ++n) WriteIniHex(&out, PiezoKey('X', n), piezo.PiezoDataX[n - 1], 8);
    for (int n = 1; n <= 16; ++n) WriteIniHex(&out, PiezoKey('Y', n), piezo.PiezoDataY[n - 1], 8);
}

IniOut EtsFileOut(int slot) {
    const EtsSlotHeader& header = g_EtsImage.Header[slot];
    IniOut out;
    out.keyValue("FileVersion", "2.24");
    const std::string& serial = header.StageSN.str();
    if (!serial.empty() && serial[0] >= '0' && serial[0] <= '9') out.keyValue("ReadFromSN", serial);
    out.line("");
    out.line("[ETS]");
    out.keyValue("PartName", header.PartName.str());
    out.keyValue("PartNo", header.PartNo.str());
    out.line("");
    out.keyValue("WriteUserData", WholeText(WriteUserData));
    out.line("");
    for (int axis = 0; axis < 4; ++axis) WriteAxis(out, g_EtsImage.Axis[slot][axis], axis);
    WriteOptionSection(out, slot);
    out.line("[ETS_BRAKE]");
    WriteKeys(out, g_EtsImage.Brake[slot], kBrakeKeys);
    if (WheelSection()) WriteWheelSection(out, g_EtsImage.Wheel[slot]);
    WritePiezoSection(out, slot);
    return out;
}

// ---- Reader ------------------------------------------------------------------------------

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kEtsSlotCount;
}

int AxisOf(const std::string& value) {
    for (int axis = 0; axis < 4; ++axis) {
        if (value[0] == kAxisLetters[axis]) return axis;
    }
    return -1;
}

// A header line sets the section; true when the key was one.
bool SectionHeader(const std::string& key, EtsReadState& state) {
    if (!IniContains(key, "[")) return false;
    state.keys.clear();
    for (int i = 0; i < 5; ++i) {
        if (!IniContains(key, kSectionNames[i])) continue;
        state.section = i + 1;
        state.axis = -1;
        ++state.sections;
        state.sectionsMet |= 1 << (i + 1);
        return true;
    }
    state.section = 0;
    return true;
}

// "AssignBits" sets the whole word, so it takes 32 bits; the two others 16.
void ReadAssignment(EtsAxisData& axis, const std::string& key, const std::string& value,
                    EtsReadState& state) {
    const std::optional<std::uint32_t> bits =
        HexValue(key, value, key == "AssignBits" ? 0xFFFFFFFFu : 0xFFFFu, state);
    if (!bits) return;
    if (key == "AssignBits") {
        axis.SetAssignWord(*bits);
    } else if (key == "AssignBitsExt") {
        axis.SetAssignWord(axis.AssignWord() | (*bits << 16));
    } else {
        axis.AssignBitsAux = static_cast<std::uint16_t>(*bits);
    }
}

// Files of older writers carry the backlash assignment in bit 15; the angle-correction
// and backlash assignments are taken from a file only when the user asked for that.
void AdjustAssignment(EtsAxisData& axis) {
    std::uint32_t word = axis.AssignWord();
    if (word & 0x8000) word = (word & ~0x8000u) | 0x10000u;
    if (g_ReadBacklashAngleCorr == 0) word &= ~0x30000u;
    axis.SetAssignWord(word);
}

void ReadEtsSection(const std::string& key, const std::string& value, EtsReadState& state, int slot) {
    EtsSlotHeader& header = g_EtsImage.Header[slot];
    if (key == "CurrentAxis") {
        state.axis = AxisOf(value);
        if (state.axis >= 0) state.axisBlocks |= 1 << state.axis;
    } else if (key == "PartName") {
        header.PartName = value;
    } else if (key == "PartNo") {
        header.PartNo = value;
    } else if (key == "WriteUserData") {
        if (const auto whole = WholeValue(key, value, state)) WriteUserData = *whole;
    } else if (state.axis >= 0) {
        EtsAxisData& axis = g_EtsImage.Axis[slot][state.axis];
        if (ReadKey(axis, kAxisHead, key, value, state)) return;
        if (key == "AssignBits" || key == "AssignBitsExt" || key == "AssignBitsAux")
            return ReadAssignment(axis, key, value, state);
        AdjustAssignment(axis);
        if (key == "EncTTL") {
            const auto whole = WholeValue(key, value, state);
            if (!whole) return;
            if (*whole == 1) {
                axis.EncType = 1;
            } else if (axis.EncType == 1) {
                axis.EncType = 0;
            }
            return;
        }
        if (!ReadKey(axis, kAxisBody, key, value, state)) ReadKey(axis, kAxisTail, key, value, state);
    }
}

void ReadOptionSection(const std::string& key, const std::string& value, EtsReadState& state, int slot) {
    EtsOptionUse& use = g_EtsImage.OptionUse[slot];
    if (key == "CurrentAxis") {
        state.axis = AxisOf(value);
    } else if (key == "Use") {
        if (const auto whole = WholeValue(key, value, state)) {
            use.UseX = use.UseY = *whole;
            use.UseZ = 0;
        }
    } else if (key == "UseX" || key == "UseY" || key == "UseZ") {
        std::int32_t& flag = key == "UseX" ? use.UseX : key == "UseY" ? use.UseY : use.UseZ;
        if (const auto whole = WholeValue(key, value, state)) flag = *whole;
    } else if (state.axis >= 0) {
        ReadKey(g_EtsImage.Descriptor[slot][state.axis], kDescriptorKeys, key, value, state);
    }
}

void SetFlagBit(std::uint8_t& flags, std::uint8_t bit, bool on) {
    flags = static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit);
}

void ReadWheelSection(const std::string& key, const std::string& value, EtsReadState& state, int slot) {
    EtsWheelData& wheel = g_EtsImage.Wheel[slot];
    if (ReadKey(wheel, kWheelHead, key, value, state) || ReadKey(wheel, kWheelBody, key, value, state))
        return;
    if (key == "WheelDir") {
        if (const auto on = WholeValue(key, value, state)) SetFlagBit(wheel.WheelFlags, kWheelDir, *on != 0);
        return;
    }
    for (const FlagKey& flag : kWheelFlagKeys) {
        if (key != flag.name) continue;
        if (const auto on = WholeValue(key, value, state)) SetFlagBit(wheel.WheelFlags, flag.bit, *on != 0);
        return;
    }
    if (key == "WheelRef") {
        const auto mode = WholeValue(key, value, state);
        if (!mode) return;
        for (std::uint8_t bit : kWheelRefBits) SetFlagBit(wheel.WheelFlags, bit, false);
        if (*mode >= 1 && *mode <= 4) SetFlagBit(wheel.WheelFlags, kWheelRefBits[*mode - 1], true);
        return;
    }
    for (int n = 1; n <= 8; ++n) {
        if (key != WheelPosCorrKey(n)) continue;
        if (const auto real = RealValue(key, value, state)) wheel.WheelPosCorr[n - 1] = *real;
    }
}

void ReadPiezoSection(const std::string& key, const std::string& value, EtsReadState& state, int slot) {
    if (key == "AssignPiezoData") {
        if (const auto whole = WholeValue(key, value, state))
            g_EtsImage.Header[slot].ExtParStructFlags[0] = *whole;
        return;
    }
    EtsPiezoData& piezo = g_EtsImage.Piezo[slot];
    for (int n = 1; n <= 16; ++n) {
        std::uint32_t* field = key == PiezoKey('X', n)   ? &piezo.PiezoDataX[n - 1]
                               : key == PiezoKey('Y', n) ? &piezo.PiezoDataY[n - 1]
                                                         : nullptr;
        if (field == nullptr) continue;
        if (const auto hex = HexValue(key, value, 0xFFFFFFFFu, state)) *field = *hex;
    }
}

// The keys the writer writes into a section, for a file that ends in it.
std::vector<std::string> SectionKeys(int section) {
    std::vector<std::string> keys;
    const auto add = [&keys](const auto& table) {
        for (const auto& key : table) keys.push_back(key.name);
    };
    if (section == 3) add(kBrakeKeys);
    if (section == 4) {
        add(kWheelHead);
        keys.insert(keys.end(), {"WheelDir", "WheelRef"});
        add(kWheelFlagKeys);
        add(kWheelBody);
        for (int n = 1; n <= 8; ++n) keys.push_back(WheelPosCorrKey(n));
    }
    if (section == 5) {
        keys.push_back("AssignPiezoData");
        for (char table : {'X', 'Y'}) {
            for (int n = 1; n <= 16; ++n) keys.push_back(PiezoKey(table, n));
        }
    }
    return keys;
}

// The file's lines as the reader takes them: at most 127 bytes at a time, so that the
// rest of a longer line counts as a line of its own.
std::vector<std::string> LinePieces(const std::string& bytes) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        end = std::min(end, start + kLinePiece);
        pieces.push_back(cp1252::lineFromFile(std::string_view(bytes).substr(start, end - start)));
        start = end;
    }
    return pieces;
}

// Everything of a slot that reading a file changes.
struct SlotRecords {
    EtsSlotHeader header;
    EtsOptionUse use;
    EtsAxisData axis[4];
    EtsDescriptorAxis descriptor[4];
    EtsBrakeData brake;
    EtsWheelData wheel;
    EtsPiezoData piezo;
    int writeUserData;

    static SlotRecords Of(int slot) {
        SlotRecords r{
            g_EtsImage.Header[slot], g_EtsImage.OptionUse[slot], {},           {}, g_EtsImage.Brake[slot],
            g_EtsImage.Wheel[slot],  g_EtsImage.Piezo[slot],     WriteUserData};
        std::copy(std::begin(g_EtsImage.Axis[slot]), std::end(g_EtsImage.Axis[slot]), r.axis);
        std::copy(std::begin(g_EtsImage.Descriptor[slot]), std::end(g_EtsImage.Descriptor[slot]),
                  r.descriptor);
        return r;
    }
    void RestoreTo(int slot) const {
        g_EtsImage.Header[slot] = header;
        g_EtsImage.OptionUse[slot] = use;
        std::copy(std::begin(axis), std::end(axis), g_EtsImage.Axis[slot]);
        std::copy(std::begin(descriptor), std::end(descriptor), g_EtsImage.Descriptor[slot]);
        g_EtsImage.Brake[slot] = brake;
        g_EtsImage.Wheel[slot] = wheel;
        g_EtsImage.Piezo[slot] = piezo;
        WriteUserData = writeUserData;
    }
};

std::string WithEtsExtension(std::string path) {
    if (std::filesystem::path(path).extension().empty()) path += ".ets";
    return path;
}

ui::FileRequest EtsFileRequest(bool save) {
    ui::FileRequest request;
    request.save = save;
    request.title = g_TextEts[save ? 35 : 34];
    request.filter = "ETS files (*.ets) |*.ets|All files (*.*) |*.*||";
    request.promptOverwrite = save;
    return request;
}

}  // namespace

std::string EtsFileText(int slot) {
    return ValidSlot(slot) ? EtsFileOut(slot).text() : std::string();
}

int WriteEtsFileChecked(const std::string& path, int slot) {
    if (!ValidSlot(slot)) return EINVAL;
    return EtsFileOut(slot).save(path);
}

bool WriteEtsFile(const std::string& path, int slot) {
    return WriteEtsFileChecked(path, slot) == 0;
}

void ParseEtsLine(const std::string& key, const std::string& value, EtsReadState& state, int slot) {
    if (!ValidSlot(slot) || key.empty() || SectionHeader(key, state) || value.empty()) return;
    state.keys.insert(key);
    switch (state.section) {
        case 1:
            return ReadEtsSection(key, value, state, slot);
        case 2:
            return ReadOptionSection(key, value, state, slot);
        case 3:
            ReadKey(g_EtsImage.Brake[slot], kBrakeKeys, key, value, state);
            return;
        case 4:
            return ReadWheelSection(key, value, state, slot);
        case 5:
            return ReadPiezoSection(key, value, state, slot);
        default:
            return;
    }
}

EtsReadState ReadEtsText(const std::string& bytes, int slot) {
    EtsReadState state;
    if (!ValidSlot(slot)) return state;
    ResetEtsSlot(slot);
    ResetEtsOptionData(slot);
    ResetEtsPiezoData(slot);
    for (const std::string& piece : LinePieces(bytes)) {
        const IniLine line = ParseIniLine(piece);
        ParseEtsLine(line.key, cp1252::truncateChars(line.value, kKeyValueChars), state, slot);
    }
    return state;
}

FileRefusal EtsReadState::Missing() const {
    for (int axis = 0; axis < 4; ++axis) {
        if ((axisBlocks & (1 << axis)) == 0)
            return FileRefusal::Key("[ETS]", std::string("CurrentAxis=") + kAxisLetters[axis]);
    }
    for (int section : {2, 3}) {
        if ((sectionsMet & (1 << section)) == 0) return FileRefusal::Section(kSectionNames[section - 1]);
    }
    for (const std::string& key : SectionKeys(section)) {
        if (keys.count(key) == 0) return FileRefusal::Key(kSectionNames[section - 1], key);
    }
    return {};
}

int ReadEtsFile(const std::string& path, int slot, FileRefusal* refusal) {
    if (refusal != nullptr) *refusal = {};
    std::string bytes;
    if (!ValidSlot(slot) || !ReadIniBytes(path, bytes)) return 0;
    const SlotRecords before = SlotRecords::Of(slot);
    const EtsReadState state = ReadEtsText(bytes, slot);
    if (state.sections > 0) {
        FileRefusal found = state.refusal ? state.refusal : state.Missing();
        if (!found) return 1;
        if (refusal != nullptr) *refusal = std::move(found);
    }
    // Not a stage-memory file, a cut one or one with a value that is no number: the slot
    // keeps what it held.
    before.RestoreTo(slot);
    return 0;
}

int OpenEtsFileDialog(int slot) {
    const auto path = ui::prompter().fileDialog(EtsFileRequest(false));
    if (!path) return 1;
    FileRefusal refusal;
    const int read = ReadEtsFile(WithEtsExtension(*path), slot, &refusal);
    ReportFileRefusal(refusal, WithEtsExtension(*path));
    return read;
}

int SaveEtsFileDialog(int slot) {
    const auto path = ui::prompter().fileDialog(EtsFileRequest(true));
    if (!path) return 1;
    const int error = WriteEtsFileChecked(WithEtsExtension(*path), slot);
    if (error == 0) return 1;
    ShowSaveError(error, std::string());
    return 0;
}
