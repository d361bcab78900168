#pragma once
// The serial number of the connected controller and the one before a change of
// controller was noticed, and whether the link talks to a boot loader.
#include <atomic>
#include <string>

#include "platform/shared_text.h"

// Exactly 9 characters once read; "-" while none has been read. The user-interface
// thread and the worker's controller check both write them.
extern SharedText g_SerialNumber;
extern SharedText g_PreviousSerialNumber;
extern std::atomic<int> g_BootLoaderMode;  // read by the worker

// Back to "-" when a connection ends or a new one opens; the number of the controller
// that was connected is kept for the settings file.
void ForgetSerialNumber();

// No controller known yet: the start of a run.
void ResetSerialNumbers();

// What the settings file keeps as "ReadFromMorvaSN": the serial number of the controller
// last connected in this run, "-" before any.
std::string LastControllerSerialNumber();
