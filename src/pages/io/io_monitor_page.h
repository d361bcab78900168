/*
 * Declares the control ids of the monitor page, the tables that turn a channel number into a
 * control id, and the page class with its state. What depends on the controller alone, such as the
 * port, the number of inputs and the slider scale, comes from the rules header, and an IoModel
 * member carries the chosen port and counts. Two arrays of levels back the queries for active
 * inputs, one for the digital inputs and one for the AUX inputs. Each of the three page timers has
 * its own id field.
 */
#pragma once
// The I/O monitor: watches and drives the digital inputs and outputs of one I/O port (the
// I/O-1 port, or the Multi I/O port with its relay), the AUX-I/O pins and the analog
// outputs and input, by short commands of its own and three poll timers.
#include <array>
#include <string>

#include "app/page_base.h"
#include "pages/io/io_monitor_rules.h"

// The numbers follow no order by function, so a new control needs a check against this list and
// against the id tables below it.
enum IoMonitorControl : int {
    IDC_IOMON_INPUTS_FRAME = 1220,
    IDC_IOMON_OUTPUTS_FRAME = 1221,
    IDC_IOMON_RELAY = 1306,
    IDC_IOMON_PIN_NAME = 1974,
    IDC_IOMON_PIN_FUNCTION = 1972,
    IDC_IOMON_ANA_OUT0 = 1277,
    IDC_IOMON_ANA_OUT1 = 1283,
    IDC_IOMON_SLIDER0 = 1276,
    IDC_IOMON_SLIDER1 = 1282,
    IDC_IOMON_LOG0 = 1662,
    IDC_IOMON_LOG1 = 1663,
    IDC_IOMON_ANA_IN_BAR = 1279,
    IDC_IOMON_ANA_IN_VALUE = 1287,
    IDC_IOMON_POLL_DIGITAL = 1274,
    IDC_IOMON_POLL_ANALOG = 1281,
    IDC_IOMON_POLL_AUX = 1289,
    IDC_IOMON_READ_DIGITAL = 1275,
    IDC_IOMON_READ_ANALOG = 1285,
    IDC_IOMON_READ_AUX = 1290,
    IDC_IOMON_SET_OUTPUTS = 1296,
    IDC_IOMON_READ_BACK = 1305,
    IDC_IOMON_SET_ANALOG = 1280,
    IDC_IOMON_SET_PRESET = 1307,
    IDC_IOMON_READ_ANALOG_OUT = 1310,
    IDC_IOMON_READ_PRESET = 1311,
    IDC_IOMON_EDIT_LABELS = 1288,
    IDC_IOMON_ANA_OUT0_CAPTION = 1278,
    IDC_IOMON_ANA_OUT1_CAPTION = 1284,
    IDC_IOMON_ANA_IN_CAPTION = 1286,
};

// Indexed by input. The ids have gaps (1254 is followed by 1263, and 1271 by 1299), so an id has
// to be looked up here and cannot be computed from the first one.
inline constexpr int kIoMonInputLeds[24] = {1223, 1226, 1228, 1230, 1232, 1234, 1236, 1238,
                                            1240, 1242, 1244, 1246, 1248, 1250, 1252, 1254,
                                            1263, 1265, 1267, 1269, 1271, 1299, 1301, 1303};
inline constexpr int kIoMonInputLabels[24] = {1224, 1227, 1229, 1231, 1233, 1235, 1237, 1239,
                                              1241, 1243, 1245, 1247, 1249, 1251, 1253, 1255,
                                              1264, 1266, 1268, 1270, 1298, 1300, 1302, 1304};
// One entry for each of the eight outputs in IoModel. The first id, 1225, stands apart from the
// run 1256 to 1262.
inline constexpr int kIoMonOutputs[8] = {1225, 1256, 1257, 1258, 1259, 1260, 1261, 1262};
// The three AUX tables have five entries each, the same index range as the arrays in AuxPins.
inline constexpr int kIoMonAuxInputs[5] = {1272, 1273, 1291, 1292, 1308};
inline constexpr int kIoMonAuxOutputs[5] = {1293, 1294, 1295, 1297, 1309};
inline constexpr int kIoMonAuxPins[5] = {1558, 1648, 1649, 1650, 1651};

class CDialog2 : public PageBase {
  public:
    CDialog2();

    void RefreshPage();
    void StorePage();
    void ShowIoLabels();
    void ShowIoValues();
    void UpdateIoCounts();

    void ReadDigitalInputs();
    void ReadAuxInputs();
    void ReadAnalogInput();
    void WriteDigitalOutputs();
    void WriteRelay();
    void WriteAuxOutput(int output);
    void OnReadBackOutputs();
    void SetAnalogOutputs(bool preset);
    void ReadAnalogOutputs();
    void ReadAnalogPresets();

    const IoModel& Model() const { return m_model; }
    // Whether an input's indicator shows it active.
    bool InputActive(int input) const { return m_inputActive[static_cast<std::size_t>(input)]; }
    // The index is not checked: it must be 0 to 4 here and 0 to 23 for the digital inputs. A
    // negative one would turn into a huge unsigned index.
    bool AuxInputActive(int input) const { return m_auxActive[static_cast<std::size_t>(input)]; }

    int m_nTimer1 = 0;  // id of page timer 1 while it runs
    int m_nTimer2 = 0;  // id of page timer 2 while it runs
    int m_nTimer3 = 0;  // id of page timer 3 while it runs

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageTimer(unsigned id) override;

  private:
    void ConnectControls();
    void SetCaptions();
    void EnableControls();
    void EnableAuxPins();
    void ShowInput(int input, bool active);
    void ShowAuxInput(int input, bool active);
    // The timer id field comes in by reference, so one handler can serve all three poll boxes.
    void OnPollBox(int box, unsigned timer, int& member);
    void OnReadOnce(int box, int& member);
    void OnAnalogTyped(int edit);
    void OnSliderMoved(int slider);
    void MoveSlider(int output, double value);
    void ShowAnalogValues(double value0, double value1, bool moveSecond);
    void OnMouseMove();
    void OnEditLabels();
    void StopTimers();
    bool TimerMayRead() const;

    IoModel m_model;
    // Sized for the largest port: IoModelFor gives 12, 16 or 24 inputs.
    std::array<bool, 24> m_inputActive{};
    std::array<bool, 5> m_auxActive{};
    bool m_bHoverText = false;
    bool m_bSliderWriting = false;
};

extern CDialog2 g_Dialog2;
