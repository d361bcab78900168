#pragma once
// Motion of one simulated axis in motor revolutions, integrated in small time steps.
namespace sim {

enum class MotionKind { Idle, Move, Jog, CalSeek, RmSeek, Backoff, Stop };

enum class StepEvent { None, Finished, HitLowSwitch, HitHighSwitch, TimedOut };

// Where the limit switches of the simulated mechanism sit, in motor revolutions
// from the power-up position.
struct Mechanism {
    double lowSwitch = -20.0;
    double highSwitch = 80.0;
};

struct AxisMotion {
    double motor = 0.0;     // revolutions
    double velocity = 0.0;  // revolutions per second, signed
    MotionKind kind = MotionKind::Idle;
    double target = 0.0;  // Move and Backoff
    double jog = 0.0;     // Jog and the seek runs: signed speed
    double maxVelocity = 1.0;
    double accel = 1.0;
    double stopAccel = 1.0;
    double elapsed = 0.0;      // seconds since the motion began
    double timeout = 0.0;      // seek runs end with TimedOut after this long; 0 = never
    int group = 0;             // the motion command this run belongs to
    bool calibrating = false;  // a CAL rather than a range measurement (seek and back-off)
    char endStatus = '@';      // status character once the run ends

    bool moving() const { return kind != MotionKind::Idle; }
};

StepEvent step(AxisMotion& m, const Mechanism& mech, double dt);

}  // namespace sim
