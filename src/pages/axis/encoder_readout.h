#pragma once
// The encoder monitor's read-outs on the worker thread: every value goes to the monitor
// page as a posted message (WM_ENC_REF_STATUS to WM_ENC_NOISE, wParam the axis).
#include <cstdint>

class CMorvaThread;

// The encoder kinds and types when lParam is kEncoderInfoReadKinds, then offsets, ratios and
// signals; otherwise one round of amplitudes and signals, and unless Fast Osc is on the
// errors, counters and flags, with offsets every 8th round and ratios the round after.
void ReadEncoderInfoTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
// Peak-to-peak noise of the raw signals over at least one second, for the axes whose
// Noise box is checked.
void ReadEncoderNoiseTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);

// The worker's count of normal rounds since the last request of the encoder kinds.
int EncoderInfoRound();
