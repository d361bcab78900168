// The write of the ETS image into the stage memories, the store of the user data in
// them, and the save and erase of data groups of a slot.
#include "sync/ets_write.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "files/file_values.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/codepage.h"
#include "platform/ui/held_work.h"
#include "sync/controller_queries.h"
#include "sync/corr_transfer.h"
#include "sync/ets_read.h"
#include "sync/ets_transfer.h"
#include "sync/load_save_page.h"
#include "sync/read_checks.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

namespace {

constexpr std::size_t kMaxCommandChars = 63;
constexpr int kEtsError = 71;  // the controller could not write the stage memory
constexpr int kProgramEtsText = 26, kWriteUserDataText = 27;

// Data groups of "!etssave" and "!etsclear".
constexpr int kGroupAxisData = 0x02, kGroupUserData = 0x04, kGroupDescriptor = 0x10, kGroupWheel = 0x20,
              kGroupTempComp = 0x40, kGroupBrake = 0x80, kGroupPiezo = 0x1000;
constexpr int kAxisBit[3] = {0x100, 0x200, 0x400};
// The groups a read of the stage memory reaches, with the axis bits of a save.
constexpr int kGroupsReadBack =
    kGroupAxisData | kGroupDescriptor | kGroupWheel | kGroupTempComp | kGroupBrake | kGroupPiezo | 0xF00;

// Whether the stage-memory read reaches every data group of a save's mask, so that what the
// memory holds of it can be read back; user data it never reaches.
bool ReadBackReaches(int mask) {
    return (mask & ~kGroupsReadBack) == 0;
}

bool TypeHas(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}

bool IsEtsError(const std::optional<std::string>& reply) {
    return reply && OneInt(*reply) == kEtsError;
}

// While the commands of a write are rendered (what it would send for the image), they go
// here instead of to the controller.
std::vector<std::string>* g_rendered = nullptr;

}  // namespace

// ---- Commands of a write ---------------------------------------------------------------

int SendEtsCommand(ErrorProtocolWindow* protocol, int& errors, const std::string& name,
                   const std::string& command, int timeoutMs) {
    if (g_rendered != nullptr) {
        g_rendered->push_back(command);
        return 0;
    }
    if (command.size() > kMaxCommandChars) {
        AddProtocolLine(protocol, -1, name.c_str(), "Command too long, not sent");
        NoteFailedStep(command, StepFault::NotSent);
        ++errors;
        return 0;
    }
    const int result = SendCommand(command.c_str(), timeoutMs);
    if (const int code = LogTransferError(protocol, name.c_str(), result, -1); code != 0) {
        NoteFailedExchange(command, code);
        ++errors;
    }
    return result;
}

bool EtsWrite::Send(const std::string& name, const std::string& command, int timeoutMs) {
    return SendEtsCommand(m_pProtocol, m_nErrors, name, command, timeoutMs) == 0;
}

