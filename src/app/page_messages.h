#pragma once
// Messages the main window sends to the current page for a pressed side-panel button.

inline constexpr int WM_PAGE_READ = 0x8077;
inline constexpr int WM_PAGE_SEND = 0x8078;
inline constexpr int WM_PAGE_STORE = 0x8079;
inline constexpr int WM_PAGE_DEFAULTS = 0x807A;
inline constexpr int WM_PAGE_OPEN_ETS = 0x807B;
inline constexpr int WM_PAGE_SAVE_ETS = 0x807C;

// Side-panel controls of the main window.
inline constexpr int IDC_OPEN_ETS = 1348;
inline constexpr int IDC_SAVE_ETS = 1349;
inline constexpr int IDC_DEFAULTS = 1381;
inline constexpr int IDC_READ = 1345;
inline constexpr int IDC_SEND = 1346;
inline constexpr int IDC_STORE = 1347;
