/*
 * Turns the .ets format into a table of rows, each holding a key's name, section, range and a pair
 * of accessors, so that code working on the file can loop over rows instead of naming fields.
 * EtsKeys builds the table through MakeKeys on its first call, and the order in which the Add
 * functions push rows is the order of the keys in the file. FindEtsKey looks up the same rows by
 * name. The accessors work on an EtsFileRecords, a detached copy of one slot: Of fills it from
 * g_EtsImage, and what a setter changes reaches the image only through StoreIn.
 */
#include "files/ets_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace {

// Numeric values travel as double whatever the type of their field, which lets all rows share one
// get and set signature. A double holds each 32-bit integer, signed or unsigned, exactly, so these
// bounds and the values between them lose nothing.
constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

using R = EtsFileRecords;

// The range of a key's value and the width that gives it.
struct Range {
    KeyType type;
    int width;
    // Both ends belong to the range: List(4) takes 0 and 4.
    double low;
    double high;
};

// Whole numbers the controller's commands carry as a signed "%d".
constexpr Range kInt{KeyType::Whole, 32, kInt32Min, kInt32Max};
// Counts, steps and times: 0 or more.
constexpr Range kCount{KeyType::Whole, 32, 0, kInt32Max};
// Check boxes, on or off.
constexpr Range kFlag{KeyType::Whole, 1, 0, 1};

// One of the first n + 1 entries of a list (0 to n).
constexpr Range List(int n) {
    return {KeyType::Whole, 32, 0, static_cast<double>(n)};
}
// An unsigned field of bits bits.
constexpr Range Bits(int bits) {
    // Bits(8) gives (1 << 8) - 1 = 255 and Bits(16) gives 65535. bits must stay below 32, the
    // width of the shifted unsigned.
    return {KeyType::Whole, bits, 0, static_cast<double>((1u << bits) - 1)};
}
// A real the command sends with decimals digits behind the point; a size (a velocity, an
// acceleration, a time) is 0 or more.
Range Real(int decimals) {
    return {KeyType::Real, decimals, -LargestSentWith(decimals), LargestSentWith(decimals)};
}
Range Size(int decimals) {
    return {KeyType::Real, decimals, 0, LargestSentWith(decimals)};
}
// A real within low to high, sent with decimals digits.
Range Between(int decimals, double low, double high) {
    return {KeyType::Real, decimals, low, high};
}
// Motor currents: the controller allows at most 10 A ("?maxcur").
const Range kCurrent = Between(2, 0, 10);
// digits is the width the writer uses and does not limit the value; high does. AssignBits, for
// one, has four digits but a range up to 0xFFFFFFFF.
Range Hex(int digits, double high) {
    return {KeyType::Hex, digits, 0, high};
}

// The common start of the rows: name, place and range. The accessors stay empty and the marks
// (assignment, assignsSection, blankBefore) keep their defaults, so the caller has to fill in what
// its key needs. Calling an accessor left empty throws std::bad_function_call.
EtsKey Row(std::string name, EtsSection section, bool axisBlock, const Range& range) {
    EtsKey key;
    key.name = std::move(name);
    key.section = section;
    key.axisBlock = axisBlock;
    key.type = range.type;
    key.width = range.width;
    key.low = range.low;
    key.high = range.high;
    return key;
}

// Integers take the way over int64 because converting a negative or too large double straight to a
// narrower type is undefined. -1.0 becomes -1 and then the field's type, and 4294967295.0 reaches
// a 32-bit unsigned field whole. A fraction is cut off, not rounded.
template <class T>
T Cast(double value) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        return static_cast<T>(static_cast<std::int64_t>(value));
    }
}

// A key that is a field of a record as it stands: record picks the record of the axis.
template <class Record, class T, class Pick>
EtsKey Field(std::string name, EtsSection section, bool axisBlock, T Record::*member, const Range& range,
             Pick record) {
    // The accessors outlive this call, so member and record are captured by value. record is a
    // generic lambda that takes const and mutable records alike, and it returns a reference, so
    // that set writes into the records themselves and not into a copy.
    EtsKey key = Row(std::move(name), section, axisBlock, range);
    key.get = [member, record](const R& r, int axis) { return static_cast<double>(record(r, axis).*member); };
    key.set = [member, record](R& r, int axis, double value) { record(r, axis).*member = Cast<T>(value); };
    return key;
}