EtsWrite::Config EtsWrite::SendConfig(const std::string& name, const std::string& command,
                                      const std::string& refusedName) {
    const bool controlCharacter =
        FirstControlCharacter(std::string_view(command.data(), command.size() - 1)).has_value();
    if (command.size() > kMaxCommandChars || controlCharacter) {
        // A text that would not fit, or would end the command early, is not sent.
        AddProtocolLine(m_pProtocol, -1, name.c_str(),
                        controlCharacter ? "Invalid text, not sent" : "Command too long, not sent");
        ++m_nConfigErrors;
        return Config::Invalid;
    }
    const int result = SendCommand(command.c_str(), 100);
    if (result != 0) {
        Fail();
        NoteFailedExchange(command, result);
    } else {
        NoteStepSent(command);
    }
    const int code = LogTransferError(m_pProtocol, (result != 0 ? name : refusedName).c_str(), result, -1);
    if (result != 0) {
        if (code != 0) ++m_nConfigErrors;
        return Config::NotSent;
    }
    // A condition the controller reports while it lasts, named the first time, counts once
    // as a value's does (SendEtsCommand) and refuses nothing. Any other error number of the
    // controller's refuses the text, which fails the write; a result of the driver's own
    // leaves open whether it was taken.
    if (LastingCondition(code)) {
        ++m_nErrors;
        NoteFailedExchange(command, code);
        return Config::Taken;
    }
    if (code > 0 && code < MORVA_ERR_DRIVER) {
        ++m_nErrors;
        Fail();
        NoteFailedStep(command, StepFault::Refused, code);
        return Config::Refused;
    }
    if (code != 0) ++m_nConfigErrors;
    return Config::Taken;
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
    // A question is judged by the error the controller reports after it, as a command is.
    const auto judge = [&](const char* name, int sent) {
        if (write == nullptr) return;
        if (const int code = LogTransferError(write->Protocol(), name, sent, -1); code != 0) {
            ++write->Errors();
            NoteFailedExchange(name, code);
        }
    };
    // A reply that is no answer to its question fails it as one that did not come.
    const auto ask = [&](const char* question, auto parse) -> decltype(parse(std::string())) {
        std::string reply;
        const int sent = SendQuery((std::string(question) + "\r").c_str(), reply, 63, 150);
        judge(question, sent);
        if (sent != 0) return {};
        auto value = parse(reply);
        if (!value) {
            ReplyNotAnAnswer();
            NoteFailedStep(question, StepFault::NotAnAnswer);
        }
        return value;
    };
    // A mode the parameter file would refuse is not taken either.
    FileRefusal refusal;
    const auto mode = ask("?etsmode", [&refusal](const std::string& reply) -> std::optional<int> {
        if (!OneInt(reply)) return std::nullopt;
        return TakeEtsMode(reply, refusal).value_or(-1);
    });
    if (mode && *mode >= 0) {
        g_EtsModes.Mode = *mode;
    } else {
        if (mode) NoteFailedStep("?etsmode", StepFault::BadAnswer);
        result = 0;
    }
    g_EtsPresentMask = 0;
    const auto present = ask("?etspresent", [](const std::string& reply) { return BitString(reply, 4); });
    if (present) {
        g_EtsPresentMask = *present;
    } else {
        result = 0;
    }
    return result;
}

// ---- Slot steps ----------------------------------------------------------------------

namespace {

// Whether the controller's reply to a header question reports the text: blanks around
// either are no part of it, "-" stands for an empty text, and a serial number may come
// with a zero in front (as the stage-memory read takes these replies).
bool ReportsText(std::string reply, std::string text, bool serial) {
    const auto trim = [](std::string& t) {
        const auto first = t.find_first_not_of(' ');
        t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(' ') - first + 1);
    };
    trim(reply);
    trim(text);
    if (reply == (text.empty() ? "-" : text)) return true;
    return serial && reply == "0" + text;
}

// A serial number, name or part number the controller took is read back: one lost on its
// way goes out once more, and one the controller then still does not report ends the write.
// A text the controller refused ends it too; only a text the write could not send (too long,
// or one that would end the command early) counts as a configuration error. False when the
// write ends.
bool WriteHeaderText(EtsWrite& write, int slot, const char* name, const char* format, const std::string& text,
                     const char* refusedName, const char* question, bool serial = false) {
    const std::string command = EtsFormat(format, slot, text.c_str());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const EtsWrite::Config sent = write.SendConfig(name, command, refusedName);
        if (sent == EtsWrite::Config::NotSent || sent == EtsWrite::Config::Refused) return false;
        if (sent == EtsWrite::Config::Invalid) return true;
        const auto reply = AskEts(EtsFormat(question, slot), 64);
        if (reply && ReportsText(*reply, text, serial)) {
            NoteStepDone(command);
            return true;
        }
        // Whatever came instead of the text may have an answer behind it.
        if (reply) ReplyNotAnAnswer();
    }
    write.Fail();
    NoteFailedStep(command, StepFault::NotDone);
    return false;
}

