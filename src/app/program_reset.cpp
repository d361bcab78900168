/*
 * Puts the program's global state back to its starting values: the modules' own reset functions
 * run first, the polling and loader globals are set directly, and the defaults are filled in last.
 */
#include "app/program_reset.h"

#include "app/page_state.h"
#include "app/polling_timer.h"
#include "core/controller_units.h"
#include "core/init_defaults.h"
#include "core/loader_params.h"
#include "link/controller_identity.h"
#include "link/firmware_download.h"
#include "link/firmware_update_page.h"
#include "link/morva_thread.h"
#include "pages/io/hdi_info_page.h"

void ResetProgramState() {
    ResetControllerIdentity();
    ForgetControllerUnits();
    ResetPageState();
    ResetFirmwareSelection();
    g_FirmwareWaitSecondMs = 1000;
    g_SerialCheckTicks = 0;
    g_PollingSuspended = 0;
    g_WorkerBusy = 0;
    ResetHdiInfoState();
    g_LoaderAdjustBackup = LoaderAdjustBackup{};
    InitDefaults();
}
