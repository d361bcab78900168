#pragma once
// The unit each axis of the connected controller uses for its positions, as the program
// last learnt it: from a read of the units, from a write the controller answered, from a
// unit the program set itself for a while and put back. The parameter image may hold
// another unit meanwhile (a unit chosen on the axis page and not yet written, a loaded
// file): positions the controller reports are in this unit, and a position the user
// typed in the image's unit must not reach the controller while the two differ.
// Unknown before the first read or write of a connection. Both threads read it.
#include <optional>

// Records the unit the controller uses for the axis (0..3); a code outside 0..10 makes
// it unknown.
void NoteControllerUnit(int axis, int unit);
// Forgets every axis's unit: a new connection begins.
void ForgetControllerUnits();
// The controller's unit of the axis, nullopt while unknown.
std::optional<int> ControllerUnit(int axis);

// The unit the controller reports the axis's positions in: its own when known, else the
// parameter image's.
int PositionUnit(int axis);

// True when the controller is known to use another unit for the axis than the parameter
// image gives it: a unit changed in the image and not yet written.
bool UnitAwaitsWrite(int axis);