bool SendHeader(EtsWrite& write, int slot) {
    const EtsSlotHeader& header = g_EtsImage.Header[slot];
    if (header.StageSN.str().rfind('.', 0) != 0 &&
        !WriteHeaderText(write, slot, "Stage SN", "!configstagesn %d %s\r",
                         cp1252::fromUtf8(header.StageSN.str()), "Stage SN must have 8 or 9 digits",
                         "?stagesn %d\r", true))
        return false;
    if (g_FirmwareVersion < 1.756 || g_ControllerType == 0x5000004 || g_ControllerType == 0x1000004 ||
        EtsCompactForm())
        return true;
    return WriteHeaderText(write, slot, "ETS Name", "!configetsname %d %s\r",
                           cp1252::fromUtf8(header.PartName.str()), "ETS Name", "?etsname %d\r") &&
           WriteHeaderText(write, slot, "ETS Part No", "!configetspartno %d %s\r",
                           cp1252::fromUtf8(header.PartNo.str()), "ETS Part No", "?etspartno %d\r");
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

// What became of a save or an erase: done, or (a save) done by all the controller says but
// not confirmed by it, as where the content flags of its groups were set before it: such a
// save the memory read back confirms (Unconfirmed), one of groups nothing reads back (user
// data) the controller's answer alone, 0 in time (Answered).
enum class EtsAction { Done, Unconfirmed, Answered, NotDone, NotSent };

// Whether the controller took a save or an erase, by what it says.
bool Taken(EtsAction action) {
    return action == EtsAction::Done || action == EtsAction::Unconfirmed || action == EtsAction::Answered;
}

EtsAction SaveGroups(int slot, int mask);

// A save within a write: 1 when done, also when nothing confirmed it (it is then kept in
// unconfirmed, to be read back once the slot's last save is done).
int SaveInWrite(int slot, int mask, std::vector<UnconfirmedSave>& unconfirmed) {
    const EtsAction saved = SaveGroups(slot, mask);
    if (saved == EtsAction::Unconfirmed) unconfirmed.push_back(UnconfirmedEtsSave(slot, mask, true));
    return Taken(saved) ? 1 : 0;
}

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
// Saves nothing confirmed go into unconfirmed.
void CommitSlot(EtsWrite& write, int slot, std::vector<UnconfirmedSave>& unconfirmed) {
    if (!SendHeader(write, slot)) return;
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
    if (g_CapEtsBrake != 0 && !commit(SaveInWrite(slot, 0x180, unconfirmed))) return;
    if (g_CapEtsWheel != 0 && !commit(WheelAssigned(slot) ? SaveInWrite(slot, 0x420, unconfirmed)
                                                          : EraseGroup(slot, 'z', kGroupWheel)))
        return;
    if (g_CapEtsPiezo != 0) {
        commit(PiezoAssigned(slot) ? SaveInWrite(slot, 0x1100, unconfirmed)
                                   : EraseGroup(slot, 'x', kGroupPiezo));
    }
}

// The commands the write sends for the data groups of a save, rendered from the image as it
// stands without sending them: the descriptor sets of the save's axes, the stage data, the
// brake, the wheel, the piezo data and the temperature compensation (as the correction
// transfer sends it). The brake is its assignment and its values, assigned or not, as the write
// sends them and a save of its group stores them; a wheel or piezo data not assigned are their
// erase: what the write does with them.
std::vector<std::string> GroupCommands(int slot, int mask) {
    std::vector<std::string> commands;
    g_rendered = &commands;
    EtsWrite write(nullptr);
    if (mask & kGroupDescriptor) {
        for (int axis = 0; axis < 4; ++axis) {
            if (mask & (0x100 << axis)) g_DialogLoadSave.SendEtsXjSet(nullptr, nullptr, slot, axis);
        }
    }
    if (mask & kGroupAxisData) SendEtsAxisData(write, slot);
    if ((mask & kGroupBrake) && g_CapEtsBrake != 0) SendBrake(write, slot);
    if (mask & kGroupWheel) {
        if (WheelAssigned(slot)) {
            SendWheelTable(write, slot);
        } else {
            commands.push_back(EtsFormat("!etsclear z %d %d\r", slot, kGroupWheel));
        }
    }
    if (mask & kGroupPiezo) {
        if (PiezoAssigned(slot)) {
            SendPiezo(write, slot);
        } else {
            commands.push_back(EtsFormat("!etsclear x %d %d\r", slot, kGroupPiezo));
        }
    }
    if (mask & kGroupTempComp) {
        for (const std::string& command : CorrTempCompCommands(slot)) commands.push_back(command);
    }
    g_rendered = nullptr;
    return commands;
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

// The content flags by which the controller reports what a slot's memory holds: a question
// the stage-memory read asks on this controller, and the places of its four flags that a
// save of the mask's groups sets or an erase of them clears. The axes of a save are its
// axis bits (0x100 X to 0x800 A), those of an erase its axis letter (a blank: every axis).
// Groups whose flags tell nothing of the save are left out: the stage data (their flags
// follow the assignment words the write sent), the correction tables (their flags follow
// the correction stores too), the 2D and loader groups of 0x20, and the brake of a memory
// whose brake is not assigned.
struct GroupFlags {
    const char* question;
    unsigned places;
};

std::vector<GroupFlags> ReportedFlags(int slot, char axis, int mask, bool save) {
    std::vector<GroupFlags> flags;
    if (mask < 0) return flags;
    const int letter = axis == ' ' ? -1 : static_cast<int>(std::string_view("xyza").find(axis));
    const unsigned axes = save ? (static_cast<unsigned>(mask) >> 8) & 0xF : letter < 0 ? 0xF : 1u << letter;
    const bool wheel = save ? (mask & 0x400) != 0 : letter < 0 || letter == 2;
    const double fw = g_FirmwareVersion;
    if ((mask & kGroupDescriptor) && fw >= 1.464 && axes != 0) flags.push_back({"?etsopt %d\r", axes});
    if ((mask & kGroupTempComp) && g_CapEtsTempComp != 0 && axes != 0)
        flags.push_back({"?etstempcomp %d\r", axes});
    if ((mask & kGroupWheel) && wheel && fw >= 1.569989 && !(fw < 1.725999 && EtsCompactForm()))
        flags.push_back({"?etsparstruct %d\r", 0x4});
    if ((mask & kGroupBrake) && g_CapEtsBrake != 0 && (!save || g_EtsImage.Brake[slot].AssignBrake != 0))
        flags.push_back({"?etsaddstruct %d\r", 0x1});
    if ((mask & kGroupPiezo) && g_CapEtsPiezo != 0) flags.push_back({"?etsextparstruct %d\r", 0x1});
    if (mask & kGroupUserData) flags.push_back({"?etsparam %d\r", 0x1});
    return flags;
}

// Whether the slot's flags report the groups saved (or erased); nothing when there is no
// flag to ask or a question got no answer.
std::optional<bool> GroupsReported(int slot, char axis, int mask, bool save) {
    const std::vector<GroupFlags> flags = ReportedFlags(slot, axis, mask, save);
    if (flags.empty()) return std::nullopt;
    bool reported = true;
    for (const GroupFlags& f : flags) {
        const auto values = AskAnswer(EtsFormat(f.question, slot), 64, 150, [](const std::string& reply) {
            std::array<int, 4> v{};
            return IntList(reply, v) == 4 ? std::optional<std::array<int, 4>>(v) : std::nullopt;
        });
        if (!values) return std::nullopt;
        for (int place = 0; place < 4; ++place) {
            if ((f.places & (1u << place)) != 0 && ((*values)[static_cast<std::size_t>(place)] == 1) != save)
                reported = false;
        }
    }
    return reported;
}

// A save or erase of groups of a slot, judged by what the controller reports of it. The
// answer to its error query is an error number when the controller refused it (71 when the
// memory could not be written), which fails it. Whether the groups are saved or erased is
// then what the slot's content flags say (GroupsReported), also where that answer was lost
// or something else came in its place; a command the flags report not done was lost on its
// way and goes out once more. Flags that reported a save's groups stored before it cannot
// tell it from one lost on its way: such a save is Unconfirmed, as is one where no flag
// tells. Where no flag tells, the answer 0 and the memory's answer to "!etstest" say it was
// done; a reply that is no error number, or none, says nothing, and it counts as not done.
// A save of groups the stage-memory read does not reach (user data) whose flags cannot tell
// is judged by that answer alone: 0 in time saved it (Answered), for nothing can read it back.
// The step it ended at is noted, and what the controller carried out of it. tells: the flags
// of a save's groups were not all set before it (an erase they always tell).
EtsAction RunEtsAction(int slot, const std::string& command, char axis, int mask, bool save, bool tells) {
    const bool flagsTell = !save || tells;
    const bool answerJudges = !flagsTell && !ReadBackReaches(mask);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int sent = SendCommand(WithErrorQuery(command).c_str(), 50); sent != 0) {
            NoteFailedExchange(command, sent);
            return EtsAction::NotSent;
        }
        NoteStepSent(command);
        const steady::Deadline deadline(kEtsActionMs);
        const auto reply = AwaitEtsAction(deadline);
        g_Driver->TVQ_FlushBuffer(0);
        // A condition the controller reports while it lasts is no refusal: the action is
        // judged as one answered with no error.
        if (const std::optional<int> error = reply ? OneInt(*reply) : std::nullopt;
            error && StoreAnswerError(g_DialogLoadSave.CurrentErrorProtocol(), command, *error) != 0) {
            NoteFailedStep(command, StepFault::Refused, *error);
            return EtsAction::NotDone;
        }
        const auto test = EtsCompactForm() ? reply : TestSlot(slot, deadline);
        const std::optional<bool> reported = GroupsReported(slot, axis, mask, save);
        if (reported == std::optional<bool>(false)) continue;
        if (reported && !answerJudges) {
            if (!flagsTell) return EtsAction::Unconfirmed;
            NoteStepDone(command);
            return EtsAction::Done;
        }
        if (IsEtsError(test)) {
            NoteFailedStep(command, StepFault::Refused, kEtsError);
        } else if (!reply || reply->empty()) {
            NoteFailedStep(command, StepFault::NoAnswer);
        } else if (!OneInt(*reply)) {
            NoteFailedStep(command, StepFault::NotAnAnswer);
        } else if (!test || test->empty()) {
            NoteFailedStep(EtsFormat("!etstest %d 1", slot), StepFault::NoAnswer);
        } else if (save && !answerJudges) {
            return EtsAction::Unconfirmed;
        } else {
            NoteStepDone(command);
            return answerJudges ? EtsAction::Answered : EtsAction::Done;
        }
        return EtsAction::NotDone;
    }
    NoteFailedStep(command, StepFault::NotDone);
    return EtsAction::NotDone;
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
    return RunEtsAction(slot, command, axis, mask, false, true) == EtsAction::Done ? result : -1;
}

