/*
 * Shows encoder readings in four columns, one per axis, and lets the user jog an axis, read its
 * noise and open amplitude windows. The page timer posts read requests to the worker thread unless
 * something is busy; values come in as messages with axis and value and go into the texts, sample
 * rings and amplitude windows. A sine must arrive before its cosine, since the cosine completes
 * the pair, draws it and moves the write index on. OnPageShown restores the saved choices before
 * polling can start, and OnPageHidden saves them before it closes the windows.
 */
#include "pages/axis/encoder_info_page.h"

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_state.h"
#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/encoder_amp.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_thread.h"
#include "sync/parameter_read.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

CEncoderInfo g_EncoderInfo;

// One row per axis, with the values in the member order of EncoderMonitorColumnIds. The ids follow
// no fixed step from column to column, so look them up here instead of computing them.
const EncoderMonitorColumnIds kEncoderMonitorColumns[4] = {
    {1424, 1393, 1486, 1396, 1412, 1413, 1395, 1404, 1405, 1406,
     1407, 1408, 1409, 1394, 1410, 1441, 1399, 1400, 1401, 1402},
    {1425, 1397, 1487, 1414, 1415, 1416, 1448, 1449, 1450, 1451,
     1452, 1453, 1454, 1442, 1455, 1457, 1411, 1444, 1445, 1446},
    {1426, 1398, 1488, 1417, 1418, 1419, 1464, 1465, 1466, 1467,
     1468, 1469, 1470, 1458, 1471, 1473, 1420, 1460, 1461, 1462},
    {1429, 1422, 1489, 1423, 1427, 1428, 1478, 1479, 1480, 1481,
     1482, 1483, 1484, 1459, 1485, 1474, 1421, 1472, 1475, 1476},
};

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr unsigned kTimerId = 1;
constexpr int kColumnPitch = 90;
constexpr int kColumnWidth = 85;
constexpr const char kAxisLetters[] = "xyza";
constexpr const char kAxisNames[] = "XYZA";
constexpr int kIdleWaitSteps = 50;
constexpr int kIdleWaitStepMs = 10;
constexpr int kJogTimeoutMs = 150;
constexpr std::int64_t kStatusIntervalMs = 1000;
constexpr int kNumberTextCompare = 32;
// The captions of a column's read-outs ("Hw. Counter:", then the value rows), numbered per
// column from here, so that they grey with their column.
constexpr int kRowCaptionBase = 2500;
// Seven of the eight numbers are in use, for the counter caption and six value rows; kValueRows
// may grow by one row before the ids of neighbouring columns collide.
constexpr int kRowCaptionsPerColumn = 8;

int RowCaptionId(int axis, int row) {
    // Axis 2, row 3 gives 2500 + 2 * 8 + 3 = 2519.
    return kRowCaptionBase + axis * kRowCaptionsPerColumn + row;
}

// Rows of a column in dialog units: label left, value right.
struct ValueRow {
    const char* label;
    int EncoderMonitorColumnIds::*id;
    int y;
};
constexpr ValueRow kValueRows[] = {
    {"Amplitude:", &EncoderMonitorColumnIds::amplitude, 142}, {"Sin:", &EncoderMonitorColumnIds::sine, 156},
    {"Cos:", &EncoderMonitorColumnIds::cosine, 170},          {"OS Sin:", &EncoderMonitorColumnIds::offsetSin, 184},
    {"OS Cos:", &EncoderMonitorColumnIds::offsetCos, 198},    {"Sin/Cos:", &EncoderMonitorColumnIds::ratio, 212},
};

