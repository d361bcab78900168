// The scan of the controller's stage-memory bus and the read of its slots into the ETS
// image, step by step in the controller's order.
#include "sync/ets_read.h"

#include <cstdio>

#include "app/kelvane_dlg.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/codepage.h"
#include "platform/ui/held_work.h"
#include "sync/controller_queries.h"
#include "sync/ets_transfer.h"
#include "sync/load_save_page.h"
#include "sync/read_checks.h"
#include "sync/reply_patterns.h"

// ---- Queries of one read ---------------------------------------------------------------

std::string EtsRead::Command(const char* format) const {
    return EtsFormat(format, m_nSlot);
}

std::string EtsRead::AxisCommand(const char* format, int axis) const {
    return EtsFormat(format, EtsAxisLetter(axis), m_nSlot);
}

std::optional<std::array<int, 4>> EtsRead::Ints(int n, const std::string& command) {
    auto values = AskEtsInts(n, command);
    if (!values) Fail();
    return values;
}

std::optional<std::array<double, 4>> EtsRead::Numbers(int n, const std::string& command) {
    auto values = AskEtsNumbers(n, command);
    if (!values) Fail();
    return values;
}

std::optional<int> EtsRead::Int(const std::string& command) {
    const auto values = Ints(1, command);
    return values ? std::optional<int>((*values)[0]) : std::nullopt;
}

std::optional<double> EtsRead::Number(const std::string& command) {
    const auto values = Numbers(1, command);
    return values ? std::optional<double>((*values)[0]) : std::nullopt;
}

bool EtsRead::Flags(const char* format, std::int32_t (&flags)[4]) {
    const auto values = Ints(4, Command(format));
    if (!values) return false;
    for (int axis = 0; axis < 4; ++axis) flags[axis] = (*values)[static_cast<std::size_t>(axis)] == 1 ? 1 : 0;
    return true;
}

void EtsRead::SetFlags(const char* format, std::int32_t (&flags)[4]) {
    const auto values = Ints(4, Command(format));
    if (!values) return;
    for (int axis = 0; axis < 4; ++axis) {
        if ((*values)[static_cast<std::size_t>(axis)] == 1) flags[axis] = 1;
    }
}

