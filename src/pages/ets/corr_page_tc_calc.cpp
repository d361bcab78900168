/*
 * Works out how an axis expands from two points measured cold and warm, shows the results and
 * copies them into one axis row of the correction page. OnCalculate reads the eight fields,
 * CalculateTempComp does the arithmetic without touching a window, and the texts it returns wait
 * in the dialog until ShowApplyMenu and OnApplyToAxis hand them on. m_calculated links these
 * steps: it decides what the menu offers and whether a copy is made.
 */
#include "pages/ets/corr_page_tc_calc.h"

#include <cstdio>

#include "app/page_helpers.h"
#include "core/number_input.h"
#include "link/controller_identity.h"
#include "pages/ets/corr_page.h"
#include "platform/ui/input.h"
#include "platform/ui/prompter.h"

namespace {

using ui::ControlKind;

constexpr char kDash[] = "---";

// Template 421.
const ui::Control kControls[] = {
    {IDC_TC_USE_UM, ControlKind::CheckBox, "Use \u00b5m", {8, 6, 60, 10}, 0},
    {-1, ControlKind::Static, "Lower Position", {110, 20, 60, 9}, 0},
    {-1, ControlKind::Static, "Upper Position", {176, 20, 60, 9}, 0},
    {-1, ControlKind::Static, "Axis Position:", {8, 34, 100, 9}, 0},
    {IDC_TC_LOWER, ControlKind::Edit, "", {110, 32, 60, 12}, ui::style::AlignRight},
    {IDC_TC_UPPER, ControlKind::Edit, "", {176, 32, 60, 12}, ui::style::AlignRight},
    {IDC_TC_UNIT_AXIS, ControlKind::Static, "mm", {240, 34, 16, 9}, 0},
    {-1, ControlKind::Static, "Temperature (cold):", {8, 52, 100, 9}, 0},
    {IDC_TC_COLD_TEMP, ControlKind::Edit, "", {110, 50, 60, 12}, ui::style::AlignRight},
    {-1, ControlKind::Static, "\u00b0C", {176, 52, 16, 9}, 0},
    {-1, ControlKind::Static, "Measured position (cold):", {8, 68, 100, 9}, 0},
    {IDC_TC_COLD_LOWER, ControlKind::Edit, "", {110, 66, 60, 12}, ui::style::AlignRight},
    {IDC_TC_COLD_UPPER, ControlKind::Edit, "", {176, 66, 60, 12}, ui::style::AlignRight},
    {IDC_TC_UNIT_COLD, ControlKind::Static, "mm", {240, 68, 16, 9}, 0},
    {-1, ControlKind::Static, "Temperature (warm):", {8, 86, 100, 9}, 0},
    {IDC_TC_WARM_TEMP, ControlKind::Edit, "", {110, 84, 60, 12}, ui::style::AlignRight},
    {-1, ControlKind::Static, "\u00b0C", {176, 86, 16, 9}, 0},
    {-1, ControlKind::Static, "Measured Position (warm)", {8, 102, 100, 9}, 0},
    {IDC_TC_WARM_LOWER, ControlKind::Edit, "", {110, 100, 60, 12}, ui::style::AlignRight},
    {IDC_TC_WARM_UPPER, ControlKind::Edit, "", {176, 100, 60, 12}, ui::style::AlignRight},
    {IDC_TC_UNIT_WARM, ControlKind::Static, "mm", {240, 102, 16, 9}, 0},
    {IDC_TC_CALCULATE, ControlKind::Button, "Calculate Parameters >", {110, 120, 126, 14}, 0},
    {IDC_TC_RESULT_GROUP, ControlKind::GroupBox, "Result", {6, 142, 252, 56}, 0},
    {-1, ControlKind::Static, "Temp. Co.:", {14, 156, 90, 9}, 0},
    {IDC_TC_COEFFICIENT, ControlKind::Static, "", {110, 156, 140, 9}, 0},
    {-1, ControlKind::Static, "Zero expansion Pos:", {14, 168, 90, 9}, 0},
    {IDC_TC_ZERO_POS, ControlKind::Static, "", {110, 168, 140, 9}, 0},
    {-1, ControlKind::Static, "Reference Temp.:", {14, 180, 90, 9}, 0},
    {IDC_TC_REF_TEMP, ControlKind::Static, "", {110, 180, 140, 9}, 0},
};

// The order is that of the first eight fields of TcCalcInput, because OnCalculate passes the
// values on by position. Two ids swapped here would silently exchange, say, a temperature and a
// position.
constexpr int kInputIds[8] = {IDC_TC_LOWER,      IDC_TC_UPPER,      IDC_TC_COLD_LOWER, IDC_TC_COLD_UPPER,
                              IDC_TC_WARM_LOWER, IDC_TC_WARM_UPPER, IDC_TC_COLD_TEMP,  IDC_TC_WARM_TEMP};

std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Both ends belong to the range. A NaN gives false, since comparisons with it fail.
bool Within(double v, double low, double high) {
    return v >= low && v <= high;
}

}  // namespace

