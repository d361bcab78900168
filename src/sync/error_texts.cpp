/*
 * Turns an error number into a text by searching one of two constant tables, one for numbers below
 * 4000 and one for numbers from 4000 up. ErrorText chooses the table and builds a text around the
 * number itself when the search finds nothing; GetErrorText runs ErrorText and copies the outcome
 * into a caller's char buffer. The number 80 has no row, because its text depends on
 * g_ControllerType, the one piece of outside state read here. Nothing is kept between calls.
 */
#include "sync/error_texts.h"

#include <algorithm>
#include <cstring>

#include "link/controller_identity.h"

namespace {

struct CodeText {
    int code;
    const char* text;
};

// Rows are found by a linear search, so gaps and order do not matter; of two rows with the same
// code the first would win.
constexpr CodeText kControllerErrors[] = {
    {1, "no valid axis"},
    {2, "no executable function"},
    {3, "command line too long"},
    {4, "unknown keyword"},
    {5, "number outside range"},
    {6, "wrong number of arguments"},
    {7, "missing '!' or '?'"},
    {8, "TVR is not possible while axis is moving"},
    {9, "switching axis on/off not possible while TVR is active"},
    {10, "function not implemented"},
    {11, "automatic move not possible while jogging manual"},
    {12, "limit switch activated"},
    {13, "function not executable because encoder detected"},
    {14, "error during calibration: limit switch not released"},
    {27, "STOP input active"},
    {29, "motor amplifier off"},
    {50, "one argument only expected"},
    {51, "argument is not a number"},
    {52, "keyword BEGIN or EOF missing"},
    {53, "unexpected geo type"},
    {58, "unexpected sequence"},
    {59, "alpha and beta must not be equal"},
    {70, "wrong CPLD data"},
    {71, "ETS error"},
    {72, "parameter is write protected"},
    {73, "internal controller error"},
    {74, "closed loop disabled due to parameter change"},
    {75, "axis correction was disabled or not enabled"},
    {76, "io extension error"},
    {77, "internal bus communication error"},
    {78, "HDI input device error"},
    {79, "Ovra module error"},
    {81, "internal error: Encoder ISR not running"},
    {82, "overload on motor connector +5V"},
    {83, "overload on AUX I/O +5V supply"},
    {84, "overload on encoder +5V supply"},
    {85, "overload on AUX I/O +24V supply"},
    {86, "low brake output voltage"},
    {87, "overload on motor 4 connector +5V"},
    {88, "overload on a supply output pin (latched overload state)"},
    {89, "not executable while in standby mode"},
    {90, "temperature error"},
    {91, "encoder error"},
    {94, "error with linear motor"},
    {100, "hardware missing (IO1)"},
    {101, "magazine not correct seated"},
    {102, "magazine slot is empty"},
    {103, "magazine slot is occopied"},
    {104, "sensor reports get failure"},
    {105, "sensor reports put failure"},
    {106, "sensor overmodulation"},
    {107, "magazine unknown"},
    {108, "ejector timeout"},
    {116, "front door is open"},
    {117, "close door"},
    {118, "no priority handler available"},
    {119, "gripper is not empty"},
    {120, "gripper contains unknown clip or slide(s)"},
    {121, "system not yet initialised"},
    {122, "clip not correct seated in gripper"},
    {123, "clamp not open"},
    {124, "no tray on stage"},
    {125, "no tray in gripper"},
    {126, "step mode finished"},
    {127, "DRN3 stop input"},
    {129, "crash detection"},
    {130, "RFID connect"},
    {131, "RFID timeout"},
    {132, "RFID address"},
    {133, "RFID NAK"},
    {134, "RFID sync"},
    {135, "RFID cancel"},
    {136, "RFID not OK"},
    {137, "RFID length"},
    {138, "RFID chksum"},
    {140, "Piezo connect"},
    {141, "Piezo timeout"},
    {142, "Piezo address"},
    {150, "ZR connect"},
    {151, "ZR timeout"},
    {152, "ZR cal X"},
    {153, "ZR cal Y"},
    {154, "ZR cal Z"},
    {155, "ZR insert"},
    {156, "ZR eject"},
    {157, "ZR gettray"},
    {158, "ZR puttray"},
    {159, "ZR protocol"},
};

// 4001 to 4003 share one text, so only the returned code tells them apart. 4004 and 4005 have no
// row and get the text with the number in it.
constexpr CodeText kDriverErrors[] = {
    {4001, "DLL reported an error"},
    {4002, "DLL reported an error"},
    {4003, "DLL reported an error"},
    {4006, "Controller not connected"},
    {4007, "Timeout"},
    {4008, "Transmitting data failed"},
    {4009, "DLL instruction aborted"},
    {4010, "DLL instruction not supported"},
};

// The array length is deduced from the argument, so rows can be added without keeping a count. A
// null result means that no row has the code.
template <std::size_t N>
const char* Find(const CodeText (&table)[N], int code) {
    const auto it = std::find_if(std::begin(table), std::end(table),
                                 [code](const CodeText& row) { return row.code == code; });
    return it == std::end(table) ? nullptr : it->text;
}

// Tested before the table is searched, so a row for 80 in kControllerErrors would never be
// reached.
constexpr int kDmaError = 80;

const char* ControllerErrorText(int code) {
    if (code == kDmaError) {
        // One bit from 0x100 to 0x1000 is enough: type 0x400 gives the DMA text, type 0x40 the
        // other.
        return (g_ControllerType & 0x1F00) != 0 ? "internal error: DMA error"
                                                : "internal error: HDI ISR not running";
    }
    return Find(kControllerErrors, code);
}

}  // namespace

int ErrorText(int code, std::string& text) {
    // Emptied first, so that a code of 0 or below does not leave the caller's former text
    // standing.
    text.clear();
    if (code <= 0) return 0;
    // 3999 is still looked up as a controller error, 4000 already as a driver error.
    const bool driver = code >= 4000;
    if (const char* known = driver ? Find(kDriverErrors, code) : ControllerErrorText(code)) {
        text = known;
        return code;
    }
    // For example 15 gives "unknown error (15)". The return value is then -1, so the number
    // survives only in the text.
    text = (driver ? "DLL communication Error (" : "unknown error (") + std::to_string(code) + ")";
    return -1;
}

int GetErrorText(char* buffer, int size, int code) {
    // Must come before size - 1 is computed: a size of 0 would give -1, which becomes a huge
    // std::size_t and would lift the limit on the copy.
    if (buffer == nullptr || size < 1) return 0;
    std::string text;
    const int result = ErrorText(code, text);
    // One character is kept for the terminator: size 6 cuts "Timeout" to "Timeo", and size 1
    // leaves an empty string.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    // The result is that of ErrorText even when the text was cut, so a caller cannot detect the
    // cut from it.
    return result;
}