// The controls of one column, left edge x.
std::vector<ui::Control> ColumnControls(int axis, int x) {
    const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[axis];
    // Push-like check boxes stay down after a click, so the page can read its modes from
    // isChecked.
    constexpr unsigned kPush = style::PushLike;
    // The hidden frame still matters: CreateFigures takes the figure's square from it, and
    // OnLeftButtonDown uses it as the click area.
    std::vector<ui::Control> table = {
        {c.frame, ControlKind::GroupBox, "", {x, 2, kColumnWidth, 90}, style::Hidden},
        {c.title, ControlKind::Static, "", {x, 2, kColumnWidth, 10}, 0},
        {c.figure, ControlKind::Bitmap, "", {x, 12, 80, 80}, 0},
        {c.ref, ControlKind::Static, "", {x, 96, 27, 10}, style::AlignCenter},
        {c.nas, ControlKind::Static, "", {x + 29, 96, 27, 10}, style::AlignCenter},
        {c.err, ControlKind::Static, "", {x + 58, 96, 27, 10}, style::AlignCenter},
        {RowCaptionId(axis, 0), ControlKind::Static, "Hw. Counter:", {x, 113, kColumnWidth, 10}, 0},
        {c.counter, ControlKind::Static, "0", {x, 124, kColumnWidth - 2, 10}, style::AlignRight},
    };
    int caption = 1;
    for (const ValueRow& row : kValueRows) {
        table.push_back(
            {RowCaptionId(axis, caption++), ControlKind::Static, row.label, {x, row.y, 40, 10}, 0});
        table.push_back(
            {c.*row.id, ControlKind::Static, "0", {x + 40, row.y, kColumnWidth - 42, 10}, style::AlignRight});
    }
    const std::vector<ui::Control> buttons = {
        {c.noise, ControlKind::CheckBox, "Noise:", {x, 228, 40, 15}, kPush},
        {c.noiseValue,
         ControlKind::Static,
         "0",
         {x + 42, 231, kColumnWidth - 44, 10},
         style::AlignRight | style::Disabled},
        {c.amp, ControlKind::CheckBox, "Amp", {x, 252, 40, 24}, kPush},
        {c.fastOsc, ControlKind::CheckBox, "Fast\nOsc", {x + 44, 252, 41, 24}, kPush | style::MultiLine},
        {c.jogBack, ControlKind::CheckBox, "<", {x, 288, 24, 20}, kPush},
        {c.jogStop, ControlKind::CheckBox, "STOP", {x + 27, 288, 31, 20}, kPush},
        {c.jogForward, ControlKind::CheckBox, ">", {x + 61, 288, 24, 20}, kPush},
    };
    table.insert(table.end(), buttons.begin(), buttons.end());
    return table;
}

// The ids of the values Fast Osc mode leaves unread.
constexpr int EncoderMonitorColumnIds::*kSlowValues[] = {
    &EncoderMonitorColumnIds::counter, &EncoderMonitorColumnIds::offsetSin, &EncoderMonitorColumnIds::offsetCos,
    &EncoderMonitorColumnIds::ratio,   &EncoderMonitorColumnIds::ref,       &EncoderMonitorColumnIds::nas,
    &EncoderMonitorColumnIds::err,
};

// The kind of encoder a column title names.
std::string EncoderKindText(int axis) {
    const int kind = g_EncoderKind.load();
    const auto entry = [](int row) {
        return std::string(g_TextClosedLoopEncoder[static_cast<std::size_t>(row)]);
    };
    if (kind == 0) return "-";
    if (g_EncoderConfig == 0) return entry(20);
    // The order of the tests decides: kind 2 on an axis with EncType 1 gives entry 19, not 18.
    if (kind == 4 || g_AxisParams[axis].EncType == 1) return entry(19);
    if (kind == 2) return entry(18);
    if (kind == 1) return entry(17);
    // With neither of these two bits set the title stays without a kind; with one set, the axis's
    // own encoder type names it.
    if ((kind & 0x200008) == 0) return {};
    switch (g_AxisEncoderType[axis]) {
        case 0:
            return entry(18);
        case 1:
            return entry(19);
        case 2:
            return entry(17);
        case 3:
            return "BiSS";
        case 4:
            return "BiSS+1Vpp";
        case 5:
            return "SSI";
        case 6:
            return "SSI+1Vpp";
        default:
            return entry(24);
    }
}

// A column stands for an encoder input of an axis the controller has; the others are
// greyed whole, as Manual Move greys an axis the controller does not have.
bool ColumnPresent(int axis) {
    return axis < g_AxisCount && axis < g_EncoderInputCount;
}

// What a column holds besides its title and the Noise value, which follow their own rules.
std::vector<int> ColumnItems(int axis) {
    const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[axis];
    std::vector<int> ids = {c.figure, c.ref,     c.nas,       c.err,       c.counter,   c.amplitude,
                            c.sine,   c.cosine,  c.offsetSin, c.offsetCos, c.ratio,     c.noise,
                            c.amp,    c.fastOsc, c.jogBack,   c.jogStop,   c.jogForward};
    // The bound is inclusive because the counter caption comes before the value rows: 0 to 6 for
    // six rows.
    for (int row = 0; row <= static_cast<int>(std::size(kValueRows)); ++row)
        ids.push_back(RowCaptionId(axis, row));
    return ids;
}

