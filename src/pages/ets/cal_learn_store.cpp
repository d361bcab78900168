// The results of a Cal Learn job into an ETS slot and into the controller, and the
// window's delete of stored Cal Learn data. Runs on the user-interface thread while the
// worker waits, so the controller has one user at a time.
#include <cstdio>
#include <string>

#include "app/page_helpers.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "link/cal_learn_job.h"
#include "link/cal_learn_pitch.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/ets/cal_learn_dialog.h"
#include "platform/ui/result_word.h"
#include "sync/load_save_page.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

// Axis numbers 0 to 3 index these letters: lower case goes into commands, upper case into the log
// and status texts.
constexpr char kUpper[] = "XYZA";
constexpr char kLower[] = "xyza";
constexpr int kCheckTimeoutMs = 500;
// Each flag sits at 16 plus the position of its character in the axis's assignment text: character
// 2 is bit 18, 4 is bit 20, 12 is bit 28 and 13 is bit 29. Keep the two forms in step, since the
// text goes to the controller and the word stays in g_EtsImage.
constexpr std::uint32_t kBitCalLrnEnc = 1u << 18;
constexpr std::uint32_t kBitAxLen = 1u << 20;
constexpr std::uint32_t kBitCalLrnMot = 1u << 28;
constexpr std::uint32_t kBitPitchComp = 1u << 29;

// The text is cut at 159 characters. A longer command would lose its closing "\r", so keep formats
// well below that.
std::string Printf(const char* format, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Sent with reply; true when the call succeeded and the reply (to the trailing "?err")
// reads as 0.
bool Checked(const std::string& command) {
    // The buffer is zeroed and one byte larger than the length passed, so the reply stays
    // terminated. A reply without a number does not equal 0 and therefore counts as a failure.
    char reply[64] = {};
    return g_Driver->TVQ_SendString(command.c_str(), reply, 63, 1, kCheckTimeoutMs) == 0 && OneInt(reply) == 0;
}

// The reply is replaced even when the call fails, so callers must test the result before they use
// the text.
bool Query(const std::string& command, std::string& reply, int timeoutMs) {
    char buffer[65] = {};
    const bool ok = g_Driver->TVQ_SendString(command.c_str(), buffer, 63, 1, timeoutMs) == 0;
    reply = buffer;
    return ok;
}

// True says only that the call went through. Whether the controller accepted the command has to be
// asked with ControllerError afterwards.
bool Command(const std::string& command, int timeoutMs) {
    return g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, timeoutMs) == 0;
}

// Returns -1 when the error itself cannot be fetched, so callers that compare with 0 treat a lost
// answer as an error.
int ControllerError() {
    int error = 0;
    if (g_Driver->TVQ_GetError(&error) != 0) return -1;
    return error;
}

// Reads the axis's assignment text, sets the characters and writes it back.
bool WriteAssignChars(int axis, int slot, std::initializer_list<int> chars, const char* prefix,
                      int timeoutMs) {
    // The write sends the whole assignment text, so the present one is read first and only the
    // listed positions change. An empty result from SetAssignChars stops the write and leaves the
    // slot's assignment as it was.
    std::string reply;
    if (!Query(Printf("%s?etsassignext %c %d\r", prefix, kLower[axis], slot), reply, kCheckTimeoutMs))
        return false;
    const std::string text = SetAssignChars(reply, chars, '1');
    if (text.empty()) return false;
    return Command(
        Printf("%s!etsassignext %c %d %s\r", prefix[0] != '\0' ? "\r" : "", kLower[axis], slot, text.c_str()),
        timeoutMs);
}

// "!save" and the QUIRA interpreter's store: true when the reply holds "OK".
bool SaveInController() {
    // The result of the send is not looked at: a missing answer leaves the buffer empty, which
    // holds no "OK". The interpreter's store runs in either case.
    char reply[66] = {};
    g_Driver->TVQ_SendString("!save\r", reply, 64, 1, 4000);
    g_DialogConnect.SaveWithQuiraInterpreter();
    return std::string(reply).find("OK") != std::string::npos;
}

}  // namespace

