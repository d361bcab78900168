/*
 * Holds one table row per page and answers from it which page a tree node shows, which hooks a
 * pass calls and in what order, and which timers a page has. The rows stand in window creation
 * order, so the refresh and store orders are kept as place numbers, and the two entry queries
 * filter the rows and sort them by place. Each hook is a method name with a plain function
 * pointer, made by a macro that goes through CallHook to even out differing signatures. Callers
 * get pointers or a span into the constant table, not copies of rows.
 */
#include "app/page_list.h"

#include <algorithm>
#include <type_traits>

#include "app/misc_setup_page.h"
#include "app/page_tree_plan.h"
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

// Refresh hooks that take an argument are called with 0; a hook may be the page's own or
// one it inherits.
template <class Page, class Owner>
void CallHook(Page& page, void (Owner::*hook)()) {
    (page.*hook)();
}
// Overload resolution picks this form when the method takes an int. A pointer to member does not
// carry default arguments, so the 0 must be passed even if the method declares one. Owner is
// deduced apart from Page because the address of an inherited method has the base class in its
// type; with a single parameter the two deductions would conflict. A method that has both a
// no-argument and an int overload would make the call ambiguous, and a hook that does not return
// void matches neither form.
template <class Page, class Owner>
void CallHook(Page& page, void (Owner::*hook)(int)) {
    (page.*hook)(0);
}