// A row of the [ETS] axis blocks: its accessors take the axis number, 0 to 3, as an index into
// Axis.
template <class T>
EtsKey AxisKey(std::string name, T EtsAxisData::*member, const Range& range) {
    return Field(
        std::move(name), EtsSection::Ets, true, member, range,
        [](auto& r, int axis) -> auto& { return r.Axis[axis]; });
}
// The same for the axis blocks of [ETS_OPTION1], with the axis indexing Descriptor.
template <class T>
EtsKey DescriptorKey(std::string name, T EtsDescriptorAxis::*member, const Range& range) {
    return Field(
        std::move(name), EtsSection::Option, true, member, range,
        [](auto& r, int axis) -> auto& { return r.Descriptor[axis]; });
}
// The brake has one record per slot, so the row stands outside the axis blocks and its accessors
// ignore the axis.
template <class T>
EtsKey BrakeKey(std::string name, T EtsBrakeData::*member, const Range& range) {
    return Field(
        std::move(name), EtsSection::Brake, false, member, range,
        [](auto& r, int) -> auto& { return r.Brake; });
}
// As with the brake, one record per slot, and the axis is ignored.
template <class T>
EtsKey WheelKey(std::string name, T EtsWheelData::*member, const Range& range) {
    return Field(
        std::move(name), EtsSection::Wheel, false, member, range,
        [](auto& r, int) -> auto& { return r.Wheel; });
}

// A key written as 1 when its field is nonzero, read as the number it gives (0 or 1).
template <class T, class Pick>
EtsKey Assigned(EtsKey key, T member, Pick record) {
    // Only get is replaced; set stays the one the key was built with. A field holding 5 is written
    // as 1, which lies within the flag's range, and reads back as 1.
    key.get = [member, record](const R& r, int axis) { return record(r, axis).*member != 0 ? 1.0 : 0.0; };
    return key;
}

// A bit of the wheel's flags.
EtsKey WheelFlag(std::string name, std::uint8_t bit) {
    // Several keys share the byte WheelFlags, so set changes its own bit and leaves the others:
    // with flags 0x05 and bit 0x04, off gives 0x01 and on gives 0x05 again.
    EtsKey key = Row(std::move(name), EtsSection::Wheel, false, kFlag);
    key.get = [bit](const R& r, int) { return (r.Wheel.WheelFlags & bit) != 0 ? 1.0 : 0.0; };
    key.set = [bit](R& r, int, double on) {
        r.Wheel.WheelFlags =
            static_cast<std::uint8_t>(on != 0 ? r.Wheel.WheelFlags | bit : r.Wheel.WheelFlags & ~bit);
    };
    return key;
}

// The number of the first reference bit that is set, 1 to 4, or 0 when none is. With several bits
// set the lowest mode wins, so reading the written value back leaves that one bit alone.
int WheelRefMode(std::uint8_t flags) {
    for (int mode = 1; mode <= 4; ++mode) {
        if (flags & kWheelRefBits[mode - 1]) return mode;
    }
    return 0;
}

