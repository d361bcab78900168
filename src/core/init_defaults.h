#pragma once

// Sets every default of the settings, the page settings, the function keys,
// the I/O labels, the parameter image, the ETS image and the loader
// parameters. Called once at start-up, after the Qt application exists and
// before the settings file is read.
void InitDefaults();
