#pragma once
// The EMI Measuring page: while the controller records encoder noise, input changes,
// supply and joystick noise and overloads for an interference test, the page polls the
// records every 200 ms and shows them as numbers and LEDs. Its stage functions prepare
// the stage for such a test (emv_stage.cpp): CAL / INIT, continuous moves between the
// soft limits, and all positions to 0.
#include <array>
#include <map>
#include <string>

#include "app/page_base.h"
#include "link/controller_exchange.h"

enum EmvControl : int {
    IDC_EMV_NOISE_MEASURE = 1849,
    IDC_EMV_NOISE_RESET = 1850,
    IDC_EMV_AVERAGING = 1487,
    IDC_EMV_CAL_INIT = 1338,
    IDC_EMV_MOVE = 1852,
    IDC_EMV_POS_ZERO = 1854,
    IDC_EMV_STATUS = 1855,
    IDC_EMV_IO_MEASURE = 1488,
    IDC_EMV_IO_RESET = 1489,
    IDC_EMV_SUPPLY_LABEL = 2076,
    IDC_EMV_SUPPLY_NOISE = 1848,
    IDC_EMV_HDI_NOISE = 1859,
    IDC_EMV_JOY_LABEL = 1853,
    IDC_EMV_JOY_X = 1845,  // X, Y, Z; A is 1851
    IDC_EMV_JOY_A = 1851,
    IDC_EMV_JOY_UNIT = 1997,
    IDC_EMV_POS_UNIT = 1998,
    IDC_EMV_IO1_5V_ERROR = 1311,
    IDC_EMV_IO1_STATUS_ERROR = 1312,
    IDC_EMV_TRIGGER_IN = 1317,
    IDC_EMV_OVERLOAD_GROUP = 2079,
    IDC_EMV_OVERLOAD_MOT = 1293,
    IDC_EMV_OVERLOAD_AXIS4 = 1318,
    IDC_EMV_OVERLOAD_AUX = 1321,
    IDC_EMV_OVERLOAD_ENC = 1320,
    IDC_EMV_OVERLOAD_AUX_HIGH = 1319,
    IDC_EMV_AUX_HIGH_LABEL = 2078,
};

// Value controls of the encoder noise in the order of the "?encnoise" tokens: X sine,
// cosine, position, then Y, Z and A.
extern const std::array<int, 12> kEmvNoiseIds;
// LEDs of the I/O card 1 inputs 0-23: states and changes.
extern const std::array<int, 24> kEmvIo1StateIds;
extern const std::array<int, 24> kEmvIo1ChangeIds;
// Limit switches X E0, X EE ... A EE: states and changes.
extern const std::array<int, 8> kEmvLimitStateIds;
extern const std::array<int, 8> kEmvLimitChangeIds;
// Auxiliary digital inputs 0-3 and outputs 0-3: changes.
extern const std::array<int, 4> kEmvAuxInIds;
extern const std::array<int, 4> kEmvAuxOutIds;
// ETS inputs 0-2: states and changes.
extern const std::array<int, 3> kEmvEtsStateIds;
extern const std::array<int, 3> kEmvEtsChangeIds;

// The CAL / INIT sequence's next step: 0 none, 1-5 running, 99 done, negative failed.
extern int g_EmvCalInitStep;

class CDialogEMV : public PageBase {
  public:
    CDialogEMV();

    void RefreshPage();
    void StorePage();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

    void OnMeasureEncoderNoise();
    void OnResetEncoderNoise();
    void OnAveragingFilter();
    void OnMeasureIo();
    void OnResetIo();
    void OnCalInit();
    void OnLimitMoveTest();
    void OnPosZero();
    void OnPageTimer(unsigned id) override;

    // The last "?emvdata" record, shown in the LEDs and values.
    void ShowIoRecord();
    // One ETS input sample into the three-sample window.
    void TakeEtsSample(int value);
    // The picture an LED shows now (its resource number), 0 before any.
    int Led(int id) const;

    std::array<int, 22> m_nRecord{};

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;

  private:
    void CreateControls();
    void SetLed(int id, int picture);
    void SetLeds(const int* ids, int count, int bits, int onPicture);
    void RestoreEncoderMode();
    void ReadEncoderNoise();
    void ReadIoRecord();
    void SampleEtsInputs();
    bool ReadPolled(const char* command, char* reply, int size, int timeoutMs);
    void ShowJoystickKind(int kind);
    void RunCalInitStep();
    bool CalInitStepDone();
    void EndCalInit();
    bool StartLimitMoves();
    bool ReadSoftLimits(double limits[4][2]);

    int m_nTickCount = 0;
    int m_bIoRestart = 1;
    int m_bEtsShown = 0;
    int m_nEtsSamples[3] = {};
    int m_nEtsReference = 0;
    int m_nEtsIndex = 0;
    int m_nEtsFlags = 0;
    std::map<int, int> m_leds;
    MoveRun m_calInitMove;  // the CAL / INIT sequence's move under way
};

extern CDialogEMV g_DialogEMV;