// A save of groups of a present slot 0 to 3. The content flags of its groups are asked before
// it: set already, they cannot tell it from a save lost on its way (Unconfirmed; user data, which
// nothing reads back, Answered). Nothing the memory holds is erased for them to tell.
EtsAction SaveGroups(int slot, int mask) {
    if (slot < 0 || slot > 3 || !SlotPresent(slot)) return EtsAction::NotDone;
    const std::optional<bool> before = GroupsReported(slot, ' ', mask, true);
    ShowEtsBusy(kEtsBusySaving);
    const EtsAction saved = RunEtsAction(slot, EtsFormat("!etssave %d %d\r", slot, mask), ' ', mask, true,
                                         before == std::optional<bool>(false));
    HideEtsBusy();
    return saved;
}

// A save on its own: one nothing the controller reports confirms is read back, and what the
// caller wrote into the working data before it is what it stored. Done, Answered (user data
// only the controller's answer judges) or NotDone.
EtsAction SaveAlone(int slot, int mask) {
    const EtsAction saved = SaveGroups(slot, mask);
    if (saved != EtsAction::Unconfirmed) return saved;
    return MemoryHoldsSaves(slot, {UnconfirmedEtsSave(slot, mask, false)}) != 0 ? EtsAction::Done
                                                                                : EtsAction::NotDone;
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
    // An error still pending is no refusal of this write; a question that got no answer is.
    if (const int pending = LogTransferError(write.Protocol(), "Error", 0, -1);
        pending >= MORVA_ERR_DRIVER && pending <= MORVA_ERR_UNSUPPORTED)
        NoteFailedExchange("?err", pending);
    if (QueryEtsPresence(&write) == 0) write.Fail();
    if (g_EtsPresentMask != 0 && EtsSlotRange(slot, first, last)) return true;
    ReleaseErrorProtocolHideBusy(write.Protocol());
    return false;
}

