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
// Lines the user types in the Command Terminal go out as typed; they only make the units
// stale.
#include <optional>

// The unit the controller uses for the axis (0..3), asked when the program does not know
// it or it may have changed since; nullopt when the controller gave none.
std::optional<int> ControllerUnitForSend(int axis);

// Asked first by every action that sends positions, distances or speeds in the axes'
// units as the pages show them, or that takes positions the controller reports into such
// values, for the axes it concerns (bit 0 X to bit 3 A; axes the controller lacks are
// left out). True when the controller uses the parameter image's unit for each of them.
// Otherwise a warning names the first axis that differs, both units and the axis page's
// button that writes the unit (or says that the controller did not give its unit), and
// nothing may be sent. On the worker thread the warning is shown on the user-interface
// thread and the worker waits for it unless it is told to exit. After STOP (a question it
// cut short, a run it ended) no warning is shown.
bool AxisUnitsWritten(int axisMask);
