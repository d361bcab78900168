#pragma once
// The application messages exchanged between the worker thread and the windows.
// Requests go to the worker's thread queue; notifications go to a window. A message
// carries a 32-bit wParam and lParam; where no parameter is named both are 0.
// Axes run from 0 (X) to 3 (A); an axis mask has bit 0 for X to bit 3 for A.
#include <cstdint>

using WorkerMsgId = std::uint32_t;

// The worker takes ids of this range as requests; others are not tasks.
inline constexpr WorkerMsgId kTaskRangeFirst = 0x8000;
inline constexpr WorkerMsgId kTaskRangeLast = 0xBFFF;

// ---- Requests to the worker --------------------------------------------------------------
// wParam axis mask (bit 0 X, bit 1 Y).
inline constexpr WorkerMsgId WM_TASK_MOVE_TO_CENTER = 0x8002;
// wParam 0 identity part, 1 live values.
inline constexpr WorkerMsgId WM_TASK_READ_INFO = 0x8003;
inline constexpr WorkerMsgId WM_TASK_READ_POSITIONS = 0x8004;
inline constexpr WorkerMsgId WM_TASK_READ_STATUS = 0x8005;
// wParam 0 reports to the Manual Move page, 1 to the Info page.
inline constexpr WorkerMsgId WM_TASK_READ_SWITCHES = 0x8006;
inline constexpr WorkerMsgId WM_TASK_READ_JOYSTICK = 0x8007;
// Understood by the worker although no part of the program posts them.
inline constexpr WorkerMsgId WM_TASK_ABORT = 0x8008;
inline constexpr WorkerMsgId WM_TASK_STOP_AXES = 0x8009;
// wParam 1 on, 0 off.
inline constexpr WorkerMsgId WM_TASK_JOYSTICK = 0x800A;
inline constexpr WorkerMsgId WM_TASK_POLL_AUTO_STATUS = 0x800C;
inline constexpr WorkerMsgId WM_TASK_RUN_MEANDER = 0x800D;
inline constexpr WorkerMsgId WM_TASK_RUN_POSLIST = 0x800E;
// wParam axis mask.
inline constexpr WorkerMsgId WM_TASK_CALIBRATE = 0x800F;
inline constexpr WorkerMsgId WM_TASK_RANGE_MEASURE = 0x8010;
// The task masks are in the Cal Learn window's settings.
inline constexpr WorkerMsgId WM_TASK_CAL_LEARN = 0x8011;
// lParam kEncoderInfoReadKinds while the monitor wants the encoder kinds read first.
inline constexpr WorkerMsgId WM_TASK_READ_ENCODER_INFO = 0x8012;
inline constexpr std::int32_t kEncoderInfoReadKinds = 99;
inline constexpr WorkerMsgId WM_TASK_READ_ENCODER_NOISE = 0x8013;
// wParam a request flag of the input-device info page.
inline constexpr WorkerMsgId WM_TASK_READ_HDI_ANALOG = 0x8015;
inline constexpr WorkerMsgId WM_TASK_READ_HDI_DIGITAL = 0x8016;
// wParam the terminal's protocol list top index.
inline constexpr WorkerMsgId WM_TASK_SERVICE_PRINT = 0x8017;
// wParam time-out in ms (the terminal page passes 10).
inline constexpr WorkerMsgId WM_TASK_READ_TERMINAL = 0x8018;
// wParam mode and assign-INI flag, lParam reset-user-data flag.
inline constexpr WorkerMsgId WM_TASK_FIRMWARE_UPDATE = 0x8019;
inline constexpr WorkerMsgId WM_TASK_MULTI_FIRMWARE_UPDATE = 0x801A;
// wParam signal index (plus kScopeDistanceMode), lParam milliseconds per sample.
inline constexpr WorkerMsgId WM_TASK_SCOPE = 0x801B;
inline constexpr std::int32_t kScopeDistanceMode = 0x8000;
// lParam 1: read the module positions too.
inline constexpr WorkerMsgId WM_TASK_OVRA_STATUS = 0x801C;
inline constexpr WorkerMsgId WM_TASK_OVRA_POSITIONS = 0x801D;
// wParam -1 X and then Y, else the axis (0 X, 1 Y).
inline constexpr WorkerMsgId WM_TASK_PITCH_COMP = 0x801E;
// wParam axis, lParam step mask.
inline constexpr WorkerMsgId WM_TASK_CORR_CALIBRATE = 0x801F;
// wParam axis, lParam -1 previous point, +1 next point.
inline constexpr WorkerMsgId WM_TASK_CORR_STEP = 0x8020;
// wParam axis.
inline constexpr WorkerMsgId WM_TASK_CORR_SET_POINT = 0x8021;
inline constexpr WorkerMsgId WM_TASK_EXIT = 0x8022;
inline constexpr WorkerMsgId WM_TASK_CHECK_SERIAL = 0x808B;

