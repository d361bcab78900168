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
#include "files/save_error.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/read_failure.h"
#include "pages/ets/corr_page.h"
#include "sync/corr_transfer.h"
#include "sync/load_save_page.h"
#include "sync/read_checks.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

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
        case CorrFailure::Reply:
            return kBatchCommError;
    }
    return kBatchFileError;
}

// The text that says a controller keeps no temperature compensation.
constexpr int kCorrNoTempComp = 7;

void PrepareCorrStep() {
    g_Settings.ShowProt = 1;
    g_BootLoaderMode = 0;
    g_Settings.ShowErrorProtocol = 1;
}

}  // namespace

void CKelvaneDlg::BatchWriteCorFile() {
    g_BatchStatus |= StoreCorFile(g_BatchArguments.Folder + g_BatchArguments.CorFile, g_BatchSlot);
}

unsigned CKelvaneDlg::StoreCorFile(const std::string& path, int slot) {
    if (!SlotPresent(slot)) return kBatchEtsError;
    PrepareCorrStep();
    BeginStoreSteps();
    CurrentEtsSlot = slot;
    SelectBatchPage(kNodeFirstEtsSlot + slot);
    // The first failure of the passes says what failed.
    CorrPassReport failure;
    const auto note = [&failure] {
        if (failure.failure == CorrFailure::None) failure = g_CorrDlg.LastPass();
    };
    int result1D[4] = {-1, -1, -1, -1};
    g_CorrDlg.ReadCorFile(path, result1D, 1);
    note();
    // A file that cannot be read, or that the reader refuses, fails every pass alike: nothing
    // of it was sent.
    if (failure.failure == CorrFailure::File || failure.failure == CorrFailure::BadValue) {
        ReportFileRefusal(failure.refusal, path);
        return BatchStatusOf(failure.failure);
    }
    int result2D[4] = {-1, -1, 0, 0};
    if (g_CorrDlg.ReadCorFile(path, result2D, 2) != 0 && g_CorrDlg.WindowExists())
        g_CorrDlg.Window()->setItemText(IDC_CORR_STATUS, g_BatchArguments.CorFile);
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
    // A pass that failed stores nothing of the file; standard error names its step.
    if (failure.failure != CorrFailure::None) {
        ReportFailedStep(path);
        return BatchStatusOf(failure.failure);
    }
    // The reader took the file whole: a temperature section holds every key of each axis.
    bool inUse = false;
    for (int axis = 0; axis < 4; ++axis) inUse = inUse || g_EtsImage.TempComp[slot][axis].EtsTempMode != 0;
    if (tempRead && tempCompCapable == 0 && inUse) {
        // Compensation the file uses that the controller cannot keep fails the store before
        // anything is stored; nothing to send is no failure.
        NoteOnStandardError(path + ": " + g_TextCorrFailure[kCorrNoTempComp]);
        return kBatchEtsError;
    }
    const CorrFailure stored = CorrStoreImport(slot, tempRead);
    if (stored == CorrFailure::None) return kBatchWritten;
    ReportFailedStep(path);
    return BatchStatusOf(stored);
}

bool CKelvaneDlg::BatchReadCorFile() {
    const int slot = g_BatchSlot;
    const std::string path = g_BatchArguments.Folder + g_BatchArguments.CorFile;
    if (!SlotPresent(slot)) {
        g_BatchStatus |= kBatchEtsError;
        ReportReadFailure(path);
        return false;
    }
    PrepareCorrStep();
    CurrentEtsSlot = slot;
    if (QTreeWidgetItem* etsNode = NodeItem(kNodeFirstEtsSlot + slot)) etsNode->setExpanded(true);
    SelectBatchPage(kNodeFirstEtsCorrData + slot);
    if (CurrentEtsSlot != slot || g_DialogLoadSave.ReadEtsWhole(slot) == 0) {
        g_BatchStatus |= kBatchEtsError;
        ReportReadFailure(path);
        return false;
    }
    ui::Page* page = g_CorrDlg.WindowExists() ? g_CorrDlg.Window() : nullptr;
    if (page != nullptr) {
        page->enableItem(IDC_CORR_ETS_TO_FILE, false);
        page->check(IDC_CORR_ETS_TO_FILE, true);
    }
    if (g_CorrDlg.WriteCorFile(path) != 0) {
        g_BatchStatus |= kBatchConnected | kBatchWritten;
    } else {
        // Data the controller did not give whole fails as a read; anything else is the file,
        // which standard error names with the reason, as a parameter READ's.
        g_BatchStatus |= g_CorrDlg.LastExportReadFailed() ? kBatchEtsError : kBatchFileError;
        if (g_CorrDlg.LastExportReadFailed()) {
            ReportReadFailure(path);
        } else if (g_CorrDlg.LastExportSaveError() != 0) {
            NoteSaveError(g_CorrDlg.LastExportSaveError(), path);
        }
    }
    if (page != nullptr) {
        page->check(IDC_CORR_ETS_TO_FILE, false);
        page->enableItem(IDC_CORR_ETS_TO_FILE, true);
    }
    return (g_BatchStatus & kBatchErrorMask) == 0;
}