// A true result also tells that g_WorkerThread is set, which PostReadRequests relies on when it
// posts without a test of its own.
bool WorkerIdle() {
    return g_WorkerThread != nullptr && g_WorkerThread->m_bIdle.load() != 0;
}

}  // namespace

CEncoderInfo::CEncoderInfo() : PageBase(231) {}

void CEncoderInfo::OnInitDialog() {
    for (int axis = 0; axis < 4; ++axis) {
        m_nOffsetSin[axis] = m_nOffsetCos[axis] = m_nAmpState[axis] = m_nReceived[axis] = 0;
        // A ratio of 1 leaves the cosine unscaled until WM_ENC_SINCOS_RATIO brings a value.
        m_dRatio[axis] = 1.0;
        m_dJogSpeed[axis] = 0.02;
        m_pAmp[axis] = nullptr;
    }
    ClearRings();
    m_nTimer1 = 0;
    m_nNextStatus = 0;
    // The controls must exist before CreateFigures, which measures their rectangles.
    CreateControls();
    CreateFigures();
    ConnectNotifications();
    MapMessages();
    // Set so that OnPageTimer posts no reads before OnPageShown has finished its setup.
    m_bBusy = 1;
    m_bConfigRequest = 1;
    RefreshPage();
}

void CEncoderInfo::CreateControls() {
    ui::Page* wnd = Window();
    // The fourth column starts at 3 * 90 = 270 and ends at 270 + 85 = 355, the page's width.
    wnd->setSizeDlu(355, 331);
    for (int axis = 0; axis < 4; ++axis) {
        const std::vector<ui::Control> table = ColumnControls(axis, axis * kColumnPitch);
        wnd->createControls(table);
        wnd->setItemText(kEncoderMonitorColumns[axis].title, "[Encoder " + std::to_string(axis + 1) + "] ");
    }
}

void CEncoderInfo::ConnectNotifications() {
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[axis];
        wnd->onNotify(c.jogBack, ui::Notify::Clicked, [this, axis, c] { OnJogButton(axis, c.jogBack, -1); });
        wnd->onNotify(c.jogForward, ui::Notify::Clicked,
                      [this, axis, c] { OnJogButton(axis, c.jogForward, 1); });
        // STOP would stay down like the other push-like buttons, so it is released here after the
        // stop command; ReleaseJogButtons spares it until then.
        wnd->onNotify(c.jogStop, ui::Notify::Clicked, [this, axis, c] {
            ReleaseJogButtons(c.jogStop, axis, 1);
            Jog(axis, 0);
            Window()->check(c.jogStop, false);
        });
        wnd->onNotify(c.noise, ui::Notify::Clicked, [this] { OnNoiseClicked(); });
        wnd->onNotify(c.amp, ui::Notify::Clicked, [this, axis] { OnAmpClicked(axis); });
        // A click in one column goes to SetFastOsc, which sets the button in the four columns
        // alike.
        wnd->onNotify(c.fastOsc, ui::Notify::Clicked,
                      [this, c] { SetFastOsc(Window()->isChecked(c.fastOsc) ? 1 : 0); });
    }
}

