#pragma once
// Identity of a simulated controller: what it says about its model, firmware and
// hardware, chosen so that the program's model and firmware gates can be exercised.
#include <map>
#include <string>
#include <vector>

namespace sim {

struct Profile {
    std::string name;
    std::string versionLine;                   // "?version" reply: token, "Version x.yyy", build date
    std::string firmware;                      // bare version number (QUIRA "version")
    std::string verText;                       // "?ver" reply
    std::string serial;                        // exactly 9 characters, the 5th the hardware revision
    long det = 0;                              // "?det" hardware code, axis count in bits 4..7
    int configEncoder = 1;                     // "?configencoder"
    int configZOnly = 0;                       // "?configzonly"
    int configCompat = 0;                      // "?configcompat"
    std::string motorTypes;                    // "?motortype"
    int qrn = 0;                               // "?qrn"
    std::string xjVersion;                     // "xjver 1"
    std::string encTypesFound;                 // "?enctype 1": detected encoder kinds per axis
    std::string maxCur;                        // maximum motor current per axis
    std::string bootTime;                      // "?boottime" in seconds
    int loader = 0;                            // "?configpq": 1 = a slide loader is configured
    std::string loaderFlags;                   // "?configpq 12".."?configpq 15" in this order: 15, 14, 13, 12
    int loaderParams = 29;                     // "pqpar" numbers the loader holds, from 0
    int encSearchDirProbe = 6;                 // error of "!encsearchdir" without arguments
    bool answersVersion = true;                // false for the older family, which knows only "?ver"
    bool quira = false;                        // instruction set stored at power-up is QUIRA
    std::string moduleVersion;                 // "?xver" of the Ovra module ("?det" bit 0x100000)
    // The stage memories keep only backlash, angle correction, axis length, lock position and
    // the descriptor sets (the 0x8 and 0x10 families).
    bool compactEts = false;
    // Keywords this firmware does not have; "?save" lacks only the query form.
    std::vector<std::string> unknownKeywords;
    // What the controller measures of itself: analog channels by name ("v26" in volts,
    // "c13" in raw counts; others read 5.00 V and 512 counts), the temperatures, the
    // 24 V auxiliary supply, the Z wheel and the input device.
    std::map<std::string, std::string> analog;
    std::string temperature = "31.5";             // "temp"
    std::string boardTemperatures = "31.5 42.0";  // "temp2": board and processor
    int auxSupply = 1;                            // "?vbus": 1 on, 0 off
    int zWheel = 0;                               // "?zwheel": 1 when a multi-function wheel is fitted
    std::string inputDevice = "16 0";             // "hdi": device id and signal in percent
    std::string summary;                          // one line for the README and --list-profiles

    int axisCount() const;
};

const std::vector<Profile>& profiles();
// The profile of that name; nullptr when there is none.
const Profile* findProfile(const std::string& name);
const Profile& defaultProfile();

}  // namespace sim
