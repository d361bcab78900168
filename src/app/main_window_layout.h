#pragma once
// The main window's controls as its dialog template gives them, in dialog units.
#include <span>

#include "platform/ui/control.h"

// The page tree holds its longest caption whole (the French "Synchronisation des données"
// beside two levels of indentation and the scroll bar of a tree with every node): it is
// this much wider than the template's, and the window with it; everything right of the
// tree moves with it.
inline constexpr int kTreeWiderDlu = 12;
inline constexpr int kMainWidthDlu = 572 + kTreeWiderDlu;
inline constexpr int kMainHeightDlu = 350;

std::span<const ui::Control> MainWindowControls();
