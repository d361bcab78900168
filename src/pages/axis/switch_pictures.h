#pragma once
// The limit-switch pictures of axis setup page 2: how the switch is wired to its input and
// which edge makes it active.

// Registers the five pictures under their resource numbers (once per run).
void RegisterSwitchPictures();
