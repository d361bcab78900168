/*
 * Defines the shared page state with its start values and can put them back without a restart.
 * Values used by the polling side are atomics, while page, context and tree bookkeeping are plain
 * variables.
 */
#include "app/page_state.h"

PageBase* g_CurrentPage = nullptr;
int g_CurrentAxis = 0;
int g_CurrentFKey = 2;

std::atomic<int> g_PollState{0};
std::atomic<int> g_PollTick{0};
std::atomic<int> g_TimerPosting{0};

int g_SidePanelMask = -1;
std::atomic<int> g_SidePanelType{-1};
std::atomic<int> g_DisplayType{0};
std::atomic<int> g_AxisStateShown{0};

std::atomic<unsigned> g_LastStatusWord{kReportSentinel};
std::atomic<unsigned> g_LastLimitWord{kReportSentinel};
std::atomic<unsigned> g_LastExtraWord{kReportSentinel};
std::atomic<unsigned> g_LastPosMarks{kReportSentinel};
std::atomic<unsigned> g_LastEncoderBoxShow{kReportSentinel};

int g_TreeBuilding = 0;
int g_SelChangeNotified = 0;
int g_TitleEtsSlot = -1;
int g_HelpPage = 1;
int g_InitDone = 0;

int g_ShowFirmwarePage = 0;
int g_ShowScopePage = 0;
int g_ShowCorrectionPage = 0;

std::string g_LoaderName = "Pallora";

// Repeats the initial values by hand, so a changed start value must be changed in both places.
// Each atomic is stored separately; a thread reading meanwhile can see old and new values mixed.
void ResetPageState() {
    g_CurrentPage = nullptr;
    g_CurrentAxis = 0;
    g_CurrentFKey = 2;
    g_PollState = 0;
    g_PollTick = 0;
    g_TimerPosting = 0;
    g_SidePanelMask = -1;
    g_SidePanelType = -1;
    g_DisplayType = 0;
    g_AxisStateShown = 0;
    for (auto* word :
         {&g_LastStatusWord, &g_LastLimitWord, &g_LastExtraWord, &g_LastPosMarks, &g_LastEncoderBoxShow})
        *word = kReportSentinel;
    g_TreeBuilding = 0;
    g_SelChangeNotified = 0;
    g_TitleEtsSlot = -1;
    g_InitDone = 0;
    g_ShowFirmwarePage = g_ShowScopePage = g_ShowCorrectionPage = 0;
    g_LoaderName = "Pallora";
}
