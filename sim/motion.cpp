/*
 * Advances one simulated axis a time step at a time: the motion kind gives a wanted velocity, the
 * actual velocity moves towards it within the acceleration limit, and the position follows. The
 * caller keeps the AxisMotion between calls. After a switch hit or a timeout the kind stays as it
 * was, so the caller must choose what comes next.
 */
#include "sim/motion.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

double desiredVelocity(const AxisMotion& m) {
    switch (m.kind) {
        case MotionKind::Move:
        case MotionKind::Backoff: {
            const double rem = m.target - m.motor;
            // Highest speed that can still brake to zero in the distance left: accel 2 with 4
            // revolutions to go gives sqrt(16) = 4, capped by maxVelocity.
            return std::copysign(std::min(m.maxVelocity, std::sqrt(2.0 * m.accel * std::fabs(rem))), rem);
        }
        case MotionKind::Jog:
        case MotionKind::CalSeek:
        case MotionKind::RmSeek:
            return m.jog;
        default:
            return 0.0;
    }
}

bool isSeek(MotionKind k) {
    return k == MotionKind::CalSeek || k == MotionKind::RmSeek;
}

}  // namespace

StepEvent step(AxisMotion& m, const Mechanism& mech, double dt) {
    if (!m.moving()) return StepEvent::None;
    m.elapsed += dt;
    if (isSeek(m.kind) && m.timeout > 0 && m.elapsed > m.timeout) return StepEvent::TimedOut;
    const double accel = m.kind == MotionKind::Stop ? m.stopAccel : m.accel;
    const double maxChange = accel * dt;
    m.velocity += std::clamp(desiredVelocity(m) - m.velocity, -maxChange, maxChange);
    const double next = m.motor + m.velocity * dt;
    const bool toTarget = m.kind == MotionKind::Move || m.kind == MotionKind::Backoff;
    // A sign change means this step would cross the target; zero covers a run that starts on it.
    if (toTarget && (m.target - next) * (m.target - m.motor) <= 0.0) {
        m.motor = m.target;
        m.velocity = 0.0;
        m.kind = MotionKind::Idle;
        return StepEvent::Finished;
    }
    if (next <= mech.lowSwitch && m.velocity < 0.0) {
        m.motor = mech.lowSwitch;
        m.velocity = 0.0;
        return StepEvent::HitLowSwitch;
    }
    if (next >= mech.highSwitch && m.velocity > 0.0) {
        m.motor = mech.highSwitch;
        m.velocity = 0.0;
        return StepEvent::HitHighSwitch;
    }
    m.motor = next;
    const bool stopping = m.kind == MotionKind::Stop || (m.kind == MotionKind::Jog && m.jog == 0.0);
    if (stopping && m.velocity == 0.0) {
        m.kind = MotionKind::Idle;
        return StepEvent::Finished;
    }
    return StepEvent::None;
}

}  // namespace sim