namespace {

double Fw() {
    return g_FirmwareVersion;
}

// Part name and number are kept only by the full-form families, loaders aside.
bool HasPartTexts() {
    return Fw() >= 1.756 && g_ControllerType != 0x5000004 && g_ControllerType != 0x1000004 &&
           !EtsCompactForm();
}

// The controller copies the stage memory into its working data and answers the error query
// behind the request once the copy is done: 0 when it was carried out, an error number when it
// was refused (71: the memory could not be read). Without an answer the queries after it read
// what the copy left, which counts as a gap of the read. True only for the answer 0: the
// questions after it read what the memory holds.
bool SelectSlotForRead(EtsRead& read) {
    const int slot = read.Slot();
    std::string command;
    if (Fw() < 1.725 || g_ControllerType == 0x1000004 || g_ControllerType == 0x5000004) {
        command = slot == 0 ? "!etsread -1\r\r" : "!etsread -2\r\r";
    } else {
        command = EtsFormat("!etsread %d\r\r", slot);
    }
    const bool askError = (g_ControllerType & 0x2) != 0;
    if (!askError) command += "err\r";
    if (SendCommand(command.c_str(), 150) != 0) {
        read.Gap();
        return false;
    }
    if (askError) ui::pauseHeld(std::chrono::milliseconds(500));
    ShowEtsBusy(kEtsBusyTransfer);
    steady::sleepMs(10);
    const std::optional<std::string> answer =
        ErrorAnswer(WaitForEtsAction(steady::Deadline(kEtsActionMs)), 64);
    if (!answer) read.Gap();
    g_Driver->TVQ_FlushBuffer(0);
    HideEtsBusy();
    // A condition the controller reports while it lasts does not refuse the copy.
    const std::optional<int> error = answer ? OneInt(*answer) : std::nullopt;
    return error && StoreAnswerError(g_DialogLoadSave.CurrentErrorProtocol(), command, *error) == 0;
}

// A reply of at least 8 characters; a leading zero of a longer serial number or a
// second zero is no part of it.
void ReadStageSerial(EtsRead& read) {
    const auto reply = AskAgreedText(read.Command("?stagesn %d\r"), 64, 150);
    if (!reply) return read.Gap();
    if (reply->size() < 8) return read.Fail();
    const bool skipZero = reply->rfind("00", 0) == 0 || (reply->size() > 9 && (*reply)[0] == '0');
    g_EtsImage.Header[read.Slot()].StageSN = reply->substr(skipZero ? 1 : 0, 9);
}

// "-" stands for an empty text; a failure is no failure of the read, but leaves a gap.
std::string PartText(EtsRead& read, const char* format, std::size_t maxChars) {
    const auto reply = AskAgreedText(read.Command(format), 64, 150);
    if (!reply) read.Gap();
    if (!reply || *reply == "-") return {};
    return cp1252::truncateChars(*reply, maxChars);
}

void ReadHeader(EtsRead& read) {
    EtsSlotHeader& header = g_EtsImage.Header[read.Slot()];
    header.EtsFirmware = 0;
    if (Fw() > 1.396) {
        const auto reply = AskEts(read.Command("?etsfirmware %d\r"), 64);
        const auto firmware = reply ? OneInt(*reply) : std::nullopt;
        if (firmware) {
            header.EtsFirmware = *firmware;
        } else {
            read.Fail();
        }
    }
    SelectSlotForRead(read);
    ReadStageSerial(read);
    header.PartName.clear();
    header.PartNo.clear();
    if (HasPartTexts()) {
        header.PartName = PartText(read, "?etsname %d\r", 27);
        header.PartNo = PartText(read, "?etspartno %d\r", 18);
    }
    read.Flags("?etsfix %d\r", header.FixFlags);
}

// 2D correction data of this slot held in the controller.
void ReadAcInfo(EtsRead& read) {
    EtsSlotHeader& header = g_EtsImage.Header[read.Slot()];
    header.AcSaved = 0;
    if (header.ParStructFlags[1] == 0 || Fw() < 1.725) return;
    if (Fw() > 1.7299) {
        const auto reply = AskEts("?acsave\r");
        std::array<int, 4> values{};
        const bool one = reply && IntList(*reply, values) == 1;
        if (!one) read.Gap();
        if (one && values[0] != read.Slot()) return;
    }
    const auto reply = AskEts("?acinfo 6\r");
    std::array<int, 4> values{};
    if (!reply || IntList(*reply, values) != 1) return read.Gap();
    if (values[0] > 0) header.AcSaved = 1;
}

void ReadContentFlags(EtsRead& read) {
    EtsSlotHeader& header = g_EtsImage.Header[read.Slot()];
    EtsOptionUse& use = g_EtsImage.OptionUse[read.Slot()];
    std::fill(std::begin(header.ParStructFlags), std::end(header.ParStructFlags), 0);
    if (Fw() >= 1.569989 && !(Fw() < 1.725999 && EtsCompactForm()))
        read.Flags("?etsparstruct %d\r", header.ParStructFlags);
    ReadAcInfo(read);
    std::fill(std::begin(header.OptFlags), std::end(header.OptFlags), 0);
    if (Fw() >= 1.464 && read.Flags("?etsopt %d\r", header.OptFlags)) {
        std::int32_t* useFlags[4] = {&use.UseX, &use.UseY, &use.UseZ, &use.UseA};
        for (int axis = 0; axis < 4; ++axis) {
            if (header.OptFlags[axis] != 0) *useFlags[axis] = 1;
        }
    }
    std::fill(std::begin(header.ParamFlags), std::end(header.ParamFlags), 0);
    read.Flags("?etsparam %d\r", header.ParamFlags);
    std::fill(std::begin(header.CorrFlags), std::end(header.CorrFlags), 0);
    read.Flags("?etscorr %d\r", header.CorrFlags);
}

// Only a sensor address that cannot be read counts as a failure; the others leave gaps. Each
// value is held against its key of the correction file: one the file would refuse fails the
// read.
void ReadTempCompAxis(EtsRead& read, int axis) {
    EtsTempCompAxis& t = g_EtsImage.TempComp[read.Slot()][axis];
    const struct {
        const char* format;
        const char* key;
    } rows[] = {{"?etstempmode %c %d\r", "EtsTempMode"}, {"?etstempref %c %d\r", "EtsTempRef"},
                {"?etstempco %c %d\r", "EtsTempCo"},     {"?etstemppos %c %d\r", "EtsTempPos"},
                {"?etstempadr %c %d\r", "EtsTempAdr"},   {"?etstempfract %c %d\r", "EtsTempFract"}};
    for (const auto& row : rows) {
        const CorKey& key = *FindCorKey(CorSection::Temp, CorAxisKey(row.key, axis));
        const bool address = key.type == KeyType::Hex;
        const auto reply = AskEts(read.AxisCommand(row.format, axis), address ? 64 : 128);
        FileRefusal refusal;
        const auto value = reply && (!address || reply->size() > 1)
                               ? TakeTempCompWords(key, *reply, axis, 1, refusal)
                               : std::nullopt;
        if (value) {
            key.set(t, (*value)[0]);
        } else if (refusal) {
            read.Refuse(std::move(refusal));
        } else if (address) {
            read.Fail();
        } else {
            read.Gap();
        }
    }
}

void ReadTempComp(EtsRead& read) {
    EtsSlotHeader& header = g_EtsImage.Header[read.Slot()];
    for (int axis = 0; axis < 4; ++axis) {
        header.TempCompFlags[axis] = 0;
        ResetTempComp(read.Slot(), axis);
    }
    if (g_CapEtsTempComp == 0) return;
    const auto values = read.Ints(4, read.Command("?etstempcomp %d\r"));
    if (!values) return;
    for (int axis = 0; axis < 4; ++axis) {
        if ((*values)[static_cast<std::size_t>(axis)] != 1) continue;
        header.TempCompFlags[axis] = 1;
        ReadTempCompAxis(read, axis);
    }
}

// The brake's values behind its assignment: the brake of each axis, its delay and its two
// voltages.
void ReadBrakeValues(EtsRead& read, EtsBrakeData& brake) {
    brake.BrakeX = brake.BrakeY = brake.BrakeZ = brake.BrakeA = 0;
    if (const auto v = read.Ints(4, read.Command("?etsbrake %d\r"))) {
        brake.BrakeX = (*v)[0];
        brake.BrakeY = (*v)[1];
        brake.BrakeZ = (*v)[2];
        brake.BrakeA = (*v)[3];
    }
    brake.BrakeDelay = 0;
    if (const auto v = read.Int(read.Command("?etsbrakedelay %d\r"))) {
        FileRefusal refusal;
        if (const auto delay = TakeEtsSlotInt(EtsSection::Brake, "BrakeDelay", *v, refusal)) {
            brake.BrakeDelay = static_cast<std::uint16_t>(*delay);
        } else {
            read.Refuse(std::move(refusal));
        }
    }
    if (const auto v = read.Numbers(2, read.Command("?etsvbrake %d\r"))) {
        brake.Vbrake1 = (*v)[0];
        brake.Vbrake2 = (*v)[1];
    }
}

// The brake's content flag ("?etsaddstruct") into the slot's header, cleared first; false on a
// controller whose stage memories keep no brake.
bool ReadBrakeFlag(EtsRead& read) {
    EtsSlotHeader& header = g_EtsImage.Header[read.Slot()];
    std::fill(std::begin(header.AddStructFlags), std::end(header.AddStructFlags), 0);
    if (g_CapEtsBrake == 0) return false;
    read.SetFlags("?etsaddstruct %d\r", header.AddStructFlags);
    return true;
}

// Only a brake the content flag reports is read; one it reports not assigned fails the read.
void ReadBrake(EtsRead& read) {
    if (!ReadBrakeFlag(read) || g_EtsImage.Header[read.Slot()].AddStructFlags[0] == 0) return;
    EtsBrakeData& brake = g_EtsImage.Brake[read.Slot()];
    brake.AssignBrake = 0;
    const auto reply = AskEts(read.Command("?etsbrakeen %d\r"));
    std::array<int, 4> values{};
    if (!reply || IntList(*reply, values) != 1) {
        read.Gap();
    } else if (values[0] == 1) {
        brake.AssignBrake = 1;
    } else {
        read.Fail();
    }
    ReadBrakeValues(read, brake);
}

// The brake as a save of its group stores it, assigned or not: its assignment (0 or 1) and its
// values, whatever the content flag says.
void ReadSavedBrake(EtsRead& read) {
    if (!ReadBrakeFlag(read)) return;
    EtsBrakeData& brake = g_EtsImage.Brake[read.Slot()];
    const std::optional<int> assigned = read.Int(read.Command("?etsbrakeen %d\r"));
    if (assigned && *assigned != 0 && *assigned != 1) read.Fail();
    brake.AssignBrake = assigned == std::optional<int>(1) ? 1 : 0;
    ReadBrakeValues(read, brake);
}

// ---- The wheel -------------------------------------------------------------------------

void SetWheelFlag(EtsWheelData& wheel, std::uint8_t bit, bool on) {
    wheel.WheelFlags = static_cast<std::uint8_t>(on ? wheel.WheelFlags | bit : wheel.WheelFlags & ~bit);
}

void ReadWheelAxis(EtsRead& read, EtsWheelData& wheel) {
    const auto reply = AskEts(read.Command("?etswaxis %d\r"), 64);
    const std::optional<char> letter = reply ? OneChar(*reply) : std::nullopt;
    if (!letter) return read.Fail();
    const char* const letters = "xyza";
    wheel.WheelAxis = 0;
    for (int i = 0; i < 4; ++i) {
        if (*letter == letters[i]) wheel.WheelAxis = static_cast<std::int8_t>(i + 1);
    }
}

void ReadWheelFlags(EtsRead& read, EtsWheelData& wheel) {
    if (const auto v = read.Int(read.Command("?etswdir %d\r"))) SetWheelFlag(wheel, kWheelDir, *v != 0);
    if (const auto v = read.Int(read.Command("?etswrefmode %d\r"))) {
        wheel.WheelFlags &= 0x8D;
        // The modes the file's key takes for an assigned wheel, which a store of it checks too.
        FileRefusal refusal;
        const auto mode = TakeEtsSlotInt(EtsSection::Wheel, "WheelRef", *v, refusal);
        if (mode && *mode >= 1 && *mode <= 4) {
            wheel.WheelFlags |= kWheelRefBits[*mode - 1];
        } else {
            read.Refuse(std::move(refusal));
        }
    }
    if (const auto v = read.Int(read.Command("?etswaccelfunc %d\r")))
        SetWheelFlag(wheel, kWheelAccelFunc, *v != 0);
    if (const auto v = read.Int(read.Command("?etswinstantcl %d\r")))
        SetWheelFlag(wheel, kWheelInstantCL, *v != 0);
}

// An integer of the wheel, held against its key before a field of fewer bits takes it.
template <class T>
void WheelInt(EtsRead& read, const char* format, const char* key, T& field) {
    const auto v = read.Int(read.Command(format));
    if (!v) return;
    FileRefusal refusal;
    if (const auto value = TakeEtsSlotInt(EtsSection::Wheel, key, *v, refusal)) {
        field = static_cast<T>(*value);
    } else {
        read.Refuse(std::move(refusal));
    }
}

void WheelNumber(EtsRead& read, const char* format, double& field) {
    if (const auto v = read.Number(read.Command(format))) field = *v;
}

void WheelPair(EtsRead& read, const char* format, double& first, double& second) {
    if (const auto v = read.Numbers(2, read.Command(format))) {
        first = (*v)[0];
        second = (*v)[1];
    }
}

void ReadWheel(EtsRead& read) {
    EtsWheelData& w = g_EtsImage.Wheel[read.Slot()];
    WheelInt(read, "?etswtype %d\r", "WheelType", w.WheelType);
    ReadWheelAxis(read, w);
    WheelInt(read, "?etswnumpos %d\r", "WheelNumPos", w.WheelNumPos);
    if (Fw() >= 1.788) WheelInt(read, "?etswswivel %d\r", "WheelSwivelLim", w.WheelSwivelLim);
    WheelInt(read, "?etswteethmot %d\r", "WheelTeethMot", w.WheelTeethMot);
    WheelInt(read, "?etswteethwheel %d\r", "WheelTeethWheel", w.WheelTeethWheel);
    ReadWheelFlags(read, w);
    WheelNumber(read, "?etswcur %d\r", w.WheelMotCur);
    WheelInt(read, "?etswred %d\r", "WheelCurReduction", w.WheelCurReduction);
    WheelInt(read, "?etswmotsteps %d\r", "WheelMotSteps", w.WheelMotSteps);
    WheelInt(read, "?etswmotcpa %d\r", "WheelMotCPA", w.WheelMotCPA);
    WheelInt(read, "?etswmotcpb %d\r", "WheelMotCPB", w.WheelMotCPB);
    WheelInt(read, "?etswenclines %d\r", "WheelEncLines", w.WheelEncLines);
    WheelInt(read, "?etswencmount %d\r", "WheelEncMount", w.WheelEncMount);
    WheelInt(read, "?etswenctype %d\r", "WheelEncType", w.WheelEncType);
    WheelInt(read, "?etswctrsm %d\r", "WheelCtrSM", w.WheelCtrSM);
    WheelNumber(read, "?etswctrs %d\r", w.WheelCtrS);
    WheelPair(read, "?etswctrff %d\r", w.WheelCtrF1, w.WheelCtrF2);
    WheelNumber(read, "?etswtwi %d\r", w.WheelTwi);
    WheelInt(read, "?etswctrd %d\r", "WheelCtrD", w.WheelCtrD);
    WheelNumber(read, "?etswvel %d\r", w.WheelVel);
    WheelPair(read, "?etswcalvel %d\r", w.WheelCalVel1, w.WheelCalVel2);
    WheelNumber(read, "?etswaccel %d\r", w.WheelAccel);
    WheelNumber(read, "?etswstopaccel %d\r", w.WheelStopAccel);
    if (Fw() >= 1.808 && (g_ControllerType & 0x1F00)) {
        WheelNumber(read, "?etswjerk %d\r", w.WheelJerk);
    } else {
        w.WheelJerk = 0.0;
    }
    WheelNumber(read, "?etswposshift %d\r", w.WheelPosShift);
    for (int n = 1; n <= 8; ++n) {
        if (const auto v = read.Number(EtsFormat("?etswposcorr %d %d\r", read.Slot(), n)))
            w.WheelPosCorr[n - 1] = *v;
    }
}

void ReadPiezo(EtsRead& read) {
    EtsSlotHeader& header = g_EtsImage.Header[read.Slot()];
    std::fill(std::begin(header.ExtParStructFlags), std::end(header.ExtParStructFlags), 0);
    if (g_CapEtsPiezo == 0) return;
    read.SetFlags("?etsextparstruct %d\r", header.ExtParStructFlags);
    if (header.ExtParStructFlags[0] == 0) return;
    EtsPiezoData& piezo = g_EtsImage.Piezo[read.Slot()];
    for (int n = 1; n <= 16; ++n) {
        const auto reply = AskEts(EtsFormat("?etspiezodata %d %d\r", read.Slot(), n));
        // "%x %x %x %x" with exactly two conversions.
        unsigned v[4] = {};
        const std::string text = reply.value_or("");
        ReplyScan scan(text);
        const bool two = scan.Hex(v[0]) && scan.Hex(v[1]) && scan.Whole();
        if (!reply || !two) {
            read.Fail();
            continue;
        }
        piezo.PiezoDataX[static_cast<std::size_t>(n - 1)] = v[0];
        piezo.PiezoDataY[static_cast<std::size_t>(n - 1)] = v[1];
    }
}

void ReadOperatingHours(EtsRead& read) {
    EtsSlotHeader& header = g_EtsImage.Header[read.Slot()];
    header.OpHours = 0.0;
    if (Fw() <= 1.396 || header.EtsFirmware <= 1) return;
    const auto reply = AskEts(read.Command("?etsophours %d\r"), 64, 750);
    const auto hours = reply ? OneNumber(*reply) : std::nullopt;
    if (!hours) return read.Fail();
    header.OpHours = *hours;
}

void ReadSlot(EtsRead& read) {
    ReadHeader(read);
    ReadContentFlags(read);
    ReadTempComp(read);
    ReadBrake(read);
    EtsWheelData& wheel = g_EtsImage.Wheel[read.Slot()];
    wheel.AssignWheel = g_CapEtsWheel != 0 && g_EtsImage.Header[read.Slot()].ParStructFlags[2] != 0 ? 1 : 0;
    if (wheel.AssignWheel != 0) ReadWheel(read);
    ReadPiezo(read);
    if (Fw() >= 1.464) {
        for (int axis = 0; axis < 3; ++axis) {
            if (g_DialogLoadSave.ReadEtsXjSet(read.Slot(), axis) == 0) read.Fail();
        }
    }
    ReadEtsAxisData(read);
    if (!EtsCompactForm()) ReadOperatingHours(read);
}

// A reply of "?etspresent": a flag '0' or '1' for each of the four slots at least.
bool PresenceReply(const std::string& reply) {
    return reply.size() >= 4 && reply.find_first_not_of("01") >= 4;
}

// "?etsmode" and "?etspresent" in one string; their replies follow in that order. missed:
// the mode was not taken (refusal: the parameter file would refuse it; failure: why, also
// noted). Where only one line came for the two questions, it is the mode's only when it
// looks like no presence reply, and then it may still be cut and joined to the presence
// reply: a mode the file refuses is then a reply that does not fit.
int ReadModeAndPresence(FileRefusal& refusal, bool& missed, ReadFailure& failure) {
    missed = true;
    const auto fail = [&failure](ReadFailure what) {
        if (!failure) failure = what;
        NoteReadFailure(std::move(what));
        return 0;
    };
    if (SendCommand("?etsmode\r?etspresent\r", 150) != 0) return fail(LastExchangeFailure());
    std::string modeReply;
    const int modeRead = SendQuery("", modeReply, 63, 150);
    std::string reply;
    const int presenceRead = SendQuery("", reply, 63, 150);
    const bool oneLine = modeRead == 0 && presenceRead != 0;
    if (oneLine && PresenceReply(modeReply)) return fail(ReadFailure::Of("?etsmode", MORVA_ERR_TIMEOUT));
    int result = 1;
    std::optional<int> mode;
    if (modeRead == 0 && (mode = TakeEtsMode(modeReply, refusal))) {
        g_EtsModes.Mode = *mode;
        missed = false;
    } else if (refusal && !oneLine) {
        result = fail(ReadFailure::Refusal(refusal, true));
    } else {
        refusal = {};
        result = fail(ReadFailure::Of("?etsmode", modeRead, modeReply));
    }
    const std::optional<int> present = presenceRead == 0 ? BitString(reply, 4) : std::nullopt;
    if (!present) return fail(ReadFailure::Of("?etspresent", presenceRead, reply));
    g_EtsPresentMask |= *present;
    return result;
}

// A presence reply that came and shows no stage memory (the last exchange).
ReadFailure NoMemoryIn(int slot) {
    ReadFailure failure = LastExchangeFailure();
    failure.kind = ReadFailure::Kind::NoMemory;
    failure.question = "?etspresent";
    failure.slot = slot;
    return failure;
}

}  // namespace

