// The meander run of the worker thread: the start position read with the encoder display
// off, the joystick and the trigger output prepared, then the raster layer by layer. The
// page's buttons are read from their mirrors; its end and every box run on the
// user-interface thread.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/run_inputs.h"
#include "link/run_put_back.h"
#include "link/unit_gate.h"
#include "link/worker_tasks.h"
#include "pages/tools/meander_page.h"
#include "platform/clock.h"
#include "sync/reply_patterns.h"

namespace {

constexpr int kQueryTimeoutMs = 500;
constexpr int kSetTimeoutMs = 50;
constexpr int kTriggerQueryTimeoutMs = 250;
constexpr int kTriggerModeTimeoutMs = 150;
constexpr int kKeyTimeoutMs = 250;
constexpr double kEncposPerAxisVersion = 1.326;
constexpr double kNoLayerDistance = 1e-7;
constexpr char kCaption[] = "Meander Error";

bool MeanderPageGone(const CMorvaThread& w) {
    return w.m_pMainDlg == nullptr || w.m_pMainDlg->window(WorkerTarget::MeanderPage) == nullptr;
}

bool MeanderAlive(const CMorvaThread& w) {
    const CDialog4& page = g_MeanderPage;
    return w.NotStopped() && g_Driver != nullptr && page.m_bStartChecked.load() != 0 &&
           page.m_bAbortChecked.load() == 0;
}

bool AutomaticMode() {
    return g_MeanderSettings.WaitForKey == 0 && g_MeanderSettings.AttachIO == 0;
}

// The HDI key poll of an attached run: 1 released, kRunWaitMore or kRunStop.
int PollMeanderHdiKey(CMorvaThread& w, int& previous) {
    const int key = g_MeanderSettings.Io.HdiKey;
    if (key < 1 || key > 4) return 1;
    const std::string command = "key " + std::to_string(key) + "\r";
    char reply[16] = {};
    if (!ReadRunInput(w, command.c_str(), reply, kKeyTimeoutMs, kHdiKeyError, kCaption)) return kRunStop;
    if (reply[0] == '0') {
        previous = 1;
        return kRunWaitMore;
    }
    if (reply[0] != '1') return kRunStop;
    return g_MeanderSettings.Io.Edge == 0 || previous == 1 ? 1 : kRunWaitMore;
}

// One raster run: the state its steps share. Whatever ends it, the joystick it found on
// is switched on again with the values it had, and the encoder display it switched off is
// given its flags back (their put-backs).
class MeanderRun {
  public:
    explicit MeanderRun(CMorvaThread& worker) : w_(worker), joystick_(worker), display_(worker) {}

    void Run();

  private:
    bool Prepare();
    bool ReadDisplayFlags();
    bool RestoreDisplayFlags();
    void SetUpTrigger();
    bool Layer();
    bool StandardRaster();
    bool UnidirectionalRaster();
    bool StepLine(int line, double sign, bool absolute);
    bool Finish(int result);
    bool Released();
    bool LineChange(int line);
    void AfterMove(bool pause);
    void Refresh();
    void Trigger();
    void Progress(int line, int step);
    void End() {
        joystick_.Run();
        w_.EndMeanderRun();
    }