// Every value of every slot goes to the controller's working copy first. Only a write
// whose values were all sent whole and taken writes anything into a stage memory (names,
// erases, stores): one that fails leaves every stage memory as it was.
int CDialogLoadSave::SendEtsSlot(int slot) {
    if (const int identified = IdentifyForTransfer(); identified != 0) {
        NoteFailedExchange("", identified);
        return 0;
    }
    if (!EtsSupported()) return 0;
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
    std::vector<UnconfirmedSave> unconfirmed[4];
    for (int s = first; s <= last && write.Result() != 0; ++s) {
        if (SlotPresent(s)) CommitSlot(write, s, unconfirmed[s]);
    }
    // Writing every slot saves the slots that hold a memory; a slot named on its own is
    // saved even when absent, which fails.
    for (int s = first; s <= last && write.Result() != 0; ++s) {
        if (slot == -1 && !SlotPresent(s)) continue;
        write.Require(SaveInWrite(s, SaveMask(s), unconfirmed[s]));
    }
    // A memory whose saves nothing confirmed is read back once all are done.
    for (int s = first; s <= last && write.Result() != 0; ++s) {
        if (!unconfirmed[s].empty()) write.Require(MemoryHoldsSaves(s, unconfirmed[s]));
    }
    const int errors = write.Errors();
    if (errors > 0) write.Fail();
    m_ErrorProtocol.Finish(protocol, errors > 0 || write.ConfigErrors() > 0, g_TextEts[kProgramEtsText],
                           errors);
    HideEtsBusy();
    return write.Result();
}

