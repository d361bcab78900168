#pragma once
// What the settings-file reader and writer need from the rest of the program:
// state owned by other parts and the few places where reading a file touches a
// page. The main window fills these; the defaults describe a program that is
// not connected, runs no batch action and has no pages, and take the default
// answer of every question.
#include <functional>
#include <string>

struct IniHooks {
    // g_Connected and g_PortName's rival: is a controller connected now?
    std::function<bool()> connected;
    // g_BatchAction: non-zero while the program runs a batch action.
    std::function<int()> batchAction;
    // Asks the "COM Port Change" question (Yes/No, exclamation); true for Yes,
    // which keeps the connected port. Default: Yes.
    std::function<bool(const std::string& caption, const std::string& text)> askComPortChange;
    // CDialogConnect::SetCaptions, when the Connect page exists.
    std::function<void()> refreshConnectCaptions;
    // Repaint of the main window after UseColor changed.
    std::function<void()> repaintMainWindow;
    // CDialog5::LoadPositionListFile, when the position list page exists.
    std::function<void(const std::string& path)> reloadPositionList;
    // Identity of the connected controller for the writer (g_SerialNumber,
    // g_ControllerType, g_FirmwareVersion).
    std::function<std::string()> serialNumber;
    std::function<unsigned()> controllerType;
    std::function<double()> firmwareVersion;
    // g_CapEtsWheel: the controller keeps wheel data in its stage memories (the .ets
    // writer adds its section then).
    std::function<bool()> etsWheelData;
};

extern IniHooks g_IniHooks;

// The page hooks are called only on the GUI thread; a reader running on the
// worker (firmware update) leaves the pages alone.
bool IniOnGuiThread();
