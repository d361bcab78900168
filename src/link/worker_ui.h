#pragma once
// What the worker thread reaches on the user-interface side: the main window and the
// pages it reports to, named by role. The main window implements it. The worker never
// touches a widget: it posts messages to these windows and hands its control writes
// over as calls that run on the user-interface thread.
#include <array>

namespace ui {
class Dialog;
}

enum class WorkerTarget {
    MainWindow,
    ManualMovePage,
    InfoPage,
    ScopePage,
    PositionListPage,
    MeanderPage,
    OvraPage,
    HdiInfoPage,
    CalLearnWindow,  // while it is open
    EncoderInfoPage,
};

class WorkerUi {
  public:
    virtual ~WorkerUi() = default;
    // The window in a role, null when there is none. The windows stay the same for the
    // whole run, so the worker thread may ask.
    virtual ui::Dialog* window(WorkerTarget target) = 0;
    // User-interface thread: the main window's joystick switch follows the controller.
    virtual void SetJoystickButton(int state) = 0;
    // User-interface thread: the Manual Move page after a calibration or range measure.
    virtual void OnCalRmFinished(int done) = 0;
    // User-interface thread: the positions the worker's position read-out read last.
    virtual void SetLastPositions(const std::array<double, 4>&) {}
};