bool LoadEtsSlot(int slot) {
    // Its failures are its own, apart from those of a read around it.
    const ReadFailureScope failures;
    const ExchangeWatch watch;
    EtsRead read(slot);
    const bool copied = SelectSlotForRead(read);
    const bool whole = watch.Whole();
    return copied && read.Whole() && whole;
}

bool ReadEtsSlotGroups(int slot, int groups) {
    constexpr int kStageData = 0x02, kDescriptors = 0x10, kWheel = 0x20, kTempComp = 0x40, kBrake = 0x80,
                  kPiezo = 0x1000;
    const ReadFailureScope failures;
    const ExchangeWatch watch;
    ResetEtsSlot(slot);
    ResetEtsOptionData(slot);
    ResetEtsPiezoData(slot);
    EtsRead read(slot);
    ReadContentFlags(read);
    if (groups & kTempComp) ReadTempComp(read);
    if (groups & kBrake) ReadSavedBrake(read);
    EtsWheelData& wheel = g_EtsImage.Wheel[slot];
    wheel.AssignWheel = g_CapEtsWheel != 0 && g_EtsImage.Header[slot].ParStructFlags[2] != 0 ? 1 : 0;
    if ((groups & kWheel) && wheel.AssignWheel != 0) ReadWheel(read);
    if (groups & kPiezo) ReadPiezo(read);
    if ((groups & kDescriptors) && Fw() >= 1.464) {
        for (int axis = 0; axis < 3; ++axis) {
            if (g_DialogLoadSave.ReadEtsXjSet(slot, axis) == 0) read.Fail();
        }
    }
    if (groups & kStageData) ReadEtsAxisData(read);
    const bool whole = watch.Whole();
    return read.Result() != 0 && read.Whole() && whole;
}

