#pragma once
// The worker's read-outs of the auxiliary module while its page is shown: the status word
// ("xstb") and the three positions ("xp", or "xp1" to "xp3" with older module firmware).
#include <cstdint>
#include <optional>
#include <string>

class CMorvaThread;

// The last module positions the worker read; it writes them before it posts
// WM_OVRA_POSITIONS, and the page reads them on that message.
extern double g_OvraPositions[3];

// The status word of an "xstb" line: four groups of eight '0'/'1' at 0, 9, 18 and 27,
// each most significant bit first, giving bits 7-0, 15-8, 23-16 and 31-24; nothing for
// a line shorter than 35 characters.
std::optional<std::uint32_t> ParseOvraStatusLine(const std::string& line);

// Worker tasks: WM_TASK_OVRA_STATUS (then the positions when lParam is not 0) and
// WM_TASK_OVRA_POSITIONS.
void ReadOvraStatus(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void ReadOvraPositions(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