    CMorvaThread& w_;
    const MeanderSettings& s_ = g_MeanderSettings;
    double start_[4] = {};
    int flags_[4] = {};
    int joyOn_ = 0;
    int joyValue_ = 0;
    int joyArg_ = 0;
    int stepAxis_ = 1;
    int lineAxis_ = 2;
    // The units asked at the start hold for the whole run: every length goes out in them.
    std::optional<UnitSend> units_;
    RunPutBack joystick_;
    RunPutBack display_;
};

void MeanderRun::Refresh() {
    if (s_.UpdateStatusPos == 0) return;
    w_.ReadStatus(0, 0);
    w_.ReadPositions(0, 0);
}

void MeanderRun::Trigger() {
    if (s_.AttachIO == 1 && s_.Io.OptionOutput == 1) SendRunTrigger();
}

void MeanderRun::Progress(int line, int step) {
    if (MeanderPageGone(w_)) return;
    const auto word =
        (static_cast<std::uint32_t>(line & 0xFFFF) << 16) | static_cast<std::uint32_t>(step & 0xFFFF);
    w_.PostToWindow(WorkerTarget::MeanderPage, WM_MEANDER_PROGRESS, word);
}

// A move's result: false after the error box and the end when it failed. A move the user
// aborted (Abort, STOP) is no error to report.
bool MeanderRun::Finish(int result) {
    if (result == 0) return true;
    if (result != MORVA_ERR_ABORTED) ShowRunBox(w_, "Error executing move.", "Error", ui::Icon::Error);
    End();
    return false;
}

void MeanderRun::AfterMove(bool pause) {
    Trigger();
    Refresh();
    if (pause && AutomaticMode()) w_.PauseRun(s_.Pause);
}

bool MeanderRun::ReadDisplayFlags() {
    if (g_FirmwareVersion < kEncposPerAxisVersion) {
        int flag = 0;
        if (g_Driver->TVQ_GetEncoderPosition(&flag) != 0) return false;
        for (int& f : flags_) f = flag;
        return true;
    }
    char reply[80] = {};
    if (g_Driver->TVQ_SendString("?encpos -1\r", reply, 79, 1, kQueryTimeoutMs) != 0) return false;
    const int read = IntList(reply, flags_, 4);
    if (read < 1) return false;
    for (int i = 0; i < read; ++i) {
        if (flags_[i] != 0 && flags_[i] != 1) return false;
    }
    return true;
}

bool MeanderRun::RestoreDisplayFlags() {
    char command[96];
    if (g_FirmwareVersion >= kEncposPerAxisVersion) {
        std::snprintf(command, sizeof command, "!encpos x %d\r!encpos y %d\r!encpos z %d\r!encpos a %d\r",
                      flags_[0], flags_[1], flags_[2], flags_[3]);
    } else {
        std::snprintf(command, sizeof command, "!encpos %d\r", flags_[0]);
    }
    return g_Driver->TVQ_SendString(command, nullptr, 0, 0, kSetTimeoutMs) == 0;
}

void MeanderRun::SetUpTrigger() {
    if (s_.AttachIO != 1 || s_.Io.OptionOutput != 1) return;
    char reply[80] = {};
    const int r = g_Driver->TVQ_SendString("?configtrigger\r", reply, 79, 1, kTriggerQueryTimeoutMs);
    if (r != 0 || OneInt(reply) != 1) {
        ShowRunBox(w_, "Warning: Morva Trigger function not enabled!", "Meander Warning", ui::Icon::Warning);
        return;
    }
    if (g_ControllerType != 1) g_Driver->TVQ_SendString("!trigm 102\r", nullptr, 0, 0, kTriggerModeTimeoutMs);
    g_Driver->TVQ_SetTrigger(1);
}

// Steps 1 to 11 of the run; false when it has ended (or returned without an end).
bool MeanderRun::Prepare() {
    // The lengths are in the axes' units as the page shows them.
    const int moved = g_AxisCount > 2 && s_.CountZ > 0 ? 0x7 : 0x3;
    units_.emplace();
    if (g_Driver == nullptr || !units_->AxisUnitsWritten(moved)) {
        End();
        return false;
    }
    int joystick[4] = {};
    g_Driver->TVQ_GetJoystick(&joystick[0], &joystick[1], &joystick[2], &joystick[3]);
    joyOn_ = joystick[0];
    joyValue_ = joystick[2];
    joyArg_ = joystick[3];
    if (joyOn_ != 0) {
        joystick_.Set([this] {
            return g_Driver != nullptr && g_Driver->TVQ_SetJoystickOn(joyValue_, joyArg_) == 0;
        });
    }
    if (s_.EnaJoy != 0 && joyOn_ == 0) g_Driver->TVQ_SetJoystickOn(1, 0);
    if (s_.EnaJoy == 0 && joyOn_ != 0) g_Driver->TVQ_SetJoystickOff();
    g_Driver->TVQ_FlushBuffer(0);
    w_.ReadStatus(0, 0);
    w_.ReadPositions(0, 0);
    if (!ReadDisplayFlags()) {
        End();
        return false;
    }
    // The display is off until the start is read; a command that failed may have been
    // taken all the same.
    display_.Set([this] { return g_Driver != nullptr && RestoreDisplayFlags(); });
    if (g_Driver->TVQ_SendString("!encpos 0\r", nullptr, 0, 0, kSetTimeoutMs) != 0 ||
        g_Driver->TVQ_GetPos(&start_[0], &start_[1], &start_[2], &start_[3]) != 0) {
        display_.Run();
        End();
        return false;
    }
    if (!w_.NotStopped() || g_Driver == nullptr || MeanderPageGone(w_)) return false;
    g_MeanderPage.SetStartPosition(start_);
    if (!display_.Run()) {
        End();
        return false;
    }
    stepAxis_ = s_.SwapXY != 0 ? 2 : 1;
    lineAxis_ = s_.SwapXY != 0 ? 1 : 2;
    SetUpTrigger();
    return true;
}

// The release of the next move; false after the end when the run is to stop.
bool MeanderRun::Released() {
    if (w_.WaitMeanderInput() != 0) return true;
    End();
    return false;
}

// The change to the next line; false when the run has ended.
bool MeanderRun::LineChange(int line) {
    if (!Released()) return false;
    Progress(line + 1, 0);
    return true;
}

// The steps of one line along the step axis: relative steps of sign x LenX, or (absolute)
// the positions start + i x LenX; with MCmd the controller's stored step distance.
bool MeanderRun::StepLine(int line, double sign, bool absolute) {
    double distance[4] = {};
    distance[stepAxis_ - 1] = sign * s_.LenX;
    if (s_.MCmd != 0) g_Driver->TVQ_SetDistance(distance[0], distance[1], distance[2], distance[3]);
    for (int i = 1; i <= s_.CountX; ++i) {
        if (!Released()) return false;
        Progress(line, i);
        int r = 0;
        if (s_.MCmd != 0) {
            r = g_Driver->TVQ_MoveRelShort();
        } else if (absolute) {
            r = g_Driver->TVQ_MoveAbsSingleAxis(stepAxis_, start_[stepAxis_ - 1] + i * s_.LenX, 1);
        } else {
            r = g_Driver->TVQ_MoveRelSingleAxis(stepAxis_, sign * s_.LenX, 1);
        }
        if (!Finish(r)) return false;
        AfterMove(true);
    }
    return true;
}

bool MeanderRun::StandardRaster() {
    double sign = 1.0;
    for (int line = 0; line <= s_.CountY; ++line) {
        if (!StepLine(line, sign, false)) return false;
        if (line < s_.CountY) {
            if (!LineChange(line) || !Finish(g_Driver->TVQ_MoveRelSingleAxis(lineAxis_, s_.LenY, 1)))
                return false;
            AfterMove(true);
        }
        sign = -sign;
    }
    return true;
}

bool MeanderRun::UnidirectionalRaster() {
    for (int line = 0; line <= s_.CountY; ++line) {
        if (!StepLine(line, 1.0, true)) return false;
        if (line >= s_.CountY) continue;
        if (!LineChange(line)) return false;
        double to[4] = {start_[0], start_[1], start_[2], start_[3]};
        to[stepAxis_ - 1] = start_[stepAxis_ - 1] - s_.PosB;
        to[lineAxis_ - 1] = start_[lineAxis_ - 1] + (line + 1) * s_.LenY;
        if (!Finish(g_Driver->TVQ_MoveEx(to[0], to[1], to[2], to[3], 0, 1, 2))) return false;
        w_.PauseRun(s_.Pause);
        Trigger();
        Refresh();
        if (s_.PosB != 0 && !Finish(g_Driver->TVQ_MoveRelSingleAxis(stepAxis_, s_.PosB, 1))) return false;
        Refresh();
        if (s_.Pause > 0) w_.PauseRun(s_.Pause);
    }
    return true;
}

// One pass over a layer: the raster and the return to the start; false when the run has
// ended.
bool MeanderRun::Layer() {
    Refresh();
    Trigger();
    if (s_.Pause > 0) w_.PauseRun(s_.Pause);
    Refresh();
    if (!MeanderPageGone(w_)) w_.PostToWindow(WorkerTarget::MeanderPage, WM_MEANDER_PROGRESS, 0);
    if (s_.CountY >= 0 && !(s_.Unidir == 0 ? StandardRaster() : UnidirectionalRaster())) return false;
    if (s_.MoveBackToStartPos != 0) return Finish(g_Driver->TVQ_MoveEx(start_[0], start_[1], 0, 0, 0, 1, 2));
    return true;
}

// A cycle scans CountZ + 1 layers, one Z move of LenZ apart, and takes Z back to its start
// height after the last; without layers it is one pass. A run that does not return to the
// start ends after its first pass.
void MeanderRun::Run() {
    if (!Prepare()) return;
    for (;;) {
        const int layers = g_AxisCount > 2 && s_.CountZ > 0 ? s_.CountZ + 1 : 1;
        for (int layer = 0; layer < layers; ++layer) {
            if (!Layer()) return;
            if (s_.MoveBackToStartPos == 0) {
                Refresh();
                return End();
            }
            if (layer + 1 < layers) {
                if (!Finish(g_Driver->TVQ_MoveRelSingleAxis(3, s_.LenZ, 1))) return;
            } else if (layers > 1 && std::fabs(s_.LenZ) > kNoLayerDistance) {
                if (!Finish(g_Driver->TVQ_MoveAbsSingleAxis(3, start_[2], 1))) return;
            }
            Refresh();
            if (!MeanderAlive(w_)) return End();
        }
        if (s_.EndlessLoop == 0) return End();
    }
}

}  // namespace