void CEncoderInfo::MapMessages() {
    ui::Page* wnd = Window();
    const auto on = [this, wnd](unsigned id, auto handler) {
        wnd->onMessage(id, [this, handler](ui::WParam wParam, ui::LParam lParam) -> ui::MsgResult {
            // The axis indexes arrays of four, so larger numbers are dropped, as is a message that
            // comes when the window is gone.
            if (wParam > 3 || !WindowExists()) return 0;
            const int axis = static_cast<int>(wParam);
            const bool present = axis < g_AxisCount;
            // An axis beyond g_AxisCount is shown as 0 whatever was sent, and the handlers that
            // keep state test present first.
            handler(axis, present, present ? static_cast<int>(lParam) : 0);
            return 0;
        });
    };
    const auto column = [](int axis) -> const EncoderMonitorColumnIds& { return kEncoderMonitorColumns[axis]; };
    on(WM_ENC_HW_COUNTER,
       [this, column](int a, bool, int v) { SetNumberText(column(a).counter, v, 0, 0, false); });
    on(WM_ENC_AMPLITUDE, [this, column](int a, bool present, int v) {
        SetNumberText(column(a).amplitude, v, 0, '%', false);
        if (present) FeedAmpWindow(a, v);
    });
    on(WM_ENC_SIN, [this, column](int a, bool present, int v) {
        if (!present) return SetNumberText(column(a).sine, 0, 0, 0, false);
        OnSine(a, v);
    });
    on(WM_ENC_COS, [this, column](int a, bool present, int v) {
        if (!present) return SetNumberText(column(a).cosine, 0, 0, 0, false);
        OnCosine(a, v);
    });
    on(WM_ENC_OFFSET_SIN, [this, column](int a, bool present, int v) {
        if (present) m_nOffsetSin[a] = v;
        // Brackets tell the user that this offset is already taken out of the sine shown above it.
        SetNumberText(column(a).offsetSin, v, 0, 0, g_EncoderInfoSettings.OscData != 0);
    });
    on(WM_ENC_OFFSET_COS, [this, column](int a, bool present, int v) {
        if (present) m_nOffsetCos[a] = v;
        SetNumberText(column(a).offsetCos, v, 0, 0, g_EncoderInfoSettings.OscData != 0);
    });
    on(WM_ENC_SINCOS_RATIO, [this, column](int a, bool present, int v) {
        // The ratio comes in thousandths: 1023 becomes 1.023.
        if (present) m_dRatio[a] = v / 1000.0;
        SetNumberText(column(a).ratio, v / 1000.0, 3, 0, false);
    });
    on(WM_ENC_NOISE,
       [this, column](int a, bool, int v) { SetNumberText(column(a).noiseValue, v, 0, 0, false); });
    on(WM_ENC_REF_STATUS,
       [this, column](int a, bool, int v) { SetFlagText(column(a).ref, v != 0 ? "REF" : ""); });
    on(WM_ENC_NAS_STATUS,
       [this, column](int a, bool, int v) { SetFlagText(column(a).nas, v != 0 ? "NAS" : ""); });
    on(WM_ENC_ERROR, [this, column](int a, bool present, int v) {
        // The value is a character code: '0' (48) means no error, so the plain 0 passed for an
        // absent axis needs the test of present.
        SetFlagText(column(a).err, present && v != '0' ? "ERR" : "");
    });
    wnd->onMessage(ui::kMsgLButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnLeftButtonDown();
        return 0;
    });
}

void CEncoderInfo::OnSine(int axis, int value) {
    // Zero marks an empty ring entry, so a real zero is stored as 1, an error of one signal unit.
    const int stored = value == 0 ? 1 : value;
    // The write index grows without wrapping, and the mask maps it into the ring. It is not
    // advanced here, because the cosine of the pair goes into the same entry.
    m_sin[axis][m_nWriteIndex[axis] & (kRingSize - 1)] = stored;
    m_nReceived[axis] |= 1;
    const int shown = g_EncoderInfoSettings.OscData != 0 ? stored - m_nOffsetSin[axis] : stored;
    SetNumberText(kEncoderMonitorColumns[axis].sine, shown, 0, 0, false);
}

void CEncoderInfo::OnCosine(int axis, int value) {
    const int stored = value == 0 ? 1 : value;
    m_cos[axis][m_nWriteIndex[axis] & (kRingSize - 1)] = stored;
    m_nReceived[axis] |= 2;
    const int shown = g_EncoderInfoSettings.OscData != 0 ? stored - m_nOffsetCos[axis] : stored;
    SetNumberText(kEncoderMonitorColumns[axis].cosine, shown, 0, 0, false);
    // The first cosine after a request ends it: later polls send 0 instead of
    // kEncoderInfoReadKinds, and the titles and figures are rebuilt once.
    if (m_bConfigRequest != 0) {
        m_bConfigRequest = 0;
        RefreshPage();
    }
    // Plot before the index moves on, as it must name the entry just completed; the next one still
    // holds an old sample or zero.
    PlotFigure(axis, 0, 1, m_nWriteIndex[axis]);
    ++m_nWriteIndex[axis];
}

void CEncoderInfo::SetNumberText(int id, double value, int decimals, char suffix, bool brackets) {
    char text[64];
    std::snprintf(text, sizeof text, brackets ? "[%.*f]" : "%.*f", decimals, value);
    std::string shown = text;
    if (suffix != 0) shown += suffix;
    // The control is written when its text differs; equal length and equal first 32 characters
    // count as the same text.
    const std::string present = Window()->itemText(id);
    if (present.compare(0, kNumberTextCompare, shown, 0, kNumberTextCompare) == 0 &&
        present.size() == shown.size())
        return;
    Window()->setItemText(id, shown);
}

