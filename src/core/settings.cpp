/*
 * Defines the settings objects, whose member initialisers supply the starting values, and the
 * reference names that alias some of their fields.
 */
#include "core/settings.h"

ProgramSettings g_Settings;

// Bound once to fields of g_Settings, so a write through either name shows in both.
BoundedText<16>& g_PortName = g_Settings.ComName;
int& g_BaudRate = g_Settings.BaudRate;
int& g_AutoConnect = g_Settings.AutoConnect;
int& g_ScanEtsOnConnect = g_Settings.ScanEts;
int& g_SendSetupOnConnect = g_Settings.SendPars;
int& g_ShowProtocolWindow = g_Settings.ShowProt;
int& g_ProtocolLevel = g_Settings.ProtMode;

ManualMoveSettings g_ManualMoveSettings;
IoMonitorSettings g_IoMonitorSettings;
TerminalSettings g_TerminalSettings;
MeanderSettings g_MeanderSettings;
PositionListSettings g_PositionListSettings;
// Stays valid when the options are assigned as a whole, since the string object remains in place.
std::string& g_QplFile = g_PositionListSettings.QplFile;
EncoderInfoSettings g_EncoderInfoSettings;
ScopeSettings g_ScopeSettings;
OvraSpeedSettings g_OvraSpeedSettings;
FKeyRecord g_FKeys[13];
IoLabelTable g_IoLabels;

RunIoOptions g_IoOptionsWork;
int g_IoOptionsListVariant = 0;

int g_ServiceFile = 0;
int g_ServiceRestricted = 1;
int g_InterfaceType = 1;