// clang-format off
#define HOOK(object, Method) \
    PageHook{#Method, [] { CallHook(object, &std::remove_cvref_t<decltype(object)>::Method); }}
// clang-format on

// One page a line, in the order the windows are created:
// object, class, tree nodes, refresh pass and place and hook, store place and hook, timers.
// clang-format off
const PageEntry kPages[] = {
    {&g_Dialog1, "CDialog1", {kNodeManualMove, kNodeManualMove}, {RefreshPass::First, 1, HOOK(g_Dialog1, RefreshPage)}, {}, {}},
    {&g_Dialog2, "CDialog2", {kNodeIo, kNodeMultiIoPort}, {RefreshPass::First, 2, HOOK(g_Dialog2, RefreshPage)}, {11, HOOK(g_Dialog2, StorePage)}, {&g_Dialog2.m_nTimer1, &g_Dialog2.m_nTimer2, &g_Dialog2.m_nTimer3}},
    {&g_Dialog3, "CDialog3", {kNodeTerminal, kNodeTerminal}, {RefreshPass::First, 3, HOOK(g_Dialog3, RefreshPage)}, {}, {&g_Dialog3.m_nTimer1}},
    {&g_MeanderPage, "CDialog4", {kNodeMeander, kNodeMeander}, {RefreshPass::First, 4, HOOK(g_MeanderPage, RefreshPage)}, {12, HOOK(g_MeanderPage, StorePage)}, {}},
    {&g_PositionListPage, "CDialog5", {kNodePositionList, kNodePositionList}, {RefreshPass::First, 5, HOOK(g_PositionListPage, RefreshPage)}, {13, HOOK(g_PositionListPage, StorePage)}, {}},
    {&g_Dialog6, "CDialog6", {kNodeProgrammedMove, kNodeProgrammedMove}, {RefreshPass::First, 6, HOOK(g_Dialog6, RefreshPage)}, {}, {}},
    {&g_DialogInfo, "CDialogInfo", {kNodeInfo, kNodeInfo}, {RefreshPass::First, 8, HOOK(g_DialogInfo, RefreshInfo)}, {}, {}},
    {&g_DialogConnect, "CDialogConnect", {kNodeConnect, kNodeConnect}, {RefreshPass::First, 9, HOOK(g_DialogConnect, SetCaptions)}, {}, {&g_DialogConnect.m_nTimer1}},
    {&g_DialogAxisSetup, "CDialogAxisSetup", {kNodeFirstAxis, kNodeLastAxis}, {RefreshPass::EachAxis, 1, HOOK(g_DialogAxisSetup, RefreshPage)}, {1, HOOK(g_DialogAxisSetup, StorePage)}, {}},
    {&g_DialogAxisSetup2, "CDialogAxisSetup2", {kNodeFirstLimits, kNodeLastLimits}, {RefreshPass::EachAxis, 2, HOOK(g_DialogAxisSetup2, RefreshPage)}, {2, HOOK(g_DialogAxisSetup2, StorePage)}, {}},
    {&g_EncoderSetup, "CEncoderSetup", {kNodeEncoder, kNodeEncoder}, {RefreshPass::Middle, 4, HOOK(g_EncoderSetup, RefreshPage)}, {5, HOOK(g_EncoderSetup, StorePage)}, {}},
    {&g_DialogAbsEncoder, "CDialogAbsEncoder", {kNodeAbsEncoder, kNodeAbsEncoder}, {RefreshPass::Middle, 5, HOOK(g_DialogAbsEncoder, RefreshPage)}, {6, HOOK(g_DialogAbsEncoder, StorePage)}, {}},
    {&g_DialogClosedLoopSetup, "CDialogClosedLoopSetup", {kNodeClosedLoop, kNodeClosedLoop}, {RefreshPass::Middle, 6, HOOK(g_DialogClosedLoopSetup, RefreshPage)}, {7, HOOK(g_DialogClosedLoopSetup, StorePage)}, {}},
    {&g_DialogIoSetup, "CDialogIoSetup", {kNodeIoSettings, kNodeIoSettings}, {RefreshPass::Middle, 7, HOOK(g_DialogIoSetup, RefreshPage)}, {8, HOOK(g_DialogIoSetup, StorePage)}, {}},
    {&g_DialogIoCardSetup, "CDialogIoCardSetup", {kNodeIoPortSetup, kNodeIoPortSetup}, {RefreshPass::Middle, 8, HOOK(g_DialogIoCardSetup, RefreshPage)}, {9, HOOK(g_DialogIoCardSetup, StorePage)}, {}},
    {&g_DialogIo2CardSetup, "CDialogIo2CardSetup", {kNodeMultiIoPortSetup, kNodeMultiIoPortSetup}, {RefreshPass::Middle, 9, HOOK(g_DialogIo2CardSetup, RefreshPage)}, {10, HOOK(g_DialogIo2CardSetup, StorePage)}, {}},
    {&g_HdiInfo, "CHdiInfo", {kNodeHdiInfo, kNodeHdiInfo}, {RefreshPass::Middle, 1, HOOK(g_HdiInfo, ResetHdiInfoPage)}, {}, {&g_HdiInfo.m_nTimer1}},
    {&g_HdiSetup, "CHdiSetup", {kNodeHdiDevices, kNodeHdiDevices}, {RefreshPass::Middle, 2, HOOK(g_HdiSetup, RefreshPage)}, {3, HOOK(g_HdiSetup, StorePage)}, {}},
    {&g_HdiSetup2, "CHdiSetup2", {kNodeHdiKeys, kNodeHdiKeys}, {RefreshPass::Middle, 3, HOOK(g_HdiSetup2, RefreshPage)}, {4, HOOK(g_HdiSetup2, StorePage)}, {}},
    {&g_DialogMiscSetup, "CDialogMiscSetup", {kNodeProgramSettings, kNodeProgramSettings}, {RefreshPass::Middle, 10, HOOK(g_DialogMiscSetup, ShowSettings)}, {18, HOOK(g_DialogMiscSetup, StoreSettings)}, {}},
    {&g_DialogFKeysSetup, "CDialogFKeysSetup", {kNodeFirstFKey, kNodeLastFKey}, {RefreshPass::Middle, 11, HOOK(g_DialogFKeysSetup, RefreshPage)}, {17, HOOK(g_DialogFKeysSetup, StorePage)}, {}},
    {&g_DialogLoadSave, "CDialogLoadSave", {kNodeSync, kNodeSync}, {RefreshPass::Middle, 12, HOOK(g_DialogLoadSave, SetCaptions)}, {}, {}},
    {&g_EncoderInfo, "CEncoderInfo", {kNodeEncoderInfo, kNodeEncoderInfo}, {RefreshPass::Middle, 13, HOOK(g_EncoderInfo, RefreshPage)}, {14, HOOK(g_EncoderInfo, StorePage)}, {&g_EncoderInfo.m_nTimer1}},
    {&g_DialogEts, "CDialogEts", {kNodeFirstEtsSlot, kNodeLastEtsSlot}, {RefreshPass::EachEtsSlot, 1, HOOK(g_DialogEts, RefreshPage)}, {}, {}},
    {&g_DialogEts2, "CDialogEts2", {kNodeFirstEtsDescriptor, kNodeLastEtsDescriptor}, {RefreshPass::EachEtsSlot, 2, HOOK(g_DialogEts2, RefreshPage)}, {}, {}},
    {&g_DialogEts3, "CDialogEts3", {kNodeFirstEtsAdditional, kNodeLastEtsAdditional}, {RefreshPass::EachEtsSlot, 3, HOOK(g_DialogEts3, RefreshPage)}, {}, {}},
    {&g_DialogEts4, "CDialogEts4", {kNodeFirstEtsPiezo, kNodeLastEtsPiezo}, {RefreshPass::EachEtsSlot, 4, HOOK(g_DialogEts4, RefreshPage)}, {}, {}},
    {&g_DialogTriggerSetup, "CDialogTriggerSetup", {kNodeTrigger, kNodeTrigger}, {RefreshPass::Middle, 14, HOOK(g_DialogTriggerSetup, RefreshPage)}, {15, HOOK(g_DialogTriggerSetup, StorePage)}, {}},
    {&g_DialogSnapshotSetup, "CDialogSnapshotSetup", {kNodeSnapshot, kNodeSnapshot}, {RefreshPass::Middle, 15, HOOK(g_DialogSnapshotSetup, RefreshPage)}, {16, HOOK(g_DialogSnapshotSetup, StorePage)}, {}},
    {&g_FirmwareUpdate, "CFirmwareUpdate", {kNodeFirmwareUpdate, kNodeFirmwareUpdate}, {RefreshPass::Middle, 16, HOOK(g_FirmwareUpdate, SetCaptions)}, {}, {}},
    {&g_DialogScope, "CDialogScope", {kNodeScope, kNodeScope}, {RefreshPass::Middle, 17, HOOK(g_DialogScope, RefreshPage)}, {19, HOOK(g_DialogScope, StorePage)}, {}},
    {&g_CorrDlg, "CCorrDlg", {kNodeFirstEtsCorrData, kNodeLastEtsCorrData}, {RefreshPass::EachEtsSlot, 5, HOOK(g_CorrDlg, RefreshPage)}, {20, HOOK(g_CorrDlg, StoreTempCompPage)}, {}},
    {&g_DialogPallora, "CDialogPallora", {kNodeLoader, kNodeLoader}, {RefreshPass::Middle, 18, HOOK(g_DialogPallora, RefreshPage)}, {21, HOOK(g_DialogPallora, StorePage)}, {}},
    {&g_DialogEMV, "CDialogEMV", {kNodeEmi, kNodeEmi}, {RefreshPass::Middle, 19, HOOK(g_DialogEMV, RefreshPage)}, {22, HOOK(g_DialogEMV, StorePage)}, {&g_DialogEMV.m_nTimer1}},
    {&g_DialogOvra, "CDialogOvra", {kNodeOvra, kNodeOvra}, {RefreshPass::First, 7, HOOK(g_DialogOvra, RefreshPage)}, {23, HOOK(g_DialogOvra, StorePage)}, {}},
    {&g_DialogOvraSetup, "CDialogOvraSetup", {kNodeOvraSetup, kNodeOvraSetup}, {RefreshPass::Middle, 20, HOOK(g_DialogOvraSetup, RefreshPage)}, {24, HOOK(g_DialogOvraSetup, StorePage)}, {}},
    {&g_DialogOvraIoSetup, "CDialogOvraIoSetup", {kNodeOvraIo, kNodeOvraIo}, {RefreshPass::Middle, 21, HOOK(g_DialogOvraIoSetup, RefreshPage)}, {25, HOOK(g_DialogOvraIoSetup, StorePage)}, {}},
    {&g_DialogCorrection, "CDialogCorrection", {kNodeCorrection, kNodeCorrection}, {RefreshPass::Middle, 22, HOOK(g_DialogCorrection, RefreshPage)}, {26, HOOK(g_DialogCorrection, StorePage)}, {}},
};
// clang-format on

#undef HOOK

// Select decides which rows take part and place gives the number they are sorted by, so the
// refresh and store queries share one routine. The result holds pointers into kPages, which lives
// for the whole run; they stay valid after the vector is gone. If no row is selected, the vector
// is empty.
std::vector<const PageEntry*> SortedBy(auto select, auto place) {
    std::vector<const PageEntry*> entries;
    for (const PageEntry& entry : kPages) {
        if (select(entry)) entries.push_back(&entry);
    }
    // The sort is needed because row order differs from pass order. In the first pass g_DialogOvra
    // has place 7 but its row comes after those with places 8 and 9, and g_HdiInfo opens the
    // middle pass although the rows with places 4 to 9 stand above it. std::sort does not keep
    // equal elements in order, so a place may be used only once within a pass, and only once among
    // the store hooks.
    std::sort(entries.begin(), entries.end(),
              [&](const PageEntry* a, const PageEntry* b) { return place(*a) < place(*b); });
    return entries;
}

}  // namespace

