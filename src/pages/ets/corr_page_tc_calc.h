#pragma once
// The temperature coefficient calculator of the correction page: from two points of an
// axis measured at a cold and a warm temperature it derives the expansion coefficient,
// the position of zero expansion and the reference temperature, and copies them into
// one axis row of the page. Built for one modal run.
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

enum TcCalcControl : int {
    IDC_TC_USE_UM = 2113,
    IDC_TC_LOWER = 2093,
    IDC_TC_UPPER = 2094,
    IDC_TC_COLD_LOWER = 2095,
    IDC_TC_COLD_UPPER = 2096,
    IDC_TC_WARM_LOWER = 2097,
    IDC_TC_WARM_UPPER = 2098,
    IDC_TC_COLD_TEMP = 2099,
    IDC_TC_WARM_TEMP = 2100,
    IDC_TC_UNIT_AXIS = 1039,
    IDC_TC_UNIT_COLD = 1040,
    IDC_TC_UNIT_WARM = 1041,
    IDC_TC_CALCULATE = 2101,
    IDC_TC_RESULT_GROUP = 2115,
    IDC_TC_COEFFICIENT = 2111,
    IDC_TC_ZERO_POS = 2112,
    IDC_TC_REF_TEMP = 2114,
};

enum TcCalcMenu : int {
    ID_TC_APPLY_X = 32850,  // ... 32853 A
    ID_TC_CANCEL = 32808,
};

// The numbers of one calculation: positions (mm, or µm with inMicrometers) of the lower
// and upper point, as set and as measured cold and warm, and the two temperatures.
struct TcCalcInput {
    double lower = 0, upper = 0, coldLower = 0, coldUpper = 0, warmLower = 0, warmUpper = 0;
    double coldTemp = 0, warmTemp = 0;
    bool inMicrometers = false;
};

struct TcCalcResult {
    bool valid = false;  // false: a divisor was zero ("---")
    double coefficient = 0, zeroPos = 0, refTemp = 0;
    bool coefficientInRange = false, zeroPosInRange = false, refTempInRange = false;
    // What "Apply" copies: "%.2lf", "%.4lf", and the reference temperature ("%.2lf" of
    // refTemp, else of the cold temperature, else "25.00").
    std::string coefficientText, zeroPosText, refTempText;
};

TcCalcResult CalculateTempComp(const TcCalcInput& in);

class CDialogTcCalc : public ui::Dialog {
  public:
    explicit CDialogTcCalc(QWidget* parent);

    int DoModal();
    void OnCalculate();
    void OnUseMicrometers();
    void OnApplyToAxis(int axis);
    // The apply menu, as a right-button press inside the result group shows it.
    void ShowApplyMenu();
    bool Calculated() const { return m_calculated; }

  protected:
    bool preTranslateKey(const ui::KeyMessage& message) override;

  private:
    bool m_calculated = false;
    std::string m_coefficient, m_zeroPos, m_refTemp;
};
