// The stage data of a slot's axes and its descriptor sets, read into the ETS image:
// the compact form of the 0x8 and 0x10 families and the full form of all others.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "platform/reply_number.h"
#include "sync/controller_queries.h"
#include "sync/ets_read.h"
#include "sync/ets_transfer.h"
#include "sync/load_save_page.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

namespace {

using AxisRecords = EtsAxisData[4];

// Limits written like "> 1.7299" also accept a 1.73 whose stored double lies slightly below that
// number.
double Fw() {
    return g_FirmwareVersion;
}
// True when at least one of the bits is set, not only when all are: 0x1F24 accepts a type with any
// one of its seven bits.
bool TypeHas(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}

// A reference into the global image, so the helpers below change the image directly. The slot is
// used as an index without a check here.
AxisRecords& Axes(const EtsRead& read) {
    return g_EtsImage.Axis[read.Slot()];
}

// One value per axis of "?keyword <slot>" into a field of the four records.
template <class T>
void FourInts(EtsRead& read, const char* format, T EtsAxisData::*field) {
    // All four values must have arrived before the first field is written; without them the image
    // keeps what it had for this row.
    const auto values = read.Ints(4, read.Command(format));
    if (!values) return;
    for (int axis = 0; axis < 4; ++axis)
        Axes(read)[axis].*field = static_cast<T>((*values)[static_cast<std::size_t>(axis)]);
}

// With digits above 0 each value passes through RoundToSignificantDigits before it is stored; the
// default 0 stores the number as it was read.
void FourNumbers(EtsRead& read, const char* format, double EtsAxisData::*field, int digits = 0) {
    const auto values = read.Numbers(4, read.Command(format));
    if (!values) return;
    for (int axis = 0; axis < 4; ++axis) {
        const double value = (*values)[static_cast<std::size_t>(axis)];
        Axes(read)[axis].*field = digits > 0 ? RoundToSignificantDigits(value, digits) : value;
    }
}

// The integer parts of the numbers of a reply, for fields of integers: nothing when one of
// them lies beyond the range of int, which makes the reply no answer, as text beside a
// number does (the read then fails, naming it).
template <std::size_t N>
std::optional<std::array<int, N>> IntegerParts(const double (&values)[N], int count) {
    // Starts as zeros, so the entries from count up to N are 0 and not undefined.
    std::array<int, N> parts{};
    for (int i = 0; i < count; ++i) {
        const std::optional<int> part = reply_number::integerPartOf(values[i]);
        if (!part) {
            // Marks the reply itself; the callers add read.Fail() when they get the empty result,
            // so both steps belong together.
            ReplyNotAnAnswer();
            return std::nullopt;
        }
        parts[static_cast<std::size_t>(i)] = *part;
    }
    return parts;
}

// For integer fields whose reply may carry decimals. The row is stored as a whole or not at all,
// because the conversion of all four numbers comes before the first assignment.
void FourIntegerParts(EtsRead& read, const char* format, std::int32_t EtsAxisData::*field) {
    const auto values = read.Numbers(4, read.Command(format));
    if (!values) return;
    // Copied into a plain array because IntegerParts takes one by reference and deduces N from it.
    const double numbers[4] = {(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
    const auto parts = IntegerParts(numbers, 4);
    if (!parts) return read.Fail();
    for (int axis = 0; axis < 4; ++axis) Axes(read)[axis].*field = (*parts)[static_cast<std::size_t>(axis)];
}

// ---- Compact form ----------------------------------------------------------------------

// A value that carries data makes the axis's data present and sets its assignment bit.
void CompactRow(EtsRead& read, int axis, bool present, std::uint32_t bit) {
    // Only the assignment bit is ever taken back here. Apply and FixFlags are set but not cleared,
    // since an axis without one value may still carry another: a backlash of 0 clears 0x10000, and
    // an angle correction of 0.5 then sets 0x20000 and makes the axis present.
    EtsAxisData& data = Axes(read)[axis];
    if (!present) {
        data.SetAssignWord(data.AssignWord() & ~bit);
        return;
    }
    data.Apply = 1;
    g_EtsImage.Header[read.Slot()].FixFlags[axis] = 1;
    data.SetAssignWord(data.AssignWord() | bit);
}

void CompactValues(EtsRead& read, const char* format, double EtsAxisData::*field, std::uint32_t bit,
                   bool positiveOnly) {
    // With positiveOnly a negative value counts as absent, otherwise any value but 0 counts as
    // present.
    const auto values = read.Numbers(4, read.Command(format));
    if (!values) return;
    for (int axis = 0; axis < 4; ++axis) {
        const double value = (*values)[static_cast<std::size_t>(axis)];
        // Stored even when the value counts as absent; the assignment bit alone then tells whether
        // it carries data.
        Axes(read)[axis].*field = value;
        CompactRow(read, axis, positiveOnly ? value > 0 : value != 0, bit);
    }
}

// The lock positions of as many axes as the controller names.
void CompactLockPositions(EtsRead& read) {
    // Parsed here and not through read.Numbers, because fewer than four numbers are accepted. Axes
    // beyond the count keep their lock position and their bit.
    const auto reply = AskEts(read.Command("?etslockpos %d\r"));
    double v[4] = {};
    const int count = reply ? NumberList(*reply, v, 4) : 0;
    if (count < 1) return read.Fail();
    for (int axis = 0; axis < count; ++axis) {
        Axes(read)[axis].LockPos = v[axis];
        // SendCompactAxis tests the same bit before it writes the lock position, so the two must
        // agree.
        CompactRow(read, axis, v[axis] > 0, 0x400000);
    }
}

// This form has no assignment query: the bits are derived from the values by CompactRow. A row the
// firmware is too old for is not asked, and its field and bit stay as they were in the image.
void ReadCompactForm(EtsRead& read) {
    CompactValues(read, "?etsbacklash %d\r", &EtsAxisData::BackLash, 0x10000, false);
    CompactValues(read, "?etsanglecorr %d\r", &EtsAxisData::AngleCorr, 0x20000, false);
    if (Fw() > 1.5349) CompactValues(read, "?etsaxlen %d\r", &EtsAxisData::AxLen, 0x100000, true);
    if (Fw() > 1.6039) CompactLockPositions(read);
}

// ---- Full form -------------------------------------------------------------------------

bool AuxAssignment() {
    // The same rule stands in the file that writes the axis data; a change to one needs the same
    // change in the other, or bits are read that are not written back.
    return Fw() > 1.7299 && TypeHas(0x1F24) && !EtsSpecialType();
}

// A failed query counts as an empty mask.
int AssignmentMask(EtsRead& read, const char* format, int axis) {
    // A failure is recorded but does not stop the read, so the remaining masks are still asked.
    int mask = 0;
    if (QueryBitString(read.AxisCommand(format, axis).c_str(), &mask) == 0) read.Fail();
    return mask;
}

void ReadAssignments(EtsRead& read) {
    for (int axis = 0; axis < 4; ++axis) {
        EtsAxisData& data = Axes(read)[axis];
        const int bits = AssignmentMask(read, "?etsassign %c %d\r", axis);
        // Replaces the whole 32-bit word, which also empties its upper half; on firmware that is
        // not asked for the extension the upper half therefore stays 0.
        data.SetAssignWord(static_cast<std::uint32_t>(bits));
        int ext = 0;
        int aux = 0;
        if (Fw() > 1.402) {
            ext = AssignmentMask(read, "?etsassignext %c %d\r", axis);
            // The extension mask becomes bits 16 to 31: a low mask of 0x0003 and an extension of
            // 0x0001 give 0x00010003, whose bit 0x10000 is the one tested for the backlash.
            data.SetAssignWord(data.AssignWord() | (static_cast<std::uint32_t>(ext) << 16));
        }
        if (AuxAssignment()) {
            aux = AssignmentMask(read, "?etsassignaux %c %d\r", axis);
            data.AssignBitsAux = static_cast<std::uint16_t>(data.AssignBitsAux | aux);
        }
        // The comparison chain binds before the "?", so one bit in any of the three masks is
        // enough. SendFullAxis writes no data rows for an axis whose Apply is 0.
        data.Apply = bits != 0 || ext != 0 || aux != 0 ? 1 : 0;
    }
}

void ReadSwitches(EtsRead& read) {
    using Triple = std::int32_t EtsAxisData::*[3];
    // The order of the members is the order of the three numbers in a reply, and SendMechanics
    // writes them back in that order.
    static const Triple kActive = {&EtsAxisData::Sw0Active, &EtsAxisData::SwRefActive,
                                   &EtsAxisData::SwEndActive};
    static const Triple kPolarity = {&EtsAxisData::Sw0Polarity, &EtsAxisData::SwRefPolarity,
                                     &EtsAxisData::SwEndPolarity};
    static const Triple kType = {&EtsAxisData::Sw0Type, &EtsAxisData::SwRefType, &EtsAxisData::SwEndType};
    const struct {
        const char* format;
        const Triple& fields;
    } rows[] = {
        {"?etsswact %c %d\r", kActive}, {"?etsswpol %c %d\r", kPolarity}, {"?etsswtyp %c %d\r", kType}};
    for (int axis = 0; axis < 4; ++axis) {
        for (const auto& row : rows) {
            const auto reply = AskEts(read.AxisCommand(row.format, axis), 64, 200);
            int v[3] = {};
            // Exactly three numbers are needed. A shorter reply fails the read and leaves this
            // row's fields alone, while the next row is still asked.
            if (!reply || IntList(*reply, v, 3) != 3) {
                read.Fail();
                continue;
            }
            for (int i = 0; i < 3; ++i) Axes(read)[axis].*(row.fields[i]) = v[i];
        }
    }
}

void ReadEncoderKinds(EtsRead& read) {
    if (const auto values = read.Ints(4, read.Command("?etsencttl %d\r"))) {
        for (int axis = 0; axis < 4; ++axis) {
            const int value = (*values)[static_cast<std::size_t>(axis)];
            EtsAxisData& data = Axes(read)[axis];
            // This reply only tells kind 1 from the rest, so it must not overwrite another kind.
            // With EncType 3 a reply of 0 leaves 3; with EncType 1 it gives 0; a reply of 1 always
            // gives 1.
            if (value == 1 || data.EncType == 1) data.EncType = value;
        }
    }
    // Comes after the TTL query, so where this one exists its answer is the one that remains.
    if (TypeHas(0x1F26) && Fw() >= 1.587) FourInts(read, "?etsenctype %d\r", &EtsAxisData::EncType);
    for (int axis = 0; axis < 4; ++axis) {
        const auto value = read.Number(read.AxisCommand("?etsencperiod %c %d 16\r", axis));
        // 15 is the number of decimal digits a double holds reliably.
        if (value) Axes(read)[axis].EncPeriod = RoundToSignificantDigits(*value, 15);
    }
}

// "?etscallrnpos" and "?etscallrnposmot": the integer parts of one or two numbers.
void ReadCalLearnPositions(EtsRead& read, const char* format, std::int32_t EtsAxisData::*first,
                           std::int32_t EtsAxisData::*second) {
    for (int axis = 0; axis < 4; ++axis) {
        const auto reply = AskEts(read.AxisCommand(format, axis));
        double v[4] = {};
        const int count = reply ? NumberList(*reply, v, 4) : 0;
        // Only the first two numbers are converted, so a third one beyond the range of int does
        // not fail the row. A reply without a number skips the conversion.
        const auto parts = count < 1 ? std::nullopt : IntegerParts(v, std::min(count, 2));
        if (!parts) {
            read.Fail();
            continue;
        }
        Axes(read)[axis].*first = (*parts)[0];
        // A reply of one number leaves the second field as it was; the 0 held in parts for it is
        // not stored.
        if (count >= 2) Axes(read)[axis].*second = (*parts)[1];
    }
}

void ReadPitchCompensation(EtsRead& read) {
    // The order of the reply, and also the order in which SendCorrectionAndExtended sends the five
    // values.
    static double EtsAxisData::*const kFields[5] = {&EtsAxisData::PitchComp_Lin, &EtsAxisData::PitchComp_Amp,
                                                    &EtsAxisData::PitchComp_Ph, &EtsAxisData::PitchComp_GA,
                                                    &EtsAxisData::PitchComp_GP};
    for (int axis = 0; axis < 4; ++axis) {
        const auto reply = AskEts(read.AxisCommand("?etspitchcomp %c %d\r", axis));
        double v[5] = {};
        const int count = reply ? NumberList(*reply, v, 5) : 0;
        if (count < 1) {
            read.Fail();
            continue;
        }
        // A reply with fewer than five numbers fills the first fields and leaves the others
        // unchanged, without a failure.
        for (int i = 0; i < count; ++i) Axes(read)[axis].*kFields[i] = v[i];
    }
}

void ReadCorrectionData(EtsRead& read) {
    // Without the capability nothing is asked and nothing fails; the fields keep their former
    // content.
    if (g_CapEtsCorrData == 0) return;
    ReadCalLearnPositions(read, "?etscallrnpos %c %d\r", &EtsAxisData::CalLrnPos0, &EtsAxisData::CalLrnPos1);
    ReadCalLearnPositions(read, "?etscallrnposmot %c %d\r", &EtsAxisData::CalLrnPosMot0,
                          &EtsAxisData::CalLrnPosMot1);
    ReadPitchCompensation(read);
    FourInts(read, "?etsencref %d\r", &EtsAxisData::EncRef);
}

void ReadExtendedData(EtsRead& read) {
    if (g_CapEtsExtended == 0) return;
    FourInts(read, "?etscaldir %d\r", &EtsAxisData::CalDir);
    FourInts(read, "?etsrefdir %d\r", &EtsAxisData::RefDir);
    FourInts(read, "?etsencdir %d\r", &EtsAxisData::EncDir);
    FourNumbers(read, "?etsposshift %d 6\r", &EtsAxisData::PosShift);
    FourNumbers(read, "?etsencres %d\r", &EtsAxisData::EncRes);
    FourIntegerParts(read, "?etsencform %d\r", &EtsAxisData::EncForm);
    // The rows below need one of the type bits 0x100, 0x200 or 0x400 as well as the firmware.
    // SendCorrectionAndExtended puts the same condition before their commands.
    if (!TypeHas(0x700) || Fw() < 1.8391) return;
    FourNumbers(read, "?etsencfreq %d\r", &EtsAxisData::EncFreq);
    FourNumbers(read, "?etsenctout %d\r", &EtsAxisData::EncTout);
    FourNumbers(read, "?etsencack %d\r", &EtsAxisData::EncAck);
    FourInts(read, "?etsssishift %d\r", &EtsAxisData::SsiShift);
}

// Gates of the rows that came with later firmware; the loader types have their own.
bool LockPosRow() {
    // Firmware 1.61, for example, has the row on ordinary types but not yet on the special ones.
    return EtsSpecialType() ? Fw() > 1.622 : Fw() > 1.6039;
}
bool JerkRow() {
    // For special types the firmware alone decides; the type bits count only on the other branch.
    return EtsSpecialType() ? Fw() >= 1.67 : TypeHas(0x1F24) && Fw() >= 1.6492;
}
bool OffsetRows() {
    if (EtsSpecialType()) return Fw() >= 1.67;
    // Either group of types is enough: bit 0x40 has the rows from 1.605, the 0x1F24 types only
    // from 1.6492.
    return (TypeHas(0x1F24) && Fw() >= 1.6492) || (TypeHas(0x40) && Fw() >= 1.605);
}
bool HdiDirRow() {
    // The two types are compared as whole numbers, not as bits: on firmware 1.5 type 0x40 has the
    // row, but 0x41 does not.
    return Fw() > 1.527 || ((g_ControllerType == 0x400004 || g_ControllerType == 0x40) && Fw() > 1.4729);
}

// Unlike the compact form, the assignment word comes from the controller and is not derived from
// the values. Every row the gates allow is asked whatever its bit says, and a failed row does not
// end the sequence.
void ReadFullForm(EtsRead& read) {
    ReadAssignments(read);
    FourInts(read, "?etsmotorsteps %d\r", &EtsAxisData::MotorSteps);
    FourInts(read, "?etsmotortable %d\r", &EtsAxisData::MotorTable);
    // The longer query is used from 1.73 on; either reply is rounded to 7 significant digits, so
    // the stored pitch has the same form on both.
    FourNumbers(read, Fw() >= 1.73 ? "?etspitch %d 16\r" : "?etspitch %d\r", &EtsAxisData::PitchDefault, 7);
    FourNumbers(read, "?etspitchtol %d\r", &EtsAxisData::PitchTolerance);
    FourNumbers(read, "?etsgear %d\r", &EtsAxisData::GearDefault);
    FourNumbers(read, "?etscur %d\r", &EtsAxisData::CurDefault);
    FourNumbers(read, "?etsmaxcur %d\r", &EtsAxisData::CurMax);
    FourNumbers(read, "?etsmaxvel %d\r", &EtsAxisData::VelMax);
    FourNumbers(read, "?etsmaxaccel %d\r", &EtsAxisData::AccelMax);
    FourInts(read, "?etsaxisdir %d\r", &EtsAxisData::AxisDir);
    ReadSwitches(read);
    FourInts(read, "?etsswdir %d\r", &EtsAxisData::SwDirection);
    ReadEncoderKinds(read);
    if (Fw() > 1.393) FourNumbers(read, "?etsbacklash %d\r", &EtsAxisData::BackLash);
    if (Fw() > 1.402) FourNumbers(read, "?etsanglecorr %d\r", &EtsAxisData::AngleCorr);
    if (HdiDirRow()) FourInts(read, "?etshdidir %d\r", &EtsAxisData::HdiDir);
    if (Fw() > 1.5349) FourNumbers(read, "?etsaxlen %d\r", &EtsAxisData::AxLen);
    if (LockPosRow()) FourNumbers(read, "?etslockpos %d\r", &EtsAxisData::LockPos);
    if (JerkRow()) FourNumbers(read, "?etsmaxjerk %d\r", &EtsAxisData::JerkMax);
    if (OffsetRows()) {
        FourNumbers(read, "?etscaloffset %d\r", &EtsAxisData::CalibOffset);
        FourNumbers(read, "?etsrmoffset %d\r", &EtsAxisData::RmOffset);
    }
    if (Fw() >= 1.6793 && TypeHas(0x1F24)) {
        FourInts(read, "?etsmotcpa %d\r", &EtsAxisData::MotCPA);
        FourInts(read, "?etsmotcpb %d\r", &EtsAxisData::MotCPB);
        FourInts(read, "?etsmotcpc %d\r", &EtsAxisData::MotCPC);
        FourInts(read, "?etsmotcps %d\r", &EtsAxisData::MotCPS);
        FourNumbers(read, "?etsmotcr %d\r", &EtsAxisData::MotCR);
    }
    ReadCorrectionData(read);
    ReadExtendedData(read);
    if (g_FeatStopDistCheck != 0) FourNumbers(read, "?etsstopdist %d\r", &EtsAxisData::StopDist);
}

// ---- Descriptor set --------------------------------------------------------------------

bool DescriptorSetsExist() {
    // The full form has the sets from 1.464, the compact form only from 1.527: on firmware 1.5 the
    // first gets true and the second false.
    return Fw() >= 1.464 && !(Fw() < 1.527 && EtsCompactForm());
}

}  // namespace

void ReadEtsAxisData(EtsRead& read) {
    if (EtsCompactForm()) {
        ReadCompactForm(read);
    } else {
        ReadFullForm(read);
    }
}

// Gives 0 for a slot or axis outside 0 to 3, 1 when there is nothing to read, and otherwise the
// result gathered by the EtsRead. Single failed queries do not end it early; their fields keep the
// former values.
int CDialogLoadSave::ReadEtsXjSet(int slot, int axis) {
    if (slot < 0 || slot > 3 || axis < 0 || axis > 3) return 0;
    if (!DescriptorSetsExist() || g_EtsImage.Header[slot].OptFlags[axis] == 0) return 1;
    EtsOptionUse& use = g_EtsImage.OptionUse[slot];
    // Marks the set as used before the first query, so the mark stands even if a query fails.
    // SendEtsXjSet writes only sets marked this way.
    std::int32_t* const useFlags[4] = {&use.UseX, &use.UseY, &use.UseZ, &use.UseA};
    *useFlags[axis] = 1;

    EtsRead read(slot);
    EtsDescriptorAxis& d = g_EtsImage.Descriptor[slot][axis];
    const auto intValue = [&](const std::string& command, std::int32_t& field) {
        if (const auto v = read.Int(command)) field = *v;
    };
    const auto number = [&](const char* format, double& field) {
        if (const auto v = read.Number(read.AxisCommand(format, axis))) field = *v;
    };
    // From 1.52 on the value is asked per axis. Older firmware answers for all four axes at once,
    // and only the number of this axis is taken.
    if (Fw() >= 1.52) {
        intValue(read.AxisCommand("?etsxjhwstartup %c %d\r", axis), d.HwStartup);
    } else if (const auto v = read.Ints(4, read.Command("?etsxjhwstartup %d\r"))) {
        d.HwStartup = (*v)[static_cast<std::size_t>(axis)];
    }
    intValue(read.AxisCommand("?etsxjaxismode %c %d\r", axis), d.AxisMode);
    number("?etsxjvelaccel %c %d\r", d.VelAccel);
    number("?etsxjhwfactor %c %d\r", d.HwFactor);
    number("?etsxjhwfactorb %c %d\r", d.HwFactorB);
    number("?etsxjtbfactor %c %d\r", d.TbFactor);
    if (const auto v = read.Number(read.AxisCommand("?etsxjjoyvel %c %d\r", axis))) {
        d.JoyVel = *v;
        // Old compact firmware keeps the joystick speed in motor revolutions.
        const AxisParams& p = g_AxisParams[axis];
        // Turns revolutions into travel: with pitch 4 and gear 2 a speed of 3 becomes 3 * 4 / 2 =
        // 6. It uses the g_AxisParams held at this moment; with a gear of 0 the number stays as it
        // was read. SendEtsXjSet does the reverse.
        if (EtsCompactForm() && Fw() < 1.56995 && p.Gear != 0.0) d.JoyVel = *v * p.Pitch / p.Gear;
    }
    if (const auto v = read.Numbers(2, read.AxisCommand("?etsxjkeyspeed %c %d\r", axis))) {
        d.KeySpeed0 = (*v)[0];
        d.KeySpeed1 = (*v)[1];
    }
    // The descriptor has separate members for its three modes; these tables let n serve both as
    // index and as the last number of the command.
    double* const vel[3] = {&d.Vel0, &d.Vel1, &d.Vel2};
    double* const accel[3] = {&d.Accel0, &d.Accel1, &d.Accel2};
    double* const stop[3] = {&d.StopAccel0, &d.StopAccel1, &d.StopAccel2};
    double* const twi[3] = {&d.Twi0, &d.Twi1, &d.Twi2};
    std::int32_t* const delay[3] = {&d.CtrD0, &d.CtrD1, &d.CtrD2};
    const char letter = EtsAxisLetter(axis);
    for (int n = 0; n < 3; ++n) {
        const auto modeNumber = [&](const char* format, double* field) {
            if (const auto v = read.Number(EtsFormat(format, letter, slot, n))) *field = *v;
        };
        modeNumber("?etsxjvel %c %d %d\r", vel[n]);
        modeNumber("?etsxjaccel %c %d %d\r", accel[n]);
        modeNumber("?etsxjstopaccel %c %d %d\r", stop[n]);
        modeNumber("?etsxjtwi %c %d %d\r", twi[n]);
        // The delay is an integer, so it goes through intValue; the four rows above it are read as
        // doubles.
        intValue(EtsFormat("?etsxjctrd %c %d %d\r", letter, slot, n), *delay[n]);
    }
    return read.Result();
}
