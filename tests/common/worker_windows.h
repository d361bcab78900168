#pragma once
// Stand-ins for the windows the worker reports to: each records the worker messages it
// receives, in one log shared by all, so a test sees the order across windows, and
// counts the program's writes to its read-out controls.
#include <array>
#include <map>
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
            for (const ui::Control& c : kControls) {
                const int id = c.id;
                windows_[i]->onNotify(id, ui::Notify::TextChanged, [this, i, id] { ++writes[i][id]; });
            }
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

    // The main window's view: its control texts, writes and messages.
    std::string Text(int id) const { return windows_[0]->itemText(id); }
    void SetText(int id, const std::string& text) { windows_[0]->setItemText(id, text); }
    int Writes(int id) const {
        const auto it = writes[0].find(id);
        return it == writes[0].end() ? 0 : it->second;
    }
    std::vector<Received> Reports(unsigned id) const {
        std::vector<Received> out;
        for (const Received& r : log)
            if (r.target == WorkerTarget::MainWindow && r.id == id) out.push_back(r);
        return out;
    }

    // A page's own read-out controls, for the tests of its read-outs; their text.
    void AddControls(WorkerTarget target, const std::vector<ui::Control>& controls) {
        windows_[static_cast<std::size_t>(target)]->createControls(controls);
    }
    std::string TextOf(WorkerTarget target, int id) const {
        return windows_[static_cast<std::size_t>(target)]->itemText(id);
    }

    // What a page received, in order.
    std::vector<Received> ReportsTo(WorkerTarget target) const {
        std::vector<Received> out;
        for (const Received& r : log)
            if (r.target == target) out.push_back(r);
        return out;
    }

    std::vector<Received> log;
    std::vector<int> joystick;
    std::vector<int> calRmFinished;

  private:
    // The controls the worker writes: position texts and status text (edits, whose
    // every write raises a notification), "Encoder" box and the Manual Move page's
    // centre button.
    static constexpr ui::Control kControls[] = {
        {1057, ui::ControlKind::Edit, "", {0, 0, 40, 8}, 0},
        {1058, ui::ControlKind::Edit, "", {0, 10, 40, 8}, 0},
        {1059, ui::ControlKind::Edit, "", {0, 20, 40, 8}, 0},
        {1060, ui::ControlKind::Edit, "", {0, 30, 40, 8}, 0},
        {1061, ui::ControlKind::Edit, "", {0, 40, 40, 8}, 0},
        {1078, ui::ControlKind::GroupBox, "Encoder", {0, 50, 40, 8}, 0},
        {1045, ui::ControlKind::Button, "> Center <", {0, 60, 40, 8}, 0},
    };
    static constexpr unsigned kRecorded[] = {
        WM_SWITCH_STATE,    WM_AXIS_STATE,      WM_POS_MARKS,      WM_CTRL_CHANGED,   WM_SCOPE_DATA,
        WM_ENC_REF_STATUS,  WM_ENC_NAS_STATUS,  WM_ENC_ERROR,      WM_ENC_HW_COUNTER, WM_ENC_AMPLITUDE,
        WM_ENC_SIN,         WM_ENC_COS,         WM_ENC_OFFSET_SIN, WM_ENC_OFFSET_COS, WM_ENC_SINCOS_RATIO,
        WM_ENC_NOISE,       WM_HDI_KEYS,        WM_HDI_DEVICE,     WM_HDI_JOY1,       WM_HDI_JOY2,
        WM_HDI_JOY1_OFFSET, WM_HDI_JOY2_OFFSET, WM_HDI_PAIR_C36,   WM_HDI_PAIR_C37,   WM_HDI_KEY_VOLTAGE,
        WM_HDI_AMPLITUDE,   WM_OVRA_POSITIONS};
    // One window per target, WorkerTarget::EncoderInfoPage the last.
    static constexpr std::size_t kTargets = static_cast<std::size_t>(WorkerTarget::EncoderInfoPage) + 1;

    std::array<std::unique_ptr<ui::Dialog>, kTargets> windows_;
    std::array<std::map<int, int>, kTargets> writes;
};
