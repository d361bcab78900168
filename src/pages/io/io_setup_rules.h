#pragma once
// The choices of the I/O settings page that depend on the controller alone: the items of
// its lists (index = stored number), which AUX input columns it offers, the baud rate a
// typed text stands for and the addresses it sends.
#include <string>
#include <vector>

using ItemList = std::vector<std::string>;

ItemList EtsModeItems(double firmware, int storedMode);
// The status output's functions, with "%d: -" fillers up to a stored value of at most 16.
ItemList StatusOutItems(unsigned type, int statusOut);
ItemList StopInputItems(double firmware);
ItemList AnalogModeItems(unsigned type, double firmware);

// Which AUX input columns can be edited: input 0 (and the type of input 3), inputs 1 and
// 2, input 3, input 4.
struct AuxInputColumns {
    bool p0 = false;
    bool p12 = false;
    bool p3 = false;
    bool p4 = false;
};
AuxInputColumns AuxInputEnables(unsigned type, int configCompat);

// The baud rate a text of the baud list stands for: 9600 to 115200.
int ClampedBaud(const std::string& text);

// Four numbers 0 to 255 separated by points, nothing else.
bool IsDottedIpv4(const std::string& text);

// The name of AUX output 0 to 3 over its digit; nullptr when the controller has no names.
const char* AuxOutputName(unsigned type, int output);