// The keys of one axis block in [ETS]. Moving a row here moves the key in the written file, and
// some rows depend on an earlier one: AssignBitsExt adds to the word AssignBits has set, and
// EncType overrides EncTTL.
void AddAxisKeys(std::vector<EtsKey>& keys) {
    const auto add = [&keys](EtsKey key) { keys.push_back(std::move(key)); };
    add(AxisKey("Apply", &EtsAxisData::Apply, kFlag));
    // "AssignBits" sets the whole word: an upper half of its value is taken too.
    EtsKey bits = Row("AssignBits", EtsSection::Ets, true, Hex(4, 0xFFFFFFFFu));
    bits.assignment = true;
    bits.get = [](const R& r, int a) { return static_cast<double>(r.Axis[a].AssignBits); };
    // The cast goes straight to unsigned, which is defined here because the row's range starts at
    // 0. SetAssignWord replaces the word, so bits of an earlier value do not survive.
    bits.set = [](R& r, int a, double v) { r.Axis[a].SetAssignWord(static_cast<std::uint32_t>(v)); };
    add(bits);
    EtsKey ext = Row("AssignBitsExt", EtsSection::Ets, true, Hex(4, 0xFFFF));
    ext.assignment = true;
    ext.get = [](const R& r, int a) { return static_cast<double>(r.Axis[a].AssignBitsExt); };
    // Adds the upper half to the word already there. With the word at 0x00001234 a value of 0x0001
    // sets 0x00011234. Since this is an OR, it cannot clear an upper bit that AssignBits brought
    // along, and an AssignBits set afterwards would replace the result.
    ext.set = [](R& r, int a, double v) {
        EtsAxisData& axis = r.Axis[a];
        axis.SetAssignWord(axis.AssignWord() | (static_cast<std::uint32_t>(v) << 16));
    };
    add(ext);
    // A plain field with its own accessors, not a part of the word the two rows above build, but
    // marked as an assignment word like them.
    EtsKey aux = AxisKey("AssignBitsAux", &EtsAxisData::AssignBitsAux, Hex(4, 0xFFFF));
    aux.assignment = true;
    add(aux);
    add(AxisKey("MotorSteps", &EtsAxisData::MotorSteps, kCount));
    add(AxisKey("MotorTable", &EtsAxisData::MotorTable, kInt));
    add(AxisKey("PitchDefault", &EtsAxisData::PitchDefault, Real(12)));
    add(AxisKey("PitchTolerance", &EtsAxisData::PitchTolerance, Real(12)));
    add(AxisKey("GearDefault", &EtsAxisData::GearDefault, Real(6)));
    add(AxisKey("CurDefault", &EtsAxisData::CurDefault, kCurrent));
    add(AxisKey("CurMax", &EtsAxisData::CurMax, kCurrent));
    // Limits of speed and acceleration are sizes, so a negative value is out of range, while the
    // pitch and gear values above may carry a sign.
    add(AxisKey("VelMax", &EtsAxisData::VelMax, Size(3)));
    add(AxisKey("AccelMax", &EtsAxisData::AccelMax, Size(2)));
    add(AxisKey("AxisDir", &EtsAxisData::AxisDir, kFlag));
    // The switches of the editor's lists: active, type and polarity each on or off.
    add(AxisKey("Sw0Type", &EtsAxisData::Sw0Type, kFlag));
    add(AxisKey("Sw0Active", &EtsAxisData::Sw0Active, kFlag));
    add(AxisKey("Sw0Polarity", &EtsAxisData::Sw0Polarity, kFlag));
    add(AxisKey("SwRefType", &EtsAxisData::SwRefType, kFlag));
    add(AxisKey("SwRefActive", &EtsAxisData::SwRefActive, kFlag));
    add(AxisKey("SwRefPolarity", &EtsAxisData::SwRefPolarity, kFlag));
    add(AxisKey("SwEndType", &EtsAxisData::SwEndType, kFlag));
    add(AxisKey("SwEndActive", &EtsAxisData::SwEndActive, kFlag));
    add(AxisKey("SwEndPolarity", &EtsAxisData::SwEndPolarity, kFlag));
    add(AxisKey("SwDirection", &EtsAxisData::SwDirection, kFlag));
    // The older form of the encoder type: 1 is TTL; the "EncType" behind it decides.
    EtsKey ttl = Row("EncTTL", EtsSection::Ets, true, kFlag);
    // Only type 1 counts as TTL. A type of 3 is written as EncTTL 0, and its number is carried by
    // EncType alone.
    ttl.get = [](const R& r, int a) { return r.Axis[a].EncType == 1 ? 1.0 : 0.0; };
    // 0 says no more than "not TTL", so it resets the type only if that was 1: a type of 3 stays
    // 3, a type of 1 becomes 0. The EncType row has to follow, or this coarser value would
    // overwrite the exact one.
    ttl.set = [](R& r, int a, double v) {
        std::int32_t& type = r.Axis[a].EncType;
        if (v == 1) {
            type = 1;
        } else if (type == 1) {
            type = 0;
        }
    };
    add(ttl);
    add(AxisKey("EncType", &EtsAxisData::EncType, List(6)));
    add(AxisKey("EncPeriod", &EtsAxisData::EncPeriod, Size(12)));
    add(AxisKey("BackLash", &EtsAxisData::BackLash, Real(1)));
    add(AxisKey("AngleCorr", &EtsAxisData::AngleCorr, Real(1)));
    add(AxisKey("HdiDir", &EtsAxisData::HdiDir, kFlag));
    add(AxisKey("AxLen", &EtsAxisData::AxLen, Real(4)));
    add(AxisKey("LockPos", &EtsAxisData::LockPos, Real(4)));
    add(AxisKey("JerkMax", &EtsAxisData::JerkMax, Size(4)));
    add(AxisKey("CalibOffset", &EtsAxisData::CalibOffset, Real(4)));
    add(AxisKey("RmOffset", &EtsAxisData::RmOffset, Real(4)));
    add(AxisKey("PosShift", &EtsAxisData::PosShift, Real(4)));
    // The CAL direction list: ten entries, and numbers up to 15 it shows as they are.
    add(AxisKey("CalDir", &EtsAxisData::CalDir, List(15)));
    add(AxisKey("RefDir", &EtsAxisData::RefDir, kInt));
    add(AxisKey("MotCPA", &EtsAxisData::MotCPA, kInt));
    add(AxisKey("MotCPB", &EtsAxisData::MotCPB, kInt));
    add(AxisKey("MotCPC", &EtsAxisData::MotCPC, kInt));
    add(AxisKey("MotCPS", &EtsAxisData::MotCPS, kInt));
    add(AxisKey("MotCR", &EtsAxisData::MotCR, Real(2)));
    add(AxisKey("CalLrnPos0", &EtsAxisData::CalLrnPos0, kInt));
    add(AxisKey("CalLrnPos1", &EtsAxisData::CalLrnPos1, kInt));
    add(AxisKey("CalLrnPosMot0", &EtsAxisData::CalLrnPosMot0, kInt));
    add(AxisKey("CalLrnPosMot1", &EtsAxisData::CalLrnPosMot1, kInt));
    add(AxisKey("EncRef", &EtsAxisData::EncRef, List(5)));
    add(AxisKey("EncDir", &EtsAxisData::EncDir, kFlag));
    // The five go to the controller in one command, which must fit its 63 characters.
    add(AxisKey("PitchComp_Lin", &EtsAxisData::PitchComp_Lin, Between(1, -99999, 99999)));
    // At their longest the five values take 8 characters each, as in "-99999.0" and "-9999.00", so
    // 40 together. The rest of the 63 is left for the command's name and the separators; a wider
    // range or one more decimal eats into that.
    add(AxisKey("PitchComp_Amp", &EtsAxisData::PitchComp_Amp, Between(1, -99999, 99999)));
    add(AxisKey("PitchComp_Ph", &EtsAxisData::PitchComp_Ph, Between(2, -9999, 9999)));
    add(AxisKey("PitchComp_GA", &EtsAxisData::PitchComp_GA, Between(2, -9999, 9999)));
    add(AxisKey("PitchComp_GP", &EtsAxisData::PitchComp_GP, Between(2, -9999, 9999)));
    add(AxisKey("EncRes", &EtsAxisData::EncRes, Size(6)));
    add(AxisKey("EncForm", &EtsAxisData::EncForm, kCount));
    add(AxisKey("EncFreq", &EtsAxisData::EncFreq, Size(3)));
    add(AxisKey("EncTout", &EtsAxisData::EncTout, Size(1)));
    add(AxisKey("EncAck", &EtsAxisData::EncAck, Size(1)));
    add(AxisKey("SsiShift", &EtsAxisData::SsiShift, kInt));
    add(AxisKey("StopDist", &EtsAxisData::StopDist, Size(4)));
}