// Example in mm: points 0 and 500, cold 0 and 500.01 at 22 °C, warm -0.01 and 500.05 at 32 °C. The
// points shift by dl = -0.01 and du = 0.04, and 0.05 mm over 10 K and 0.5 m is 10 µm/m/K. The
// shift is zero a fifth of the way up, at 100 mm. The cold length is 0.01 mm too long and grows
// 0.005 mm per K, so it matches the set length at 20 °C.
TcCalcResult CalculateTempComp(const TcCalcInput& in) {
    const double scale = in.inMicrometers ? 1000.0 : 1.0;
    const double pl = in.lower / scale, pu = in.upper / scale;
    const double cl = in.coldLower / scale, cu = in.coldUpper / scale;
    const double wl = in.warmLower / scale, wu = in.warmUpper / scale;
    const double length = pu - pl;
    const double dl = wl - cl, du = wu - cu, dT = in.warmTemp - in.coldTemp;
    const double dc = cu - cl, dw = wu - wl;
    TcCalcResult r;
    // du - dl and dw - dc are the same quantity reached by different subtractions, so rounding can
    // make one of them zero and not the other. Both serve as divisors below, hence both tests.
    if (dT == 0 || length == 0 || du == dl || dw == dc) return r;
    r.valid = true;
    r.coefficient = (du - dl) / dT / (length / 1000.0) * 1000.0;
    r.zeroPos = pl - dl / (du - dl) * length;
    r.refTemp = in.coldTemp - (dc - length) / (((dw - length) - (dc - length)) / dT);
    r.coefficientInRange = Within(r.coefficient, -100, 100);
    r.zeroPosInRange = Within(r.zeroPos, -2600, 2600);
    r.refTempInRange = Within(r.refTemp, 18, 40);
    r.coefficientText = Printf("%.2lf", r.coefficient);
    r.zeroPosText = Printf("%.4lf", r.zeroPos);
    // A refTemp of 12.3 with a cold temperature of 21 gives the text "21.00", and with a cold
    // temperature of 15 it gives "25.00". The number in refTemp itself stays 12.3 for the display.
    if (r.refTempInRange) {
        r.refTempText = Printf("%.2lf", r.refTemp);
    } else {
        r.refTempText = Within(in.coldTemp, 18, 40) ? Printf("%.2lf", in.coldTemp) : "25.00";
    }
    return r;
}

CDialogTcCalc::CDialogTcCalc(QWidget* parent) : ui::Dialog(parent, Qt::Dialog) {
    setObjectName("dialog421");
    setWindowTitle("Temperature Coefficient Calculator");
    setSizeDlu(264, 204);
    createControls(kControls);
    onNotify(IDC_TC_CALCULATE, ui::Notify::Clicked, [this] { OnCalculate(); });
    onNotify(IDC_TC_USE_UM, ui::Notify::Clicked, [this] { OnUseMicrometers(); });
    onMessage(ui::kMsgRButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        if (itemScreenRect(IDC_TC_RESULT_GROUP).contains(ui::cursorPos())) ShowApplyMenu();
        return 0;
    });
}

// Enter does nothing (no default button closes the dialog); Esc closes it.
bool CDialogTcCalc::preTranslateKey(const ui::KeyMessage& message) {
    if (!message.keyDown()) return false;
    if (message.key == ui::VK_ESCAPE) endDialog(2);
    return message.key == ui::VK_RETURN || message.key == ui::VK_ESCAPE;
}

int CDialogTcCalc::DoModal() {
    OnUseMicrometers();
    m_calculated = false;
    return runModal();
}

