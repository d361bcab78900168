/*
 * Lays out four columns of number fields, one per axis, and moves their values between the window
 * and g_AxisParams. kAbsEncoderColumns ties it together: creation, display, enabling and storing
 * all find their controls through it. OnInitDialog builds the controls first and then calls
 * RefreshPage, which writes the records into the fields and ends with UpdateEnables. StorePage
 * goes the other way and leaves the enable states alone.
 */
#include "pages/axis/abs_encoder_page.h"

#include <QWidget>
#include <cstdlib>
#include <vector>

#include "app/page_helpers.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/dialog.h"

CDialogAbsEncoder g_DialogAbsEncoder;

// The values stand in the member order of AbsEncoderColumnIds, so the last two of a row are the
// group and the title. Reordering the struct without this table would bind fields to the wrong
// parameters.
const AbsEncoderColumnIds kAbsEncoderColumns[4] = {
    {2288, 2292, 2296, 2300, 2304, 2308, 2284, 2321},
    {2289, 2293, 2297, 2301, 2305, 2309, 2285, 2322},
    {2290, 2294, 2298, 2302, 2306, 2310, 2286, 2323},
    {2291, 2295, 2299, 2303, 2307, 2311, 2287, 2324},
};

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr int kLockAbsolute = 0x20000;
constexpr int kColumnDlu = 88;

const char* const kGroupCaptions[4] = {"Encoder 1 (X)", "Encoder 2 (Y)", "Encoder 3 (Z)", "Encoder 4 (A)"};

// The member pointer lets one row description serve all four columns: applied to a column's ids,
// it yields that column's edit.
struct Row {
    int AbsEncoderColumnIds::*edit;
    const char* label;
    const char* unit;
};

const Row kRows[] = {
    {&AbsEncoderColumnIds::resolution, "Abs. Resolution", "nm"},
    {&AbsEncoderColumnIds::dataBits, "Abs. Data Bits", "bit"},
    {&AbsEncoderColumnIds::maxFreq, "Max. Frequency", "MHz"},
    {&AbsEncoderColumnIds::timeout, "Timeout", "µs"},
    {&AbsEncoderColumnIds::ackLen, "Ack Length", "µs|bit"},
    {&AbsEncoderColumnIds::ssiShift, "SSI Shift", "bit"},
};

// Labels and units carry ids of their own, after the edits of their row.
int LabelId(int axis, int row) {
    // Each row takes two ids, the label and, one higher, the unit. Axis 1, row 2 gives 2524 and
    // 2525. Six rows use 12 of the 20 ids set aside per axis, so the columns do not overlap.
    return 2500 + axis * 20 + row * 2;
}

std::vector<ui::Control> ColumnControls(int axis) {
    const AbsEncoderColumnIds& c = kAbsEncoderColumns[axis];
    // The last column starts at 4 + 3 * 88 = 268 and its group is 84 wide, ending at 352 within
    // the page width of 356.
    const int g = 4 + axis * kColumnDlu;
    const int x = g + 5;
    std::vector<ui::Control> controls = {
        {c.group, ControlKind::GroupBox, kGroupCaptions[axis], {g, 4, kColumnDlu - 4, 170}, 0},
        {c.title, ControlKind::Static, "", {x, 16, 74, 10}, 0},
    };
    // The count must match kRows. The last row starts at 32 + 5 * 23 = 147 and its edit ends at
    // 168, inside the group's lower edge at 174.
    for (int row = 0; row < 6; ++row) {
        const int y = 32 + row * 23;
        controls.push_back({LabelId(axis, row), ControlKind::Static, kRows[row].label, {x, y, 74, 9}, 0});
        controls.push_back(
            {c.*kRows[row].edit, ControlKind::Edit, "", {x, y + 9, 48, 12}, style::AlignRight});
        controls.push_back(
            {LabelId(axis, row) + 1, ControlKind::Static, kRows[row].unit, {x + 51, y + 11, 24, 9}, 0});
    }
    return controls;
}


}  // namespace

std::string EncoderTypeName(int type) {
    static const char* const kNames[] = {"MR 5Vpp",       "TTL RS422", "1Vpp",      "BiSS-C",
                                         "BiSS-C + 1Vpp", "SSI",       "SSI + 1Vpp"};
    // The bounds follow the seven names; a new type needs both a name and a higher limit here.
    return type >= 0 && type <= 6 ? kNames[type] : "-";
}

CDialogAbsEncoder::CDialogAbsEncoder() : EncoderSetupBase(448) {}

