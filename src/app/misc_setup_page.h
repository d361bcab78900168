#pragma once
// The Program Settings page: language and colours, the position-list file format, the
// encoder monitor's oscilloscope, the protocol window, the Esc key, the controller-change
// check and the axis limits that only go into INI files.
#include "app/page_base.h"

enum MiscSetupControl : int {
    IDC_MISC_FRAME = 1098,
    IDC_MISC_DISPLAY_FRAME = 1218,
    IDC_MISC_LANGUAGE_LABEL = 1219,
    IDC_MISC_LANGUAGE = 1217,
    IDC_MISC_COLOR_LABEL = 1221,
    IDC_MISC_COLOR = 1220,
    IDC_MISC_LIST_FRAME = 1234,
    IDC_MISC_CSV_LABEL = 1232,
    IDC_MISC_CSV = 1231,
    IDC_MISC_TIME_STAMP = 1915,
    IDC_MISC_COMMAND_FRAME = 1929,
    IDC_MISC_KEEP_SENT = 1911,
    IDC_MISC_IGNORE_INI = 1910,
    IDC_MISC_ENCODER_FRAME = 1223,
    IDC_MISC_OSC_DATA_LABEL = 1229,
    IDC_MISC_OSC_DATA = 1228,
    IDC_MISC_OSC_COLOR_LABEL = 1226,
    IDC_MISC_OSC_COLOR = 1224,
    IDC_MISC_OSC_DELAY_LABEL = 1233,
    IDC_MISC_OSC_DELAY = 1230,
    IDC_MISC_FAST_DELAY_LABEL = 1225,
    IDC_MISC_FAST_DELAY = 1227,
    IDC_MISC_REF_MARK = 1909,
    IDC_MISC_KEYS_FRAME = 1236,
    IDC_MISC_ESC_LABEL = 1240,
    IDC_MISC_ESC_MODE = 1238,
    IDC_MISC_DETECT_LABEL = 2354,
    IDC_MISC_DETECT = 2353,
    IDC_MISC_LEFT_HAND = 1916,
    IDC_MISC_OLD_COM = 1912,
    IDC_MISC_ABORT_MOVE = 1914,
    IDC_MISC_PROTOCOL_FRAME = 1932,
    IDC_MISC_CLEAR_PROT = 1913,
    IDC_MISC_PROT_MODE_LABEL = 1239,
    IDC_MISC_PROT_MODE = 1235,
    IDC_MISC_LIMITS_FRAME = 1222,
    IDC_MISC_VMAX_LABEL = 1414,
    IDC_MISC_VMAX_X = 1415,       // to 1418 (A)
    IDC_MISC_VMAX_UNIT_X = 1409,  // to 1412 (A)
    IDC_MISC_AMAX_LABEL = 1413,
    IDC_MISC_AMAX_X = 1419,  // to 1422 (A)
};

class CDialogMiscSetup : public PageBase {
  public:
    CDialogMiscSetup();

    // Fills every control from the settings, in the current language.
    void ShowSettings();
    // The controls back into the settings (the two boxes whose clicks store them excepted).
    void StoreSettings();

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;

  private:
    void ConnectNotifications();
    void FillTextList(int id, int first, int count, int selected);
    void SelectInterval(int id, int value);
    void OnLanguageChosen();
    void OnColorChosen();
    void StoreProtocolMode();
    void StoreEscKeyMode();
};

extern CDialogMiscSetup g_DialogMiscSetup;
