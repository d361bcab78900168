// The batch run's correction-data steps: a .cor file into a slot, a slot's correction
// data into a .cor file.
#include <QTreeWidgetItem>

#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "files/file_values.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "pages/ets/corr_page.h"
#include "sync/corr_transfer.h"
#include "sync/load_save_page.h"

namespace {

bool SlotPresent(int slot) {
    return slot >= 0 && slot <= 3 && (g_EtsPresentMask & (1 << slot)) != 0;
}

// The result line's word for what failed: the file, a value or count the controller
// refused, its store, or the link.
unsigned BatchStatusOf(CorrFailure failure) {
    switch (failure) {
        case CorrFailure::None:
            return 0;
        case CorrFailure::File:
        case CorrFailure::BadValue:
        case CorrFailure::Table:
            return kBatchFileError;
        case CorrFailure::Refused:
        case CorrFailure::Count:
            return kBatchEtsTransfer;
        case CorrFailure::Save:
            return kBatchSaveFailed;
        case CorrFailure::Link:
            return kBatchCommError;
    }
    return kBatchFileError;
}

void PrepareCorrStep() {
    g_Settings.ShowProt = 1;
    g_BootLoaderMode = 0;
    g_Settings.ShowErrorProtocol = 1;
}

}  // namespace

void CKelvaneDlg::BatchWriteCorFile() {
    const int slot = g_BatchSlot;
    if (!SlotPresent(slot)) {
        g_BatchStatus |= kBatchEtsError;
        return;
    }
    PrepareCorrStep();
    CurrentEtsSlot = slot;
    SelectBatchPage(kNodeFirstEtsSlot + slot);
    const std::string path = g_BatchArguments.Folder + g_BatchArguments.CorFile;
    // The first failure of the passes says what failed.
    CorrPassReport failure;
    const auto note = [&failure] {
        if (failure.failure == CorrFailure::None) failure = g_CorrDlg.LastPass();
    };
    int result1D[4] = {-1, -1, -1, -1};
    int r = g_CorrDlg.ReadCorFile(path, result1D, 1) != 0 ? 1 : 0;
    note();
    // A file that cannot be read, or holds a value that is no number, fails every pass alike.
    if (failure.failure == CorrFailure::File || failure.failure == CorrFailure::BadValue) {
        ReportFileRefusal(failure.refusal, path);
        g_BatchStatus |= BatchStatusOf(failure.failure);
        return;
    }
    int result2D[4] = {-1, -1, 0, 0};
    if (g_CorrDlg.ReadCorFile(path, result2D, 2) != 0) {
        if (g_CorrDlg.WindowExists())
            g_CorrDlg.Window()->setItemText(IDC_CORR_STATUS, g_BatchArguments.CorFile);
        r = 0;
    } else if (r == 0) {
        r = -1;
    }
    note();
    // The file's temperature keys are read even where the controller has no temperature
    // compensation: compensation the file uses must not vanish as a success.
    for (int axis = 0; axis < 4; ++axis) CCorrDlg::ResetTempComp(slot, axis);
    int keyMasks[4] = {0, 0, 0, 0};
    const int tempCompCapable = g_CapEtsTempComp;
    g_CapEtsTempComp = 1;
    const bool tempRead = g_CorrDlg.ReadCorFile(path, keyMasks, 3) != 0;
    g_CapEtsTempComp = tempCompCapable;
    note();
    bool complete = false;
    bool inUse = false;
    for (int axis = 0; axis < 4; ++axis) {
        if (keyMasks[axis] != 63) continue;
        complete = true;
        inUse = inUse || g_EtsImage.TempComp[slot][axis].EtsTempMode != 0;
    }
    if (failure.failure != CorrFailure::None) {
        g_BatchStatus |= BatchStatusOf(failure.failure);
    } else if (tempRead && complete && tempCompCapable == 0) {
        if (inUse)
            g_BatchStatus |= kBatchEtsError;
        else
            g_BatchStatus |= r < 0 ? kBatchFileError : kBatchWritten;
    } else if (tempRead && complete) {
        CorrFailure tempFailure = CorrFailure::None;
        g_BatchStatus |=
            g_CorrDlg.WriteTempCompToEts(&tempFailure) ? BatchStatusOf(tempFailure) : kBatchWritten;
    } else {
        g_BatchStatus |= r < 0 ? kBatchFileError : kBatchWritten;
    }
}

bool CKelvaneDlg::BatchReadCorFile() {
    const int slot = g_BatchSlot;
    if (!SlotPresent(slot)) {
        g_BatchStatus |= kBatchEtsError;
        return false;
    }
    PrepareCorrStep();
    CurrentEtsSlot = slot;
    if (QTreeWidgetItem* etsNode = NodeItem(kNodeFirstEtsSlot + slot)) etsNode->setExpanded(true);
    SelectBatchPage(kNodeFirstEtsCorrData + slot);
    if (CurrentEtsSlot != slot) {
        g_BatchStatus |= kBatchEtsError;
        return false;
    }
    if (g_DialogLoadSave.ReadEtsWhole(slot) == 0) {
        g_BatchStatus |= kBatchEtsError;
        return false;
    }
    ui::Page* page = g_CorrDlg.WindowExists() ? g_CorrDlg.Window() : nullptr;
    if (page != nullptr) {
        page->enableItem(IDC_CORR_ETS_TO_FILE, false);
        page->check(IDC_CORR_ETS_TO_FILE, true);
    }
    const std::string path = g_BatchArguments.Folder + g_BatchArguments.CorFile;
    if (g_CorrDlg.WriteCorFile(path) != 0) {
        g_BatchStatus |= kBatchConnected | kBatchWritten;
    } else {
        // Data the controller did not give whole fails as a read; anything else is the file.
        g_BatchStatus |= g_CorrDlg.LastExportReadFailed() ? kBatchEtsError : kBatchFileError;
    }
    if (page != nullptr) {
        page->check(IDC_CORR_ETS_TO_FILE, false);
        page->enableItem(IDC_CORR_ETS_TO_FILE, true);
    }
    return (g_BatchStatus & kBatchErrorMask) == 0;
}
