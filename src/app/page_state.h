#pragma once
// Process-wide state of the page protocol: which page is shown, its context, the side
// panel and the cells the worker compares its read-outs with.
#include <atomic>
#include <string>

class PageBase;

extern PageBase* g_CurrentPage;  // null between hiding one page and showing the next
extern int g_CurrentAxis;        // axis of the axis pages, 0..3
extern int g_CurrentFKey;        // F-key of the F-key page, 2..12

// What the polling timer reads for the current page (0 nothing, 1..4 read-out sets).
extern std::atomic<int> g_PollState;
extern std::atomic<int> g_PollTick;
extern std::atomic<int> g_TimerPosting;  // set while the polling timer posts its requests

extern int g_SidePanelMask;               // last applied mask, -1 after a page switch
extern std::atomic<int> g_SidePanelType;  // last applied display type, -1 after a page switch
extern std::atomic<int> g_DisplayType;
extern std::atomic<int> g_AxisStateShown;

// The worker reports a read-out only when it differs from these; the sentinel makes
// the next read-out report again.
inline constexpr unsigned kReportSentinel = 0xAA88FFFF;
extern std::atomic<unsigned> g_LastStatusWord;
extern std::atomic<unsigned> g_LastLimitWord;
extern std::atomic<unsigned> g_LastExtraWord;
extern std::atomic<unsigned> g_LastPosMarks;
extern std::atomic<unsigned> g_LastEncoderBoxShow;

// Rebuild and selection bookkeeping of the page tree.
extern int g_TreeBuilding;
extern int g_SelChangeNotified;
extern int g_TitleEtsSlot;  // slot of the selected ETS node, -1 for other nodes
extern int g_InitDone;
// The manual's page of the selected node, as the help command last looked it up.
extern int g_HelpPage;

// Unlock keys of the tree; once set they stay for the run.
extern int g_ShowFirmwarePage;
extern int g_ShowScopePage;
extern int g_ShowCorrectionPage;

// Name of the loader or scanner accessory shown by its tree node.
extern std::string g_LoaderName;

// The values above as at start (the unlock keys and the loader name included).
void ResetPageState();
