#pragma once
// The rules of the input-device pages that depend only on numbers: how list items map to
// stored values, which controls the connected controller offers, the lamp and wheel
// conflict, the key-function list of a firmware, and the diagnosis read-outs' judgements.
#include <string>

#include "texts/text_tables.h"

// ---- Setup page ----------------------------------------------------------------------------

// Direction list: items "0", "1", "2", "-1", "-2"; a value the list lacks shows item 2.
int JoystickDirFromIndex(int index);
int JoystickDirIndex(int value);

// Wheel axis list "X", "Y", "Z", "A"; stored in lower case, shown from either case.
char WheelAxisFromIndex(int index);
int WheelAxisIndex(char axis);

// What the setup page offers on a controller; each flag enables its controls.
struct HdiSetupEnables {
    bool joyCurve, joyToAxis, joyWindow, swapXy, swapYz, joyVel, keySettings, keyToggle;
    bool lamp, lampModes, zKnobToA, xSync, yToZ, zAutoDisable, quick, redirect, xyAutoDisable;
    bool axisSelect, hwFactorB, factors, hwFilter, travelMirrors, wheelToggle, travels, wheelAxis;
};

struct HdiController {
    unsigned type = 0;
    double fw = 0;
    int axisCount = 4;
    int extModeX = 0;
    int keyMode = 0;
    bool digitalHdi = false;
    bool fw160Dated2014 = false;
};

HdiSetupEnables SetupEnables(const HdiController& c);

// Which fields the setup page copies back; some gates differ from the enables above.
struct HdiStoreGates {
    bool joyCurve, joyToAxis, joyVel, keySettings, factors, hwFilter, travels;
};
HdiStoreGates StoreGates(const HdiController& c);

// The bits of HdiMode the page edits; the others keep what the image holds.
inline constexpr int kHdiModeEdited = 0x3FDF;
// The bits set in |checked| replace the edited bits of |mode|.
int MergedHdiMode(int mode, int checked);

// Lamp on with the wheel on an axis that is switched off or missing: |wheelIndex| is the
// wheel axis list's selection, |directionIndex| the direction lists' selections X to A.
bool LampWheelConflict(bool lampOn, int wheelIndex, const int directionIndex[4], int axisCount, unsigned type,
                       double fw);

// ---- Key-function page ---------------------------------------------------------------------

const TextList<129>& KeyFunctionList(double fw);
// A lock reply is success when it reads as 0 or 29 (amplifier off).
bool KeyFuncLockAccepted(bool exchanged, const std::string& reply);

// ---- Diagnosis page ------------------------------------------------------------------------

// What tick |counter| of the diagnosis timer asks the worker for: every fourth the positions.
enum class HdiTickRequest { Positions, Digital, Analog };
HdiTickRequest TickRequest(int counter, bool digitalHdi);

// Deflection in percent of a sine/cosine pair against the larger offset of the channel.
int AmplitudePercent(int sine, int cosine, int offsetA, int offsetB);
enum class BarColour { Green, Yellow, Red };
BarColour AmplitudeColour(int percent);
// "XY", "Z", "F1" or "" for a key voltage.
const char* KeyVoltageText(int voltage, unsigned type);

// The keys F1 to F4 the device offers (bit k for key k+1).
int AvailableKeys(unsigned type, double fw, bool connected, int deviceId, bool wheel);
// "F1 ", "Z ", "XY " of the key bits 0x1, 0x10, 0x100.
std::string DigitalKeyText(int keyBits);

// Identification text of a digital device: its name (ids up to 17), the wheel, the id.
std::string DigitalDeviceText(int receivedId, bool wheel, int language);
