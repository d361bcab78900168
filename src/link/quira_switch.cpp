// A controller that runs the QUIRA instruction set is switched to its native set while
// connected; every store and the disconnect switch it back, so that the set stored in
// the controller stays QUIRA.
#include <cstdio>

#include "link/connect_page.h"
#include "link/connect_target.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/ui/prompter.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr int kReplyChars = 91;
constexpr const char* kQuiraCaption = "QUIRA INTERPRETER";

// The three values choose the closing message in RestoreQuiraSet; Unverified gets a warning
// instead of an error.
enum class Outcome { SwitchedBack, NotSwitchedBack, Unverified };

// "ge" up to four times until one answers.
bool AskErrorUntilAnswered(std::string& reply) {
    for (int i = 0; i < 4; ++i) {
        if (SendQuery("\rge\r", reply, kReplyChars, 250) == 0 && !reply.empty()) return true;
    }
    return false;
}

// An empty command sends no question and reads one more line. Its content and result are dropped,
// so a line left over is not taken for the reply to the next question.
void DiscardOneLine() {
    std::string line;
    SendQuery("", line, kReplyChars, 150);
}

// The store counter as the controller tells it now; -1 when it cannot be read.
int CurrentSaveCounter() {
    return QuerySaveCounter().value_or(-1);
}

// Stores in the QUIRA set and judges the error number that follows.
Outcome StoreInQuira() {
    std::string reply;
    if (SendCommand("\rsave\r", 150) != 0) return Outcome::NotSwitchedBack;
    if (SendQuery("\rge\r", reply, kReplyChars, 4000) != 0 || reply.empty()) return Outcome::NotSwitchedBack;
    DiscardOneLine();
    // A reply that is no number counts as -1 and thus as a failure, as do 1 to 10. Error 15 gives
    // Unverified; 0 and anything from 20 up count as stored.
    const int error = OneInt(reply).value_or(-1);
    if (error == 0 || error >= 20) return Outcome::SwitchedBack;
    if (error >= 11) return Outcome::Unverified;
    return Outcome::NotSwitchedBack;
}

Outcome SwitchBack() {
    std::string reply;
    bool storeNeeded = true;
    bool answered = false;
    if (SendQuery("\r?ver\r", reply, kReplyChars, 200) == 0 && !reply.empty()) {
        const int counter = CurrentSaveCounter();
        // The store is skipped when both counters are known and equal: 12 against 12 needs none,
        // while 13 against 12, or -1 for an unreadable counter, does.
        storeNeeded = !(counter >= 0 && g_SaveCounter >= 0 && counter == g_SaveCounter);
        if (SendCommand("\r!ipreter 2\r", 150) != 0) return Outcome::NotSwitchedBack;
        answered = AskErrorUntilAnswered(reply);
    } else {
        // Without an answer to the version query, no switch command is sent. An answer to "ge"
        // alone leads on to the store, as storeNeeded is still true.
        answered = SendQuery("\rge\r\n", reply, kReplyChars, 200) == 0 && !reply.empty();
    }
    if (!answered) return Outcome::NotSwitchedBack;
    DiscardOneLine();
    return storeNeeded ? StoreInQuira() : Outcome::SwitchedBack;
}

}  // namespace

// Changes made by the user turn the notice into a yes/no question. Any answer but Ok or Yes
// declines.
bool CDialogConnect::ConfirmQuiraRestore() {
    ui::MessageRequest request;
    request.caption = kQuiraCaption;
    if (g_QuiraUserChanged != 0) {
        request.text = g_TextConnect[25];
        request.buttons = ui::Buttons::YesNo;
        request.icon = ui::Icon::Question;
        request.defaultButton = 1;
    } else {
        request.text = g_TextConnect[20];
        request.buttons = ui::Buttons::OkCancel;
        request.icon = ui::Icon::Information;
    }
    const ui::Answer answer = ui::prompter().messageBox(request);
    return answer == ui::Answer::Ok || answer == ui::Answer::Yes;
}

void CDialogConnect::RestoreQuiraSet() {
    // Cleared before the question, so the flag is down even if the user declines or the switch
    // fails. Declining is reported with the same message as a failed switch.
    g_QuiraSwitched = 0;
    const Outcome outcome = ConfirmQuiraRestore() && DriverReady() ? SwitchBack() : Outcome::NotSwitchedBack;
    switch (outcome) {
        case Outcome::SwitchedBack:
            AskUser(g_TextConnect[21], kQuiraCaption, ui::Buttons::Ok, ui::Icon::Information);
            return;
        case Outcome::NotSwitchedBack:
            AskUser(g_TextConnect[22], kQuiraCaption, ui::Buttons::Ok, ui::Icon::Error);
            return;
        case Outcome::Unverified:
            AskUser(g_TextConnect[23], kQuiraCaption, ui::Buttons::Ok, ui::Icon::Warning);
            return;
    }
}

// Returns 1 when the store succeeded or there was nothing to do here, 0 when it failed.
int CDialogConnect::SaveWithQuiraInterpreter() {
    if (g_QuiraSwitched == 0 || g_QuiraUserChanged == 1) return 1;
    if (g_Driver == nullptr) return 0;
    // The earlier value is kept and put back at the end, so a suspension begun by a caller
    // survives this one. No return lies between the two.
    const int suspended = g_PollingSuspended.exchange(1);
    int ok = 0;
    std::string reply;
    if (SendCommand("\r!ipreter 2\r", 150) == 0) {
        AskErrorUntilAnswered(reply);
        DiscardOneLine();
        if (SendCommand("\rsave\r", 150) == 0 && SendQuery("\rge\r", reply, kReplyChars, 4000) == 0) {
            DiscardOneLine();
            const int error = OneInt(reply).value_or(-1);
            // Stricter than StoreInQuira: 11 to 19 count as failure here, since there is no third
            // result.
            ok = error == 0 || error >= 20 ? 1 : 0;
        }
    }
    // Always back to the native set, whatever happened before.
    bool back = SendCommand("\r\n1 setipreter\r\n", 150) == 0;
    if (back) {
        back = false;
        // The switch is confirmed by a version query that succeeds, tried up to four times.
        for (int i = 0; i < 4 && !back; ++i) back = SendQuery("\r?ver\r", reply, kReplyChars, 250) == 0;
    }
    g_Driver->TVQ_FlushBuffer(0);
    // A store that worked still counts as failed if the controller did not come back to its native
    // set, and the save counter is then not read again.
    if (!back) ok = 0;
    if (ok != 0) ReadSaveCounter(0);
    g_PollingSuspended = suspended;
    return ok;
}