// With show false the text is only collected. Nothing is lost, because the next call that shows
// sets the whole JobLog.
void CDialogCalLrn::Log(const std::string& text, bool show) {
    g_CalLearnJob.JobLog += text;
    if (show) setItemText(IDC_CL_REPORT, g_CalLearnJob.JobLog);
}

// Works in three steps that must keep their order: the positions go to the slot, the assignment
// text marks them as present and the slot is saved, and only then does g_EtsImage take the values.
// An axis with no results returns true without sending anything.
bool CDialogCalLrn::StoreEtsCalLearn(int axis) {
    const int slot = g_CalLearnJob.StoreSlot;
    const CalLearnResults& r = g_CalLearnResults;
    // Zero stands for no result, so one nonzero direction is enough to write the pair.
    const bool enc = r.LrnEnc[axis][0] != 0 || r.LrnEnc[axis][1] != 0;
    const bool mot = r.LrnMot[axis][0] != 0 || r.LrnMot[axis][1] != 0;
    if (!enc && !mot) return true;
    g_Driver->TVQ_FlushBuffer(0);
    bool ok = true;
    bool written = false;
    for (const auto& [has, name, keyword, values] :
         {std::tuple{enc, "Enc", "etscallrnpos", r.LrnEnc[axis]},
          std::tuple{mot, "Mot", "etscallrnposmot", r.LrnMot[axis]}}) {
        // After a failed encoder pair the motor pair is not sent.
        if (!has || !ok) continue;
        const std::string status = Printf("Writing Cal Learn %s %c to ETS %d", name, kUpper[axis], slot);
        setItemText(IDC_CL_STATUS, status);
        Log(status);
        // Checked stands before "&& ok", so direction 1 is sent even when direction 0 failed,
        // while the failure still sticks. The "?err" at the end supplies the number that Checked
        // reads.
        for (int d = 0; d < 2; ++d)
            ok = Checked(Printf("nn\r!%s %c %d %d %d\r?err\r", keyword, kLower[axis], slot, d, values[d])) &&
                 ok;
        Log(ok ? "=OK  " : "=Error  ");
        written = ok;
    }
    if (!ok || !written) return ok;
    bool stored = false;
    std::string reply;
    if (Query(Printf("nn\r?etsassignext %c %d\r", kLower[axis], slot), reply, kCheckTimeoutMs)) {
        // The empty list changes no character; the call yields the text to edit, or an empty one
        // that ends the attempt. The positions are then set directly, because encoder and motor
        // results can be present independently.
        std::string text = SetAssignChars(reply, {}, '1');
        if (!text.empty()) {
            if (enc) text[2] = '1';
            if (mot) text[12] = '1';
            if (Command(Printf("\r!etsassignext %c %d %s\r", kLower[axis], slot, text.c_str()), 150)) {
                const std::string status = Printf("Storing Cal Learn %c in ETS %d", kUpper[axis], slot);
                Log(status);
                setItemText(IDC_CL_STATUS, status + "...");
                stored = g_DialogLoadSave.SaveEtsSlot(slot, 2) != 0;
            }
        }
    }
    // Reached with stored false when the query, the text, the command or the save failed.
    // Returning here keeps the image from claiming data that the slot was not confirmed to hold.
    if (!stored) {
        Log("=Error  ");
        return false;
    }
    EtsAxisData& data = g_EtsImage.Axis[slot][axis];
    data.CalLrnPos0 = r.LrnEnc[axis][0];
    data.CalLrnPos1 = r.LrnEnc[axis][1];
    data.CalLrnPosMot0 = r.LrnMot[axis][0];
    data.CalLrnPosMot1 = r.LrnMot[axis][1];
    // The flags are added to the word, so other assignments of the axis survive. Encoder results
    // alone add 1 << 18, which is 0x40000.
    data.SetAssignWord(data.AssignWord() | (enc ? kBitCalLrnEnc : 0) | (mot ? kBitCalLrnMot : 0));
    data.Apply = 1;
    setItemText(IDC_CL_STATUS, "Cal Learn Stored in ETS.");
    Log("=OK  ");
    return true;
}