// Changes the unit labels and nothing else: numbers already typed stay as they are and are read in
// the newly chosen unit at the next calculation.
void CDialogTcCalc::OnUseMicrometers() {
    const char* unit = isChecked(IDC_TC_USE_UM) ? "\u00b5m" : "mm";
    for (int id : {IDC_TC_UNIT_AXIS, IDC_TC_UNIT_COLD, IDC_TC_UNIT_WARM}) setItemText(id, unit);
}

void CDialogTcCalc::OnCalculate() {
    double values[8] = {};
    // An empty field ends the call without a message and leaves an earlier result, and its right
    // to be applied, as it was.
    for (int id : kInputIds) {
        if (itemText(id).empty()) return;
    }
    if (!FieldsHoldNumbers(*this, kInputIds)) return;
    for (int i = 0; i < 8; ++i) values[i] = WindowNumber(*this, kInputIds[i]).value_or(0.0);
    const TcCalcResult r = CalculateTempComp({values[0], values[1], values[2], values[3], values[4],
                                              values[5], values[6], values[7], isChecked(IDC_TC_USE_UM)});
    if (!r.valid) {
        for (int id : {IDC_TC_COEFFICIENT, IDC_TC_ZERO_POS, IDC_TC_REF_TEMP}) setItemText(id, kDash);
        setItemText(IDC_TC_RESULT_GROUP, "Result");
        m_calculated = false;
        return;
    }
    m_coefficient = r.coefficientText;
    m_zeroPos = r.zeroPosText;
    m_refTemp = r.refTempText;
    setItemText(IDC_TC_COEFFICIENT, Printf("%.2lf \u00b5m/m/K", r.coefficient));
    enableItem(IDC_TC_COEFFICIENT, r.coefficientInRange);
    setItemText(IDC_TC_ZERO_POS, Printf("%.4lf mm", r.zeroPos));
    enableItem(IDC_TC_ZERO_POS, r.zeroPosInRange);
    setItemText(IDC_TC_REF_TEMP, Printf("%.2lf \u00b0C", r.refTemp));
    enableItem(IDC_TC_REF_TEMP, r.refTempInRange);
    // The reference temperature has no say here, because refTempText holds a replacement within 18
    // to 40 when the computed one is outside. The dialog then greys the computed value while Apply
    // copies the replacement.
    m_calculated = r.coefficientInRange && r.zeroPosInRange;
    setItemText(IDC_TC_RESULT_GROUP,
                m_calculated ? "Result calculated, right-click in here for options:" : "Result");
}

void CDialogTcCalc::ShowApplyMenu() {
    ui::PopupRequest menu;
    if (m_calculated) {
        for (int a = 0; a < 4 && a < g_AxisCount; ++a) {
            char text[32];
            std::snprintf(text, sizeof text, "> Apply to %c axis", "XYZA"[a]);
            menu.items.push_back({ID_TC_APPLY_X + a, text});
        }
        menu.items.push_back({ID_TC_CANCEL, "Cancel"});
    } else {
        menu.items.push_back({ID_TC_CANCEL, "No values calculated yet - Cancel"});
    }
    const QPoint at = ui::cursorPos();
    menu.x = at.x();
    menu.y = at.y();
    const int chosen = ui::prompter().popupMenu(menu);
    // The menu id is turned back into an axis: 32852 gives 2, the Z axis. ID_TC_CANCEL lies
    // outside the range, so choosing it does nothing.
    if (chosen >= ID_TC_APPLY_X && chosen <= ID_TC_APPLY_X + 3) OnApplyToAxis(chosen - ID_TC_APPLY_X);
}

void CDialogTcCalc::OnApplyToAxis(int axis) {
    if (!m_calculated || axis < 0 || axis > 3 || !g_CorrDlg.WindowExists()) return;
    ui::Page* page = g_CorrDlg.Window();
    // The page's rows are 5 ids apart, so Z (axis 2) gets 2101, 2102 and 2103. This dialog uses
    // some of the same numbers for its own controls, so the texts must go through the page's
    // window.
    page->setItemText(IDC_CORR_REF + 5 * axis, m_refTemp);
    page->setItemText(IDC_CORR_CO + 5 * axis, m_coefficient);
    page->setItemText(IDC_CORR_POS + 5 * axis, m_zeroPos);
}