// The keys of [ETS_OPTION1]: first the use flags, which stand once in the section, then the
// descriptor rows, which stand in a block per axis.
void AddOptionKeys(std::vector<EtsKey>& keys) {
    // "Use" is the older form of UseX and UseY; the three flags behind it decide.
    EtsKey use = Row("Use", EtsSection::Option, false, kFlag);
    // Written as 1 only when X and Y are both in use. X alone gives 0, and UseX and UseY then
    // carry the difference.
    use.get = [](const R& r, int) { return r.Use.UseX != 0 && r.Use.UseY != 0 ? 1.0 : 0.0; };
    // The old key knows nothing of Z, so it clears UseZ. Use 1 gives X = 1, Y = 1, Z = 0, and the
    // UseX, UseY and UseZ rows, which come later, replace these one by one.
    use.set = [](R& r, int, double v) {
        r.Use.UseX = r.Use.UseY = static_cast<std::int32_t>(v);
        r.Use.UseZ = 0;
    };
    keys.push_back(use);
    // These fields belong to the slot and not to an axis, so the rows call Field directly, outside
    // the axis blocks, and ignore the axis.
    const auto flag = [&keys](const char* name, std::int32_t EtsOptionUse::*member) {
        keys.push_back(Field(
            name, EtsSection::Option, false, member, kFlag, [](auto& r, int) -> auto& { return r.Use; }));
    };
    flag("UseX", &EtsOptionUse::UseX);
    flag("UseY", &EtsOptionUse::UseY);
    flag("UseZ", &EtsOptionUse::UseZ);
    using D = EtsDescriptorAxis;
    // These twelve share member type, range and decimals, so name and field are all that differs.
    // Their order in the array is their order in the file.
    const std::pair<const char*, double D::*> sizes[] = {{"Vel0", &D::Vel0},
                                                         {"Vel1", &D::Vel1},
                                                         {"Vel2", &D::Vel2},
                                                         {"Accel0", &D::Accel0},
                                                         {"Accel1", &D::Accel1},
                                                         {"Accel2", &D::Accel2},
                                                         {"StopAccel0", &D::StopAccel0},
                                                         {"StopAccel1", &D::StopAccel1},
                                                         {"StopAccel2", &D::StopAccel2},
                                                         {"Twi0", &D::Twi0},
                                                         {"Twi1", &D::Twi1},
                                                         {"Twi2", &D::Twi2}};
    // The descriptor commands send reals with six decimals ("%lf").
    for (const auto& [name, member] : sizes) keys.push_back(DescriptorKey(name, member, Size(6)));
    keys.push_back(DescriptorKey("CtrD0", &D::CtrD0, kCount));
    keys.push_back(DescriptorKey("CtrD1", &D::CtrD1, kCount));
    keys.push_back(DescriptorKey("CtrD2", &D::CtrD2, kCount));
    keys.push_back(DescriptorKey("HwStartup", &D::HwStartup, kFlag));
    keys.push_back(DescriptorKey("AxisMode", &D::AxisMode, kInt));
    keys.push_back(DescriptorKey("VelAccel", &D::VelAccel, Size(6)));
    // The three factors may be negative, unlike the velocities and times around them.
    keys.push_back(DescriptorKey("HwFactor", &D::HwFactor, Real(6)));
    keys.push_back(DescriptorKey("HwFactorB", &D::HwFactorB, Real(6)));
    keys.push_back(DescriptorKey("TbFactor", &D::TbFactor, Real(6)));
    keys.push_back(DescriptorKey("JoyVel", &D::JoyVel, Size(6)));
    keys.push_back(DescriptorKey("KeySpeed0", &D::KeySpeed0, Size(6)));
    keys.push_back(DescriptorKey("KeySpeed1", &D::KeySpeed1, Size(6)));
}

