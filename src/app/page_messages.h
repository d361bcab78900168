#pragma once
// The page protocol of the main window: the messages it sends to the current page for a
// pressed side-panel button, the buttons and the position display a page asks for.
#include "app/main_window_ids.h"

inline constexpr int WM_PAGE_READ = 0x8077;
inline constexpr int WM_PAGE_SEND = 0x8078;
inline constexpr int WM_PAGE_STORE = 0x8079;
inline constexpr int WM_PAGE_DEFAULTS = 0x807A;
inline constexpr int WM_PAGE_OPEN_ETS = 0x807B;
inline constexpr int WM_PAGE_SAVE_ETS = 0x807C;

// The mask of CKelvaneDlg::SetSidePanel: the action buttons a page offers; with
// kPanelUncheckAll every button is released first.
enum SidePanelButton : int {
    kPanelRead = 0x1,
    kPanelSend = 0x2,
    kPanelStore = 0x4,
    kPanelDefaults = 0x8,
    kPanelUncheckAll = 0x100,
};

// The position display below the side-panel buttons.
enum PositionDisplay : int {
    kDisplayHidden = 0,
    kDisplayGreyed = 1,  // shown with neutral indicators
    kDisplayLive = 2,    // axis states, limit bars and position marks follow the controller
};
