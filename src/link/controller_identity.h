#pragma once
// Connection state and the identity of the connected controller. Every value starts
// as "nothing identified yet"; the connect sequence and the offline mode write them.

extern int g_Connected;
extern int g_TerminalMode;
extern int g_OfflineMode;

extern unsigned g_ControllerType;
extern int g_LoaderSubType;
extern double g_FirmwareVersion;
extern int g_AxisCount;
extern int g_EncoderKind;

// "?det" flags; trigger and snapshot hold the masked bit value.
extern int g_CapIoCard1;
extern int g_CapIoCard2;
extern int g_CapOvraModule;
extern int g_CapTriggerOutput;
extern int g_CapSnapshotInput;

// Feature flags of the stage memory.
extern int g_CapEtsBrake;
extern int g_CapEtsWheel;
extern int g_CapEtsPiezo;