// The keys of [ETS_BRAKE], led by the one that says whether the brake is assigned.
void AddBrakeKeys(std::vector<EtsKey>& keys) {
    using B = EtsBrakeData;
    // BrakeKey supplies the setter and Assigned swaps the getter for one that gives 0 or 1. Both
    // have to be given the same field.
    keys.push_back(Assigned(
        BrakeKey("AssignBrake", &B::AssignBrake, kFlag), &B::AssignBrake,
        [](auto& r, int) -> auto& { return r.Brake; }));
    // Marks the row pushed just above; a row pushed in between would get the mark instead.
    keys.back().assignsSection = true;
    keys.push_back(BrakeKey("BrakeX", &B::BrakeX, kInt));
    keys.push_back(BrakeKey("BrakeY", &B::BrakeY, kInt));
    keys.push_back(BrakeKey("BrakeZ", &B::BrakeZ, kInt));
    keys.push_back(BrakeKey("BrakeA", &B::BrakeA, kInt));
    keys.push_back(BrakeKey("BrakeDelay", &B::BrakeDelay, Bits(16)));
    keys.push_back(BrakeKey("Vbrake1", &B::Vbrake1, Size(2)));
    keys.push_back(BrakeKey("Vbrake2", &B::Vbrake2, Size(2)));
}

