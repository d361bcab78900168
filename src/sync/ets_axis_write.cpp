// The stage data of a slot's axes and its descriptor sets, written from the ETS image:
// the compact form of the 0x8 and 0x10 families and the full form of all others.
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "sync/ets_transfer.h"
#include "sync/ets_write.h"
#include "sync/load_save_page.h"

namespace {

double Fw() {
    return g_FirmwareVersion;
}
bool TypeHas(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}

// The commands of one axis of one slot: "%c" and "%d" are its letter and the slot.
class AxisCommands {
  public:
    // Holds a reference to the EtsWrite, so it must not outlive it. The axis becomes its letter
    // once, here.
    AxisCommands(EtsWrite& write, int slot, int axis)
        : m_write(write), m_nSlot(slot), m_cLetter(EtsAxisLetter(axis)) {}

    template <class... Values>
    bool operator()(const char* name, const char* format, Values... values) {
        // The format must begin with the placeholders for letter and slot, and the types of the
        // values must fit the rest. The result of Send is passed on, and callers stop at the first
        // false.
        return m_write.Send(name, EtsFormat(format, m_cLetter, m_nSlot, values...));
    }

  private:
    EtsWrite& m_write;
    int m_nSlot;
    char m_cLetter;
};

// ---- Compact form ----------------------------------------------------------------------

// A value whose assignment bit is missing is written as 0.0.
bool SendCompactAxis(EtsWrite& write, int slot, int axis) {
    const EtsAxisData& a = g_EtsImage.Axis[slot][axis];
    const std::uint32_t word = a.AssignWord();
    // With the word 0x10000, for example, the backlash goes out as stored and the angle correction
    // as 0.0. CompactRow reads a 0 back as absent, so the missing bit survives a write and a read.
    const auto value = [&](double v, std::uint32_t bit) { return word & bit ? v : 0.0; };
    AxisCommands send(write, slot, axis);
    if (!send("Backlash", "!etsbacklash %c %d %.1lf\r", value(a.BackLash, 0x10000))) return false;
    if (!send("Anglecorr", "!etsanglecorr %c %d %.1lf\r", value(a.AngleCorr, 0x20000))) return false;
    if (Fw() > 1.5349 && !send("AxLen", "!etsaxlen %c %d %.4lf\r", value(a.AxLen, 0x100000))) return false;
    // Firmware without the row counts as success, with nothing sent.
    return Fw() <= 1.6039 || send("LockPos", "!etslockpos %c %d %.4lf\r", value(a.LockPos, 0x400000));
}

// ---- Full form -------------------------------------------------------------------------

bool AuxAssignment() {
    // Must stay equal to the rule in the file that reads the axis data, so that the auxiliary bits
    // read are also written.
    return Fw() > 1.7299 && TypeHas(0x1F24) && !EtsSpecialType();
}

bool SendAssignment(AxisCommands& send, std::uint32_t word, std::uint16_t aux, bool clear) {
    // Splits the word the way ReadAssignments joins it: 0x00010003 goes out as 0x0003 here and
    // 0x0001 in the extension. The strings are locals because the commands take pointers into
    // them.
    const std::string low = EtsBitString(clear ? 0 : word & 0xFFFF);
    const std::string high = EtsBitString(clear ? 0 : word >> 16);
    const std::string auxBits = EtsBitString(clear ? 0 : aux);
    // The name tells the two passes apart in the protocol: a failure while clearing is listed as
    // "Assign = 0".
    if (!send(clear ? "Assign = 0" : "Assign", "!etsassign %c %d %s\r", low.c_str())) return false;
    if (Fw() > 1.402 &&
        !send(clear ? "AssignExt = 0" : "AssignExt", "!etsassignext %c %d %s\r", high.c_str()))
        return false;
    // True without a command where the auxiliary assignment does not exist, so that the callers'
    // chain goes on.
    return !AuxAssignment() ||
           send(clear ? "AssignAux = 0" : "AssignAux", "!etsassignaux %c %d %s\r", auxBits.c_str());
}

// Decimals that keep the significant digits of small encoder periods.
int EncoderPeriodDecimals(double period) {
    // The limits are inclusive and tested from the smallest up: 0.00002 gets 15 decimals, 0.01
    // gets 13 and 0.02 gets 12. A period of 0 or below also ends here, with 16.
    if (period <= 0.00001) return 16;
    if (period <= 0.0001) return 15;
    if (period <= 0.001) return 14;
    if (period <= 0.01) return 13;
    return 12;
}

bool LockPosRow() {
    // The same limits as for reading: special types need a later firmware than the others.
    return EtsSpecialType() ? Fw() > 1.622 : Fw() > 1.6039;
}
bool OffsetRow(unsigned typeMask) {
    // The mask counts only for ordinary types. The calibration offset is sent with 0xD24 and the
    // other offset with 0x1F24, so a type with only bit 0x200 or 0x1000 gets just the second. Bit
    // 0x40 and the special types have their own firmware limits.
    return (TypeHas(typeMask) && Fw() >= 1.6492 && !EtsSpecialType()) || (TypeHas(0x40) && Fw() >= 1.605) ||
           (EtsSpecialType() && Fw() >= 1.67);
}
bool HdiDirRow() {
    return Fw() > 1.527 || ((g_ControllerType == 0x400004 || g_ControllerType == 0x40) && Fw() > 1.4729);
}

// The rows up to the encoder, whose bits say which fields the axis carries.
bool SendMechanics(AxisCommands& send, const EtsAxisData& a, std::uint32_t word) {
    // True when any of the given bits is set. In the rows below an unassigned field is skipped and
    // counts as success; only a failed command ends the method.
    const auto has = [&](std::uint32_t bits) { return (word & bits) != 0; };
    if (has(0x8) && !send("Motorsteps", "!etsmotorsteps %c %d %d\r", static_cast<int>(a.MotorSteps)))
        return false;
    if (has(0x4000) && !send("Motor Table", "!etsmotortable %c %d %d\r", a.MotorTable)) return false;
    if (has(0x1) && !send("Pitch", "!etspitch %c %d %.12lf\r", a.PitchDefault)) return false;
    if (has(0x2) && !send("Pitch Tolerance", "!etspitchtol %c %d %.12lf\r", a.PitchTolerance)) return false;
    if (has(0x4) && !send("Gear", "!etsgear %c %d %.6lf\r", a.GearDefault)) return false;
    if (has(0x10) && !send("Current", "!etscur %c %d %.2lf\r", a.CurDefault)) return false;
    if (has(0x20) && !send("Max. Current", "!etsmaxcur %c %d %.2lf\r", a.CurMax)) return false;
    if (has(0x40) && !send("Max. Velocity", "!etsmaxvel %c %d %.3lf\r", a.VelMax)) return false;
    if (has(0x80) && !send("Max. Acceleration", "!etsmaxaccel %c %d %.2lf\r", a.AccelMax)) return false;
    // Either bit sends all three switch rows, each with the values of all three switches, because
    // one command carries them together.
    if (has(0x100 | 0x200)) {
        if (!send("Switch Active State (etsswact)", "!etsswact %c %d %d %d %d\r", a.Sw0Active, a.SwRefActive,
                  a.SwEndActive) ||
            !send("Switch Type (etsswtyp)", "!etsswtyp %c %d %d %d %d\r", a.Sw0Type, a.SwRefType,
                  a.SwEndType) ||
            !send("Switch Polarity (etsswpol)", "!etsswpol %c %d %d %d %d\r", a.Sw0Polarity, a.SwRefPolarity,
                  a.SwEndPolarity))
            return false;
    }
    if (has(0x400) && !send("Switch Direction (swap CAL <--> RM)", "!etsswdir %c %d %d\r", a.SwDirection))
        return false;
    // As the last row it also gives the result: true when the axis direction is not assigned,
    // otherwise what its command gave.
    return !has(0x800) || send("Axis Direction", "!etsaxisdir %c %d %d\r", a.AxisDir);
}

bool SendEncoderAndLimits(AxisCommands& send, const EtsAxisData& a, std::uint32_t word) {
    const auto has = [&](std::uint32_t bits) { return (word & bits) != 0; };
    // Either bit stands for the encoder kind, which may take two commands.
    if (has(0x1000 | 0x200000)) {
        if (TypeHas(0x1F26) && Fw() >= 1.587 && !send("Encoder Type", "!etsenctype %c %d %d\r", a.EncType))
            return false;
        // This command knows only kind 1 or not, so an EncType of 3 is sent as 0. The full number
        // travels in the command before it, where that exists.
        if (!send("TTL Encoder", "!etsencttl %c %d %d\r", a.EncType == 1 ? 1 : 0)) return false;
    }
    if (has(0x2000)) {
        // Formatted twice: the doubled percent signs survive the first pass, which fills in only
        // the decimals. A period of 0.00002 gives "%c %d %.15lf", ready for the letter, the slot
        // and the value.
        const std::string format =
            EtsFormat("!etsencperiod %%c %%d %%.%dlf\r", EncoderPeriodDecimals(a.EncPeriod));
        if (!send("Encoder Period", format.c_str(), a.EncPeriod)) return false;
    }
    // A bit may be set for a row the firmware does not have; the row is then skipped without a
    // failure. The gated rows below work the same way.
    if (has(0x10000) && Fw() > 1.393 && !send("Backlash", "!etsbacklash %c %d %.1lf\r", a.BackLash))
        return false;
    if (has(0x20000) && Fw() > 1.402 && !send("Anglecorr", "!etsanglecorr %c %d %.1lf\r", a.AngleCorr))
        return false;
    if (has(0x80000) && HdiDirRow() && !send("HdiDir", "!etshdidir %c %d %d\r", a.HdiDir)) return false;
    if (has(0x100000) && Fw() > 1.5349 && !send("AxLen", "!etsaxlen %c %d %.4lf\r", a.AxLen)) return false;
    if (has(0x400000) && LockPosRow() && !send("LockPos", "!etslockpos %c %d %.4lf\r", a.LockPos))
        return false;
    if (has(0x800000) && Fw() > 1.649999 && TypeHas(0x1F24) &&
        !send("MaxJerk", "!etsmaxjerk %c %d %.4lf\r", a.JerkMax))
        return false;
    if (has(0x1000000) && OffsetRow(0xD24) &&
        !send("CalOffset", "!etscaloffset %c %d %.4lf\r", a.CalibOffset))
        return false;
    if (has(0x2000000) && OffsetRow(0x1F24) && !send("RmOffset", "!etsrmoffset %c %d %.4lf\r", a.RmOffset))
        return false;
    // One bit covers the five motor values, so they are sent together or not at all, and the first
    // failure leaves the rest unsent.
    if (has(0x4000000) && Fw() >= 1.6793 && TypeHas(0x1F24)) {
        if (!send("MotCPA", "!etsmotcpa %c %d %d\r", a.MotCPA) ||
            !send("MotCPB", "!etsmotcpb %c %d %d\r", a.MotCPB) ||
            !send("MotCPC", "!etsmotcpc %c %d %d\r", a.MotCPC) ||
            !send("MotCPS", "!etsmotcps %c %d %d\r", a.MotCPS) ||
            !send("MotCR", "!etsmotcr %c %d %.2lf\r", a.MotCR))
            return false;
    }
    return true;
}

bool SendCorrectionAndExtended(AxisCommands& send, const EtsAxisData& a, std::uint32_t word,
                               std::uint16_t aux) {
    const auto has = [&](std::uint32_t bits) { return (word & bits) != 0; };
    // The auxiliary bits are a number of their own: 0x1 here is the position shift, while 0x1 in
    // the assignment word is the pitch.
    const auto hasAux = [&](std::uint16_t bits) { return (aux & bits) != 0; };
    if (g_CapEtsCorrData != 0) {
        if (has(0x40000) && !send("CalLrnPos", "!etscallrnpos %c %d 2 %d %d\r", a.CalLrnPos0, a.CalLrnPos1))
            return false;
        if (has(0x10000000) &&
            !send("CalLrnPosMot", "!etscallrnposmot %c %d 2 %d %d\r", a.CalLrnPosMot0, a.CalLrnPosMot1))
            return false;
        // The five values keep the order in which ReadPitchCompensation stores a reply.
        if (has(0x20000000) &&
            !send("PitchComp", "!etspitchcomp %c %d %.1lf %.1lf %.2lf %.2lf %.2lf\r", a.PitchComp_Lin,
                  a.PitchComp_Amp, a.PitchComp_Ph, a.PitchComp_GA, a.PitchComp_GP))
            return false;
        if (has(0x8000000) && !send("EncRef", "!etsencref %c %d %d\r", a.EncRef)) return false;
    }
    if (g_CapEtsExtended != 0) {
        // The Windows program names the calibration direction "RefDir" in its protocol too.
        if (has(0x40000000) && !send("RefDir", "!etscaldir %c %d %d\r", a.CalDir)) return false;
        if (hasAux(0x2) && !send("RefDir", "!etsrefdir %c %d %d\r", a.RefDir)) return false;
        if (hasAux(0x4) && !send("EncDir", "!etsencdir %c %d %d\r", a.EncDir)) return false;
        if (hasAux(0x1) && !send("PosShift", "!etsposshift %c %d %.4lf\r", a.PosShift)) return false;
        // The top bit of the word covers resolution and form, and on types and firmware that have
        // them also the four rows that follow.
        if (has(0x80000000)) {
            if (!send("EncRes", "!etsencres %c %d %.6lf\r", a.EncRes) ||
                !send("EncForm", "!etsencform %c %d %d\r", a.EncForm))
                return false;
            if (TypeHas(0x700) && Fw() >= 1.8391 &&
                (!send("EncFreq", "!etsencfreq %c %d %.3lf\r", a.EncFreq) ||
                 !send("EncTout", "!etsenctout %c %d %.1lf\r", a.EncTout) ||
                 !send("EncAck", "!etsencack %c %d %.1lf\r", a.EncAck) ||
                 !send("SsiShift", "!etsssishift %c %d %d\r", a.SsiShift)))
                return false;
        }
    }
    // An unassigned stop distance, or a controller without the feature, counts as success with
    // nothing sent.
    return !hasAux(0x8) || g_FeatStopDistCheck == 0 ||
           send("StopDist", "!etsstopdist %c %d %.4lf\r", a.StopDist);
}

// The assignment is cleared first and set last, so that a write that stops half-way
// leaves no field assigned that was not written.
bool SendFullAxis(EtsWrite& write, int slot, int axis) {
    const EtsAxisData& a = g_EtsImage.Axis[slot][axis];
    const std::uint32_t word = a.AssignWord();
    const std::uint16_t aux = a.AssignBitsAux;
    AxisCommands send(write, slot, axis);
    // Comes before the test of Apply, so that an axis without data in the image also ends with an
    // empty assignment on the controller.
    if (!SendAssignment(send, word, aux, true)) return false;
    // Nothing to write is a success, and the assignment stays cleared.
    if (a.Apply == 0 || (word == 0 && aux == 0)) return true;
    // The order matters: each part runs only if the one before it succeeded, so the final
    // assignment goes out only after all the rows were sent. Moving it forward would assign fields
    // that are not yet written.
    return SendMechanics(send, a, word) && SendEncoderAndLimits(send, a, word) &&
           SendCorrectionAndExtended(send, a, word, aux) && SendAssignment(send, word, aux, false);
}

// The same limits as in ReadEtsXjSet, so a set that can be read can also be written.
bool DescriptorSetsExist() {
    return Fw() >= 1.464 && !(Fw() < 1.527 && EtsCompactForm());
}

}  // namespace

