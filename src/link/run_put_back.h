#pragma once
// What a run of the worker changes in the controller for its own time (the joystick, the
// encoder display, the speeds of a CAL or RM run, an axis's settings for a measurement,
// the automatic status lines) is put back at its end, whatever ended it: the run's own
// end, an error, the page's Abort, STOP, Close, a termination signal, the worker told to
// exit. The put-back runs on the worker with every flag of the task as it is; its driver
// calls are spared the aborts of STOP, the pause and the shut-down for the put-back's
// time-out (kPutBackTime, link/morva_thread.h), and those wait for it meanwhile. The close
// stops the worker's task and waits for it before it disconnects.
#include <functional>

class CMorvaThread;

// One setting's way back: set once the run has changed the setting, run at the latest
// when the object goes (so a run declares them in the order it changes the settings, and
// they go back in the reverse order).
class RunPutBack {
  public:
    explicit RunPutBack(CMorvaThread& worker) : worker_(worker) {}
    ~RunPutBack() { Run(); }
    RunPutBack(const RunPutBack&) = delete;
    RunPutBack& operator=(const RunPutBack&) = delete;

    // What puts the setting back; true when the controller took it.
    void Set(std::function<bool()> step) { step_ = std::move(step); }
    // Puts the setting back now, once; true when there was nothing to put back or the
    // controller took it.
    bool Run();
    bool Pending() const { return static_cast<bool>(step_); }

  private:
    CMorvaThread& worker_;
    std::function<bool()> step_;
};