// The keys of [ETS_WHEEL]. Most are plain fields, but WheelDir, WheelRef, WheelAccelFunc and
// WheelInstantCL all live in the byte WheelFlags, so each of their setters has to keep the bits of
// the others.
void AddWheelKeys(std::vector<EtsKey>& keys) {
    using W = EtsWheelData;
    std::vector<EtsKey> wheel;
    wheel.push_back(Assigned(
        WheelKey("AssignWheel", &W::AssignWheel, kFlag), &W::AssignWheel,
        [](auto& r, int) -> auto& { return r.Wheel; }));
    wheel.back().assignsSection = true;
    wheel.push_back(WheelKey("WheelType", &W::WheelType, List(1)));
    wheel.push_back(WheelKey("WheelAxis", &W::WheelAxis, List(4)));
    wheel.push_back(WheelKey("WheelNumPos", &W::WheelNumPos, Bits(8)));
    wheel.push_back(WheelKey("WheelSwivelLim", &W::WheelSwivelLim, Bits(8)));
    wheel.push_back(WheelKey("WheelTeethMot", &W::WheelTeethMot, Bits(8)));
    wheel.push_back(WheelKey("WheelTeethWheel", &W::WheelTeethWheel, Bits(8)));
    wheel.push_back(WheelFlag("WheelDir", kWheelDir));
    EtsKey ref = Row("WheelRef", EtsSection::Wheel, false, List(4));
    // With a wheel assigned, EtsKeyRange gives 1 to 4 for this row; otherwise the 0 to 4 of
    // List(4) holds and a mode of 0 passes.
    ref.whileAssigned = std::pair{1.0, 4.0};
    ref.get = [](const R& r, int) { return static_cast<double>(WheelRefMode(r.Wheel.WheelFlags)); };
    // The reference modes exclude each other, so all their bits are cleared before one is set.
    // Going from mode 2 to mode 3 drops kWheelRefBits[1] and sets kWheelRefBits[2]; mode 0 leaves
    // none set. The bits of the other wheel flags stay as they were.
    ref.set = [](R& r, int, double v) {
        std::uint8_t flags = r.Wheel.WheelFlags;
        for (std::uint8_t bit : kWheelRefBits) flags = static_cast<std::uint8_t>(flags & ~bit);
        const int mode = static_cast<int>(v);
        if (mode >= 1 && mode <= 4) flags = static_cast<std::uint8_t>(flags | kWheelRefBits[mode - 1]);
        r.Wheel.WheelFlags = flags;
    };
    wheel.push_back(ref);
    wheel.push_back(WheelFlag("WheelAccelFunc", kWheelAccelFunc));
    wheel.push_back(WheelFlag("WheelInstantCL", kWheelInstantCL));
    wheel.push_back(WheelKey("WheelMotSteps", &W::WheelMotSteps, kCount));
    wheel.push_back(WheelKey("WheelMotCur", &W::WheelMotCur, kCurrent));
    wheel.push_back(WheelKey("WheelCurReduction", &W::WheelCurReduction, kInt));
    wheel.push_back(WheelKey("WheelMotCPA", &W::WheelMotCPA, kInt));
    wheel.push_back(WheelKey("WheelMotCPB", &W::WheelMotCPB, kInt));
    wheel.push_back(WheelKey("WheelEncLines", &W::WheelEncLines, kCount));
    wheel.push_back(WheelKey("WheelEncMount", &W::WheelEncMount, List(2)));
    wheel.push_back(WheelKey("WheelEncType", &W::WheelEncType, List(2)));
    wheel.push_back(WheelKey("WheelCtrSM", &W::WheelCtrSM, List(5)));
    wheel.push_back(WheelKey("WheelCtrS", &W::WheelCtrS, Size(6)));
    wheel.push_back(WheelKey("WheelTwi", &W::WheelTwi, Size(6)));
    wheel.push_back(WheelKey("WheelCtrD", &W::WheelCtrD, kCount));
    wheel.push_back(WheelKey("WheelCtrF1", &W::WheelCtrF1, Real(1)));
    wheel.push_back(WheelKey("WheelCtrF2", &W::WheelCtrF2, Real(1)));
    wheel.push_back(WheelKey("WheelVel", &W::WheelVel, Size(3)));
    wheel.push_back(WheelKey("WheelCalVel1", &W::WheelCalVel1, Size(3)));
    wheel.push_back(WheelKey("WheelCalVel2", &W::WheelCalVel2, Size(3)));
    wheel.push_back(WheelKey("WheelAccel", &W::WheelAccel, Size(3)));
    wheel.push_back(WheelKey("WheelStopAccel", &W::WheelStopAccel, Size(3)));
    wheel.push_back(WheelKey("WheelJerk", &W::WheelJerk, Size(2)));
    wheel.push_back(WheelKey("WheelPosShift", &W::WheelPosShift, Real(6)));
    // The position corrections come last, after the jerk and the position shift.
    for (int n = 1; n <= 8; ++n) {
        // The names count from 1 and the array from 0: WheelPosCorr1 is element 0, WheelPosCorr8
        // element 7. n is captured by value because the accessors outlive the loop.
        EtsKey corr = Row("WheelPosCorr" + std::to_string(n), EtsSection::Wheel, false, Real(6));
        corr.get = [n](const R& r, int) { return r.Wheel.WheelPosCorr[n - 1]; };
        corr.set = [n](R& r, int, double v) { r.Wheel.WheelPosCorr[n - 1] = v; };
        wheel.push_back(corr);
    }
    keys.insert(keys.end(), wheel.begin(), wheel.end());
}

