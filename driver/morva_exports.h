#pragma once
// The C interface of the controller driver library Morva_DLL.so. The library defines
// these functions; the program binds them by name and takes their types from here.
//
// Every export returns 0 on success, a controller error number (1 to 3999) or a
// driver code (4001 to 4010, below). Every export except the two driver-id exports
// takes the driver id from TVQ_CreateVRXID as its first argument. Axis numbers run
// from 1 (X) to 4 (A); axis masks use bit 0 for X to bit 3 for A; four-axis
// operations take or return X, Y, Z, A in this order.
#include "morva_export_list.h"

#if defined(MORVA_BUILDING_DRIVER)
#define MORVA_EXPORT __attribute__((visibility("default")))
#else
#define MORVA_EXPORT
#endif

// Driver result codes.
#define MORVA_OK 0
#define MORVA_ERR_DRIVER 4001
#define MORVA_ERR_RANGE 4002  // port number or address out of range
#define MORVA_ERR_COMM 4004   // communication failed, e.g. the connection dropped
#define MORVA_ERR_OPEN 4005   // the port or address could not be opened
#define MORVA_ERR_NOT_CONNECTED 4006
#define MORVA_ERR_TIMEOUT 4007
#define MORVA_ERR_SEND 4008
#define MORVA_ERR_ABORTED 4009  // ended by TVQ_SetAbortFlag
#define MORVA_ERR_UNSUPPORTED 4010

// How long the library waits for the reply to a question of its own (the typed exports,
// the status reads of a waited move): a caller that asks through TVQ_SendString waits as
// long for a reply that belongs with theirs.
#define MORVA_QUERY_TIMEOUT_MS 500

