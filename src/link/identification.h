#pragma once
// What the program learns about the connected controller: model, firmware, serial
// number, hardware options and the feature flags that follow from them
// (link/controller_identity.h holds the values).
#include <optional>
#include <string>

#include "link/read_failure.h"

// Asks the controller for its version and identity and sets every identity value.
// 0 when identified, 4006 when the driver is not connected (nothing changed), else the
// result of the last failed query.
int QueryControllerVersion();

// What an identification set: model, firmware, the "?det" options and the flags the
// queries behind the version gave. Two identifications of the same controller give the
// same; one pieced together from replies out of step does not.
struct ControllerIdentity {
    unsigned type = 0;
    double firmware = 0.0;
    double reported = 0.0;
    int loaderSubType = 0;
    int piezo = 0;
    int axes = 0;
    int encoderKind = 0;
    int encoderConfig = 0;
    int zAxisOnly = 0;
    int configCompat = 0;
    int motorTypes = 0;
    int options = 0;  // one bit per "?det" flag

    bool operator==(const ControllerIdentity&) const = default;
};
ControllerIdentity CurrentControllerIdentity();

// The identification a transfer decides what to send or read from. One reply lost or out
// of step would leave out options, axes or a model's rows, so the identity is taken only
// when its hardware code came and it is the one the last whole identification gave (the
// connect's, or the last transfer's), or the same twice in a row; otherwise the
// controller is asked once more. 0 when the identity is known; the failed query's result;
// or MORVA_ERR_COMM when it is still in doubt, and then what the program knew before stays.
int IdentifyForTransfer();
// Nothing known of a controller any more: the next transfer identifies it twice.
void ForgetKnownIdentity();

// Decodes a version reply (upper-cased in place): model, firmware version with its
// adjustments, loader accessories and the feature flags. Returns g_ControllerType.
unsigned IdentifyController(std::string& reply);

// Index 0 to 14 of the model's display name.
int GetModelIndex(unsigned type);

// The "?det" hardware code: axis count, encoder kind and options.
void ReadDetFeatures();
// The "?det" hardware code; nothing when no reply came or it is no number.
std::optional<int> QueryHardwareCode();
// What the last "?det" got, as a failure of its question: a read that finds no axes to read
// names it.
ReadFailure HardwareCodeFailure();
// Bits 4 to 7 of a hardware code, 0 when they say more than 4.
int AxesOfHardwareCode(int code);
// Axis count from "?det" (0 when it fails or says more than 4); the code goes to *code.
int QueryDetConfiguration(int* code);
// The store counter, the second number of "?save"; nothing when the reply gives no two.
std::optional<int> QuerySaveCounter();
// The controller's store counter into g_SaveCounter (with reset, -1 first).
void ReadSaveCounter(int reset);

// The feature flags of the model bits and firmware thresholds.
void UpdateFeatureFlags(unsigned type, double fw, double reported);
// The capability flags from the current type, firmware, stage memories and offline mode.
void UpdateCapabilityFlags();
// The fixed identity of the offline mode.
void SetOfflineIdentity();

// Clears the error register and reads pending lines until the status line of
// "?statusaxis" came; 1 when done, 0 when not connected or a send failed.
int ClearErrorAndSync();

// Shows the version line of the identification in the main window.
void ShowControllerVersionLine(const std::string& text);