// ---- Notifications to windows --------------------------------------------------------------
// wParam switch bits: for axis i bit i, bit 4+i and bit 8+i.
inline constexpr WorkerMsgId WM_SWITCH_STATE = 0x8056;
// Encoder monitor, wParam axis, lParam the value read.
inline constexpr WorkerMsgId WM_ENC_REF_STATUS = 0x8057;
inline constexpr WorkerMsgId WM_ENC_NAS_STATUS = 0x8058;
// lParam the axis's character of the "?encerr" reply ('0' no error).
inline constexpr WorkerMsgId WM_ENC_ERROR = 0x8059;
inline constexpr WorkerMsgId WM_ENC_HW_COUNTER = 0x805A;
inline constexpr WorkerMsgId WM_ENC_AMPLITUDE = 0x805B;
inline constexpr WorkerMsgId WM_ENC_SIN = 0x805C;
inline constexpr WorkerMsgId WM_ENC_COS = 0x805D;
inline constexpr WorkerMsgId WM_ENC_OFFSET_SIN = 0x805E;
inline constexpr WorkerMsgId WM_ENC_OFFSET_COS = 0x805F;
// lParam the ratio times 1000.
inline constexpr WorkerMsgId WM_ENC_SINCOS_RATIO = 0x8060;
inline constexpr WorkerMsgId WM_ENC_NOISE = 0x8061;
// wParam axis-state word, lParam limit word.
inline constexpr WorkerMsgId WM_AXIS_STATE = 0x8062;
// wParam position-mark bits.
inline constexpr WorkerMsgId WM_POS_MARKS = 0x8063;
// wParam key bits.
inline constexpr WorkerMsgId WM_HDI_KEYS = 0x8064;
inline constexpr std::int32_t kHdiKeyF1 = 0x1;
inline constexpr std::int32_t kHdiKeyF2 = 0x10;
inline constexpr std::int32_t kHdiKeyF3 = 0x100;
inline constexpr std::int32_t kHdiKeyF4 = 0x1000;
// wParam X step in the low 16 bits, Y step in the high 16 bits; kMeanderEnd at the end.
inline constexpr WorkerMsgId WM_MEANDER_PROGRESS = 0x8065;
inline constexpr std::int32_t kMeanderEnd = -1;
// wParam device id, lParam display flags or kHdiNoDevice.
inline constexpr WorkerMsgId WM_HDI_DEVICE = 0x8066;
inline constexpr std::int32_t kHdiNoDevice = 0xA5A5;
// Input-device info page: wParam first value, lParam second value.
inline constexpr WorkerMsgId WM_HDI_JOY1 = 0x8067;
inline constexpr WorkerMsgId WM_HDI_JOY2 = 0x8068;
inline constexpr WorkerMsgId WM_HDI_JOY1_OFFSET = 0x8069;
inline constexpr WorkerMsgId WM_HDI_JOY2_OFFSET = 0x806A;
inline constexpr WorkerMsgId WM_HDI_PAIR_C36 = 0x806B;
inline constexpr WorkerMsgId WM_HDI_PAIR_C37 = 0x806C;
inline constexpr WorkerMsgId WM_HDI_KEY_VOLTAGE = 0x806D;
inline constexpr WorkerMsgId WM_HDI_AMPLITUDE = 0x806E;
// wParam kScopeFinished, or 0 and 1 for data updates.
inline constexpr WorkerMsgId WM_SCOPE_DATA = 0x806F;
inline constexpr std::int32_t kScopeFinished = 2;
// wParam number of samples, lParam start tick.
inline constexpr WorkerMsgId WM_SCOPE_PROGRESS = 0x8070;
inline constexpr WorkerMsgId WM_OPEN_CAL_LEARN = 0x8071;
// wParam 0 or 1 which value, kCalEncoderFault, else an error code; lParam the value.
inline constexpr WorkerMsgId WM_CAL_PROGRESS = 0x8072;
inline constexpr std::int32_t kCalEncoderFault = 999;
inline constexpr WorkerMsgId WM_RM_DONE = 0x8073;
inline constexpr WorkerMsgId WM_CONNECT_REQUEST = 0x8074;
// wParam 32-bit module status word.
inline constexpr WorkerMsgId WM_OVRA_STATUS = 0x8075;
inline constexpr WorkerMsgId WM_OVRA_POSITIONS = 0x8076;
// wParam 0 end, 1 moving, 2 waiting for a key, 3 arrived.
inline constexpr WorkerMsgId WM_POSLIST_STATE = 0x807D;
// wParam axis or kCalLearnJob; lParam direction, a step result, kCalLearnJob (finished)
// or kCalLearnAborted. Sent (the worker waits) for a learned axis and direction.
inline constexpr WorkerMsgId WM_CALLRN_PROGRESS = 0x8084;
inline constexpr std::int32_t kCalLearnJob = 100;
inline constexpr std::int32_t kCalLearnAborted = 99;
// wParam 0 done, -1 failed, -2 aborted; lParam axis (0 X, 1 Y).
inline constexpr WorkerMsgId WM_PITCHCOMP_DONE = 0x8085;
// wParam 0 done, -1 failed, -2 aborted.
inline constexpr WorkerMsgId WM_CORR_CALIBRATED = 0x8086;
// wParam 0 done, -1 failed; lParam the request's direction.
inline constexpr WorkerMsgId WM_CORR_STEPPED = 0x8087;
// wParam 0 done, 1 reading the position failed, 3 too far off; lParam the request's lParam.
inline constexpr WorkerMsgId WM_CORR_POINT_SET = 0x8088;
// Sent by the function-key action.
inline constexpr WorkerMsgId WM_POSLIST_INSERT_POS = 0x8089;
// Sent by the worker's Cal Learn job.
inline constexpr WorkerMsgId WM_CALLRN_STORE = 0x808A;
inline constexpr WorkerMsgId WM_CTRL_CHANGED = 0x808C;