// The reference text is more than display: PlotFigure tests its first letter to decide on a
// reference mark.
void CEncoderInfo::SetFlagText(int id, const char* text) {
    if (Window()->itemText(id) != text) Window()->setItemText(id, text);
}

void CEncoderInfo::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (const EncoderMonitorColumnIds& c : kEncoderMonitorColumns) wnd->enableItem(c.title, false);
    const QColor colour = g_EncoderConfig == 0 ? QColor(0x10, 0x10, 0x80) : QColor(Qt::black);
    // Column 0 can stand for the others, since SetFastOsc sets the button in the four columns
    // together.
    const bool fastOsc = wnd->isChecked(kEncoderMonitorColumns[0].fastOsc);
    for (int axis = 0; axis < 4; ++axis) {
        const bool present = ColumnPresent(axis);
        // ColumnItems includes the slow values too, so this must run before the loop that greys
        // them for Fast Osc.
        for (int id : ColumnItems(axis)) wnd->enableItem(id, present);
        // Fast Osc leaves some values unread: they stay grey meanwhile.
        for (int EncoderMonitorColumnIds::*value : kSlowValues)
            wnd->enableItem(kEncoderMonitorColumns[axis].*value, present && !fastOsc);
    }
    for (int i = 0; i < 4; ++i) {
        const int id = kEncoderMonitorColumns[i].title;
        char head[64];
        // A column without an encoder in use, beyond the controller's inputs or of an axis
        // it does not have, names only its number, in the language shown, and stays grey.
        if (!ColumnPresent(i)) {
            std::snprintf(head, sizeof head, "[%s %d] ", g_TextClosedLoopEncoder[16], i + 1);
            wnd->setItemText(id, head);
            continue;
        }
        std::snprintf(head, sizeof head, "%s %d: ", g_TextClosedLoopEncoder[16], i + 1);
        wnd->setItemText(id, head + EncoderKindText(i));
        wnd->enableItem(id, true);
        QPalette palette = wnd->item(id)->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::WindowText, colour);
        wnd->item(id)->setPalette(palette);
    }
    RedrawFigures();
}

void CEncoderInfo::StorePage() {
    if (!WindowExists()) return;
    g_EncoderInfoSettings.FastOsc = Window()->isChecked(kEncoderMonitorColumns[0].fastOsc) ? 1 : 0;
    // A greyed column keeps what the user chose for it.
    for (int axis = 0; axis < 4; ++axis) {
        if (ColumnPresent(axis))
            g_EncoderInfoSettings.AmpWindow[axis] =
                Window()->isChecked(kEncoderMonitorColumns[axis].amp) ? 1 : 0;
    }
}

void CEncoderInfo::OnPageShown() {
    ui::Page* wnd = Window();
    m_bBusy = 1;
    // With the flags at 0 PlotFigure draws no dots until both signals have come in anew.
    for (int& flags : m_nReceived) flags = 0;
    m_bConfigRequest = 1;
    if (m_pMainDlg != nullptr) m_pMainDlg->enableItem(IDC_STOP, true);
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    for (const EncoderMonitorColumnIds& c : kEncoderMonitorColumns)
        for (int id : {c.ref, c.nas, c.err}) wnd->setItemText(id, "");
    // No control id here is 0, and axis -1 takes the four columns. With keep 0 Amp and Fast Osc
    // are released too; they are set again from the settings below.
    ReleaseJogButtons(0, -1, 0);
    ComputeJogSpeeds();
    for (int axis = 0; axis < 4; ++axis) {
        const int show = ColumnPresent(axis) ? g_EncoderInfoSettings.AmpWindow[axis] : 0;
        wnd->check(kEncoderMonitorColumns[axis].amp, show != 0);
        if (ShowAmpWindow(axis, show) == 0) {
            m_nAmpState[axis] = 0;
            wnd->check(kEncoderMonitorColumns[axis].amp, false);
        }
    }
    SetFastOsc(g_EncoderInfoSettings.FastOsc);
    OnNoiseClicked();
    wnd->setItemFocus(kEncoderMonitorColumns[0].noise);
    // These two flags are cleared last, so that the timer started by SetFastOsc finds the page
    // ready.
    m_bBusy = 0;
    g_PollingSuspended = 0;
}

