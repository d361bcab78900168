#pragma once
// The rules of the I/O monitor that depend on the controller alone: which port and how
// many inputs it shows, which replies it takes, the analog slider's scale, which AUX pins
// it offers and what each pin does.
#include <optional>
#include <string>

struct IoModel {
    bool multi = false;  // the Multi I/O port (commands, labels, relay), else the I/O-1 port
    int inputs = 24;
    int outputs = 8;
};

// The port a page-tree node shows on a controller.
IoModel IoModelFor(int node, unsigned type, int capIoCard1);

// The levels of the digital inputs from a "?digin" reply: padded with '0' to the count.
std::string PaddedInputs(std::string reply, int count);

// Whether a "?adigin" reply has the length this controller answers with: five inputs on
// the 0x1F00 families unless they run compatible, four otherwise.
bool AuxInputReplyFits(const std::string& reply, unsigned type, int configCompat);

// The output mask of a "?digout" reply: nothing unless each of the first count characters
// is '0' or '1'.
std::optional<int> OutputMaskFromReply(const std::string& reply, int count);

// The slider position (0 to 1000) of an analog value in percent, and back; the logarithmic
// scale spreads the upper end.
int SliderPosition(double value, bool logarithmic);
double SliderValue(int position, bool logarithmic);

// What the page offers of the AUX connector. Index 0 to 4: IN0 to IN4 and their pin
// numbers; OUT0 to OUT4.
struct AuxPins {
    bool inShown[5] = {};
    bool inEnabled[5] = {};
    bool outShown[5] = {};
    bool outEnabled[5] = {};
    bool pinShown[5] = {};
    bool pinEnabled[5] = {};
};
AuxPins AuxAvailability(unsigned type, double firmware, int configCompat);

// The function of an AUX pin (0 to 4 IN0 to IN4, 5 to 8 OUT0 to OUT3) on this controller;
// nullptr for a controller without a pin table.
const char* AuxPinFunction(unsigned type, int configCompat, int pin);
