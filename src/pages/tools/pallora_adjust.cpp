// The loader's manual adjust mode: the stage leaves the loader's control and goes to the
// joystick, with wide limits and a slow speed, parked at the magazine reference; leaving
// puts back what entering changed and stores it in the controller.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/page_state.h"
#include "core/controller_units.h"
#include "core/loader_params.h"
#include "core/parameter_image.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/unit_gate.h"
#include "pages/tools/pallora_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr int kReplyChars = 95;
constexpr int kStoreReplyChars = 47;
constexpr int kFailed = -1;
constexpr char kAxes[] = "xyza";

ui::Answer Tell(int entry, ui::Icon icon, ui::Buttons buttons = ui::Buttons::Ok) {
    return AskLoader(g_TextLoader[entry], icon, buttons, 0, g_LoaderName);
}

std::string Command(const char* format, char axis) {
    char text[96];
    std::snprintf(text, sizeof text, format, axis, axis);
    return text;
}

// One exchange of the sequence, skipped once an earlier step failed.
int Query(int& error, const std::string& command, std::string& reply, int replyChars, int timeoutMs) {
    reply.clear();
    if (error == 0) error = SendQuery(command.c_str(), reply, replyChars, timeoutMs);
    return error;
}

int Send(int& error, const std::string& command, int timeoutMs) {
    if (error == 0) error = SendCommand(command.c_str(), timeoutMs);
    return error;
}

// The loader parameters are millimetres: the axes run in unit code 9 for the moves. The
// units read before go back at the end whatever became of the change (one that failed,
// timed out or was cut short by STOP may have reached the controller), also after STOP;
// units that could not be read are left alone.
class MillimetreUnits {
  public:
    MillimetreUnits() {
        if (g_Driver->TVQ_GetDimensions(&units_[0], &units_[1], &units_[2], &units_[3]) != 0) return;
        changed_ = true;
        ok_ = g_Driver->TVQ_SetDimensions(9, 9, 9, 9) == 0;
    }
    ~MillimetreUnits() {
        if (changed_) PutUnitsBack(units_);
    }
    MillimetreUnits(const MillimetreUnits&) = delete;
    MillimetreUnits& operator=(const MillimetreUnits&) = delete;
    bool ok() const { return ok_; }

  private:
    int units_[4] = {9, 9, 9, 9};
    bool ok_ = false;
    bool changed_ = false;
};

}  // namespace

void CDialogPallora::EnterLoaderAdjustMode() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_PQ_ADJUST)) {
        LeaveLoaderAdjustMode();
        return;
    }
    if (g_Connected == 0 || !DriverReady()) {
        g_LoaderAdjustBackup = LoaderAdjustBackup{};
        ShowAdjustStatus();
        return;
    }
    if (!ConfirmAdjustEntry()) {
        wnd->check(IDC_PQ_ADJUST, false);
        return;
    }
    const std::string caption = wnd->itemText(IDC_PQ_ADJUST);
    wnd->enableItem(IDC_PQ_ADJUST, false);
    const int error = RunAdjustEntry();
    // The entry switched the axes' units for a while.
    ControllerUnitsMayHaveChanged();
    wnd->setItemText(IDC_PQ_ADJUST, caption);
    wnd->enableItem(IDC_PQ_ADJUST, true);
    ShowAdjustStatus();
    wnd->check(IDC_PQ_ADJUST, true);
    EnableFunctionButtons(1);
    Tell(error == 0 ? 30 : 31, error == 0 ? ui::Icon::Information : ui::Icon::Error);
}