int CMorvaThread::WaitMeanderInput() {
    const MeanderSettings& s = g_MeanderSettings;
    const CDialog4& page = g_MeanderPage;
    if (!NotStopped() || g_Driver == nullptr || MeanderPageGone(*this)) return 0;
    while (page.m_bHaltChecked.load() != 0) {
        if (!MeanderAlive(*this)) return 0;
        steady::sleepMs(1);
    }
    if (s.AttachIO == 1) {
        int previous = 2;
        for (int step = kRunWaitMore; step == kRunWaitMore;) {
            if (!MeanderAlive(*this)) return 0;
            step = 1;
            if (s.Io.OptionInput == 2) step = PollMeanderHdiKey(*this, previous);
            if (s.Io.OptionInput == 3) step = PollAuxInput(*this, s.Io, previous, kCaption);
            if (step == kRunStop) return 0;
            if (step == kRunWaitMore) steady::sleepMs(1);
        }
    } else if (s.WaitForKey == 1) {
        while (g_MeanderSettings.StepRequest.load() == 0) {
            if (!MeanderAlive(*this)) return 0;
            steady::sleepMs(1);
        }
        g_MeanderSettings.StepRequest = 0;
    }
    return page.m_bAbortChecked.load() == 0 && page.m_bStartChecked.load() != 0 ? 1 : 0;
}

void CMorvaThread::EndMeanderRun() {
    if (!MeanderPageGone(*this)) PostToWindow(WorkerTarget::MeanderPage, WM_MEANDER_PROGRESS, kMeanderEnd);
    if (!NotStopped() || MeanderPageGone(*this)) return;
    if (g_Driver != nullptr) {
        if (g_MeanderSettings.MCmd != 0) g_Driver->TVQ_SetAutoStatus(1);
        g_Driver->TVQ_FlushBuffer(0);
    }
    PostToUi([](WorkerUi&) { g_MeanderPage.OnMeanderFinished(); });
}

void CMorvaThread::RunMeander() {
    MeanderRun run(*this);
    run.Run();
}

void RunMeanderTask(CMorvaThread& worker, std::int32_t, std::int32_t) {
    worker.RunMeander();
    // A run the STOP ended leaves silently; its page is reset all the same.
    if (worker.m_bAbort.load() != 0 && worker.m_bExit.load() == 0)
        CMorvaThread::PostToUi([](WorkerUi&) { g_MeanderPage.OnMeanderFinished(); });
}