// Sends the pitch compensation of X and Y first to the controller, then to the slot as length,
// values and assignment text, and saves the slot once for both axes. The image is updated last. A
// failure ends the sequence, and what was already sent is not taken back.
void CDialogCalLrn::StorePitchComp() {
    const int slot = g_CalLearnJob.StoreSlot;
    const int tasks = g_CalLearnJob.PitchTasks;
    CalLearnPitch pitch[2] = {CalLearnPitchResult(0), CalLearnPitchResult(1)};
    bool ok = true;
    bool written = false;
    for (int axis = 0; axis < 2 && ok; ++axis) {
        const CalLearnPitch& p = pitch[axis];
        // A result is valid when Valid equals its own axis number, so pitch[1] needs a 1 there.
        // The task bits only choose the message: with tasks 1, a missing X is an error and a
        // missing Y was not measured.
        if (p.Valid != axis) {
            const bool asked = (tasks & (1 << axis)) != 0;
            Log(Printf(asked ? "PitchComp %c =Error  " : "PitchComp %c not measured  ", kUpper[axis]));
            continue;
        }
        const std::string status = Printf("Writing PitchComp %c to MORVA", kUpper[axis]);
        Log(status);
        setItemText(IDC_CL_STATUS, status + "...");
        ok = Command(Printf("!pitchcomp %c %.1lf %.1lf %.2lf %.2lf %.2lf\r", kLower[axis], p.Lin, p.Amp, p.Ph,
                            p.GA, p.GP),
                     250);
        // Error 5 is accepted at this point, and the slot write below handles it separately. The
        // -1 of an unanswered error query does count as a failure.
        if (const int error = ControllerError(); ok && error != 0 && error != 5) ok = false;
        // Holds the outcome of the last valid axis. If X succeeds and Y fails, it ends false and
        // the slot is not touched; a Y without a result leaves X's true in place.
        written = ok;
    }
    if (!written) {
        Log("=Error  ");
        return;
    }
    g_Driver->TVQ_FlushBuffer(0);
    Log("=OK  ");
    if (pitch[0].Valid != 0 && pitch[1].Valid != 1) return;
    bool lengthWritten[2] = {};
    for (int axis = 0; axis < 2 && ok; ++axis) {
        const CalLearnPitch& p = pitch[axis];
        if (p.Valid != axis) continue;
        const std::string status = Printf("Storing PitchComp %c in ETS %d", kUpper[axis], slot);
        Log(status);
        setItemText(IDC_CL_STATUS, status + "...");
        // Without a positive length nothing is sent and lengthWritten stays false, which later
        // keeps character 4 and kBitAxLen from being set for this axis.
        if (p.Length <= 0.0) continue;
        ok = Command(Printf("!etsaxlen %c %d %.1lf\r", kLower[axis], slot, p.Length), 250) &&
             ControllerError() == 0;
        lengthWritten[axis] = ok;
    }
    for (int axis = 0; axis < 2 && ok; ++axis) {
        CalLearnPitch& p = pitch[axis];
        if (p.Valid != axis) continue;
        ok = Command(Printf("!etspitchcomp %c %d %.1lf %.1lf %.2lf %.2lf %.2lf\r", kLower[axis], slot, p.Lin,
                            p.Amp, p.Ph, p.GA, p.GP),
                     250);
        // A command that did not go through becomes -1, so it takes the failure branch and not the
        // one for error 5.
        const int error = ok ? ControllerError() : -1;
        if (error == 5) {
            std::string reply;
            double v[5] = {};
            // On error 5 the slot's own values are read back. They are accepted only if all five
            // numbers arrive and the first two are nonzero, and they then replace the measured
            // ones, so the image matches what the slot holds.
            ok = Query(Printf("?etspitchcomp %c %d\r", kLower[axis], slot), reply, 250) &&
                 NumberList(reply, v, 5) == 5 &&
                 v[0] != 0.0 && v[1] != 0.0;
            p.Lin = v[0], p.Amp = v[1], p.Ph = v[2], p.GA = v[3], p.GP = v[4];
        } else if (error != 0) {
            ok = false;
        }
    }
    for (int axis = 0; axis < 2 && ok; ++axis) {
        if (pitch[axis].Valid != axis) continue;
        // Character 13 marks the pitch compensation and 4 the axis length. The length is marked
        // only when this run wrote it.
        ok = lengthWritten[axis] ? WriteAssignChars(axis, slot, {13, 4}, "", 250)
                                 : WriteAssignChars(axis, slot, {13}, "", 250);
    }
    if (ok) ok = g_DialogLoadSave.SaveEtsSlot(slot, 2) != 0;
    if (!ok) {
        Log("=Error  ");
        return;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const CalLearnPitch& p = pitch[axis];
        if (p.Valid != axis) continue;
        EtsAxisData& data = g_EtsImage.Axis[slot][axis];
        data.PitchComp_Lin = p.Lin;
        data.PitchComp_Amp = p.Amp;
        data.PitchComp_Ph = p.Ph;
        data.PitchComp_GA = p.GA;
        data.PitchComp_GP = p.GP;
        data.AxLen = p.Length;
        data.SetAssignWord(data.AssignWord() | kBitPitchComp | (lengthWritten[axis] ? kBitAxLen : 0));
        data.Apply = 1;
    }
    Log("=OK  ");
}

