#pragma once
// Connection state and the identity of the connected controller. Every value starts
// as "nothing identified yet"; the connect sequence and the offline mode write them.
#include <atomic>
#include <string>
#include <tuple>
#include <type_traits>

extern std::atomic<int> g_Connected;  // read by the worker thread
extern int g_Connecting;
// 1 from the moment the program found the link of its connection lost (g_Connected is 0
// then) until the next connect or the disconnect.
extern int g_LinkLost;
extern int g_TerminalMode;
extern int g_OfflineMode;
// A typed port or address that connected and was not in the port list yet.
extern std::string g_LastPortName;
// The connection switched a QUIRA controller to its native set; the user switched the
// set himself in the terminal since the connect.
extern int g_QuiraSwitched;
extern int g_QuiraUserChanged;

// Model family bits, accessory bits from 0x1000000 up; 1 for the older Vorix family.
extern unsigned g_ControllerType;
extern int g_LoaderSubType;
// The version every threshold is compared with, and the one the controller reported.
extern double g_FirmwareVersion;
extern double g_ReportedFirmwareVersion;
// Second number of "?save": how often the controller stored; -1 while unknown.
extern int g_SaveCounter;
// Firmware version of the Ovra module, read at connect; 0.0 without a module.
extern double g_OvraVersion;
extern int g_AxisCount;
extern std::atomic<int> g_EncoderKind;
extern int g_EncoderConfig;
// The reply of the last version query as shown in the main window's version line.
extern std::string g_ControllerVersionText;

// "?det" flags; trigger and snapshot hold the masked bit value.
extern int g_CapIoCard1;
extern int g_CapIoCard2;
extern int g_CapOvraModule;
extern int g_CapTriggerOutput;
extern int g_CapSnapshotInput;
extern int g_CapEts;
extern int g_CapUniversalEncoder;
extern int g_CapAbsoluteEncoder;
extern int g_ZAxisOnly;

// Feature flags derived from the model and the firmware.
extern int g_FeatDigitalHdi;
extern int g_EncoderInputCount;
extern int g_CapEtsTempComp;
extern int g_CapEtsBrake;
extern int g_CapEtsWheel;
extern int g_CapEtsPiezo;
extern int g_FeatKeyFunctions;
extern int g_FeatBacklashSmooth;
extern int g_FeatSpeedCommand;
extern int g_FeatCurrentLoop;
extern int g_FeatMotorPower;  // the masked model bits; nonzero means on
extern int g_FeatStopDistCheck;
extern int g_FeatJerk;
extern int g_FeatJerkControl;
extern int g_ConfigCompat;
extern int g_MotorType23;
extern int g_MotorType45;
extern int g_Fw160Build2014;
extern int g_LateFw160;
extern int g_PiezoStage;

// Capability flags, recomputed whenever the stage memory presence may have changed.
extern int g_CapModel18;
extern int g_CapCalPosMot;
extern int g_CapEtsCorrData;
extern int g_CapEtsExtended;

// Every value an identification sets, g_EncoderKind (atomic) aside, as one: the reset
// clears them, and an identification that STOP cut short puts back a copy taken before.
inline auto IdentityValues() {
    return std::tie(g_ControllerType, g_FirmwareVersion, g_ReportedFirmwareVersion, g_ControllerVersionText,
                    g_LoaderSubType, g_SaveCounter, g_AxisCount, g_EncoderConfig, g_CapIoCard1, g_CapIoCard2,
                    g_CapOvraModule, g_CapTriggerOutput, g_CapSnapshotInput, g_CapEts, g_CapUniversalEncoder,
                    g_CapAbsoluteEncoder, g_ZAxisOnly, g_FeatDigitalHdi, g_EncoderInputCount, g_CapEtsTempComp,
                    g_CapEtsBrake, g_CapEtsWheel, g_CapEtsPiezo, g_FeatKeyFunctions, g_FeatBacklashSmooth,
                    g_FeatSpeedCommand, g_FeatCurrentLoop, g_FeatMotorPower, g_FeatStopDistCheck, g_FeatJerk,
                    g_FeatJerkControl, g_ConfigCompat, g_MotorType23, g_MotorType45, g_Fw160Build2014,
                    g_LateFw160, g_PiezoStage, g_CapModel18, g_CapCalPosMot, g_CapEtsCorrData, g_CapEtsExtended);
}
namespace identity_detail {
template <class... T>
std::tuple<std::remove_reference_t<T>...> CopyOf(const std::tuple<T...>& values);
}
using IdentityCopy = decltype(identity_detail::CopyOf(IdentityValues()));

// Back to "nothing identified yet": not connected, no model, firmware, options or
// serial number, no QUIRA switch. Part of the program's reset at start.
void ResetControllerIdentity();