void CEncoderInfo::OnPageHidden() {
    if (g_Settings.AbortOnDlgChange != 0 && g_Driver != nullptr) g_Driver->TVQ_StopAxes();
    // StorePage must come first, because ShowAmpWindow(axis, 0) unchecks the Amp buttons it reads.
    StorePage();
    ReleaseJogButtons(0, -1, 1);
    for (int axis = 0; axis < 4; ++axis) ShowAmpWindow(axis, 0);
    ClearRings();
    KillPageTimer(m_nTimer1);
    // A tick that still comes in is ignored until the page is shown again.
    m_bBusy = 1;
}

void CEncoderInfo::ClearRings() {
    for (int axis = 0; axis < 4; ++axis) {
        std::fill(std::begin(m_sin[axis]), std::end(m_sin[axis]), 0);
        std::fill(std::begin(m_cos[axis]), std::end(m_cos[axis]), 0);
        m_nWriteIndex[axis] = 0;
    }
}

// A tenth of the encoder period per second: in mm/s for unit 9, else in motor revolutions.
// An axis without a pitch gets no speed instead of an infinite one.
double CEncoderInfo::JogSpeedInUnit(int axis, int unit) {
    const AxisParams& p = g_AxisParams[axis];
    const double perPeriod = p.EncoderPeriod / 10.0;
    if (unit == 9) return perPeriod;
    // Gear 1, pitch 4 and a period of 0.02 give 1 / 4 * 0.002 = 0.0005 revolutions per second.
    return p.Pitch == 0.0 ? 0.0 : p.Gear / p.Pitch * perPeriod;
}

void CEncoderInfo::ComputeJogSpeeds() {
    for (int axis = 0; axis < 4; ++axis) m_dJogSpeed[axis] = JogSpeedInUnit(axis, PositionUnit(axis));
}

// Releases the buttons of one axis, or of the four for a negative axis, apart from the id in
// spare; a keep other than 0 leaves Amp and Fast Osc as they are. No command is sent, so an axis
// in motion needs Jog(axis, 0) as well.
void CEncoderInfo::ReleaseJogButtons(int spare, int axis, int keep) {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int a = 0; a < 4; ++a) {
        if (axis >= 0 && a != axis) continue;
        const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[a];
        const auto release = [&](int id) {
            if (id != spare) wnd->check(id, false);
        };
        if (keep == 0) {
            release(c.amp);
            release(c.fastOsc);
        }
        // Noise goes up with the jog buttons, since jogging and noise reading exclude each other;
        // OnNoiseClicked does the reverse.
        release(c.noise);
        if (c.noiseValue != spare) wnd->enableItem(c.noiseValue, false);
        release(c.jogBack);
        release(c.jogStop);
        release(c.jogForward);
    }
    UpdateMirrors();
}

// PostReadRequests reads these copies of the Noise states rather than the controls, so call this
// after each change of a Noise or Fast Osc button.
void CEncoderInfo::UpdateMirrors() {
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis)
        m_bNoiseChecked[axis] = wnd->isChecked(kEncoderMonitorColumns[axis].noise) ? 1 : 0;
    m_bFastOscChecked = wnd->isChecked(kEncoderMonitorColumns[0].fastOsc) ? 1 : 0;
}

void CEncoderInfo::OnJogButton(int axis, int id, int direction) {
    // The click has already toggled the button: down starts the jog, and a second click releases
    // it and stops the axis.
    const bool down = Window()->isChecked(id);
    ReleaseJogButtons(id, axis, 1);
    Jog(axis, down ? direction : 0);
}

