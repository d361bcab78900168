// Every place that must name all pages: the registry, the refresh pass, the exit
// store pass and the page timers stopped at shut-down.
#include <functional>

#include "app/kelvane_dlg.h"
#include "app/misc_setup_page.h"
#include "app/page_registry.h"
#include "app/page_state.h"
#include "link/connect_page.h"
#include "link/firmware_update_page.h"
#include "link/info_page.h"
#include "pages/axis/abs_encoder_page.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/closed_loop_page.h"
#include "pages/axis/encoder_info_page.h"
#include "pages/axis/encoder_setup_page.h"
#include "pages/axis/scope_page.h"
#include "pages/ets/corr_page.h"
#include "pages/ets/correction_page.h"
#include "pages/ets/ets2_page.h"
#include "pages/ets/ets3_page.h"
#include "pages/ets/ets4_page.h"
#include "pages/ets/ets_image.h"
#include "pages/ets/ets_page.h"
#include "pages/io/fkeys_setup_page.h"
#include "pages/io/hdi_info_page.h"
#include "pages/io/hdi_setup2_page.h"
#include "pages/io/hdi_setup_page.h"
#include "pages/io/io2_card_page.h"
#include "pages/io/io_card_page.h"
#include "pages/io/io_monitor_page.h"
#include "pages/io/io_setup_page.h"
#include "pages/io/snapshot_setup_page.h"
#include "pages/io/trigger_setup_page.h"
#include "pages/tools/emv_page.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/ovra_io_setup_page.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/ovra_setup_page.h"
#include "pages/tools/pallora_page.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/programmed_move_page.h"
#include "pages/tools/terminal_page.h"
#include "sync/load_save_page.h"

namespace {

// One page method to run in a pass. The name is plain text for the observer and for
// StoreHookNames; nothing ties it to the call, so both must be edited together when a method is
// renamed.
struct Hook {
    const char* name;
    // The lambdas stored here capture nothing and reach their page through its global object. A
    // pass that needs another axis or slot therefore sets it outside the hook, before the call.
    std::function<void()> call;
};

// The order of this list is the order of the exit store pass and of the names StoreHookNames
// returns, so moving a line changes both. Twelve pages have no entry, among them g_DialogInfo and
// the four g_DialogEts pages. Two hooks are not called StorePage: StoreSettings and
// StoreTempCompPage.
const std::vector<Hook>& StoreHooks() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid and later calls reuse the same functions.
    static const std::vector<Hook> hooks = {
        {"CDialogAxisSetup::StorePage", [] { g_DialogAxisSetup.StorePage(); }},
        {"CDialogAxisSetup2::StorePage", [] { g_DialogAxisSetup2.StorePage(); }},
        {"CHdiSetup::StorePage", [] { g_HdiSetup.StorePage(); }},
        {"CHdiSetup2::StorePage", [] { g_HdiSetup2.StorePage(); }},
        {"CEncoderSetup::StorePage", [] { g_EncoderSetup.StorePage(); }},
        {"CDialogAbsEncoder::StorePage", [] { g_DialogAbsEncoder.StorePage(); }},
        {"CDialogClosedLoopSetup::StorePage", [] { g_DialogClosedLoopSetup.StorePage(); }},
        {"CDialogIoSetup::StorePage", [] { g_DialogIoSetup.StorePage(); }},
        {"CDialogIoCardSetup::StorePage", [] { g_DialogIoCardSetup.StorePage(); }},
        {"CDialogIo2CardSetup::StorePage", [] { g_DialogIo2CardSetup.StorePage(); }},
        {"CDialog2::StorePage", [] { g_Dialog2.StorePage(); }},
        {"CDialog4::StorePage", [] { g_Dialog4.StorePage(); }},
        {"CDialog5::StorePage", [] { g_Dialog5.StorePage(); }},
        {"CEncoderInfo::StorePage", [] { g_EncoderInfo.StorePage(); }},
        {"CDialogTriggerSetup::StorePage", [] { g_DialogTriggerSetup.StorePage(); }},
        {"CDialogSnapshotSetup::StorePage", [] { g_DialogSnapshotSetup.StorePage(); }},
        {"CDialogFKeysSetup::StorePage", [] { g_DialogFKeysSetup.StorePage(); }},
        {"CDialogMiscSetup::StoreSettings", [] { g_DialogMiscSetup.StoreSettings(); }},
        {"CDialogScope::StorePage", [] { g_DialogScope.StorePage(); }},
        {"CCorrDlg::StoreTempCompPage", [] { g_CorrDlg.StoreTempCompPage(); }},
        {"CDialogPallora::StorePage", [] { g_DialogPallora.StorePage(); }},
        {"CDialogEMV::StorePage", [] { g_DialogEMV.StorePage(); }},
        {"CDialogOvra::StorePage", [] { g_DialogOvra.StorePage(); }},
        {"CDialogOvraSetup::StorePage", [] { g_DialogOvraSetup.StorePage(); }},
        {"CDialogOvraIoSetup::StorePage", [] { g_DialogOvraIoSetup.StorePage(); }},
        {"CDialogCorrection::StorePage", [] { g_DialogCorrection.StorePage(); }},
    };
    return hooks;
}

