#pragma once
// Control ids of the main window. The worker writes some of these controls (positions,
// status word, "Encoder" box), so they live apart from the window's class.

enum MainControl : int {
    IDC_TREE = 1000,
    IDC_STOP = 1030,
    IDC_CLOSE = 1032,
    IDC_HELP = 57670,
    IDC_JOYSTICK = 1392,
    IDC_ENCODER = 1078,
    IDC_CONNECTION_LINE = 1062,
    IDC_POS_X = 1057,
    IDC_POS_Y = 1058,
    IDC_POS_Z = 1059,
    IDC_POS_A = 1060,
    IDC_STATUS_WORD = 1061,
    IDC_POSITION_LABEL = 1512,
    IDC_STATUS_LABEL = 1081,
    IDC_MESSAGE_LINE = 1063,
    IDC_LAMP = 1072,
    IDC_AXIS_STATE_LABEL = 1510,
    IDC_AXIS_STATE_X = 1511,
    IDC_AXIS_STATE_Y = 1513,
    IDC_AXIS_STATE_Z = 1514,
    IDC_AXIS_STATE_A = 1515,
    IDC_LIMIT_X = 1516,
    IDC_LIMIT_Y = 1519,
    IDC_LIMIT_Z = 1520,
    IDC_LIMIT_A = 1521,
    IDC_TC_X = 1518,
    IDC_TC_Y = 1522,
    IDC_TC_Z = 1523,
    IDC_TC_A = 1524,
    IDC_POS_MARK_X = 1759,
    IDC_POS_MARK_Y = 1760,
    IDC_POS_MARK_Z = 1761,
    IDC_POS_MARK_A = 1762,
    IDC_AXIS_FRAME = 1908,
    // The side-panel buttons.
    IDC_READ = 1345,
    IDC_SEND = 1346,
    IDC_STORE = 1347,
    IDC_OPEN_ETS = 1348,
    IDC_SAVE_ETS = 1349,
    IDC_DEFAULTS = 1381,
};

// Passed as the side-panel mask: reset the panel to no buttons and no position display.
inline constexpr int kSidePanelReset = static_cast<int>(0xAAAA5555u);

// The four controls of each per-axis row, X to A.
inline constexpr int kPositionIds[4] = {IDC_POS_X, IDC_POS_Y, IDC_POS_Z, IDC_POS_A};
inline constexpr int kAxisStateIds[4] = {IDC_AXIS_STATE_X, IDC_AXIS_STATE_Y, IDC_AXIS_STATE_Z,
                                         IDC_AXIS_STATE_A};
inline constexpr int kLimitBarIds[4] = {IDC_LIMIT_X, IDC_LIMIT_Y, IDC_LIMIT_Z, IDC_LIMIT_A};
inline constexpr int kTcMarkIds[4] = {IDC_TC_X, IDC_TC_Y, IDC_TC_Z, IDC_TC_A};
inline constexpr int kPosMarkIds[4] = {IDC_POS_MARK_X, IDC_POS_MARK_Y, IDC_POS_MARK_Z, IDC_POS_MARK_A};