// Stops at the first axis that fails: the axes before it are written by then, those after it are
// not touched. The slot is used as an index without a check.
bool SendEtsAxisData(EtsWrite& write, int slot) {
    for (int axis = 0; axis < 4; ++axis) {
        const bool sent =
            EtsCompactForm() ? SendCompactAxis(write, slot, axis) : SendFullAxis(write, slot, axis);
        if (!sent) return false;
    }
    return true;
}

// Gives 0 for a slot or axis out of range or a failed command, and 1 when the set was written or
// there was none to write. A caller that must know whether anything was sent cannot tell from the
// 1.
int CDialogLoadSave::SendEtsXjSet(ErrorProtocolWindow* protocol, int* errors, int slot, int axis) {
    if (slot < 0 || slot > 3 || axis < 0 || axis > 3) return 0;
    const EtsOptionUse& use = g_EtsImage.OptionUse[slot];
    const std::int32_t flags[4] = {use.UseX, use.UseY, use.UseZ, use.UseA};
    // The flag is the one ReadEtsXjSet sets, so an unused set is skipped as a success.
    if (!DescriptorSetsExist() || flags[axis] == 0) return 1;
    int ignored = 0;
    // A caller may pass no counter; the count then goes into a local that is dropped, and
    // SendEtsCommand gets a valid reference either way.
    int& count = errors != nullptr ? *errors : ignored;
    const char letter = EtsAxisLetter(axis);
    const auto send = [&](const char* name, const std::string& command) {
        // SendEtsCommand gives 0 for success, turned here into true so that the commands can be
        // chained with &&.
        return SendEtsCommand(protocol, count, name, command) == 0;
    };
    const EtsDescriptorAxis& d = g_EtsImage.Descriptor[slot][axis];
    // Old compact firmware keeps the joystick speed in motor revolutions.
    double joyVel = d.JoyVel;
    const AxisParams& p = g_AxisParams[axis];
    // The reverse of the conversion in ReadEtsXjSet: with pitch 4 and gear 2 a speed of 6 is sent
    // as 6 * 2 / 4 = 3. It works on a copy, so the image keeps its value; a pitch of 0 would
    // divide by zero, and the speed is then sent unchanged.
    if (EtsCompactForm() && Fw() < 1.56995 && p.Pitch != 0.0) joyVel = d.JoyVel * p.Gear / p.Pitch;
    // The chain stops at the first command that fails, and the later ones are not sent.
    const bool sent =
        send("XjHwStartup", EtsFormat("!etsxjhwstartup %c %d %d\r", letter, slot, d.HwStartup)) &&
        send("XjAxisMode", EtsFormat("!etsxjaxismode %c %d %d\r", letter, slot, d.AxisMode)) &&
        send("XjVelAccel", EtsFormat("!etsxjvelaccel %c %d %lf\r", letter, slot, d.VelAccel)) &&
        send("XjHwFactor", EtsFormat("!etsxjhwfactor %c %d %lf\r", letter, slot, d.HwFactor)) &&
        send("XjHwFactorB", EtsFormat("!etsxjhwfactorb %c %d %lf\r", letter, slot, d.HwFactorB)) &&
        send("XjTbFactor", EtsFormat("!etsxjtbfactor %c %d %lf\r", letter, slot, d.TbFactor)) &&
        send("XjJoyVel", EtsFormat("!etsxjjoyvel %c %d %lf\r", letter, slot, joyVel)) &&
        send("XjKeySpeed",
             EtsFormat("!etsxjkeyspeed %c %d %lf %lf\r", letter, slot, d.KeySpeed0, d.KeySpeed1));
    if (!sent) return 0;
    // Gathers the separate members of the three modes, so that n is both the index and the mode
    // number in the command.
    const double vel[3] = {d.Vel0, d.Vel1, d.Vel2};
    const double accel[3] = {d.Accel0, d.Accel1, d.Accel2};
    const double stop[3] = {d.StopAccel0, d.StopAccel1, d.StopAccel2};
    const double twi[3] = {d.Twi0, d.Twi1, d.Twi2};
    const int delay[3] = {d.CtrD0, d.CtrD1, d.CtrD2};
    for (int n = 0; n < 3; ++n) {
        const bool mode =
            send("XjVel", EtsFormat("!etsxjvel %c %d %d %lf\r", letter, slot, n, vel[n])) &&
            send("XjAccel", EtsFormat("!etsxjaccel %c %d %d %lf\r", letter, slot, n, accel[n])) &&
            send("XjStopAccel", EtsFormat("!etsxjstopaccel %c %d %d %lf\r", letter, slot, n, stop[n])) &&
            send("XjTwi", EtsFormat("!etsxjtwi %c %d %d %lf\r", letter, slot, n, twi[n])) &&
            send("XjCtrd", EtsFormat("!etsxjctrd %c %d %d %d\r", letter, slot, n, delay[n]));
        // Leaves at the first mode that fails: a failure in mode 1 leaves mode 0 written and mode
        // 2 unsent. Nothing is taken back.
        if (!mode) return 0;
    }
    return 1;
}
