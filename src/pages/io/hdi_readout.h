#pragma once
// The input-device diagnosis read-outs on the worker thread. They report to the diagnosis
// page with the WM_HDI_* messages and write its value fields through the worker's posted
// control writes. A failed exchange flushes the driver's input and ends the request; the
// counters they keep make the next request identify the device again where it must.
#include <cstdint>

class CMorvaThread;

// Devices with the digital interface. wParam 1 restarts the sequence: identify at once and
// read the keys unlatched.
void ReadDigitalHdiInfo(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
// Devices on the older analog interface; wParam 1 restarts its sequence likewise.
void ReadAnalogHdiInfo(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);

// What the read-outs keep from one request to the next (for tests: the worker must rest).
struct HdiReadoutState {
    int digitalTick;
    int digitalLastId;
    int digitalWheel;
    int analogCounter;
    int analogLastId;
    int analogWheel;
};
HdiReadoutState HdiReadoutStateNow();
// Program start.
void ResetHdiReadoutState();
