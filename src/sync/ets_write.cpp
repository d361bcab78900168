// The write of the ETS image into the stage memories, the store of the user data in
// them, and the save and erase of data groups of a slot.
#include "sync/ets_write.h"

#include <algorithm>
#include <string_view>

#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/codepage.h"
#include "platform/ui/held_work.h"
#include "sync/ets_transfer.h"
#include "sync/reply_patterns.h"
#include "sync/load_save_page.h"
#include "sync/read_checks.h"
#include "texts/text_tables.h"

namespace {

constexpr std::size_t kMaxCommandChars = 63;
constexpr int kEtsError = 71;  // the controller could not write the stage memory
constexpr int kProgramEtsText = 26, kWriteUserDataText = 27;

// Data groups of "!etssave" and "!etsclear".
constexpr int kGroupAxisData = 0x02, kGroupUserData = 0x04, kGroupDescriptor = 0x10, kGroupWheel = 0x20,
              kGroupBrake = 0x80, kGroupPiezo = 0x1000;
constexpr int kAxisBit[3] = {0x100, 0x200, 0x400};

bool TypeHas(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}

bool IsEtsError(const std::optional<std::string>& reply) {
    return reply && LeadingInt(*reply, 0) == kEtsError;
}

}  // namespace

// ---- Commands of a write ---------------------------------------------------------------

int SendEtsCommand(ErrorProtocolWindow* protocol, int& errors, const std::string& name,
                   const std::string& command, int timeoutMs) {
    if (command.size() > kMaxCommandChars) {
        AddProtocolLine(protocol, -1, name.c_str(), "Command too long, not sent");
        ++errors;
        return 0;
    }
    const int result = SendCommand(command.c_str(), timeoutMs);
    if (LogTransferError(protocol, name.c_str(), result, -1) != 0) ++errors;
    return result;
}

bool EtsWrite::Send(const std::string& name, const std::string& command, int timeoutMs) {
    return SendEtsCommand(m_pProtocol, m_nErrors, name, command, timeoutMs) == 0;
}

void EtsWrite::SendConfig(const std::string& name, const std::string& command,
                          const std::string& refusedName) {
    const std::string_view text(command.data(), command.size() - 1);
    const bool controlCharacter =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (command.size() > kMaxCommandChars || controlCharacter) {
        // A text that would not fit, or would end the command early, is not sent.
        AddProtocolLine(m_pProtocol, -1, name.c_str(),
                        controlCharacter ? "Invalid text, not sent" : "Command too long, not sent");
        ++m_nConfigErrors;
        return;
    }
    const int result = SendCommand(command.c_str(), 100);
    if (result != 0) Fail();
    if (LogTransferError(m_pProtocol, (result != 0 ? name : refusedName).c_str(), result, -1) != 0)
        ++m_nConfigErrors;
}

std::string EtsBitString(unsigned bits) {
    std::string text(16, '0');
    for (int i = 0; i < 16; ++i) {
        if (bits & (1u << i)) text[static_cast<std::size_t>(i)] = '1';
    }
    return text;
}

int QueryEtsPresence(EtsWrite* write) {
    int result = 1;
    const auto judge = [&](const char* name, int sent) {
        if (write != nullptr && LogTransferError(write->Protocol(), name, sent, -1) != 0) ++write->Errors();
    };
    std::string reply;
    int sent = SendQuery("?etsmode\r", reply, 63, 150);
    // A mode the parameter file would refuse is not taken either.
    FileRefusal refusal;
    const std::optional<int> mode = sent == 0 ? TakeEtsMode(reply, refusal) : std::nullopt;
    if (mode) {
        g_EtsModes.Mode = *mode;
    } else {
        result = 0;
    }
    judge("?etsmode", sent);
    g_EtsPresentMask = 0;
    sent = SendQuery("?etspresent\r", reply, 63, 150);
    if (sent == 0 && reply.size() >= 4) {
        for (int slot = 0; slot < 4; ++slot) {
            if (reply[static_cast<std::size_t>(slot)] == '1') g_EtsPresentMask |= 1 << slot;
        }
    } else {
        result = 0;
    }
    judge("?etspresent", sent);
    return result;
}

