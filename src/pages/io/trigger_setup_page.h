#pragma once
// The trigger page: the trigger output's mode, polarity and directions, reference axis,
// distance, pulse width, frequency, compensation, signal pins and precise-output options;
// the output switched on and off, a trigger forced by command and the event counter. The
// mode number in its edit is the one source of the mode: the radios and boxes show it, and
// a click composes a new number from them.
#include <cstddef>
#include <string>

#include "app/page_base.h"

namespace ui {
class Dialog;
}

enum TriggerSetupControl : int {
    IDC_TRIG_START_POSITION = 1022,  // function radios
    IDC_TRIG_HALF_DISTANCE = 1027,
    IDC_TRIG_PERIODIC = 1308,
    IDC_TRIG_FORCED = 1026,
    IDC_TRIG_POSITION_REACHED = 1307,
    IDC_TRIG_POSITION_LIST = 1028,  // never shown: modes 20 and 21 are typed
    IDC_TRIG_ACTIVE_HIGH = 1646,
    IDC_TRIG_ACTIVE_LOW = 1647,
    IDC_TRIG_POSITIVE = 1518,
    IDC_TRIG_NEGATIVE = 1519,
    IDC_TRIG_MODE = 1533,
    IDC_TRIG_MODE_INFO = 1531,
    IDC_TRIG_MODE_PICTURE = 1545,
    IDC_TRIG_POLARITY_PICTURE = 1548,
    IDC_TRIG_AXIS = 1520,
    IDC_TRIG_AXIS_CAPTION = 1539,
    IDC_TRIG_ENCODER = 1534,
    IDC_TRIG_ENCODER_CAPTION = 1554,
    IDC_TRIG_DISTANCE_CAPTION = 1524,
    IDC_TRIG_DISTANCE = 1525,
    IDC_TRIG_DISTANCE_UNIT = 1530,
    IDC_TRIG_WIDTH_CAPTION = 1526,
    IDC_TRIG_WIDTH = 1527,
    IDC_TRIG_WIDTH_UNIT = 1975,
    IDC_TRIG_FREQ_CAPTION = 1528,
    IDC_TRIG_FREQ = 1529,
    IDC_TRIG_FREQ_UNIT = 1974,
    IDC_TRIG_COMP_CAPTION = 1555,
    IDC_TRIG_COMP = 1538,
    IDC_TRIG_COMP_UNIT = 1666,
    IDC_TRIG_PIN_STANDARD = 1521,
    IDC_TRIG_PIN_SECOND = 1522,
    IDC_TRIG_SECOND_1_1 = 1661,  // output-option radios
    IDC_TRIG_PRECISE_WIDTH = 1309,
    IDC_TRIG_PRECISE_DELAY = 1660,
    IDC_TRIG_PRECISE_FREQ = 1310,
    IDC_TRIG_SECOND_OWN = 1981,
    IDC_TRIG_SECOND_DELAY = 1532,
    IDC_TRIG_SECOND_DELAY_UNIT = 1759,
    IDC_TRIG_SECOND_WIDTH = 1565,
    IDC_TRIG_SECOND_WIDTH_UNIT = 1760,
    IDC_TRIG_B_WIDTH_CAPTION = 1559,
    IDC_TRIG_B_WIDTH = 1558,
    IDC_TRIG_B_WIDTH_UNIT = 1757,
    IDC_TRIG_B_DELAY_CAPTION = 1557,
    IDC_TRIG_B_DELAY = 1556,
    IDC_TRIG_B_DELAY_UNIT = 1756,
    IDC_TRIG_B_FREQ_CAPTION = 1563,
    IDC_TRIG_B_FREQ = 1562,
    IDC_TRIG_B_FREQ_UNIT = 1758,
    IDC_TRIG_ON = 1523,
    IDC_TRIG_FORCE = 1552,
    IDC_TRIG_COUNTER = 1543,
    IDC_TRIG_COUNTER_READ = 1546,
    IDC_TRIG_COUNTER_SET = 1544,
    IDC_TRIG_MODE_CAPTION = 1811,
    IDC_TRIG_DIRECTIONS_CAPTION = 1812,
    IDC_TRIG_POLARITY_CAPTION = 1813,
    IDC_TRIG_PARAMETER_GROUP = 1537,
    IDC_TRIG_INFO_GROUP = 1540,
    IDC_TRIG_ENABLE_GROUP = 1541,
    IDC_TRIG_COUNTER_GROUP = 1542,
    IDC_TRIG_OUTPUT_GROUP = 1553,
    IDC_TRIG_FUNCTION_GROUP = 1560,
};

// The pictures of the trigger page: polarity and direction icons on their buttons, and the
// pictograms of the mode and the polarity.
enum TriggerPicture : int {
    kPicTrigIconHigh = 254,
    kPicTrigIconLow = 255,
    kPicTrigIconNegative = 315,
    kPicTrigIconPositive = 316,
    kPicTrigForcedHigh = 256,
    kPicTrigStartBoth = 258,  // 257 to 262: position triggers by base and directions
    kPicTrigPeriodicHigh = 263,
    kPicTrigPeriodicLow = 264,
    kPicTrigForcedLow = 265,
    kPicTrigReached = 284,
    kPicTrigPolarityLow = 319,
    kPicTrigPolarityHigh = 320,
    kPicSnapshotIconHigh = 313,  // the snapshot page's polarity radios
    kPicSnapshotIconLow = 314,
};

// The pictogram of a mode and of its polarity; 0 for a mode the page does not recognise.
int TriggerModePicture(int mode);
int TriggerPolarityPicture(int mode);

// The distance as the page shows it: d + 1 decimals, trailing zeros cut down to d.
std::string TriggerDistanceText(double distance, int unitDecimals);

// An integer field of the trigger and snapshot pages: the decimal number of its first
// maxChars characters (comma or point, as on every page), cut to an integer and held within
// the int range; 0 when the text holds none.
int ParseFieldInteger(const ui::Dialog& wnd, int id, std::size_t maxChars);

// The result word of a parameter group's Read, Send or Store on its side-panel button,
// whatever the error-protocol setting: "OK." for 500 ms or ">ERROR!<" for 750 ms; then the
// button is released. The trigger and snapshot pages share it.
void FlashGroupResult(ui::Dialog& mainDlg, int buttonId, bool ok);

class CDialogTriggerSetup : public PageBase {
  public:
    CDialogTriggerSetup();

    void RefreshPage();
    void StorePage();
    std::vector<int> NumberFields() const override;

    void ComposeTriggerMode();
    void OnTriggerModeEdited();
    void ShowTriggerModePicture(int notRecognised);
    void UpdateParameterLabels();
    void UpdatePreciseOptions(int enable);
    void ReadPreciseOption();

    void OnTriggerOn();
    void OnForceTrigger();
    void OnReadCounter();
    void OnSetCounter();
    void OnAxisSelected();

    // The pictograms shown now (0 when none), for the tests.
    int ModePicture() const { return m_nModePicture; }
    int PolarityPicture() const { return m_nPolarityPicture; }

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;

  private:
    void ConnectControls();
    void ShowDistanceUnit();
    void CheckOutputOption();
    void OnOutputOptionClicked(int id);

    int m_nModePicture = 0;
    int m_nPolarityPicture = 0;
};

extern CDialogTriggerSetup g_DialogTriggerSetup;
