#pragma once
// The one road of a value in an axis's unit to the controller. Every command the program
// forms that carries a position, distance, velocity or acceleration of an axis learns
// here the unit the controller uses for that axis, from the controller's own answer to
// "?dim": the answer the program keeps (core/controller_units.h), or, while it keeps none
// or the unit may have changed behind the program, the controller's answer asked anew on
// the thread that sends (held work on the user-interface thread). Then:
//   - a value typed or stored in the unit the pages show (the parameter image's unit)
//     goes out only while the controller uses that unit (AxisUnitsWritten);
//   - a value the program converts into the controller's unit is converted with the
//     controller's unit (ControllerUnitForSend), not with the image's.
// The gate is asked at the send: a UnitSend is held from its first question to the end of
// the send it lets through, and a line of the user's that may change a unit (the Command
// Terminal's, a macro file's, a function key's command list or file) goes out under a
// UnitsMayChange, which waits until no send holds the units. Lines the user sends go out
// as they stand; they only make the units stale.
#include <array>
#include <optional>

// One send of values in the axes' units. Sends on both threads may hold one at the same
// time; one made inside another on the same thread is part of it. A send that could not
// begin (the worker was told to stop, STOP ended the wait) lets nothing through and says
// nothing.
class UnitSend {
  public:
    UnitSend();
    ~UnitSend();
    UnitSend(const UnitSend&) = delete;
    UnitSend& operator=(const UnitSend&) = delete;

    // The unit the controller uses for the axis (0..3), asked when the program does not
    // know it or it may have changed since, at most once per send; nullopt when the
    // controller gave none.
    std::optional<int> ControllerUnitForSend(int axis);

    // Asked first by every action that sends positions, distances or speeds in the axes'
    // units as the pages show them, or that takes positions the controller reports into
    // such values, for the axes it concerns (bit 0 X to bit 3 A; axes the controller lacks
    // are left out). True when the controller uses the parameter image's unit for each of
    // them. Otherwise a warning names the first axis that differs, both units and the axis
    // page's button that writes the unit (or says that the controller did not give its
    // unit), and nothing may be sent. On the worker thread the warning is shown on the
    // user-interface thread and the worker waits for it unless it is told to exit. After
    // STOP (a question it cut short, a run it ended) no warning is shown.
    bool AxisUnitsWritten(int axisMask);

    // This send has just written the units of the axes (bit 0 X to bit 3 A): what the
    // controller uses now is not what was written but what it answers. Each axis's unit is
    // forgotten and asked anew at its next value in this send, whatever this send asked
    // before; an axis without an answer then has no unit, and nothing in its unit goes out.
    void UnitsWritten(int axisMask);

    // This send has written the units of the axes (bit 0 X to bit 3 A) and the controller
    // took them: its error query answered no error (or the units read back as written). As
    // UnitsWritten, each axis's unit is asked anew at its next value; but where no answer
    // comes (lost, cut short, late, refused), the unit the controller took is the one that
    // value, and every later one of this send in the axis's unit, goes out in: the controller
    // is never left with the numbers of the unit it had under the unit it took. Outside this
    // send the axis's unit stays unknown until the controller gives it. A reply that came and
    // gives no unit leaves it unknown within the send too.
    void UnitsTaken(int axisMask, const std::array<int, 4>& units);

    // This send is about to write the units of the axes (bit 0 X to bit 3 A): the axes of
    // the mask that an earlier write of the same send wrote already, which the controller
    // may not have taken (see UnitsWriteFits in sync/parameter_send.h).
    int BeginUnitsWrite(int axisMask);

  private:
    UnitSend* root_;
    bool locked_ = false;
    bool held_ = false;
    std::array<bool, 4> asked_{};
    // The axes whose units this send has written (in the outermost send).
    int written_ = 0;
    // The units the controller took from this send's last write of each axis's unit.
    std::array<std::optional<int>, 4> taken_{};
};

// A line of the user's that may change an axis's unit goes out while one lives: it waits
// until no send holds the units (held work on the user-interface thread), and once the
// line has gone out it marks every unit as possibly changed. Ready() is false when STOP
// ended the wait (or the worker was told to stop): the line is not to be sent.
class UnitsMayChange {
  public:
    UnitsMayChange();
    ~UnitsMayChange();
    UnitsMayChange(const UnitsMayChange&) = delete;
    UnitsMayChange& operator=(const UnitsMayChange&) = delete;

    bool Ready() const { return ready_; }

  private:
    bool locked_ = false;
    bool ready_ = false;
};