void CEncoderInfo::Jog(int axis, int direction) {
    if (axis < 0 || axis > 3 || g_Driver == nullptr) return;
    // Holds off the reads of OnPageTimer while the commands below are sent.
    m_bBusy = 1;
    WaitForThreadIdle(kIdleWaitSteps * kIdleWaitStepMs);
    const char letter = kAxisLetters[axis];
    char command[64];
    bool restore = false;
    // Without an idle worker the joystick direction is neither asked for nor changed, but the
    // speed command is still sent.
    if (WorkerIdle()) {
        char reply[32] = {};
        std::snprintf(command, sizeof command, "?joydir %c\r", letter);
        // Direction 0 is switched to 2 for the speed command and put back below; another
        // direction, or a failed query, changes nothing.
        if (g_Driver->TVQ_SendString(command, reply, 31, 1, kJogTimeoutMs) == 0 && OneInt(reply) == 0) {
            std::snprintf(command, sizeof command, "!joydir %c 2\r", letter);
            g_Driver->TVQ_SendString(command, nullptr, 0, 0, kJogTimeoutMs);
            restore = true;
        }
    }
    // The speed is taken in the unit the controller uses for the axis; without it the axis
    // is not jogged.
    UnitSend send;
    // A stop needs no unit, so it is sent even when the controller's unit cannot be had.
    const std::optional<int> unit = direction == 0 ? std::nullopt : send.ControllerUnitForSend(axis);
    if (unit) m_dJogSpeed[axis] = JogSpeedInUnit(axis, *unit);
    if (direction == 0) {
        std::snprintf(command, sizeof command, "!speed %c 0\r", letter);
    } else {
        // Nine decimals keep small speeds from rounding to zero: direction -1 and speed 0.0005
        // give -0.000500000.
        std::snprintf(command, sizeof command, "!speed %c %.9lf\r", letter, direction * m_dJogSpeed[axis]);
    }
    if (direction == 0 || unit) g_Driver->TVQ_SendString(command, nullptr, 0, 0, kJogTimeoutMs);
    if (restore) {
        // The joystick direction goes back also after STOP.
        ui::HeldCleanup cleanup;
        std::snprintf(command, sizeof command, "!joydir %c 0\r", letter);
        g_Driver->TVQ_SendString(command, nullptr, 0, 0, kJogTimeoutMs);
    }
    m_bBusy = 0;
}

void CEncoderInfo::OnNoiseClicked() {
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[axis];
        if (!wnd->isChecked(c.noise)) continue;
        wnd->setItemText(c.noiseValue, "...");
        for (int jog : {c.jogForward, c.jogBack}) {
            if (!wnd->isChecked(jog)) continue;
            wnd->check(jog, false);
            ReleaseJogButtons(jog, axis, 1);
            Jog(axis, 0);
            // ReleaseJogButtons has released Noise as well and updated the mirrors with it, so the
            // button is set again here and UpdateMirrors must run once more at the end.
            wnd->check(c.noise, true);
        }
    }
    for (const EncoderMonitorColumnIds& c : kEncoderMonitorColumns) wnd->enableItem(c.noiseValue, wnd->isChecked(c.noise));
    UpdateMirrors();
}

void CEncoderInfo::SetFastOsc(int on) {
    ui::Page* wnd = Window();
    // One timer serves the whole page, so the mode is set in the four columns together.
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[axis];
        wnd->check(c.fastOsc, on != 0);
        for (int EncoderMonitorColumnIds::*value : kSlowValues)
            wnd->enableItem(c.*value, on == 0 && ColumnPresent(axis));
    }
    const int delay = on != 0 ? g_EncoderInfoSettings.FastOscDelay : g_EncoderInfoSettings.DefaultOscDelay;
    // A delay of 0 or less from the settings becomes 1.
    wnd->setTimer(kTimerId, delay > 0 ? delay : 1);
    m_nTimer1 = static_cast<int>(kTimerId);
    UpdateMirrors();
}

void CEncoderInfo::OnAmpClicked(int axis) {
    const int id = kEncoderMonitorColumns[axis].amp;
    if (ShowAmpWindow(axis, Window()->isChecked(id) ? 1 : 0) != 0) return;
    m_nAmpState[axis] = 0;
    Window()->check(id, false);
}

// Returns 1 when the wanted state is reached, and 0 for a bad axis, a missing page window or a
// failed creation; callers then put the button up.
int CEncoderInfo::ShowAmpWindow(int axis, int show) {
    if (axis < 0 || axis > 3 || !WindowExists()) return 0;
    Window()->check(kEncoderMonitorColumns[axis].amp, show != 0);
    if (show == 0) {
        m_nAmpState[axis] = 0;
        if (CEncoderAmp* amp = m_pAmp[axis]) {
            // The placement is saved before the window is hidden. deleteLater leaves the
            // destruction to the event loop, and the pointer is set to null below so that
            // FeedAmpWindow no longer uses the window.
            amp->SavePlacement();
            amp->hide();
            amp->deleteLater();
        }
        m_pAmp[axis] = nullptr;
        return 1;
    }
    if (m_pAmp[axis] == nullptr) {
        m_nAmpState[axis] = 0;
        const int counter = m_nAmpWindowCounter;
        auto* amp = new CEncoderAmp(axis, Window());
        // A counter still unchanged after the constructor is taken as a failed creation, and the
        // object is deleted.
        if (m_nAmpWindowCounter == counter) {
            delete amp;
            return 0;
        }
        char title[64];
        std::snprintf(title, sizeof title, "Encoder Amplitude %d [%c]", axis + 1, kAxisNames[axis]);
        amp->setWindowTitle(title);
        m_pAmp[axis] = amp;
    }
    m_pAmp[axis]->show();
    m_pAmp[axis]->raise();
    m_nAmpState[axis] = 1;
    return 1;
}