void CDialogAbsEncoder::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 180);
    for (int axis = 0; axis < 4; ++axis) {
        const std::vector<ui::Control> controls = ColumnControls(axis);
        wnd->createControls(controls);
    }
    // The titles can be looked up only once the controls exist. The bold font starts from the
    // page's own font, so only the weight differs.
    m_BoldFont = wnd->font();
    m_BoldFont.setWeight(QFont::Bold);
    for (const AbsEncoderColumnIds& c : kAbsEncoderColumns) {
        if (QWidget* title = wnd->item(c.title)) title->setFont(m_BoldFont);
    }
    MapRightButton();
    RefreshPage();
}

void CDialogAbsEncoder::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    // The side panel captions and the group states are updated only while this page is the current
    // one; the fields below are filled whenever the window exists.
    if (IsCurrentPage()) {
        SetSidePanelCaptions();
        for (int axis = 0; axis < 4; ++axis)
            wnd->enableItem(kAbsEncoderColumns[axis].group, g_EncoderInputCount > axis);
    }
    for (int axis = 0; axis < 4; ++axis) {
        const AbsEncoderColumnIds& c = kAbsEncoderColumns[axis];
        const AxisParams& p = g_AxisParams[axis];
        FormatDoubleMinDecimals(*wnd, c.resolution, p.AbsEncoderResolution, 6, 3);
        wnd->setItemText(c.dataBits, std::to_string(p.AbsEncoderFormat));
        wnd->setItemText(c.maxFreq, FixedDecimals(p.AbsEncoderMaxFreq, 3));
        wnd->setItemText(c.timeout, FixedDecimals(p.AbsEncoderTimeout, 1));
        wnd->setItemText(c.ackLen, FixedDecimals(p.AbsEncoderAckLen, 1));
        wnd->setItemText(c.ssiShift, std::to_string(p.AbsEncoderSsiShift));
    }
    UpdateEnables();
}

// Needs an existing window, which RefreshPage checks before calling; this method does not check
// again.
void CDialogAbsEncoder::UpdateEnables() {
    ui::Page* wnd = Window();
    const bool newFirmware = g_FirmwareVersion >= 1.8391;
    for (int axis = 0; axis < 4; ++axis) {
        const AbsEncoderColumnIds& c = kAbsEncoderColumns[axis];
        const AxisParams& p = g_AxisParams[axis];
        const bool present = g_EncoderInputCount >= axis + 1;
        // With g_PiezoStage set, the first two axes count as unused and their fields are disabled,
        // while axes 2 and 3 are unaffected.
        const bool used = p.Encoder != 0 && present && (axis >= 2 || g_PiezoStage == 0);
        // Types 0 to 2 are not absolute, so all six fields of such an axis are disabled. Type 4 on
        // unlocked, new firmware opens everything but the SSI shift; type 5 opens everything but
        // the acknowledge length.
        const bool absolute = used && p.EncType >= 3;
        const bool biss = p.EncType == 3 || p.EncType == 4;
        const bool ssi = p.EncType == 5 || p.EncType == 6;
        // The lock covers resolution, data bits and SSI shift. Frequency, timeout and acknowledge
        // length stay editable on a locked axis.
        const bool locked = (g_AxisLockState[axis] & kLockAbsolute) != 0;
        wnd->enableItem(c.resolution, absolute && !locked);
        wnd->enableItem(c.dataBits, absolute && !locked);
        wnd->enableItem(c.maxFreq, absolute && newFirmware);
        wnd->enableItem(c.timeout, absolute && newFirmware);
        wnd->enableItem(c.ackLen, absolute && newFirmware && biss);
        wnd->enableItem(c.ssiShift, absolute && newFirmware && ssi && !locked);
        wnd->setItemText(c.title, present ? EncoderTypeName(p.EncType) : std::string());
    }
}

void CDialogAbsEncoder::StorePage() {
    // Without a window there is nothing to read, and the records keep their values.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        const AbsEncoderColumnIds& c = kAbsEncoderColumns[axis];
        AxisParams& p = g_AxisParams[axis];
        // All four columns are stored, disabled fields included, so RefreshPage must have filled
        // the fields before or their contents would replace the records.
        StoreWindowNumber(*wnd, c.resolution, p.AbsEncoderResolution);
        StoreWindowTruncated(*wnd, c.dataBits, p.AbsEncoderFormat);
        StoreWindowNumber(*wnd, c.maxFreq, p.AbsEncoderMaxFreq);
        StoreWindowNumber(*wnd, c.timeout, p.AbsEncoderTimeout);
        StoreWindowNumber(*wnd, c.ackLen, p.AbsEncoderAckLen);
        StoreWindowTruncated(*wnd, c.ssiShift, p.AbsEncoderSsiShift);
    }
}

std::vector<int> CDialogAbsEncoder::NumberFields() const {
    std::vector<int> ids;
    for (const AbsEncoderColumnIds& c : kAbsEncoderColumns)
        ids.insert(ids.end(), {c.resolution, c.dataBits, c.maxFreq, c.timeout, c.ackLen, c.ssiShift});
    return ids;
}
