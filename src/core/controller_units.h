#pragma once
// The unit each axis of the connected controller uses for its positions, distances,
// velocities and accelerations, as the program last learnt it from the controller: its
// answer to "?dim" (a read of the units, the question after a write, the unit gate of
// link/unit_gate.h), or a change it took (the units written, a unit the program set for a
// while and put back). The parameter image may hold another unit meanwhile (a unit chosen
// on the axis page and not yet written, a loaded file): positions the controller reports
// are in this unit, and a value in the image's unit must not reach the controller while
// the two differ.
//
// A unit learnt may have changed behind the program since: a line the user sent (the
// Command Terminal, a macro file, a function-key command list), a loader sequence, a read
// at connect cut short. Such a unit is stale: the gate asks the controller again before
// the next value in it goes out. Unknown before the first read or write of a connection.
// Both threads read and write it.
#include <optional>

// How many times the units were marked as possibly changed so far. Taken before the
// exchange whose answer or acceptance is then noted: a mark that came meanwhile (another
// thread's line went out while the question was on its way) is not undone by the answer.
unsigned ControllerUnitMarks();
// Records the unit the controller uses for the axis (0..3), as learnt by an exchange that
// began when ControllerUnitMarks() gave since; a code outside 0..10 makes it unknown. A
// unit the image holds too is the one both agree on. When the units were marked since, the
// unit is kept as stale: it is asked again before the next value in it goes out.
void NoteControllerUnit(int axis, int unit, unsigned since);
// Forgets every axis's unit: a new connection begins.
void ForgetControllerUnits();
// Every axis's unit may have changed behind the program: each is asked again before a
// value in it goes out.
void ControllerUnitsMayHaveChanged();

// The controller's unit of the axis as last learnt (stale or not), nullopt while unknown.
std::optional<int> ControllerUnit(int axis);
// True when the unit is known and nothing may have changed it since.
bool ControllerUnitCurrent(int axis);

// The unit the controller reports the axis's positions in: its own when known, else the
// parameter image's.
int PositionUnit(int axis);

// True when the controller is known to use another unit for the axis than the parameter
// image gives it, while the image still holds the unit the two last agreed on: the
// controller's unit changed behind the program (a line sent by the user, a unit the
// program could not put back), not the image's.
bool ControllerUnitChangedBehind(int axis);
