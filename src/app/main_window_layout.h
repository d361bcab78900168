#pragma once
// The main window's controls as its dialog template gives them, in dialog units.
#include <span>

#include "platform/ui/control.h"

inline constexpr int kMainWidthDlu = 572;
inline constexpr int kMainHeightDlu = 350;

std::span<const ui::Control> MainWindowControls();