// The questions and checks before anything changes: true to go on.
bool CDialogPallora::ConfirmAdjustEntry() {
    if (Tell(22, ui::Icon::Information, ui::Buttons::OkCancel) != ui::Answer::Ok) return false;
    g_Driver->TVQ_FlushBuffer(0);
    std::string status;
    SendQuery("nn\r?statuslimit\r", status, kReplyChars, 500);
    if (status.rfind("AAA", 0) != 0) {
        Tell(26, ui::Icon::Error);
        return false;
    }
    StorePage();
    const LoaderParameters& p = g_LoaderParams;
    if (std::fabs(p.Par10_Maga_X3) < 0.001 && std::fabs(p.Par5_Maga_Y0) < 0.001 &&
        std::fabs(p.Par6_Maga_Z0) < 0.001) {
        Tell(27, ui::Icon::Error);
        return false;
    }
    return Tell(28, ui::Icon::Warning, ui::Buttons::YesNo) == ui::Answer::Yes;
}

// Everything entering changes, each value kept before it changes: 0 when all went well.
int CDialogPallora::RunAdjustEntry() {
    g_LoaderAdjustBackup = LoaderAdjustBackup{};
    int error = 0;
    std::string reply;
    if (Query(error, "?gripper\r", reply, kReplyChars, 500) == 0 && reply.find("-1") != std::string::npos)
        Send(error, "!gripper 0 0 0 0\r", 500);
    if (error == 0) {
        Window()->setItemText(IDC_PQ_ADJUST, "-->...");
        Query(error, "!getslide 0 0\r?err\r", reply, kReplyChars, 60000);
        // The loader's own sequence may leave the axes in other units: the limits below
        // are given in the ones the controller then uses.
        ControllerUnitsMayHaveChanged();
        const std::optional<int> code = OneInt(reply);
        if (error == 0 && !code) error = kFailed;
        if (error == 0 && *code != 0) {
            error = kFailed;
            Tell(29, ui::Icon::Error);
        }
    }
    if (error == 0) error = SaveLimitsAndWiden();
    if (error == 0) error = SaveConfigFlags();
    if (error == 0) error = SaveVelocitiesAndJoystick();
    g_Driver->TVQ_FlushBuffer(0);
    if (error == 0) DriveToMagazine();
    return error;
}

int CDialogPallora::SaveLimitsAndWiden() {
    // The wide limits are given in the unit the controller uses for Z.
    UnitSend send;
    const std::optional<int> zUnit = send.ControllerUnitForSend(2);
    if (!zUnit) return kFailed;
    const char* widen = *zUnit == 1 || *zUnit == 10 ? "!lim %c -2600000 2600000\r" : "!lim %c -2600 2600\r";
    int error = 0;
    for (int i = 0; i < 3 && error == 0; ++i) {
        std::string reply;
        Query(error, Command("?lim %c\r", kAxes[i]), reply, kReplyChars, 500);
        const auto limits = TwoNumbers(reply);
        if (error == 0 && !limits) error = kFailed;
        if (error != 0) break;
        g_LoaderAdjustBackup.SavedLimitMin[i] = (*limits)[0];
        g_LoaderAdjustBackup.SavedLimitMax[i] = (*limits)[1];
        g_LoaderAdjustBackup.LimitSaved[i] = true;
        Send(error, Command(widen, kAxes[i]), 250);
    }
    return error;
}

int CDialogPallora::SaveConfigFlags() {
    LoaderAdjustBackup& backup = g_LoaderAdjustBackup;
    int error = 0;
    std::string reply;
    if (SendQuery("?configpq\r", reply, kReplyChars, 500) == 0 && !reply.empty()) backup.ConfigFlags = 1;
    for (int n = 1; n <= 15 && error == 0; ++n) {
        char command[32];
        std::snprintf(command, sizeof command, "?configpq %d\r", n);
        Query(error, command, reply, kReplyChars, 500);
        const int flag = OneInt(reply).value_or(-1);
        if (error == 0 && flag != 0 && flag != 1) error = kFailed;
        if (error == 0 && flag == 1) backup.ConfigFlags |= 1u << n;
    }
    if (Send(error, "!configpq 0\r", 250) == 0) backup.ConfigSaved = true;
    ShowAdjustStatus();
    return error;
}

