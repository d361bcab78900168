#pragma once
// The status read-out's extra word and the decoding of the controller's replies into
// the words the main window turns into pictures.
#include <atomic>
#include <string>

// "TC" bits of the current status read-out: 0x1 << axis and 0x10 << axis. Cleared at the
// start of every status read-out, read by the main window with its report.
extern std::atomic<unsigned> g_AxisExtraWord;

// The status text shown for a TVQ_GetStatus result.
std::string StatusText(int result, const char* text);

// Bits of the four "sta" words (one per axis) in the limit word and the extra word.
struct StaBits {
    unsigned limit = 0;
    unsigned extra = 0;
};
StaBits DecodeStaWords(const unsigned* words, int count);

// Limit bits of a "?statuslimit" reply: 'A' in characters 0-3, 'D' in 4-7. A reply of
// fewer than 12 characters sets none; a leading control character is skipped.
unsigned DecodeStatusLimitLetters(const char* reply);

// Status and limit bits of the first "ctrstatus0" line (state and flags per axis); false
// when fewer than two values could be read.
struct ClosedLoopBits {
    unsigned status = 0;
    unsigned limit = 0;
};
bool DecodeClosedLoopLine(const char* line, ClosedLoopBits& bits);

// The position-mark word from the encoder mask, the modes and the error flags of the
// four axes.
unsigned PositionMarkWord(int encoderMask, const int* modes, const bool* errors);
