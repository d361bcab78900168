#pragma once
// What the position-list and meander runs of the worker share: the reads of an HDI key or
// AUX input that release a step, their error boxes, the trigger pulse and the pause text.
#include <string>

#include "platform/ui/prompter.h"

class CMorvaThread;
struct RunIoOptions;

// Results of one input poll besides the decisions: poll again, or the run stops (after
// the read-error box when the read failed).
inline constexpr int kRunWaitMore = 100;
inline constexpr int kRunStop = 101;

inline constexpr char kHdiKeyError[] = "Error reading HDI key.";
inline constexpr char kIoStateError[] = "Error reading IO state.";
// The "| Pause" text of both run pages.
inline constexpr int kIdcPauseText = 1980;

// A message box owned by the main window, shown on the user-interface thread; the worker
// gives up waiting when it is told to exit.
void ShowRunBox(CMorvaThread& worker, std::string text, std::string caption, ui::Icon icon);
// "<errorText>\n\nDLL Error <result>." with the caption, then a flush.
void ReportRunInputError(CMorvaThread& worker, const char* errorText, int result, const char* caption);
// One line of an input read (up to 15 characters); false after the read-error box, or
// without one when the read was aborted.
bool ReadRunInput(CMorvaThread& worker, const char* command, char* reply, int timeoutMs,
                  const char* errorText, const char* caption);
// One poll of the AUX input the options name: 1 released (also when no input is named),
// kRunWaitMore, or kRunStop. previous is 1 once the input was seen inactive.
int PollAuxInput(CMorvaThread& worker, const RunIoOptions& io, int& previous, const char* caption);
// "!trigger\r", unchecked.
void SendRunTrigger();
// The pause text of the run page that is current.
void SetRunPauseText(const char* text);