// The observer is told before the call, so it has the name even when the hook does not return
// normally. The call must not be empty, because an empty std::function throws when invoked.
void Run(const Hook& hook) {
    if (CKelvaneDlg::s_hookObserver) CKelvaneDlg::s_hookObserver(hook.name);
    hook.call();
}

// Runs the hooks strictly one after another; an exception from one leaves the rest unrun. Callers
// may pass a braced list, since the temporary vector lives until this function has returned.
void RunAll(const std::vector<Hook>& hooks) {
    for (const Hook& hook : hooks) Run(hook);
}

// Both axis pages follow g_CurrentAxis while they are refreshed.
void RefreshAxisPages(int axis) {
    // All three values are set before either hook runs, so the two pages cannot disagree about the
    // axis. They keep this axis on return, which is why the caller has to finish with the one it
    // wants to stay current.
    g_CurrentAxis = axis;
    g_DialogAxisSetup.m_nAxis = axis;
    g_DialogAxisSetup2.m_nAxis = axis;
    Run({"CDialogAxisSetup::RefreshPage", [] { g_DialogAxisSetup.RefreshPage(0); }});
    Run({"CDialogAxisSetup2::RefreshPage", [] { g_DialogAxisSetup2.RefreshPage(0); }});
}

// Sets the slot before the first of the five ETS pages refreshes and leaves it set afterwards.
// Unlike the axis pages, no page member is set along with the global.
void RefreshEtsPages(int slot) {
    CurrentEtsSlot = slot;
    RunAll({
        {"CDialogEts::RefreshPage", [] { g_DialogEts.RefreshPage(0); }},
        {"CDialogEts2::RefreshPage", [] { g_DialogEts2.RefreshPage(0); }},
        {"CDialogEts3::RefreshPage", [] { g_DialogEts3.RefreshPage(0); }},
        {"CDialogEts4::RefreshPage", [] { g_DialogEts4.RefreshPage(0); }},
        {"CCorrDlg::RefreshPage", [] { g_CorrDlg.RefreshPage(0); }},
    });
}

}  // namespace

// The position in this array is the page number less one, which NodePage relies on:
// g_DialogAxisSetup is the ninth entry and so page 9. Moving a line without the same change in the
// page table makes nodes show a different page. Too many entries do not compile, but too few would
// leave null pointers at the end.
const std::array<PageBase*, kPageCount>& AllPages() {
    static const std::array<PageBase*, kPageCount> pages = {
        &g_Dialog1,
        &g_Dialog2,
        &g_Dialog3,
        &g_Dialog4,
        &g_Dialog5,
        &g_Dialog6,
        &g_DialogInfo,
        &g_DialogConnect,
        &g_DialogAxisSetup,
        &g_DialogAxisSetup2,
        &g_EncoderSetup,
        &g_DialogAbsEncoder,
        &g_DialogClosedLoopSetup,
        &g_DialogIoSetup,
        &g_DialogIoCardSetup,
        &g_DialogIo2CardSetup,
        &g_HdiInfo,
        &g_HdiSetup,
        &g_HdiSetup2,
        &g_DialogMiscSetup,
        &g_DialogFKeysSetup,
        &g_DialogLoadSave,
        &g_EncoderInfo,
        &g_DialogEts,
        &g_DialogEts2,
        &g_DialogEts3,
        &g_DialogEts4,
        &g_DialogTriggerSetup,
        &g_DialogSnapshotSetup,
        &g_FirmwareUpdate,
        &g_DialogScope,
        &g_CorrDlg,
        &g_DialogPallora,
        &g_DialogEMV,
        &g_DialogOvra,
        &g_DialogOvraSetup,
        &g_DialogOvraIoSetup,
        &g_DialogCorrection,
    };
    return pages;
}

PageBase* NodePage(int node) {
    const int number = NodePageNumber(node);
    // Node 15 has page number 9 and so takes index 8, g_DialogAxisSetup. The 0 of a node without a
    // page must be caught first, as it would give an index outside the array and operator[] does
    // not check.
    return number == 0 ? nullptr : AllPages()[number - 1];
}

// Copies the names in pass order without running a hook.
std::vector<std::string> StoreHookNames() {
    std::vector<std::string> names;
    for (const Hook& hook : StoreHooks()) names.emplace_back(hook.name);
    return names;
}

// Runs all 26 store hooks without asking which page is shown. Axis, F-key and ETS slot are not set
// here, so the hooks run under whatever context is current at the call.
void CKelvaneDlg::StorePages() {
    RunAll(StoreHooks());
}