// The keys of [ETS_XY_PIEZO]: the flag, then 32 values, X1 to X16 before Y1 to Y16.
void AddPiezoKeys(std::vector<EtsKey>& keys) {
    // The flag is a field of EtsFileRecords itself, not of EtsPiezoData, and it does not carry the
    // assignsSection mark of its brake and wheel counterparts.
    EtsKey assign = Row("AssignPiezoData", EtsSection::Piezo, false, kFlag);
    assign.get = [](const R& r, int) { return static_cast<double>(r.AssignPiezoData); };
    assign.set = [](R& r, int, double v) { r.AssignPiezoData = static_cast<std::int32_t>(v); };
    keys.push_back(assign);
    for (char table : {'X', 'Y'}) {
        for (int n = 1; n <= 16; ++n) {
            EtsKey value = Row(std::string("PiezoData") + table + std::to_string(n), EtsSection::Piezo, false,
                               Hex(8, 0xFFFFFFFFu));
            // Picks the array once, as a pointer to member, so that one pair of accessors serves
            // both tables. This needs PiezoDataX and PiezoDataY to have the same type.
            const auto values = table == 'X' ? &EtsPiezoData::PiezoDataX : &EtsPiezoData::PiezoDataY;
            value.get = [values, n](const R& r, int) {
                return static_cast<double>((r.Piezo.*values)[static_cast<std::size_t>(n - 1)]);
            };
            // The direct cast to uint32 is defined only for 0 to 4294967295, which is just the
            // range the row allows.
            value.set = [values, n](R& r, int, double v) {
                (r.Piezo.*values)[static_cast<std::size_t>(n - 1)] = static_cast<std::uint32_t>(v);
            };
            keys.push_back(value);
        }
    }
}

// Puts the table together. The three slot-wide keys of [ETS] come first, outside the axis blocks,
// and the Add calls then follow the order of EtsSection; swapping two of them would swap the
// sections in the file.
std::vector<EtsKey> MakeKeys() {
    std::vector<EtsKey> keys;
    // Text rows fill getText and setText and leave get and set empty, so a caller has to look at
    // type before it calls either pair. The widths, 27 here and 23 for PartNo, are one less than
    // the sizes of the BoundedText fields and have to change with them.
    EtsKey name = Row("PartName", EtsSection::Ets, false, {KeyType::Text, 27, 0, 0});
    name.getText = [](const R& r) { return r.PartName.str(); };
    name.setText = [](R& r, const std::string& text) { r.PartName = text; };
    keys.push_back(name);
    EtsKey number = Row("PartNo", EtsSection::Ets, false, {KeyType::Text, 23, 0, 0});
    number.getText = [](const R& r) { return r.PartNo.str(); };
    number.setText = [](R& r, const std::string& text) { r.PartNo = text; };
    keys.push_back(number);
    EtsKey user = Row("WriteUserData", EtsSection::Ets, false, kFlag);
    user.blankBefore = true;
    user.get = [](const R& r, int) { return static_cast<double>(r.WriteUserData); };
    user.set = [](R& r, int, double v) { r.WriteUserData = static_cast<std::int32_t>(v); };
    keys.push_back(user);
    AddAxisKeys(keys);
    AddOptionKeys(keys);
    AddBrakeKeys(keys);
    AddWheelKeys(keys);
    AddPiezoKeys(keys);
    return keys;
}

}  // namespace