// The span takes its length from the array, so a new row is included without a count to update. It
// walks the rows in creation order, not in refresh or store order.
std::span<const PageEntry> PageList() {
    return kPages;
}

// Scans the rows from the top and returns the first whose node range holds the node. Both ends are
// inclusive, so a page with a single node repeats it as first and last. Should two ranges ever
// overlap, the upper row would win.
PageBase* NodePage(int node) {
    for (const PageEntry& entry : kPages) {
        if (node >= entry.nodes.first && node <= entry.nodes.last) return entry.page;
    }
    // Reached when the node lies in no row's range, so callers must be ready for null.
    return nullptr;
}

// A row names exactly one pass, so the four passes together give each page once: 9 first, 2 axis,
// 22 middle and 5 ETS entries make 38. Places are compared only within the pass asked for, which
// is why each pass can number from 1 again. Repeating a pass per axis or slot is left to the
// caller.
std::vector<const PageEntry*> RefreshPassEntries(RefreshPass pass) {
    return SortedBy([pass](const PageEntry& e) { return e.refresh.pass == pass; },
                    [](const PageEntry& e) { return e.refresh.place; });
}

// Returns 26 of the 38 rows. The others leave their store part empty, which means place 0 and a
// null function pointer; filtering on the place keeps such a hook from reaching a caller that
// would call it.
std::vector<const PageEntry*> StorePassEntries() {
    return SortedBy([](const PageEntry& e) { return e.store.place != 0; },
                    [](const PageEntry& e) { return e.store.place; });
}

// The class part is the text in the row, not the C++ type of the object: the row of g_MeanderPage
// gives "CDialog4::RefreshPage". The hook should belong to the same entry, as the pair is not
// checked, and its method must not be null, so an empty store hook may not be passed.
std::string HookName(const PageEntry& entry, const PageHook& hook) {
    // The first operand has to be a std::string, since two character pointers cannot be joined
    // with +.
    return std::string(entry.className) + "::" + hook.method;
}
