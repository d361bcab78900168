/*
 * Holds the connection state and the identity of the connected controller as program-wide
 * variables and puts them back to their start values. The reset clears the identity through one
 * tuple of references, then writes on its own whatever that tuple leaves out or clears to a value
 * other than its start value.
 */
#include "link/controller_identity.h"

#include "link/controller_serial.h"
#include "link/identification.h"

std::atomic<int> g_Connected{0};
int g_Connecting = 0;
int g_LinkLost = 0;
int g_TerminalMode = 0;
int g_OfflineMode = 0;
std::string g_LastPortName;
int g_QuiraSwitched = 0;
int g_QuiraUserChanged = 0;

unsigned g_ControllerType = 0;
int g_LoaderSubType = 0;
double g_FirmwareVersion = 0.0;
double g_ReportedFirmwareVersion = 0.0;
int g_SaveCounter = -1;
double g_OvraVersion = 0.0;
int g_AxisCount = 0;
std::atomic<int> g_EncoderKind{0};
int g_EncoderConfig = 0;
std::string g_ControllerVersionText;

int g_CapIoCard1 = 0;
int g_CapIoCard2 = 0;
int g_CapOvraModule = 0;
int g_CapTriggerOutput = 0;
int g_CapSnapshotInput = 0;
int g_CapEts = 0;
int g_CapUniversalEncoder = 0;
int g_CapAbsoluteEncoder = 0;
int g_ZAxisOnly = 0;

int g_FeatDigitalHdi = 0;
int g_EncoderInputCount = 0;
int g_CapEtsTempComp = 0;
int g_CapEtsBrake = 0;
int g_CapEtsWheel = 0;
int g_CapEtsPiezo = 0;
int g_FeatKeyFunctions = 0;
int g_FeatBacklashSmooth = 0;
int g_FeatSpeedCommand = 0;
int g_FeatCurrentLoop = 0;
int g_FeatMotorPower = 0;
int g_FeatStopDistCheck = 0;
int g_FeatJerk = 0;
int g_FeatJerkControl = 0;
int g_ConfigCompat = 0;
int g_MotorType23 = 0;
int g_MotorType45 = 0;
int g_Fw160Build2014 = 0;
int g_LateFw160 = 0;
int g_PiezoStage = 0;

int g_CapModel18 = 0;
int g_CapCalPosMot = 0;
int g_CapEtsCorrData = 0;
int g_CapEtsExtended = 0;

void ResetControllerIdentity() {
    g_Connected = 0;
    // IdentityCopy{} holds zeros and an empty string, so the save counter's -1 has to be written
    // after this line. In the other order the counter would end as 0, which no longer means
    // unknown.
    IdentityValues() = IdentityCopy{};
    // Being atomic, it is not part of the tuple and needs its own line.
    g_EncoderKind = 0;
    g_SaveCounter = -1;
    g_LastPortName.clear();
    g_LinkLost = 0;
    for (int* flag : {&g_Connecting, &g_TerminalMode, &g_OfflineMode, &g_QuiraSwitched, &g_QuiraUserChanged})
        *flag = 0;
    ResetSerialNumbers();
    g_BootLoaderMode = 0;
    ForgetKnownIdentity();
}
