#pragma once
// The program's own pictures, drawn once on first use and kept: connection lamps,
// axis-state icons, limit bars, "TC" marks, position marks, STOP, the joystick switch,
// the splash picture and the program icon. Looked up by their resource numbers.
#include <QIcon>
#include <QPixmap>

// The picture with that number; a null pixmap for an unknown number.
QPixmap Picture(int id);

// A page adds the pictures it draws in its own files under their resource numbers. Register
// before the first Picture(id) of that number: from the page's OnInitDialog, or from a
// registrar object in a source file the program links anyway (the page's own .cpp; a file
// holding nothing but registrars may be left out of the link).
using PictureDraw = QPixmap (*)();
void RegisterPicture(int id, PictureDraw draw);

QIcon ProgramIcon();
// The program icon drawn size by size pixels (the window's is 32; the desktop's icon
// theme takes it in several sizes).
QPixmap ProgramIconPicture(int size);

// Picture numbers used by the main window.
enum PictureId : int {
    kPicProgramIcon = 128,
    kPicStop = 168,
    kPicLampOff = 195,
    kPicLampConnecting = 196,
    kPicLampOffline = 197,
    kPicLampConnected = 234,
    kPicJoystickOff = 229,
    kPicJoystickOn = 230,
    kPicAxisDisabled = 246,
    kPicAxisBlank = 311,
    kPicLimitNone = 300,
    kPicPosMarkNone = 304,
    kPicTcOnly = 419,
    kPicTcBoth = 420,
    kPicSplash = 249,
    // The LEDs of the monitor pages.
    kPicLedRed = 181,     // changed or error
    kPicLedOff = 183,     // grey
    kPicLedOn = 184,      // green
    kPicLedYellow = 235,  // changed once
};
