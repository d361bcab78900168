/*
 * Gives the control ids of a settings page and declares the class that drives it. Single controls
 * have an enumerator, while repeated ones sit in arrays indexed by channel, because their ids have
 * gaps. The class hooks into the page framework by overriding PageBase's virtual methods, and one
 * global instance is shared by all code that includes this header.
 */
#pragma once
// The I/O settings page: the controller-wide I/O, brake and network settings of the
// parameter image, with lists rebuilt for the connected controller so that a list's index
// is the stored number, and the network address sent on its own.
#include <string>
#include <vector>

#include "app/page_base.h"

enum IoSetupControl : int {
    IDC_IOSET_ETS_MODE = 1229,
    IDC_IOSET_ETS_MODE_CAPTION = 1233,
    IDC_IOSET_RESOLUTION = 1254,
    IDC_IOSET_RESOLUTION_CAPTION = 1246,
    IDC_IOSET_LED_CAPTION = 1237,
    IDC_IOSET_NO_LED = 1670,
    IDC_IOSET_STATUS_OUT = 1228,
    IDC_IOSET_STOP_INPUT = 1234,
    IDC_IOSET_ANALOG_MODE = 1241,
    IDC_IOSET_ANALOG_MODE_CAPTION = 1242,
    IDC_IOSET_PRESET0 = 1861,
    IDC_IOSET_PRESET1 = 1862,
    // The brake ids run without a gap, 1857, 1858, 1859 and 1860, and IDC_IOSET_PRESET0 follows at
    // 1861, so the range has no room for a fifth.
    IDC_IOSET_BRAKE_X = 1857,  // to 1860 (A)
    IDC_IOSET_BRAKE_A_CAPTION = 1953,
    IDC_IOSET_BRAKE_FRAME = 2117,
    IDC_IOSET_BRAKE_CAPTION = 1236,
    IDC_IOSET_V_SWITCH = 1863,
    IDC_IOSET_V_HOLD = 1864,
    IDC_IOSET_HOLD_DELAY = 1865,
    IDC_IOSET_BRAKE_MODE = 1671,
    IDC_IOSET_BAUD = 1056,
    IDC_IOSET_IP_ADDRESS = 2083,
    IDC_IOSET_NETMASK = 2084,
    IDC_IOSET_GATEWAY = 2085,
    IDC_IOSET_SEND_IP = 2086,
    IDC_IOSET_OUT_PRESET_CAPTION = 1263,
    IDC_IOSET_PIN_READOUT = 2124,
};

// The ids jump from 1951 to 1954, so a caption must be looked up by index and not computed as
// first id plus k.
inline constexpr int kIoSetInputCaptions[5] = {1948, 1949, 1950, 1951, 1954};
inline constexpr int kIoSetInputTypes[5] = {1248, 1249, 1250, 1251, 1256};
inline constexpr int kIoSetInputFunctions[5] = {1240, 1243, 1244, 1245, 1255};
inline constexpr int kIoSetOutputPresets[4] = {1293, 1294, 1295, 1297};
inline constexpr int kIoSetOutputDigits[4] = {1558, 1648, 1649, 1650};
inline constexpr int kIoSetPresetCaptions[4] = {1252, 1976, 1977, 1978};
inline constexpr int kIoSetBrakeCaptions[6] = {1257, 1258, 1259, 1260, 1261, 1262};

class CDialogIoSetup : public PageBase {
  public:
    CDialogIoSetup();

    void RefreshPage();
    void StorePage();
    std::vector<int> NumberFields() const override;
    void OnSendIpAddress();

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;

  private:
    // The position of an item in the list is the number that gets stored, so items must arrive in
    // number order, with placeholders for unused numbers.
    void FillList(int id, const std::vector<std::string>& items, int selected);
    void ShowGeneral();
    void ShowBrake();
    void ShowAuxInputs();
    void ShowAnalog();
    void ShowCommunication();
    void ShowResolutionCaption(int resolution);
    void OnResolutionChosen();
    void OnMouseMove();

    bool m_bHoverText = false;
};

extern CDialogIoSetup g_DialogIoSetup;