// Covers each of the 38 pages: 9 first hooks, 2 axis hooks run five times, 22 middle hooks and 5
// ETS hooks run five times, 66 calls in all.
void CKelvaneDlg::RefreshPageHooks() {
    RunAll({
        {"CDialog1::RefreshPage", [] { g_Dialog1.RefreshPage(); }},
        {"CDialog2::RefreshPage", [] { g_Dialog2.RefreshPage(); }},
        {"CDialog3::RefreshPage", [] { g_Dialog3.RefreshPage(); }},
        {"CDialog4::RefreshPage", [] { g_Dialog4.RefreshPage(); }},
        {"CDialog5::RefreshPage", [] { g_Dialog5.RefreshPage(); }},
        {"CDialog6::RefreshPage", [] { g_Dialog6.RefreshPage(); }},
        {"CDialogOvra::RefreshPage", [] { g_DialogOvra.RefreshPage(); }},
        {"CDialogInfo::RefreshInfo", [] { g_DialogInfo.RefreshInfo(); }},
        {"CDialogConnect::SetCaptions", [] { g_DialogConnect.SetCaptions(); }},
    });
    // Saved because the loop overwrites it. Starting from axis 2, the pages are refreshed for 0,
    // 1, 2, 3 and then 2 again. Merely assigning g_CurrentAxis back would leave both m_nAxis
    // members at 3 and the pages last refreshed for axis 3.
    const int axisBefore = g_CurrentAxis;
    for (int axis = 0; axis < 4; ++axis) RefreshAxisPages(axis);
    RefreshAxisPages(axisBefore);
    RunAll({
        {"CHdiInfo::ResetHdiInfoPage", [] { g_HdiInfo.ResetHdiInfoPage(); }},
        {"CHdiSetup::RefreshPage", [] { g_HdiSetup.RefreshPage(); }},
        {"CHdiSetup2::RefreshPage", [] { g_HdiSetup2.RefreshPage(); }},
        {"CEncoderSetup::RefreshPage", [] { g_EncoderSetup.RefreshPage(); }},
        {"CDialogAbsEncoder::RefreshPage", [] { g_DialogAbsEncoder.RefreshPage(); }},
        {"CDialogClosedLoopSetup::RefreshPage", [] { g_DialogClosedLoopSetup.RefreshPage(); }},
        {"CDialogIoSetup::RefreshPage", [] { g_DialogIoSetup.RefreshPage(); }},
        {"CDialogIoCardSetup::RefreshPage", [] { g_DialogIoCardSetup.RefreshPage(); }},
        {"CDialogIo2CardSetup::RefreshPage", [] { g_DialogIo2CardSetup.RefreshPage(); }},
        {"CDialogMiscSetup::ShowSettings", [] { g_DialogMiscSetup.ShowSettings(); }},
        {"CDialogFKeysSetup::RefreshPage", [] { g_DialogFKeysSetup.RefreshPage(); }},
        {"CDialogLoadSave::SetCaptions", [] { g_DialogLoadSave.SetCaptions(); }},
        {"CEncoderInfo::RefreshPage", [] { g_EncoderInfo.RefreshPage(); }},
        {"CDialogTriggerSetup::RefreshPage", [] { g_DialogTriggerSetup.RefreshPage(); }},
        {"CDialogSnapshotSetup::RefreshPage", [] { g_DialogSnapshotSetup.RefreshPage(); }},
        {"CFirmwareUpdate::SetCaptions", [] { g_FirmwareUpdate.SetCaptions(); }},
        {"CDialogScope::RefreshPage", [] { g_DialogScope.RefreshPage(); }},
        {"CDialogPallora::RefreshPage", [] { g_DialogPallora.RefreshPage(); }},
        {"CDialogEMV::RefreshPage", [] { g_DialogEMV.RefreshPage(); }},
        {"CDialogOvraSetup::RefreshPage", [] { g_DialogOvraSetup.RefreshPage(); }},
        {"CDialogOvraIoSetup::RefreshPage", [] { g_DialogOvraIoSetup.RefreshPage(); }},
        {"CDialogCorrection::RefreshPage", [] { g_DialogCorrection.RefreshPage(); }},
    });
    // The same scheme for the ETS slot. It is read only after the earlier hooks have run, so the
    // slot restored is the one current at this point.
    const int slotBefore = CurrentEtsSlot;
    for (int slot = 0; slot < 4; ++slot) RefreshEtsPages(slot);
    RefreshEtsPages(slotBefore);
}

// The timers are listed by hand: eight ids on six pages, three of them on g_Dialog2. A further
// page timer needs its own line to be stopped here.
void CKelvaneDlg::KillPageTimers() {
    g_Dialog2.KillPageTimer(g_Dialog2.m_nTimer1);
    g_Dialog2.KillPageTimer(g_Dialog2.m_nTimer2);
    g_Dialog2.KillPageTimer(g_Dialog2.m_nTimer3);
    g_Dialog3.KillPageTimer(g_Dialog3.m_nTimer1);
    g_EncoderInfo.KillPageTimer(g_EncoderInfo.m_nTimer1);
    g_DialogConnect.KillPageTimer(g_DialogConnect.m_nTimer1);
    g_HdiInfo.KillPageTimer(g_HdiInfo.m_nTimer1);
    g_DialogEMV.KillPageTimer(g_DialogEMV.m_nTimer1);
}
