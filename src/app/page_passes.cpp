// The passes of the main window over every page: the refresh hooks of RefreshAll, the
// store of the page shown at shut-down and the page timers stopped then, all read from the
// page list.
#include "app/kelvane_dlg.h"
#include "app/page_base.h"
#include "app/page_list.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/axis_setup_page.h"

namespace {

void Run(const PageEntry& entry, const PageHook& hook) {
    if (CKelvaneDlg::s_hookObserver) CKelvaneDlg::s_hookObserver(HookName(entry, hook).c_str());
    hook.call();
}

void RunRefresh(const std::vector<const PageEntry*>& entries) {
    for (const PageEntry* entry : entries) Run(*entry, entry->refresh.hook);
}

// Both axis pages follow g_CurrentAxis while they are refreshed.
void RefreshAxisPages(const std::vector<const PageEntry*>& entries, int axis) {
    g_CurrentAxis = axis;
    g_DialogAxisSetup.m_nAxis = axis;
    g_DialogAxisSetup2.m_nAxis = axis;
    RunRefresh(entries);
}

void RefreshEtsPages(const std::vector<const PageEntry*>& entries, int slot) {
    CurrentEtsSlot = slot;
    RunRefresh(entries);
}

}  // namespace

void CKelvaneDlg::RefreshPageHooks() {
    RunRefresh(RefreshPassEntries(RefreshPass::First));
    const auto axisPages = RefreshPassEntries(RefreshPass::EachAxis);
    const int axisBefore = g_CurrentAxis;
    for (int axis = 0; axis < 4; ++axis) RefreshAxisPages(axisPages, axis);
    RefreshAxisPages(axisPages, axisBefore);
    RunRefresh(RefreshPassEntries(RefreshPass::Middle));
    const auto etsPages = RefreshPassEntries(RefreshPass::EachEtsSlot);
    const int slotBefore = CurrentEtsSlot;
    for (int slot = 0; slot < 4; ++slot) RefreshEtsPages(etsPages, slot);
    RefreshEtsPages(etsPages, slotBefore);
}

// Only the page shown holds input the image has not taken: every other page stored itself
// when it was hidden, and its controls may since have fallen behind the image (a unit
// change, a copied axis, another page's edit of a shared value).
void CKelvaneDlg::StorePages() {
    for (const PageEntry* entry : StorePassEntries()) {
        if (entry->page == g_CurrentPage) Run(*entry, entry->store.hook);
    }
}

void CKelvaneDlg::KillPageTimers() {
    for (const PageEntry& entry : PageList()) {
        for (int* timer : entry.timers) {
            if (timer != nullptr) entry.page->KillPageTimer(*timer);
        }
    }
}