int CDialogPallora::SaveVelocitiesAndJoystick() {
    LoaderAdjustBackup& backup = g_LoaderAdjustBackup;
    int error = 0;
    for (int i = 0; i < 3 && error == 0; ++i) {
        std::string reply;
        Query(error, Command("?dim %c\r!dim %c 9\r", kAxes[i]), reply, kReplyChars, 500);
        int unit = OneInt(reply).value_or(0);
        if (error != 0 || !OneInt(reply)) {
            // The change went out with the question: without its answer the axis gets back
            // the unit the program knows.
            unit = PositionUnit(i);
            if (error == 0) error = kFailed;
        }
        Query(error, Command("?vel %c\r!vel %c 10\r", kAxes[i]), reply, kReplyChars, 500);
        const std::optional<double> velocity = OneNumber(reply);
        if (error == 0 && velocity) {
            backup.SavedVelocity[i] = *velocity;
            backup.VelocitySaved[i] = true;
        } else if (error == 0) {
            error = kFailed;
        }
        // The axis gets its unit back also when its unit or velocity could not be read, and
        // after STOP.
        char restore[32];
        std::snprintf(restore, sizeof restore, "!dim %c %d\r", kAxes[i], unit);
        int restoreError = 0;
        {
            ui::HeldCleanup cleanup;
            Send(restoreError, restore, 250);
        }
        if (error == 0) error = restoreError;
    }
    for (int i = 0; i < 4 && error == 0; ++i) {
        std::string reply;
        if (SendQuery(Command("?joydir %c\r", kAxes[i]).c_str(), reply, kReplyChars, 500) != 0) continue;
        const std::optional<int> direction = OneInt(reply);
        if (!direction) continue;
        backup.SavedJoystickDir[i] = *direction;
        backup.JoystickDirSaved[i] = true;
    }
    Send(error, "!joydir 0 0 0 0\r", 250);
    std::string reply;
    const bool autoStatusOff = error == 0;
    // The joystick mode is the reply's leading integer, whatever words follow it.
    if (Query(error, "!autostatus 0\r?joy\r!joy 2\r", reply, kReplyChars, 500) == 0) {
        if (const std::optional<int> mode = FirstInt(reply)) {
            backup.SavedJoystickMode = *mode;
            backup.JoystickModeSaved = true;
        }
    }
    LoaderPause(2);
    // The status lines come back also after STOP.
    ui::HeldCleanup cleanup;
    if (autoStatusOff && (error == 0 || error == MORVA_ERR_ABORTED)) {
        int restoreError = 0;
        Send(restoreError, "!autostatus 1\r", 250);
        if (error == 0) error = restoreError;
    }
    return error;
}

void CDialogPallora::DriveToMagazine() {
    ui::Page* wnd = Window();
    const LoaderParameters& p = g_LoaderParams;
    MillimetreUnits millimetres;
    if (!millimetres.ok()) return;
    std::string reply;
    SendQuery("?pos x\r", reply, kReplyChars, 500);
    const double x = std::atof(reply.c_str());
    if (p.Par10_Maga_X3 > x) g_Driver->TVQ_MoveAbsSingleAxis(2, 0.0, 1);
    wnd->setItemText(IDC_PQ_ADJUST, "-->...\nMagaX3");
    g_Driver->TVQ_MoveAbsSingleAxis(1, p.Par10_Maga_X3, 1);
    wnd->setItemText(IDC_PQ_ADJUST, "-->...\nMagaY0");
    g_Driver->TVQ_MoveAbsSingleAxis(2, p.Par5_Maga_Y0, 1);
    wnd->setItemText(IDC_PQ_ADJUST, "-->...\nMagaZ0");
    g_Driver->TVQ_MoveAbsSingleAxis(3, p.Par6_Maga_Z0, 1);
    SendCommand("!joydir -2 -2 2 0\r", 250);
}