namespace {

// Where the erase of the user data after the last Program ETS ended, in words; empty when it
// did not fail.
std::string g_programEtsNote;

}  // namespace

int ProgramEtsSlot(int slot) {
    g_programEtsNote.clear();
    const bool written = g_DialogLoadSave.SendEtsSlot(slot) != 0;
    if (WriteUserData != 0) return g_DialogLoadSave.SendUserDataToEts(slot) != 0 && written ? 1 : 0;
    return written && g_DialogLoadSave.EraseUserDataOfEts(slot) != 0 ? 1 : 0;
}

const std::string& ProgramEtsNote() {
    return g_programEtsNote;
}

int CDialogLoadSave::EraseUserDataOfEts(int slot) {
    BeginStoreSteps();
    if (ClearEtsSlot(slot, ' ', kGroupUserData) != 0) return 1;
    const std::string subject = slot >= 0 ? EtsFormat("ETS[%d]", slot) : std::string("ETS");
    const std::optional<FailedStep> step = FirstFailedStep();
    g_programEtsNote = step ? FailedStepText(subject, *step) : std::string();
    ErrorProtocolWindow* window = OpenErrorProtocol();
    AddProtocolLine(window, -1, "Error while erasing User Data in ETS", nullptr);
    if (!g_programEtsNote.empty()) AddProtocolLine(window, -1, g_programEtsNote.c_str(), nullptr);
    m_ErrorProtocol.Finish(window, true, g_TextEts[kProgramEtsText], 1);
    return 0;
}

int CDialogLoadSave::SendUserDataToEts(int slot) {
    m_bUserDataAnswered = false;
    if (!EtsSupported()) return 0;
    EtsWrite write(nullptr);
    int first = 0;
    int last = 0;
    if (!BeginEtsWrite(write, slot, first, last)) return 0;
    BeginStoreSteps();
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
    // A save that failed is said in words too, in a window of its own where the send engine
    // released its: where it ended, and what the memory may hold.
    bool answered = false;
    for (int s = first; s <= last && count == 0 && write.Result() != 0; ++s) {
        if (!SlotPresent(s)) continue;
        const EtsAction saved = SaveAlone(s, kGroupUserData);
        answered = answered || saved == EtsAction::Answered;
        if (Taken(saved)) continue;
        if (window == nullptr) window = OpenErrorProtocol();
        line("Error while saving User Data to ETS");
        if (const std::optional<FailedStep> step = FirstFailedStep())
            AddProtocolLine(window, -1, FailedStepText(EtsFormat("ETS[%d]", s), *step).c_str(), nullptr);
    }
    if (count > 0) write.Fail();
    m_ErrorProtocol.Finish(window, count > 0, g_TextEts[kWriteUserDataText], count);
    HideEtsBusy();
    m_bUserDataAnswered = answered && write.Result() != 0;
    ShowUserDataNote();
    return write.Result();
}

// User data saved over user data are judged by the controller's answer alone.
void CDialogLoadSave::ShowUserDataNote() const {
    if (m_bUserDataAnswered) ShowControllerVersionLine(g_TextUserDataSaved[0]);
}

int CDialogLoadSave::SaveEtsSlot(int slot, int mask) {
    return Taken(SaveAlone(slot, mask)) ? 1 : 0;
}