// Copies the slot out of the image; later changes to either side do not reach the other. slot is
// used as an index without a check, so it has to be 0 to 3.
EtsFileRecords EtsFileRecords::Of(int slot) {
    EtsFileRecords r;
    const EtsSlotHeader& header = g_EtsImage.Header[slot];
    r.PartName = header.PartName.str();
    r.PartNo = header.PartNo.str();
    // The global needs its "::" because the member of the same name hides it here. It is one value
    // for the whole program, not one per slot.
    r.WriteUserData = ::WriteUserData;
    r.Use = g_EtsImage.OptionUse[slot];
    // Arrays cannot be assigned, hence the copies. Their length comes from the image's array,
    // which may therefore hold no more than the four axes of the record.
    std::copy(std::begin(g_EtsImage.Axis[slot]), std::end(g_EtsImage.Axis[slot]), r.Axis);
    std::copy(std::begin(g_EtsImage.Descriptor[slot]), std::end(g_EtsImage.Descriptor[slot]), r.Descriptor);
    r.Brake = g_EtsImage.Brake[slot];
    r.Wheel = g_EtsImage.Wheel[slot];
    r.Piezo = g_EtsImage.Piezo[slot];
    r.AssignPiezoData = header.ExtParStructFlags[0];
    return r;
}

// The reverse of Of. It overwrites everything Of reads, fields still at their defaults included,
// so it is meant for records that are complete. The global WriteUserData changes too, whichever
// slot is stored. A field added to the struct has to be added to both functions.
void EtsFileRecords::StoreIn(int slot) const {
    EtsSlotHeader& header = g_EtsImage.Header[slot];
    header.PartName = PartName.str();
    header.PartNo = PartNo.str();
    header.ExtParStructFlags[0] = AssignPiezoData;
    ::WriteUserData = WriteUserData;
    g_EtsImage.OptionUse[slot] = Use;
    std::copy(std::begin(Axis), std::end(Axis), g_EtsImage.Axis[slot]);
    std::copy(std::begin(Descriptor), std::end(Descriptor), g_EtsImage.Descriptor[slot]);
    g_EtsImage.Brake[slot] = Brake;
    g_EtsImage.Wheel[slot] = Wheel;
    g_EtsImage.Piezo[slot] = Piezo;
}

// The brackets are part of the name. None has no header and gives an empty string, never null.
const char* EtsSectionName(EtsSection section) {
    switch (section) {
        case EtsSection::Ets:
            return "[ETS]";
        case EtsSection::Option:
            return "[ETS_OPTION1]";
        case EtsSection::Brake:
            return "[ETS_BRAKE]";
        case EtsSection::Wheel:
            return "[ETS_WHEEL]";
        case EtsSection::Piezo:
            return "[ETS_XY_PIEZO]";
        case EtsSection::None:
            break;
    }
    return "";
}

// Built on the first call and constant from then on. FindEtsKey hands out pointers into this
// vector, and they stay valid because it never grows or moves afterwards.
const std::vector<EtsKey>& EtsKeys() {
    static const std::vector<EtsKey> keys = MakeKeys();
    return keys;
}

// assigned matters only to a row that has whileAssigned. BrakeDelay gives 0 to 65535 either way,
// while WheelRef narrows from 0 to 4 down to 1 to 4.
std::pair<double, double> EtsKeyRange(const EtsKey& key, bool assigned) {
    if (assigned && key.whileAssigned) return *key.whileAssigned;
    return {key.low, key.high};
}

// The name has to match exactly, letter case included, and so do section and axisBlock: "PartName"
// looked up as an axis-block key gives null, as its row stands outside the blocks. The multimap
// lets rows in different places share a name, so the three together must identify a single row.
const EtsKey* FindEtsKey(EtsSection section, bool axisBlock, const std::string& name) {
    // The reader looks up every line: the rows by name, once.
    static const std::unordered_multimap<std::string, const EtsKey*> byName = [] {
        std::unordered_multimap<std::string, const EtsKey*> index;
        for (const EtsKey& key : EtsKeys()) index.emplace(key.name, &key);
        return index;
    }();
    const auto [first, last] = byName.equal_range(name);
    for (auto it = first; it != last; ++it) {
        if (it->second->section == section && it->second->axisBlock == axisBlock) return it->second;
    }
    return nullptr;
}
