#include "link/controller_identity.h"

int g_Connected = 0;
int g_TerminalMode = 0;
int g_OfflineMode = 0;

unsigned g_ControllerType = 0;
int g_LoaderSubType = 0;
double g_FirmwareVersion = 0.0;
int g_AxisCount = 0;
int g_EncoderKind = 0;

int g_CapIoCard1 = 0;
int g_CapIoCard2 = 0;
int g_CapOvraModule = 0;
int g_CapTriggerOutput = 0;
int g_CapSnapshotInput = 0;

int g_CapEtsBrake = 0;
int g_CapEtsWheel = 0;
int g_CapEtsPiezo = 0;