// ---- Slot steps ----------------------------------------------------------------------

namespace {

void SendHeader(EtsWrite& write, int slot) {
    const EtsSlotHeader& header = g_EtsImage.Header[slot];
    if (header.StageSN.str().rfind('.', 0) != 0) {
        write.SendConfig(
            "Stage SN",
            EtsFormat("!configstagesn %d %s\r", slot, cp1252::fromUtf8(header.StageSN.str()).c_str()),
            "Stage SN must have 8 or 9 digits");
    }
    if (g_FirmwareVersion < 1.756 || g_ControllerType == 0x5000004 || g_ControllerType == 0x1000004 ||
        EtsCompactForm())
        return;
    const std::string name = cp1252::fromUtf8(header.PartName.str());
    const std::string partNo = cp1252::fromUtf8(header.PartNo.str());
    write.SendConfig("ETS Name", EtsFormat("!configetsname %d %s\r", slot, name.c_str()), "ETS Name");
    write.SendConfig("ETS Part No", EtsFormat("!configetspartno %d %s\r", slot, partNo.c_str()),
                     "ETS Part No");
}

bool DescriptorSetsWritten() {
    return EtsCompactForm() ? g_FirmwareVersion >= 1.527 : g_FirmwareVersion >= 1.464;
}

bool DescriptorUsed(int slot, int axis) {
    const EtsOptionUse& use = g_EtsImage.OptionUse[slot];
    const std::int32_t flags[4] = {use.UseX, use.UseY, use.UseZ, use.UseA};
    return flags[axis] != 0;
}

void SendDescriptorSets(EtsWrite& write, int slot) {
    for (int axis = 0; axis < 4; ++axis) {
        if (DescriptorUsed(slot, axis) &&
            g_DialogLoadSave.SendEtsXjSet(write.Protocol(), &write.Errors(), slot, axis) == 0)
            write.Fail();
    }
}

bool SendBrake(EtsWrite& write, int slot) {
    const EtsBrakeData& b = g_EtsImage.Brake[slot];
    return write.Send("EtsBrakeEn", EtsFormat("!etsbrakeen %d %d\r", slot, b.AssignBrake != 0 ? 1 : 0)) &&
           write.Send("EtsBrake",
                      EtsFormat("!etsbrake %d %d %d %d %d\r", slot, b.BrakeX, b.BrakeY, b.BrakeZ, b.BrakeA)) &&
           write.Send("EtsBrakeDelay", EtsFormat("!etsbrakedelay %d %u\r", slot, unsigned{b.BrakeDelay})) &&
           write.Send("EtsVbrake", EtsFormat("!etsvbrake %d %.2lf %.2lf\r", slot, b.Vbrake1, b.Vbrake2));
}

char WheelAxisLetter(int axis) {
    return axis >= 1 && axis <= 4 ? "xyza"[axis - 1] : '0';
}

char WheelRefMode(std::uint8_t flags) {
    for (int mode = 1; mode <= 4; ++mode) {
        if (flags & kWheelRefBits[mode - 1]) return static_cast<char>('0' + mode);
    }
    return '0';
}

bool SendWheelTable(EtsWrite& write, int slot) {
    const EtsWheelData& w = g_EtsImage.Wheel[slot];
    const auto flag = [&](std::uint8_t bit) { return w.WheelFlags & bit ? '1' : '0'; };
    const auto i = [&](const char* name, const char* format, int value) {
        return write.Send(name, EtsFormat(format, slot, value));
    };
    const auto c = [&](const char* name, const char* format, char value) {
        return write.Send(name, EtsFormat(format, slot, value));
    };
    const auto d = [&](const char* name, const char* format, double value) {
        return write.Send(name, EtsFormat(format, slot, value));
    };
    bool sent = i("EtsWType", "!etswtype %d %d\r", w.WheelType) &&
                c("EtsWAxis", "!etswaxis %d %c\r", WheelAxisLetter(w.WheelAxis)) &&
                i("EtsWNumPos", "!etswnumpos %d %d\r", w.WheelNumPos);
    if (sent && g_FirmwareVersion >= 1.788) sent = i("EtsWSwivel", "!etswswivel %d %d\r", w.WheelSwivelLim);
    sent =
        sent && i("EtsWTeethMot", "!etswteethmot %d %d\r", w.WheelTeethMot) &&
        i("EtsWTeethWheel", "!etswteethwheel %d %d\r", w.WheelTeethWheel) &&
        c("EtsWDir", "!etswdir %d %c\r", flag(kWheelDir)) &&
        c("EtsWRefMode", "!etswrefmode %d %c\r", WheelRefMode(w.WheelFlags)) &&
        c("EtsWAccelFunc", "!etswaccelfunc %d %c\r", flag(kWheelAccelFunc)) &&
        c("EtsWInstantCL", "!etswinstantcl %d %c\r", flag(kWheelInstantCL)) &&
        d("EtsWCur", "!etswcur %d %.2lf\r", w.WheelMotCur) &&
        i("EtsWRed", "!etswred %d %d\r", w.WheelCurReduction) &&
        i("EtsWMotSteps", "!etswmotsteps %d %d\r", w.WheelMotSteps) &&
        i("EtsWMotCPA", "!etswmotcpa %d %d\r", w.WheelMotCPA) &&
        i("EtsWMotCPB", "!etswmotcpb %d %d\r", w.WheelMotCPB) &&
        i("EtsWEncLines", "!etswenclines %d %d\r", static_cast<int>(w.WheelEncLines)) &&
        i("EtsWEncMount", "!etswencmount %d %d\r", w.WheelEncMount) &&
        i("EtsWEncType", "!etswenctype %d %d\r", w.WheelEncType) &&
        i("EtsWCtrSM", "!etswctrsm %d %d\r", w.WheelCtrSM) &&
        d("EtsWCtrS", "!etswctrs %d %.6lf\r", w.WheelCtrS) &&
        write.Send("EtsWCtrFF", EtsFormat("!etswctrff %d %.1lf %.1lf\r", slot, w.WheelCtrF1, w.WheelCtrF2)) &&
        d("EtsWTwi", "!etswtwi %d %.6lf\r", w.WheelTwi) && i("EtsWCtrd", "!etswctrd %d %d\r", w.WheelCtrD) &&
        d("EtsWVel", "!etswvel %d %.3lf\r", w.WheelVel) &&
        write.Send("EtsWCalVel",
                   EtsFormat("!etswcalvel %d %.3lf %.3lf\r", slot, w.WheelCalVel1, w.WheelCalVel2)) &&
        d("EtsWAccel", "!etswaccel %d %.3lf\r", w.WheelAccel) &&
        d("EtsWStopAccel", "!etswstopaccel %d %.3lf\r", w.WheelStopAccel);
    if (sent && g_FirmwareVersion >= 1.808 && TypeHas(0x1F00))
        sent = d("EtsWJerk", "!etswjerk %d %.2lf\r", w.WheelJerk);
    sent = sent && d("EtsWPosShift", "!etswposshift %d %.6lf\r", w.WheelPosShift);
    for (int n = 1; sent && n <= 8; ++n)
        sent = write.Send("EtsWPosCorr",
                          EtsFormat("!etswposcorr %d %d %.6lf\r", slot, n, w.WheelPosCorr[n - 1]));
    return sent;
}

bool WheelAssigned(int slot) {
    return g_EtsImage.Wheel[slot].AssignWheel != 0;
}

bool PiezoAssigned(int slot) {
    return g_EtsImage.Header[slot].ExtParStructFlags[0] != 0;
}

bool SendPiezo(EtsWrite& write, int slot) {
    const EtsPiezoData& p = g_EtsImage.Piezo[slot];
    for (int n = 1; n <= 16; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        if (!write.Send("EtsPiezoData",
                        EtsFormat("!etspiezodata %d %d %x %x\r", slot, n, p.PiezoDataX[i], p.PiezoDataY[i])))
            return false;
    }
    return true;
}

// The slot's values into the controller's working copy: the descriptor sets in use, the
// axes' stage data, the brake, the wheel and the piezo data. Nothing of it is in the
// stage memory yet. False when a command could not be sent.
bool SendSlotValues(EtsWrite& write, int slot) {
    if (DescriptorSetsWritten()) SendDescriptorSets(write, slot);
    if (!SendEtsAxisData(write, slot)) return false;
    if (EtsCompactForm()) return true;
    if (g_CapEtsBrake != 0 && !SendBrake(write, slot)) return false;
    if (g_CapEtsWheel != 0 && WheelAssigned(slot) && !SendWheelTable(write, slot)) return false;
    return g_CapEtsPiezo == 0 || !PiezoAssigned(slot) || SendPiezo(write, slot);
}

int EraseSlot(int slot, char axis, int mask);

// An erase within a write, whose start asked which slots hold a memory: 1 when erased.
int EraseGroup(int slot, char axis, int mask) {
    ShowEtsBusy(kEtsBusyErasing);
    const int erased = EraseSlot(slot, axis, mask);
    HideEtsBusy();
    return erased > 0 ? 1 : 0;
}

// What goes into the stage memory of a slot whose values were all taken, in the order of
// the slot's steps: serial number, name and part number, the erase of the descriptor sets
// not in use, and the brake, wheel and piezo groups, each stored or erased. Nothing in it
// asks what the write already knows, and it stops at the first store or erase that fails.
void CommitSlot(EtsWrite& write, int slot) {
    SendHeader(write, slot);
    const auto commit = [&write](int result) {
        write.Require(result);
        return write.Result() != 0;
    };
    if (DescriptorSetsWritten()) {
        for (int axis = 0; axis < 4; ++axis) {
            if (!DescriptorUsed(slot, axis) && !commit(EraseGroup(slot, EtsAxisLetter(axis), kGroupDescriptor)))
                return;
        }
    }
    if (EtsCompactForm()) return;
    if (g_CapEtsBrake != 0 && !commit(g_DialogLoadSave.SaveEtsSlot(slot, 0x180))) return;
    if (g_CapEtsWheel != 0 && !commit(WheelAssigned(slot) ? g_DialogLoadSave.SaveEtsSlot(slot, 0x420)
                                                          : EraseGroup(slot, 'z', kGroupWheel)))
        return;
    if (g_CapEtsPiezo != 0) {
        commit(PiezoAssigned(slot) ? g_DialogLoadSave.SaveEtsSlot(slot, 0x1100) : EraseGroup(slot, 'x', kGroupPiezo));
    }
}

// Stage data, and the descriptor sets in use, after the slot was written.
int SaveMask(int slot) {
    if (g_FirmwareVersion < 1.464) return kGroupAxisData;
    const EtsOptionUse& use = g_EtsImage.OptionUse[slot];
    const std::int32_t flags[3] = {use.UseX, use.UseY, use.UseZ};
    int mask = kGroupAxisData;
    for (int axis = 0; axis < 3; ++axis) {
        if (flags[axis] != 0) mask |= kGroupDescriptor | kAxisBit[axis];
    }
    return mask;
}

bool SlotPresent(int slot) {
    return (g_EtsPresentMask & (1 << slot)) != 0;
}

// The end of a save or an erase: the controller answers once it is done. Controllers
// of the 0x2 family are asked with "?err", the others answer the "err" sent with the
// command.
std::optional<std::string> AwaitEtsAction(const steady::Deadline& deadline) {
    if (TypeHas(0x2)) ui::pauseHeld(std::chrono::milliseconds(500));
    steady::sleepMs(10);
    return ErrorAnswer(WaitForEtsAction(deadline), 64);
}

// "!etstest": the stage memory answers once it can be read again. An answer that is no
// number may be a line sent unasked in front of it: the link is put back in step.
std::optional<std::string> TestSlot(int slot, const steady::Deadline& deadline) {
    const auto reply = PollEtsAnswer(deadline, EtsFormat("!etstest %d 1\r", slot), 250);
    if (reply && !reply->empty() && !FirstInt(*reply)) ReplyNotAnAnswer();
    g_Driver->TVQ_FlushBuffer(0);
    return reply;
}

std::string WithErrorQuery(std::string command) {
    if (!TypeHas(0x2)) command += "err\r";
    return command;
}

// The compact types of old firmware keep the axis lengths apart; they are cleared and
// stored with the parameters. 1, 0 without "OK", -1 when the command could not be sent.
int ClearOldAxisLengths(int slot, char axis, int mask) {
    const std::string command = mask < 0 || axis == ' ' ? EtsFormat("!etsaxlen %d 0 0 0 0\r", slot)
                                                        : EtsFormat("!etsaxlen %c %d 0\r", axis, slot);
    if (SendCommand(command.c_str(), 100) != 0) return -1;
    std::string reply;
    const bool stored = StoreCommand("!save\r", 64, 2000, false, reply);
    g_DialogConnect.SaveWithQuiraInterpreter();
    return stored ? 1 : 0;
}

// 1 when the slot was erased, 0 when it failed; -1 when the whole erase ends.
int EraseSlot(int slot, char axis, int mask) {
    int result = 1;
    if (EtsCompactForm() && g_FirmwareVersion < 1.603 && (mask < 0 || (mask & kGroupAxisData))) {
        const int cleared = ClearOldAxisLengths(slot, axis, mask);
        if (cleared < 0) return -1;
        result = cleared;
    }
    const std::string command =
        mask < 0 ? EtsFormat("!etsclear %d\r", slot) : EtsFormat("!etsclear %c %d %d\r", axis, slot, mask);
    if (SendCommand(WithErrorQuery(command).c_str(), 50) != 0) return -1;
    const steady::Deadline deadline(kEtsActionMs);
    auto reply = AwaitEtsAction(deadline);
    g_Driver->TVQ_FlushBuffer(0);
    if (IsEtsError(reply)) return -1;
    if (!EtsCompactForm()) reply = TestSlot(slot, deadline);
    if (!reply || reply->empty() || IsEtsError(reply)) return -1;
    return result;
}

}  // namespace