void CEncoderInfo::FeedAmpWindow(int axis, int amplitude) {
    CEncoderAmp* amp = m_pAmp[axis];
    if (!Window()->isChecked(kEncoderMonitorColumns[axis].amp) || m_nAmpState[axis] != 1 || amp == nullptr ||
        amp->Axis() != axis || amp->Busy())
        return;
    // The amplitude is plotted at the position the main window holds at this moment; the message
    // itself carries none.
    amp->AddPoint(amplitude, m_pMainDlg->LastPosition(axis), 0, 1);
}

void CEncoderInfo::OnPageTimer(unsigned id) {
    if (id != kTimerId) return;
    // The first tick sets the status time to now, so the first status read does not wait for a
    // full interval.
    if (m_nNextStatus == 0) m_nNextStatus = steady::nowMs();
    // A blocked tick is dropped, not queued; the next tick tries again.
    if (g_PollingSuspended.load() != 0 || g_WorkerBusy.load() != 0 || m_bBusy != 0 ||
        g_Connected.load() == 0 || !WorkerIdle() || g_Driver == nullptr)
        return;
    PostReadRequests();
}

void CEncoderInfo::PostReadRequests() {
    CMorvaThread* worker = g_WorkerThread;
    // One noise request is posted however many Noise buttons are down, as it names no axis.
    for (const auto& noise : m_bNoiseChecked) {
        if (noise.load() == 0) continue;
        worker->PostThreadMessage(WM_TASK_READ_ENCODER_NOISE, 0, 0);
        break;
    }
    const std::int64_t now = steady::nowMs();
    if (now > m_nNextStatus) {
        // The interval counts from the actual send, so late ticks cause no burst: a send at 5000
        // ms allows the next one after 6000 ms.
        m_nNextStatus = now + kStatusIntervalMs;
        worker->PostThreadMessage(WM_TASK_READ_STATUS, 0, 0);
    }
    // Positions are asked for before the encoder values, because FeedAmpWindow plots each
    // amplitude over the last position.
    worker->PostThreadMessage(WM_TASK_READ_POSITIONS, 0, 0);
    worker->PostThreadMessage(WM_TASK_READ_ENCODER_INFO, 0,
                              m_bConfigRequest != 0 ? kEncoderInfoReadKinds : 0);
}

void CEncoderInfo::OnLeftButtonDown() {
    ui::Page* wnd = Window();
    const QPoint cursor = ui::cursorPos();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderMonitorColumnIds& c = kEncoderMonitorColumns[axis];
        if (wnd->itemScreenRect(c.err).contains(cursor) && g_Driver != nullptr) {
            char command[32];
            std::snprintf(command, sizeof command, "!encerr %c 0\r", kAxisLetters[axis]);
            g_Driver->TVQ_SendString(command, nullptr, 0, 0, 0);
            return;
        }
        // The frame's rectangle also takes in the title and the figure, so a click on either
        // empties the figure.
        if (wnd->itemScreenRect(c.frame).contains(cursor)) return ClearFigure(axis);
    }
}

bool CEncoderInfo::PreTranslateMessage(const ui::KeyMessage& message) {
    if (message.message == ui::WM_KEYDOWN) {
        const char* letter = std::strchr(kAxisNames, static_cast<int>(message.key));
        // strchr also finds the closing zero of kAxisNames, so key 0 must be ruled out or it would
        // count as axis 4. The key Z gives index 2 and clears the third figure.
        if (message.key != 0 && letter != nullptr) {
            ClearFigure(static_cast<int>(letter - kAxisNames));
            return true;
        }
    }
    return ForwardKeyToMainWindow(message);
}