UnconfirmedSave UnconfirmedEtsSave(int slot, int mask, bool fromImage) {
    UnconfirmedSave save;
    save.command = EtsFormat("!etssave %d %d\r", slot, mask);
    if (ReadBackReaches(mask)) save.groups = mask;
    save.again = [slot, mask](const std::vector<std::string>& sent) {
        int errors = 0;
        for (const std::string& command : sent) {
            if (SendEtsCommand(nullptr, errors, "", command) != 0 || errors > 0) return false;
        }
        return Taken(SaveGroups(slot, mask));
    };
    if (fromImage && save.groups != 0) save.sent = GroupCommands(slot, mask);
    return save;
}

namespace {

// What the controller's working data hold of the saves picked (indexes into saves), in their
// order: the data groups of every stage-memory save read at once, then each other save's own
// read. Nothing when a read was not whole. The ETS image keeps what it held, and what failed in
// the read is no step of the store (the step noted before it is put back).
std::optional<std::vector<std::vector<std::string>>> HeldNow(int slot,
                                                             const std::vector<UnconfirmedSave>& saves,
                                                             const std::vector<std::size_t>& picked,
                                                             const std::optional<FailedStep>& noted) {
    const auto written = std::make_unique<EtsImage>(g_EtsImage);
    int groups = 0;
    for (const std::size_t i : picked) groups |= saves[i].groups;
    bool whole = groups == 0 || ReadEtsSlotGroups(slot, groups);
    std::vector<std::vector<std::string>> values;
    for (std::size_t k = 0; k < picked.size() && whole; ++k) {
        const UnconfirmedSave& save = saves[picked[k]];
        if (save.groups != 0) {
            values.push_back(GroupCommands(slot, save.groups));
        } else if (std::optional<std::vector<std::string>> held = save.held()) {
            values.push_back(std::move(*held));
        } else {
            whole = false;
        }
    }
    g_EtsImage = *written;
    RestoreFailedStep(noted);
    if (!whole) return std::nullopt;
    return values;
}

}  // namespace

int MemoryHoldsSaves(int slot, const std::vector<UnconfirmedSave>& saves) {
    if (saves.empty()) return 1;
    for (const UnconfirmedSave& save : saves) {
        if (save.groups == 0 && !save.held) {
            NoteFailedStep(save.command, StepFault::NotConfirmed);
            return 0;
        }
    }
    const std::optional<FailedStep> noted = FirstFailedStep();
    // What each save stored: what the store knows it sent, else what the working data hold now.
    std::vector<std::vector<std::string>> sent(saves.size());
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (saves[i].sent) {
            sent[i] = *saves[i].sent;
        } else {
            unknown.push_back(i);
        }
    }
    if (!unknown.empty()) {
        std::optional<std::vector<std::vector<std::string>>> values;
        for (int attempt = 0; attempt < 2 && !values; ++attempt)
            values = HeldNow(slot, saves, unknown, noted);
        if (!values) {
            NoteFailedStep(saves[unknown.front()].command, StepFault::NotConfirmed);
            return 0;
        }
        for (std::size_t k = 0; k < unknown.size(); ++k) sent[unknown[k]] = std::move((*values)[k]);
    }
    // The memory read back; a save it does not hold goes out once more, and is read back again.
    std::vector<std::size_t> pending(saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i) pending[i] = i;
    for (int round = 0;; ++round) {
        std::optional<std::vector<std::vector<std::string>>> memory;
        for (int attempt = 0; attempt < 2 && !memory; ++attempt) {
            const bool loaded = LoadEtsSlot(slot);
            RestoreFailedStep(noted);
            if (loaded) memory = HeldNow(slot, saves, pending, noted);
        }
        if (!memory) {
            NoteFailedStep(saves[pending.front()].command, StepFault::NotConfirmed);
            return 0;
        }
        std::vector<std::size_t> missing;
        for (std::size_t k = 0; k < pending.size(); ++k) {
            if ((*memory)[k] == sent[pending[k]]) {
                NoteStepDone(saves[pending[k]].command);
            } else {
                missing.push_back(pending[k]);
            }
        }
        if (missing.empty()) return 1;
        if (round > 0) {
            NoteFailedStep(saves[missing.front()].command, StepFault::NotDone);
            return 0;
        }
        for (const std::size_t i : missing) {
            if (!saves[i].again(sent[i])) return 0;
        }
        pending = std::move(missing);
    }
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
