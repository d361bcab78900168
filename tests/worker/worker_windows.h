#pragma once
// Stand-ins for the windows the worker reports to: each records the worker messages it
// receives, in one log shared by all, so a test sees the order across windows.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "link/worker_messages.h"
#include "link/worker_ui.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog.h"

struct Received {
    WorkerTarget target;
    unsigned id;
    ui::WParam wParam;
    ui::LParam lParam;
    bool operator==(const Received&) const = default;
};

class TestWindows : public WorkerUi {
  public:
    TestWindows() {
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            windows_[i] = std::make_unique<ui::Dialog>();
            windows_[i]->createControls(kControls);
            for (unsigned id : kRecorded) {
                const auto target = static_cast<WorkerTarget>(i);
                windows_[i]->onMessage(id, [this, target, id](ui::WParam w, ui::LParam l) {
                    log.push_back({target, id, w, l});
                    return ui::MsgResult{0};
                });
            }
        }
    }

    ui::Dialog* window(WorkerTarget target) override {
        return windows_[static_cast<std::size_t>(target)].get();
    }
    void SetJoystickButton(int state) override { joystick.push_back(state); }
    void OnCalRmFinished(int done) override { calRmFinished.push_back(done); }

    std::vector<Received> log;
    std::vector<int> joystick;
    std::vector<int> calRmFinished;

  private:
    // The controls the worker writes: position texts, status text, "Encoder" box and
    // the Manual Move page's centre button.
    static constexpr ui::Control kControls[] = {
        {1057, ui::ControlKind::Static, "", {0, 0, 40, 8}, 0},
        {1058, ui::ControlKind::Static, "", {0, 10, 40, 8}, 0},
        {1059, ui::ControlKind::Static, "", {0, 20, 40, 8}, 0},
        {1060, ui::ControlKind::Static, "", {0, 30, 40, 8}, 0},
        {1061, ui::ControlKind::Static, "", {0, 40, 40, 8}, 0},
        {1078, ui::ControlKind::GroupBox, "Encoder", {0, 50, 40, 8}, 0},
        {1045, ui::ControlKind::Button, "> Center <", {0, 60, 40, 8}, 0},
    };
    static constexpr unsigned kRecorded[] = {WM_SWITCH_STATE, WM_AXIS_STATE, WM_POS_MARKS, WM_CTRL_CHANGED,
                                             WM_SCOPE_DATA};

    std::array<std::unique_ptr<ui::Dialog>, 4> windows_;
};