// ---- Operations ------------------------------------------------------------------------

void CDialogLoadSave::ReleaseErrorProtocolHideBusy(ErrorProtocolWindow* window) {
    ReleaseErrorProtocol(window);
    HideEtsBusy();
}

// The start both writes share: the worker paused, the busy window, the protocol opened
// with the controller's pending error and the presence of the memories. False, the
// protocol released, when no slot holds a memory or the slot is out of range.
bool CDialogLoadSave::BeginEtsWrite(EtsWrite& write, int slot, int& first, int& last) {
    PauseWorker();
    if (DriverReady()) g_Driver->TVQ_FlushBuffer(0);
    ShowEtsBusy(kEtsBusyWriting);
    g_LastInternalError = 0;
    write = EtsWrite(OpenErrorProtocol());
    ClearControllerError();
    LogTransferError(write.Protocol(), "Error", 0, -1);
    if (QueryEtsPresence(&write) == 0) write.Fail();
    if (g_EtsPresentMask != 0 && EtsSlotRange(slot, first, last)) return true;
    ReleaseErrorProtocolHideBusy(write.Protocol());
    return false;
}

// Every value of every slot goes to the controller's working copy first. Only a write
// whose values were all sent whole and taken writes anything into a stage memory (names,
// erases, stores): one that fails leaves every stage memory as it was.
int CDialogLoadSave::SendEtsSlot(int slot) {
    if (IdentifyForTransfer() != 0 || !EtsSupported()) return 0;
    const ExchangeWatch watch;
    EtsWrite write(nullptr);
    int first = 0;
    int last = 0;
    if (!BeginEtsWrite(write, slot, first, last)) return 0;
    ErrorProtocolWindow* protocol = write.Protocol();
    for (int s = first; s <= last; ++s) {
        if (SlotPresent(s) && !SendSlotValues(write, s)) {
            ReleaseErrorProtocolHideBusy(protocol);
            return 0;
        }
    }
    if (write.Errors() > 0 || !watch.Whole()) write.Fail();
    for (int s = first; s <= last && write.Result() != 0; ++s) {
        if (SlotPresent(s)) CommitSlot(write, s);
    }
    // Writing every slot saves the slots that hold a memory; a slot named on its own is
    // saved even when absent, which fails.
    for (int s = first; s <= last && write.Result() != 0; ++s) {
        if (slot == -1 && !SlotPresent(s)) continue;
        write.Require(SaveEtsSlot(s, SaveMask(s)));
    }
    const int errors = write.Errors();
    if (errors > 0) write.Fail();
    m_ErrorProtocol.Finish(protocol, errors > 0 || write.ConfigErrors() > 0, g_TextEts[kProgramEtsText],
                           errors);
    HideEtsBusy();
    return write.Result();
}