// Only the values of each axis's current direction go into the controller; the result is
// OK only when every axis written succeeded.
void CDialogCalLrn::StoreInController() {
    const CalLearnJob& job = g_CalLearnJob;
    const CalLearnResults& r = g_CalLearnResults;
    bool any = false;
    bool ok = true;
    for (int axis = 0; axis < 4; ++axis) {
        // Picks the direction whose values are used: 0 stays 0, anything else becomes 1.
        const int d = AxisDir[axis] != 0 ? 1 : 0;
        const int enc = r.LrnEnc[axis][d];
        const int mot = r.LrnMot[axis][d];
        if (enc == 0 && mot == 0) continue;
        any = true;
        setItemText(IDC_CL_STATUS, Printf("Storing Cal Learn %c in MORVA", kUpper[axis]));
        g_Driver->TVQ_FlushBuffer(0);
        Command("!lock 13 0\r", 150);
        std::string reply;
        for (const auto& [tasks, value, keyword] : {std::tuple{job.EncoderTasks.load(), enc, "callrnpos"},
                                                    std::tuple{job.MotorTasks.load(), mot, "callrnposmot"}}) {
            if (tasks == 0 || value == 0) continue;
            const bool set =
                Command(Printf("!%s %c %d\r", keyword, kLower[axis], value), 150) && ControllerError() == 0;
            // The query only has to be answered; its value is not compared. The trailing "&& ok"
            // carries an earlier failure along while later values are still sent.
            ok = set && Query(Printf("?%s %c\r", keyword, kLower[axis]), reply, kCheckTimeoutMs) && ok;
        }
    }
    if (!any) return;
    Log("Storing Cal Learn in MORVA", false);
    setItemText(IDC_CL_STATUS, "Storing Cal Learn in MORVA...");
    // The save is skipped as soon as one value failed, so a partial set is not made permanent by
    // this call.
    Log(ok && SaveInController() ? "=OK  " : "=Error  ");
}