#ifdef __cplusplus
extern "C" {
#endif

// Driver id and connection services.
MORVA_EXPORT int TVQ_CreateVRXID(int* id);
MORVA_EXPORT int TVQ_FreeVRXID(int id);
// Interface types: 1 and 2 serial, 6 IPv4, 5 boot loader (no check that a controller
// answers), 101 and 100 around a macro upload on an open connection. The protocol level
// is 0 (off), 1 to 3, plus 10 for dark colours.
MORVA_EXPORT int TVQ_ConnectSimple(int id, int type, const char* port, int baud, int protocolLevel);
MORVA_EXPORT int TVQ_Disconnect(int id);
MORVA_EXPORT int TVQ_GetDLLVersionString(int id, char* buffer, int size);
MORVA_EXPORT int TVQ_SetShowProt(int id, int level);
MORVA_EXPORT int TVQ_ClearProtocolWindow(int id);
MORVA_EXPORT int TVQ_SetLanguage(int id, const char* language);
MORVA_EXPORT int TVQ_SetDllNumOfAxes(int id, int axisCount);
MORVA_EXPORT int TVQ_FlushBuffer(int id, int unused);
MORVA_EXPORT int TVQ_SetAbortFlag(int id);
MORVA_EXPORT int TVQ_GetError(int id, int* error);
// Sends command (nothing when null or empty) and, with read 1, waits up to timeoutMs for
// one reply line, copied without its CR into reply (at most size bytes with the NUL).
MORVA_EXPORT int TVQ_SendString(int id, const char* command, char* reply, int size, int read, int timeoutMs);

// Moves and motion control.
MORVA_EXPORT int TVQ_MoveAbs(int id, double x, double y, double z, double a, int wait);
MORVA_EXPORT int TVQ_MoveRel(int id, double dx, double dy, double dz, double da, int wait);
MORVA_EXPORT int TVQ_MoveEx(int id, double x, double y, double z, double a, int relative, int wait,
                            int axisCount);
MORVA_EXPORT int TVQ_MoveAbsSingleAxis(int id, int axis, double position, int wait);
MORVA_EXPORT int TVQ_MoveRelSingleAxis(int id, int axis, double distance, int wait);
MORVA_EXPORT int TVQ_SetDistance(int id, double dx, double dy, double dz, double da);
MORVA_EXPORT int TVQ_MoveRelShort(int id);
MORVA_EXPORT int TVQ_SetPos(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_CalibrateEx(int id, int axisMask);
MORVA_EXPORT int TVQ_RMeasureEx(int id, int axisMask);
MORVA_EXPORT int TVQ_StopAxes(int id);
MORVA_EXPORT int TVQ_SetVel(int id, double vx, double vy, double vz, double va);
MORVA_EXPORT int TVQ_SetVelSingleAxis(int id, int axis, double velocity);
MORVA_EXPORT int TVQ_SetAccelSingleAxis(int id, int axis, double acceleration);
MORVA_EXPORT int TVQ_SetDigJoySpeed(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_GetDigJoySpeed(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_SetJoystickOn(int id, int p1, int p2);
MORVA_EXPORT int TVQ_SetJoystickOff(int id);
MORVA_EXPORT int TVQ_SetAutoStatus(int id, int mode);
// With a null pointer only takes in the pending automatic status lines.
MORVA_EXPORT int TVQ_GetAutoStatus(int id, int* mode);
MORVA_EXPORT int TVQ_SetPowerAmplifier(int id, int on);
MORVA_EXPORT int TVQ_GetPowerAmplifier(int id, int* on);

// Read-outs.
MORVA_EXPORT int TVQ_GetPos(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_GetPosEx(int id, double* x, double* y, double* z, double* a, int encoder);
MORVA_EXPORT int TVQ_GetPosSingleAxis(int id, int axis, double* position);
MORVA_EXPORT int TVQ_GetStatus(int id, char* buffer, int size);
MORVA_EXPORT int TVQ_GetStatusLimit(int id, char* buffer, int size);
MORVA_EXPORT int TVQ_GetSwitches(int id, int* bits);
MORVA_EXPORT int TVQ_GetJoystick(int id, int* on, int* value, int* p1, int* p2);
MORVA_EXPORT int TVQ_GetEncoderMask(int id, int* mask);
MORVA_EXPORT int TVQ_GetEncoderPosition(int id, int* mode);
MORVA_EXPORT int TVQ_GetAnalogInput(int id, int channel, int* value);
MORVA_EXPORT int TVQ_GetSnapshotCount(int id, int* count);
MORVA_EXPORT int TVQ_GetSnapshotPosArray(int id, int index, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_GetDimensions(int id, int* x, int* y, int* z, int* a);
MORVA_EXPORT int TVQ_SetDimensions(int id, int x, int y, int z, int a);
MORVA_EXPORT int TVQ_SetLimit(int id, int axis, double lower, double upper);
MORVA_EXPORT int TVQ_GetLimit(int id, int axis, double* lower, double* upper);

// Trigger output.
MORVA_EXPORT int TVQ_SetTrigger(int id, int on);
MORVA_EXPORT int TVQ_GetTrigger(int id, int* on);
MORVA_EXPORT int TVQ_SetTrigCount(int id, int count);
MORVA_EXPORT int TVQ_GetTrigCount(int id, int* count);
MORVA_EXPORT int TVQ_GetTriggerPar(int id, int* axis, int* mode, int* signal, double* distance);

// Parameters: four doubles, X to A.
MORVA_EXPORT int TVQ_SetPitch(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_GetPitch(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_SetGear(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_GetGear(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_SetMotorCurrent(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_GetMotorCurrent(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_SetReduction(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_GetReduction(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_SetTargetWindow(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_SetCalibOffset(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_GetCalibOffset(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_SetRMOffset(int id, double x, double y, double z, double a);
MORVA_EXPORT int TVQ_GetRMOffset(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_GetVel(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_GetEncoderPeriod(int id, double* x, double* y, double* z, double* a);
MORVA_EXPORT int TVQ_GetControllerSteps(int id, double* x, double* y, double* z, double* a);

// Parameters: four ints, X to A.
MORVA_EXPORT int TVQ_SetAxisDirection(int id, int x, int y, int z, int a);
MORVA_EXPORT int TVQ_GetAxisDirection(int id, int* x, int* y, int* z, int* a);
MORVA_EXPORT int TVQ_SetCurrentDelay(int id, int x, int y, int z, int a);
MORVA_EXPORT int TVQ_GetCurrentDelay(int id, int* x, int* y, int* z, int* a);
MORVA_EXPORT int TVQ_SetJoystickDir(int id, int x, int y, int z, int a);
MORVA_EXPORT int TVQ_GetJoystickDir(int id, int* x, int* y, int* z, int* a);
MORVA_EXPORT int TVQ_SetController(int id, int x, int y, int z, int a);
MORVA_EXPORT int TVQ_GetController(int id, int* x, int* y, int* z, int* a);
MORVA_EXPORT int TVQ_SetEncoderRefSignal(int id, int x, int y, int z, int a);
MORVA_EXPORT int TVQ_GetEncoderRefSignal(int id, int* x, int* y, int* z, int* a);

// Parameters: one int.
MORVA_EXPORT int TVQ_SetDelay(int id, int value);
MORVA_EXPORT int TVQ_GetDelay(int id, int* value);
MORVA_EXPORT int TVQ_SetCalibBackSpeed(int id, int value);
MORVA_EXPORT int TVQ_GetCalibBackSpeed(int id, int* value);
MORVA_EXPORT int TVQ_SetRefSpeed(int id, int value);
MORVA_EXPORT int TVQ_GetRefSpeed(int id, int* value);
MORVA_EXPORT int TVQ_SetControllerCall(int id, int value);
MORVA_EXPORT int TVQ_GetControllerCall(int id, int* value);
MORVA_EXPORT int TVQ_SetControllerTWDelay(int id, int value);
MORVA_EXPORT int TVQ_GetControllerTWDelay(int id, int* value);
MORVA_EXPORT int TVQ_SetControllerTimeout(int id, int value);
MORVA_EXPORT int TVQ_GetControllerTimeout(int id, int* value);
MORVA_EXPORT int TVQ_SetEncoderActive(int id, int mask);
MORVA_EXPORT int TVQ_GetEncoderActive(int id, int* mask);
MORVA_EXPORT int TVQ_SetJoystickWindow(int id, int value);
MORVA_EXPORT int TVQ_GetJoystickWindow(int id, int* value);
MORVA_EXPORT int TVQ_JoyChangeAxis(int id, int value);
MORVA_EXPORT int TVQ_GetJoyChangeAxis(int id, int* value);

// Parameters: per axis.
MORVA_EXPORT int TVQ_SetLimitControl(int id, int axis, int value);
MORVA_EXPORT int TVQ_GetLimitControl(int id, int axis, int* value);
MORVA_EXPORT int TVQ_GetKDWJoyspeed(int id, int index, double* speed);

// The protocol window belongs to the program: the driver hands it, through a sink the
// program registers, what a window of the driver would show. The sink is called on the
// thread of the driver call in progress and must return at once (queue and hand over);
// it must not call the driver. A null sink ends the hand-over; it returns only after a
// call of the old sink in progress has ended.
//   MORVA_PROTOCOL_SHOW      value = the level of TVQ_SetShowProt or TVQ_ConnectSimple
//                            (0 hide, 1 to 3 show, plus 10 in dark colours)
//   MORVA_PROTOCOL_LINE      text = one line as the window shows it
//   MORVA_PROTOCOL_CLEAR     TVQ_ClearProtocolWindow
//   MORVA_PROTOCOL_LANGUAGE  text = the language of TVQ_SetLanguage
#define MORVA_PROTOCOL_SHOW 0
#define MORVA_PROTOCOL_LINE 1
#define MORVA_PROTOCOL_CLEAR 2
#define MORVA_PROTOCOL_LANGUAGE 3
typedef void (*MorvaProtocolSink)(void* context, int kind, int value, const char* text);
MORVA_EXPORT int TVQ_SetProtocolSink(int id, MorvaProtocolSink sink, void* context);

// The state of the driver id's link: MORVA_LINK_CLOSED (no connection), MORVA_LINK_UP or
// MORVA_LINK_LOST. A link is lost when the peer closed it or sending failed, and, over a
// serial line and TCP alike, when three questions or more in a row waited in vain for
// their replies without a single byte arriving for at least 3.5 s; it stays lost, every
// call ending at once, until TVQ_Disconnect or the next connect. Asks the controller
// nothing.
#define MORVA_LINK_CLOSED 0
#define MORVA_LINK_UP 1
#define MORVA_LINK_LOST 2
MORVA_EXPORT int TVQ_GetLinkState(int id, int* state);

// The caller found the reply line it took no answer to its question: a line the controller
// sent unasked came in front of it, or the controller answered something else. The answer
// may still be on its way, so the session counts as out of step: the next command first
// resynchronises, and that answer reaches no one. Asks the controller nothing; 4006 when
// not connected.
MORVA_EXPORT int TVQ_SetOutOfStep(int id);

// A line the controller sent, read without sending anything. MORVA_LINE_STATUS: the
// oldest end-of-move status line ("@@@@.", which no question ever takes for its reply), the
// end of a move a caller waits for; the other lines stay for the questions. MORVA_LINE_ANY:
// the oldest line, whatever it is (a terminal that shows every line as it came). Waits up
// to timeoutMs for one (0: only what has arrived) and copies it without its CR into line
// (at most size bytes with the NUL): 0; 4007 when none came (line empty); 4002 for another
// kind; 4004, 4006, 4009. A wait in vain neither puts the session out of step nor counts
// toward a lost link.
#define MORVA_LINE_STATUS 1
#define MORVA_LINE_ANY 2
MORVA_EXPORT int TVQ_ReceiveLine(int id, int kind, char* line, int size, int timeoutMs);

// How many lines the controller sent unasked the driver has dropped before questions since
// the driver id was created, those that have arrived while no reply is owed dropped first
// (end-of-move status lines are kept for the calls that wait for them and not counted).
// Such a line that came after a reply was taken shows that the reply may have been no
// answer: a transfer compares the count at its start and its end. Asks the controller
// nothing; 4006 when not connected.
MORVA_EXPORT int TVQ_GetUnaskedCount(int id, int* count);

// The newest line the driver dropped as unasked, and the question whose reply was taken
// last before it came (its last line, without the CR): what a transfer names when its
// count of unasked lines grew. Each is copied into its buffer (at most its size with the
// NUL; a null buffer is skipped), both empty before the first such line. Asks the
// controller nothing; 4006 when not connected.
MORVA_EXPORT int TVQ_GetLastUnasked(int id, char* question, int questionSize, char* line, int lineSize);

// Exports the program binds but never calls: they take the driver id alone and
// return MORVA_ERR_UNSUPPORTED.
#define MORVA_DECLARE_UNSUPPORTED(name) MORVA_EXPORT int name(int id);
MORVA_UNSUPPORTED_EXPORTS(MORVA_DECLARE_UNSUPPORTED)
#undef MORVA_DECLARE_UNSUPPORTED

#ifdef __cplusplus
}
#endif
