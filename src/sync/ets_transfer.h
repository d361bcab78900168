#pragma once
// What the stage-memory (ETS) transfers share: whether the controller has stage
// memories at all, their slot range, commands with the slot and axis filled in, the
// busy window's texts, and the wait for the controller's answer after a long ETS
// action.
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "link/controller_identity.h"
#include "platform/clock.h"

// No stage memories on the older Vorix family, below firmware 1.347, and on the 0x8 and
// 0x10 families below 1.508.
bool EtsSupported();

// The compact form of the stage data (the 0x8 and 0x10 families).
inline bool EtsCompactForm() {
    return (g_ControllerType & 0x18) != 0;
}
// The loader types whose firmware gates differ.
inline bool EtsSpecialType() {
    return g_ControllerType == 0x1000004 || g_ControllerType == 0x3000004 || g_ControllerType == 0x5000004;
}

// Slots first to last of a slot argument (-1 all four, 0 to 3 that one); false for any
// other value.
bool EtsSlotRange(int slot, int& first, int& last);

inline char EtsAxisLetter(int axis) {
    return "xyza"[axis & 3];
}

// printf into a string of the size it needs.
template <class... Args>
std::string EtsFormat(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// The busy window with entry n of the ETS status texts in the current language, and
// hidden again; from another thread than the user interface's the window is left to it.
void ShowEtsBusy(int entry);
void HideEtsBusy();

inline constexpr int kEtsBusyWriting = 4, kEtsBusySaving = 5, kEtsBusyReading = 6, kEtsBusyErasing = 7,
                     kEtsBusyScanning = 8, kEtsBusyTransfer = 9;

// How long the controller may take to scan its bus or to copy, save or erase a stage
// memory.
inline constexpr int kEtsActionMs = 6000;

// Polls for the controller's answer to a long action: sends the command (nothing for an
// empty one) and waits up to waitMs for a line, again until a line of at least minChars
// characters came or the deadline passed, at least once; STOP and a lost link end it too.
// The line of the last try, or nothing when that try got none.
std::optional<std::string> PollEtsAnswer(const steady::Deadline& deadline, const std::string& command,
                                         int waitMs, std::size_t minChars = 0);
// The wait after "!etsread", "!etssave" and "!etsclear": controllers of the 0x2 family
// report the end of the action to "?err" only, the others send the answer of the "err"
// appended to the command.
std::optional<std::string> WaitForEtsAction(const steady::Deadline& deadline);

// The answer to the error query of a store or erase, which a line the controller sent
// unasked may come in front of: a reply that is no error number is followed by one more
// read of a moment, and the line that comes then is the answer. Without one the reply
// stays as it was.
std::optional<std::string> ErrorAnswer(std::optional<std::string> reply, int replySize = 128);

// Query with a reply of replySize - 1 characters at most; nothing when the exchange failed.
std::optional<std::string> AskEts(const std::string& command, int replySize = 128, int timeoutMs = 150);

// "%d %d %d %d" of a reply with exactly n conversions; nothing when the query failed or
// another count came.
std::optional<std::array<int, 4>> AskEtsInts(int n, const std::string& command);
// "%lf %lf %lf %lf" with exactly n conversions.
std::optional<std::array<double, 4>> AskEtsNumbers(int n, const std::string& command);

// The integer part of a number, limited to the range of int.
int EtsIntegerPart(double value);
