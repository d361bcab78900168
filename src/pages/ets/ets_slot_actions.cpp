/*
 * Carries out the side panel's scan, program and erase of ETS slots and sets the captions of its
 * buttons. Program and erase check the slot number and ask the user where needed, then write, then
 * scan the stage memory again, even after a failed write, so that the image follows what the write
 * left. Each action ends with its button released and enabled, also when it was refused. The
 * caller's refresh function is used only when that second scan fails.
 */
#include "pages/ets/ets_slot_actions.h"

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "sync/ets_transfer.h"
#include "sync/ets_write.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

constexpr const char* kOkWord = ">OK<";
constexpr int kWaitMs = 250;

constexpr int kScanAndReadRow = 31;
constexpr int kProgramRow = 26;
constexpr int kClearRow = 30;

// The word for the result on the button for ms, then the button's caption again,
// released and enabled.
void FinishEtsAction(CKelvaneDlg& mainDlg, int buttonId, bool ok, int ms, int captionRow) {
    ui::showResultWord(mainDlg, buttonId, ok ? kOkWord : g_TextResult[1], ms);
    mainDlg.setItemText(buttonId, TwoLineCaption(g_TextEts[captionRow]));
    mainDlg.check(buttonId, false);
    mainDlg.enableItem(buttonId, true);
}

void SelectLastPage(CKelvaneDlg& mainDlg) {
    const int node = g_Settings.LastDialog;
    // The range is tested before NodeItem is asked. The connection page, a number out of range or
    // a missing node all lead to the manual move page.
    const bool exists = node >= 0 && node < kTreeNodeCount && mainDlg.NodeItem(node) != nullptr;
    mainDlg.SelectNode(exists && node != kNodeConnect ? node : kNodeManualMove);
}

// A warning box of the ETS actions; batch runs take batchAnswer.
ui::Answer Ask(const std::string& text, const std::string& caption, ui::Buttons buttons,
               ui::Answer batchAnswer) {
    ui::MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = ui::Icon::Warning;
    request.batchAnswer = batchAnswer;
    return ui::prompter().messageBox(request);
}

bool SerialNumberAccepted(int slot) {
    // Only a serial number with a hyphen needs confirming; batch runs go on as if the user had
    // pressed OK.
    if (g_EtsImage.Header[slot].StageSN.str().find('-') == std::string::npos) return true;
    return Ask(g_TextEts[39], g_TextEts[38], ui::Buttons::OkCancel, ui::Answer::Ok) == ui::Answer::Ok;
}

void ReportWriteError(int slot) {
    std::string text = EtsFormat("%s[%d]", g_TextEtsStatus[3], slot);
    // An erase of the user data that failed after the write says where it ended.
    if (!ProgramEtsNote().empty()) text += "\n\n" + ProgramEtsNote();
    Ask(text, g_TextEtsStatus[0], ui::Buttons::Ok, ui::Answer::Ok);
}

// The rescan after a write or an erase; false when it failed (the page then refreshed).
bool RescanAfterWrite(const std::function<void()>& refresh) {
    if (g_DialogLoadSave.ScanEts(1, 1) != 0) return true;
    if (refresh) refresh();
    return false;
}

}  // namespace

int EtsClearMask(double firmwareVersion) {
    // The newest limit is tested first. Firmware 1.5 gives 31, which is 15 plus 16, the bit of the
    // descriptor part; -1 sets every bit.
    if (firmwareVersion >= 1.56) return -1;
    return firmwareVersion >= 1.464 ? 31 : 15;
}

void SetEtsSidePanelCaptions(CKelvaneDlg& mainDlg) {
    mainDlg.setItemText(IDC_READ, TwoLineCaption(g_TextEts[kScanAndReadRow]));
    mainDlg.setItemText(IDC_SEND, "---");
    mainDlg.setItemText(IDC_STORE, TwoLineCaption(g_TextEts[kProgramRow]));
    mainDlg.setItemText(IDC_DEFAULTS, TwoLineCaption(g_TextEts[kClearRow]));
    const bool service = g_ServiceFile != 0 && g_Connected != 0;
    for (int id : {IDC_READ, IDC_STORE, IDC_DEFAULTS}) mainDlg.enableItem(id, service);
}

void EtsScanAndRead(CKelvaneDlg& mainDlg) {
    const bool ok = g_DialogLoadSave.ScanEts(1, 1) != 0;
    if (!ok) mainDlg.RefreshAll(1, 1);
    SelectLastPage(mainDlg);
    FinishEtsAction(mainDlg, IDC_READ, ok, ok ? kWaitMs : 2 * kWaitMs, kScanAndReadRow);
}

void EtsProgramSlot(CKelvaneDlg& mainDlg, int slot, const std::function<void()>& refresh) {
    // The range test must stay first, because SerialNumberAccepted reads the header at that index.
    // A refusal shows the error word and writes nothing.
    if (slot < 0 || slot >= kEtsSlotCount || !SerialNumberAccepted(slot)) {
        FinishEtsAction(mainDlg, IDC_STORE, false, 2 * kWaitMs, kProgramRow);
        return;
    }
    const bool ok = ProgramEtsSlot(slot) != 0;
    // The error box comes before the rescan, so the user sees the failure before the page can
    // change.
    if (!ok) ReportWriteError(slot);
    RescanAfterWrite(refresh);
    if (ok && WriteUserData != 0) g_DialogLoadSave.ShowUserDataNote();
    FinishEtsAction(mainDlg, IDC_STORE, ok, ok ? kWaitMs : 2 * kWaitMs, kProgramRow);
}

void EtsEraseSlot(CKelvaneDlg& mainDlg, int slot, const std::function<void()>& refresh) {
    // Batch runs answer No, so they do not erase through this action. A refusal only releases the
    // button, without a result word.
    if (slot < 0 || slot >= kEtsSlotCount ||
        Ask(g_TextEts[36], g_TextEts[37], ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes) {
        mainDlg.check(IDC_DEFAULTS, false);
        mainDlg.enableItem(IDC_DEFAULTS, true);
        return;
    }
    // The blank selects no single axis, and the mask covers the parts this firmware can erase.
    const bool ok = g_DialogLoadSave.ClearEtsSlot(slot, ' ', EtsClearMask(g_FirmwareVersion)) != 0;
    const bool rescanned = RescanAfterWrite(refresh);
    FinishEtsAction(mainDlg, IDC_DEFAULTS, ok, rescanned ? kWaitMs : 2 * kWaitMs, kClearRow);
}
