#pragma once
// The input-device diagnosis page: what the controller reports about the plugged-in device,
// live. A timer asks the worker for read-outs; the worker reports with the input-device
// messages and writes some value fields itself.
#include <atomic>
#include <string>

#include "app/page_base.h"
#include "link/worker_messages.h"

enum HdiInfoControl : int {
    IDC_HDIINFO_DEVICE_GROUP = 1579,
    IDC_HDIINFO_DEVICE_TEXT = 1593,
    IDC_HDIINFO_ADC_GROUP = 1580,
    IDC_HDIINFO_KEY_LABEL = 1618,
    IDC_HDIINFO_KEY_TEXT = 1591,
    IDC_HDIINFO_BAR_X = 1605,
    IDC_HDIINFO_BAR_Y = 1606,
    IDC_HDIINFO_AMP_X = 1607,
    IDC_HDIINFO_AMP_Y = 1608,
    IDC_HDIINFO_AMP_X_HEADER = 1616,
    IDC_HDIINFO_AMP_Y_HEADER = 1617,
    IDC_HDIINFO_WHEEL_GROUP = 1622,
    IDC_HDIINFO_WHEEL_INDEX_LABEL = 1927,
    IDC_HDIINFO_WHEEL_INDEX = 1621,
    IDC_HDIINFO_WHEEL_POS_LABEL = 1928,
    IDC_HDIINFO_WHEEL_POS = 1623,
};

// Channel fields 0 to 9 and their labels.
inline constexpr int kHdiChannelFields[10] = {1567, 1568, 1569, 1570, 1571, 1572, 1573, 1574, 1575, 1576};
inline constexpr int kHdiChannelLabels[10] = {1938, 1939, 1940, 1941, 1942, 1943, 1944, 1945, 1946, 1947};
// The sine/cosine grid: SIG, OFFS and FACT of rows XS, XC, YS, YC.
inline constexpr int kHdiGridSignals[4] = {1577, 1578, 1581, 1582};
inline constexpr int kHdiGridOffsets[4] = {1583, 1584, 1585, 1586};
inline constexpr int kHdiGridFactors[4] = {1587, 1588, 1589, 1590};
inline constexpr int kHdiGridLabels[7] = {1609, 1610, 1611, 1612, 1613, 1614, 1615};
inline constexpr int kHdiKeyPictures[4] = {1601, 1602, 1603, 1604};
inline constexpr int kHdiVelocities[4] = {1592, 1594, 1595, 1596};
inline constexpr int kHdiVelocityLabels[4] = {1832, 1833, 1834, 1835};
inline constexpr int kHdiSpeedIndices[4] = {1598, 1599, 1619, 1620};

// Key pictures: released F1 to F4, pressed F1 to F4, not available.
inline constexpr int kPicHdiKeyReleased[4] = {272, 274, 275, 276};
inline constexpr int kPicHdiKeyPressed[4] = {273, 277, 278, 279};
inline constexpr int kPicHdiKeyMissing = 335;

class CHdiInfo : public PageBase {
  public:
    CHdiInfo();

    void ResetHdiInfoPage();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

    // The device laid out last; the worker's read-outs compare theirs with it.
    int DeviceId() const { return m_nDeviceId.load(); }
    // The key picture a key shows now (for tests).
    int KeyPicture(int key) const { return m_keyPicture[key]; }
    // The bar's colour: 0 green, 1 yellow, 2 red (for tests).
    int BarColourOf(int bar) const { return m_barColour[bar]; }

    // One tick of the read-out timer.
    void OnTimerTick();

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageTimer(unsigned id) override;

  private:
    void OnHdiKeys(int bits);
    void OnHdiDeviceInfo(int id, int flags);
    void OnDeflection(int sine, int cosine, int y);
    void OnOffsets(int sine, int cosine, int y);
    void OnPair(int sine, int cosine, int y);
    void OnKeyVoltage(int voltage);
    void OnHdiAmplitude(int x, int y);
    void SetBar(int bar, int percent);
    void SetIfChanged(int id, const std::string& text);

    std::atomic<int> m_nDeviceId{kHdiNoDevice};
    int m_nWheel = 0;
    int m_offsets[2][2] = {};
    int m_keyPicture[4] = {};
    int m_barColour[2] = {};
};

extern CHdiInfo g_HdiInfo;

// Program start: the tick counter, the first-request flag and the last device flags, and
// what the worker's read-outs keep.
void ResetHdiInfoState();
