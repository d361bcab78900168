// The batch run's correction-data steps.
#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "core/program_folders.h"

void CKelvaneDlg::BatchWriteCorFile() {
    g_BatchStatus |= kBatchFileError;
}

bool CKelvaneDlg::BatchReadCorFile() {
    g_BatchStatus |= kBatchFileError;
    return false;
}