int CDialogPallora::LeaveLoaderAdjustMode(bool ask) {
    if (!g_LoaderAdjustBackup.Active() || g_Connected == 0) {
        EndAdjustMode();
        return 1;
    }
    if (ask && Tell(23, ui::Icon::Information, ui::Buttons::OkCancel) != ui::Answer::Ok) {
        EndAdjustMode();
        return 1;
    }
    const int error = RestoreAdjustSettings();
    ControllerUnitsMayHaveChanged();
    if (ask) Tell(error == 0 ? 24 : 25, error == 0 ? ui::Icon::Information : ui::Icon::Error);
    EndAdjustMode();
    return error == 0 ? 1 : 0;
}

// Puts back what entering saved, and only that, and stores it in the controller; STOP
// does not cut it short.
int CDialogPallora::RestoreAdjustSettings() {
    ui::HeldCleanup cleanup;
    const LoaderAdjustBackup& b = g_LoaderAdjustBackup;
    g_Driver->TVQ_FlushBuffer(0);
    int error = 0;
    Send(error, "nn\r!err 0\r", 250);
    for (int i = 0; i < 3; ++i) {
        if (!b.VelocitySaved[i]) continue;
        // The velocity was read in mm/s: it goes back in the same unit.
        std::string reply;
        Query(error, Command("?dim %c\r", kAxes[i]), reply, kReplyChars, 500);
        const int unit = OneInt(reply).value_or(0);
        if (error == 0 && !OneInt(reply)) error = kFailed;
        char command[96];
        std::snprintf(command, sizeof command, "!dim %c 9\r!vel %c %.6lf\r!dim %c %d\r", kAxes[i], kAxes[i],
                      b.SavedVelocity[i], kAxes[i], unit);
        Send(error, command, 250);
    }
    for (int i = 0; i < 3; ++i) {
        if (!b.LimitSaved[i]) continue;
        char command[96];
        std::snprintf(command, sizeof command, "!lim %c %.6lf %.6lf\r", kAxes[i], b.SavedLimitMin[i],
                      b.SavedLimitMax[i]);
        Send(error, command, 250);
    }
    for (int i = 0; i < 4; ++i) {
        if (!b.JoystickDirSaved[i]) continue;
        char command[32];
        std::snprintf(command, sizeof command, "!joydir %c %d\r", kAxes[i], b.SavedJoystickDir[i]);
        Send(error, command, 250);
    }
    if (b.JoystickModeSaved && error == 0) {
        char command[48];
        std::snprintf(command, sizeof command, "!autostatus 0\r!joy %d\r", b.SavedJoystickMode);
        SendCommand(command, 250);
        LoaderPause(2);
        Send(error, "!autostatus 1\r", 250);
    }
    std::string reply;
    if (b.ConfigSaved) {
        Query(error, "?configpq\r", reply, kStoreReplyChars, 200);
        Send(error, "!configpq 1\r", 250);
        for (int n = 1; n <= 15; ++n) {
            char command[32];
            std::snprintf(command, sizeof command, "!configpq %d %d\r", n, (b.ConfigFlags >> n) & 1u);
            Send(error, command, 250);
        }
        Query(error, "?configpq\r", reply, kStoreReplyChars, 200);
        if (error == 0 && OneInt(reply) != 1) error = kFailed;
    }
    Query(error, "!saveconfig\r", reply, kStoreReplyChars, 200);
    if (error == 0) g_DialogConnect.SaveWithQuiraInterpreter();
    if (error == 0 && reply.find("OK") == std::string::npos) error = kFailed;
    return error;
}

void CDialogPallora::EndAdjustMode() {
    g_LoaderAdjustBackup = LoaderAdjustBackup{};
    if (!WindowExists()) return;
    ShowAdjustStatus();
    if (g_Connected != 0) EnableFunctionButtons(1);
}