// Stores to the slot first and to the controller second, each only if the job asks for it. Polling
// stays suspended for the whole run because the helpers talk to the driver directly, so an added
// early return must clear g_PollingSuspended too.
void CDialogCalLrn::OnStoreResults() {
    if (!ControllerReachable()) return;
    g_PollingSuspended = 1;
    PauseServing(50);
    const CalLearnJob& job = g_CalLearnJob;
    if (job.StoreSlot >= 0 && g_CapEtsCorrData != 0) {
        // The return values are not needed: each axis reports through the log, and a failure on
        // one does not keep the others from being stored.
        for (int axis = 0; axis < 4; ++axis) StoreEtsCalLearn(axis);
        setItemText(IDC_CL_REPORT, job.JobLog);
        if (job.PitchTasks != 0) StorePitchComp();
    }
    if (job.StoreInController != 0) StoreInController();
    setItemText(IDC_CL_REPORT, job.JobLog);
    g_PollingSuspended = 0;
}

// Clears the learned positions in the controller for each axis and, if a slot is chosen, the
// slot's assignments as well. A failed axis only turns the final word into an error; the loop goes
// on with the next one.
void CDialogCalLrn::OnDelete() {
    if (!isChecked(IDC_CL_DELETE)) return;
    if (!ControllerReachable()) {
        check(IDC_CL_DELETE, false);
        return;
    }
    g_PollingSuspended = 1;
    PauseServing(50);
    enableItem(IDC_CL_DELETE, false);
    Command("!lock 13 0\r", 150);
    bool ok = true;
    std::string reply;
    for (int axis = 0; axis < g_AxisCount && axis < 4; ++axis) {
        for (const char* keyword : {"callrnpos", "callrnposmot"}) {
            if (keyword[6] == 'm' && g_CapCalPosMot == 0) continue;
            Command(Printf("!%s %c 0\r", keyword, kLower[axis]), 150);
            // Success is judged by the query after the write: it must go through and bring a reply
            // that is not empty.
            if (!Query(Printf("?%s %c\r", keyword, kLower[axis]), reply, 250) || reply.empty()) ok = false;
        }
        if (g_CapEtsCorrData == 0 || DeleteSlot < 0) continue;
        const bool read =
            Query(Printf("?etsassignext %c %d\r", kLower[axis], DeleteSlot), reply, kCheckTimeoutMs);
        // Only the marks for encoder, motor and pitch data are cleared. Character 4, the axis
        // length, keeps its value.
        const std::string cleared = read ? SetAssignChars(reply, {2, 12, 13}, '0') : std::string();
        if (cleared.empty()) {
            ok = false;
            continue;
        }
        Command(Printf("!pitchcomp %c 0\r", kLower[axis]), 250);
        // If the marks were already '0' the text is unchanged, and the slot needs neither a write
        // nor a save.
        if (cleared == reply) continue;
        if (!Command(Printf("!etsassignext %c %d %s\r", kLower[axis], DeleteSlot, cleared.c_str()), 150)) {
            ok = false;
            continue;
        }
        if (g_DialogLoadSave.SaveEtsSlot(DeleteSlot, 2) == 0) {
            ok = false;  // the store failed: the image keeps its values
            continue;
        }
        EtsAxisData& data = g_EtsImage.Axis[DeleteSlot][axis];
        // The image drops only the positions of the axis's present direction, while the flags
        // below are removed for the axis as a whole.
        if (g_AxisParams[axis].AxisDirection == 0) {
            data.CalLrnPos0 = 0;
            data.CalLrnPosMot0 = 0;
        } else {
            data.CalLrnPos1 = 0;
            data.CalLrnPosMot1 = 0;
        }
        // Mirrors the three characters set to '0' above; the other bits, kBitAxLen among them,
        // pass through the mask.
        data.SetAssignWord(data.AssignWord() & ~(kBitCalLrnEnc | kBitCalLrnMot | kBitPitchComp));
    }
    // Failures inside the loop use continue, so polling is resumed and the button enabled again
    // whatever happened.
    g_PollingSuspended = 0;
    ui::showResultWord(*this, IDC_CL_DELETE, g_TextResult[ok ? 0 : 1], ok ? 250 : 500);
    check(IDC_CL_DELETE, false);
    enableItem(IDC_CL_DELETE, true);
}