int CDialogLoadSave::SendUserDataToEts(int slot) {
    if (!EtsSupported()) return 0;
    EtsWrite write(nullptr);
    int first = 0;
    int last = 0;
    if (!BeginEtsWrite(write, slot, first, last)) return 0;
    int count = write.Errors();
    const int sent = SendParameters(1);
    // The send engine may have released its protocol window; lines then go nowhere.
    ErrorProtocolWindow* window = CurrentErrorProtocol();
    const auto line = [&](const char* text) {
        AddProtocolLine(window, -1, text, nullptr);
        ++count;
    };
    if (sent < 0) line("Error: User Data not sent to Morva");
    if (sent > 0) line("Warning: Some User Data not accepted by Morva");
    // Only a parameter set sent whole and taken becomes the stage's user data: without it,
    // the controller's old values would be stored.
    for (int s = first; s <= last && count == 0 && write.Result() != 0; ++s) {
        if (SlotPresent(s) && SaveEtsSlot(s, kGroupUserData) == 0)
            line("Error while saving User Data to ETS");
    }
    if (count > 0) write.Fail();
    m_ErrorProtocol.Finish(window, count > 0, g_TextEts[kWriteUserDataText], count);
    HideEtsBusy();
    return write.Result();
}

int CDialogLoadSave::SaveEtsSlot(int slot, int mask) {
    if (slot < 0 || slot > 3 || !SlotPresent(slot)) return 0;
    ShowEtsBusy(kEtsBusySaving);
    if (SendCommand(WithErrorQuery(EtsFormat("!etssave %d %d\r", slot, mask)).c_str(), 50) != 0) {
        HideEtsBusy();
        return 0;
    }
    const steady::Deadline deadline(kEtsActionMs);
    const auto reply = AwaitEtsAction(deadline);
    bool saved = reply && !IsEtsError(reply);
    g_Driver->TVQ_FlushBuffer(0);
    if (!EtsCompactForm() && !TestSlot(slot, deadline)) saved = false;
    HideEtsBusy();
    return saved ? 1 : 0;
}

int CDialogLoadSave::ClearEtsSlot(int slot, char axis, int mask) {
    if (!EtsSupported()) return 1;
    PauseWorker();
    if (DriverReady()) g_Driver->TVQ_FlushBuffer(0);
    int result = QueryEtsPresence(nullptr);
    int first = 0;
    int last = 0;
    if (g_EtsPresentMask == 0 || !EtsSlotRange(slot, first, last)) return 0;
    ShowEtsBusy(kEtsBusyErasing);
    for (int s = first; s <= last; ++s) {
        if (!SlotPresent(s)) continue;
        const int erased = EraseSlot(s, axis, mask);
        if (erased < 0) {
            HideEtsBusy();
            return 0;
        }
        result &= erased;
    }
    HideEtsBusy();
    return result;
}
