#pragma once

// Every global of the program as at start: settings, page settings and the data
// images at their defaults (InitDefaults), no controller connected or identified,
// the page state and the polling flags cleared. The main window runs it while it
// starts; tests run it before and after each test.
void ResetProgramState();