int CDialogLoadSave::ScanEts(int readEts, int readParameters) {
    if (!EtsSupported()) {
        g_EtsPresentMask = 0;
        return 0;
    }
    PauseWorker();
    ShowEtsBusy(kEtsBusyScanning);
    if (SendCommand("?etsscan\r", 150) != 0) {
        HideEtsBusy();
        return 0;
    }
    steady::sleepMs(10);
    const std::string reply = PollEtsAnswer(steady::Deadline(kEtsActionMs), "", 250, 4).value_or("");
    g_Driver->TVQ_FlushBuffer(0);
    if (g_QuiraSwitched != 0) SendCommand("\r\n1 setipreter\r\n", 150);
    HideEtsBusy();
    if (reply.size() <= 3) return 0;
    const int result = readEts != 0 ? ReadEts(-1) : 1;
    if (readParameters != 0) ReadParameters(0, g_AxisCount - 1, 0);
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(1, 1);
    return result;
}

int CDialogLoadSave::ReadEts(int slot) {
    return ReadEtsIdentified(slot, IdentifyForTransfer);
}

int CDialogLoadSave::ReadEtsIdentified(int slot, int (*identify)()) {
    // The read's own failures, apart from those of a read around it, which counts only some.
    const ReadFailureScope failures;
    const int result = ReadEtsSlots(slot, identify);
    m_EtsReadFailure = failures.First();
    return result;
}

