#pragma once
// The 38 pages of the program: class, dialog template and place in the exit store pass.
#include <array>

struct PageTableEntry {
    int number;             // 1..38, the order in which the windows are created
    const char* className;  // the page class
    int templateId;         // its dialog template
    int storeOrder;         // place in the exit store pass, 0 = not called at exit
};

inline constexpr int kPageCount = 38;

inline constexpr std::array<PageTableEntry, kPageCount> kPageTable = {{
    {1, "CDialog1", 150, 0},
    {2, "CDialog2", 151, 11},
    {3, "CDialog3", 152, 0},
    {4, "CDialog4", 153, 12},
    {5, "CDialog5", 198, 13},
    {6, "CDialog6", 203, 0},
    {7, "CDialogInfo", 169, 0},
    {8, "CDialogConnect", 170, 0},
    {9, "CDialogAxisSetup", 199, 1},
    {10, "CDialogAxisSetup2", 296, 2},
    {11, "CEncoderSetup", 202, 5},
    {12, "CDialogAbsEncoder", 448, 6},
    {13, "CDialogClosedLoopSetup", 399, 7},
    {14, "CDialogIoSetup", 287, 8},
    {15, "CDialogIoCardSetup", 290, 9},
    {16, "CDialogIo2CardSetup", 307, 10},
    {17, "CHdiInfo", 270, 0},
    {18, "CHdiSetup", 239, 3},
    {19, "CHdiSetup2", 437, 4},
    {20, "CDialogMiscSetup", 213, 18},
    {21, "CDialogFKeysSetup", 223, 17},
    {22, "CDialogLoadSave", 205, 0},
    {23, "CEncoderInfo", 231, 14},
    {24, "CDialogEts", 237, 0},
    {25, "CDialogEts2", 271, 0},
    {26, "CDialogEts3", 425, 0},
    {27, "CDialogEts4", 439, 0},
    {28, "CDialogTriggerSetup", 250, 15},
    {29, "CDialogSnapshotSetup", 312, 16},
    {30, "CFirmwareUpdate", 268, 0},
    {31, "CDialogScope", 280, 19},
    {32, "CCorrDlg", 282, 20},
    {33, "CDialogPallora", 289, 21},
    {34, "CDialogEMV", 336, 22},
    {35, "CDialogOvra", 347, 23},
    {36, "CDialogOvraSetup", 348, 24},
    {37, "CDialogOvraIoSetup", 362, 25},
    {38, "CDialogCorrection", 398, 26},
}};

// The page a tree node shows: its number in the table, 0 for group nodes and node 53.
int NodePageNumber(int node);