int CDialogLoadSave::ReadEtsSlots(int slot, int (*identify)()) {
    m_bEtsReadWhole = false;
    m_EtsReadRefusal = {};
    m_EtsModeRefusal = {};
    m_EtsModeFailure = {};
    m_bEtsModeMissed = false;
    g_EtsPresentMask = 0;
    if (const int identified = identify(); identified != 0) {
        NoteIdentificationFailure(identified);
        return 0;
    }
    if (!EtsSupported()) {
        m_bEtsReadWhole = true;
        return 1;
    }
    PauseWorker();
    g_Driver->TVQ_FlushBuffer(0);
    // A line that came unasked after a reply was taken means that the reply (a text takes
    // any) may have been no answer: the read fails.
    const ExchangeWatch watch;
    int first = 0;
    int last = 0;
    if (!EtsSlotRange(slot, first, last)) return 0;
    for (int s = first; s <= last; ++s) {
        ResetEtsSlot(s);
        ResetEtsOptionData(s);
        ResetEtsPiezoData(s);
    }
    int result = ReadModeAndPresence(m_EtsModeRefusal, m_bEtsModeMissed, m_EtsModeFailure);
    if (g_EtsPresentMask == 0) {
        NoteReadFailure(NoMemoryIn(first));
        return 0;
    }
    ShowEtsBusy(kEtsBusyReading);
    UpdateCapabilityFlags();
    bool whole = result != 0;
    for (int s = first; s <= last; ++s) {
        if ((g_EtsPresentMask & (1 << s)) == 0) continue;
        EtsRead read(s);
        ReadSlot(read);
        // What the slot's file would hold, read back as a store reads the file.
        if (FileRefusal refusal = EtsSlotRefusal(s)) read.Refuse(std::move(refusal));
        if (!m_EtsReadRefusal) m_EtsReadRefusal = read.Refusal();
        result &= read.Result();
        whole = whole && read.Whole();
    }
    HideEtsBusy();
    if (!watch.Whole()) result = 0;
    m_bEtsReadWhole = whole && result != 0;
    return result;
}

int CDialogLoadSave::ReadEtsWhole(int slot) {
    if (ReadEts(slot) != 0 && m_bEtsReadWhole) return 1;
    NoteReadFailure(m_EtsReadFailure);
    return 0;
}
