/*
 * Builds the diagnosis page's controls in code, asks the worker thread for a read-out from a 200
 * ms timer, and turns the messages that come back into texts, bars and key pictures. OnInitDialog
 * ties each message to its handler. The device message decides the layout and leaves the device id
 * and wheel flag that OnHdiKeys needs to tell a released key from a missing one. The worker writes
 * channels, velocities, speed indices and wheel values into their fields itself, so the code here
 * only clears, shows or hides those. The worker also reads the device id to decide whether to
 * report the device again, so resetting it here forces a new report.
 */
#include "pages/io/hdi_info_page.h"

#include <QColor>
#include <QPainter>
#include <cstdio>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "pages/io/hdi_readout.h"
#include "pages/io/hdi_rules.h"
#include "platform/ui/messages.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

CHdiInfo g_HdiInfo;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr unsigned kReadOutTimer = 1;
constexpr int kReadOutMs = 200;
// The worker posts flags from 0 to 3 only, so this start value matches none of them and the first
// device report is always laid out.
constexpr int kDeviceFlagsAtStart = static_cast<int>(0xAA88FFFFu);

// Lives as long as the program: the page's ticks, whether the next read-out is the first of
// a showing, and the flags of the device last laid out.
int s_tickCounter = 0;
int s_firstRequest = 1;
int s_lastDeviceFlags = kDeviceFlagsAtStart;

// The order is fixed by AmplitudeColour, whose result SetBar uses directly as the index.
const QColor kBarColours[] = {QColor(0x60, 0xDC, 0x60), QColor(0xDC, 0xDC, 0x60), QColor(0xDC, 0x60, 0x60)};

constexpr const char* kChannelCaptions[10] = {
    "IN1A:", "IN1B:", "IN2A:", "IN2B:", "IN3A:", "IN3B:", "IN4A:", "IN4B:", "SPEED:", "HDI-ID:"};

// Positions are in dialog units, relative to the page. The negative ids belong to frames that no
// other code here addresses.
std::vector<ui::Control> ControlTable() {
    std::vector<ui::Control> t = {
        {IDC_HDIINFO_DEVICE_GROUP, ControlKind::GroupBox, "", {4, 2, 348, 28}, 0},
        {IDC_HDIINFO_DEVICE_TEXT, ControlKind::Static, "", {10, 14, 336, 10}, 0},
        {IDC_HDIINFO_ADC_GROUP, ControlKind::GroupBox, "HDI 10 Bit ADC", {4, 32, 170, 76}, 0},
        {-1, ControlKind::GroupBox, "", {178, 32, 174, 76}, 0},
        {IDC_HDIINFO_AMP_X_HEADER, ControlKind::Static, "AMPX", {10, 122, 24, 8}, 0},
        {IDC_HDIINFO_BAR_X, ControlKind::ProgressBar, "", {36, 121, 270, 10}, 0},
        {IDC_HDIINFO_AMP_X, ControlKind::Static, "", {310, 122, 36, 8}, 0},
        {IDC_HDIINFO_AMP_Y_HEADER, ControlKind::Static, "AMPY", {10, 136, 24, 8}, 0},
        {IDC_HDIINFO_BAR_Y, ControlKind::ProgressBar, "", {36, 135, 270, 10}, 0},
        {IDC_HDIINFO_AMP_Y, ControlKind::Static, "", {310, 136, 36, 8}, 0},
        {1600, ControlKind::GroupBox, "Function Keys", {4, 150, 170, 56}, 0},
        {IDC_HDIINFO_KEY_LABEL, ControlKind::Static, "KEY:", {10, 192, 24, 8}, 0},
        {IDC_HDIINFO_KEY_TEXT, ControlKind::Static, "", {36, 192, 132, 8}, 0},
        {-2, ControlKind::GroupBox, "Axis Velocities [mm/s]", {178, 150, 174, 56}, 0},
        {-3, ControlKind::GroupBox, "Speed Index", {4, 208, 170, 30}, 0},
        {IDC_HDIINFO_WHEEL_GROUP, ControlKind::GroupBox, "Multifunction-Wheel", {178, 208, 174, 30}, 0},
        {IDC_HDIINFO_WHEEL_INDEX_LABEL, ControlKind::Static, "Speed Index:", {184, 222, 48, 8}, 0},
        {IDC_HDIINFO_WHEEL_INDEX, ControlKind::Static, "", {234, 221, 28, 10}, st::AlignRight},
        {IDC_HDIINFO_WHEEL_POS_LABEL, ControlKind::Static, "ZwPos Count:", {266, 222, 48, 8}, 0},
        {IDC_HDIINFO_WHEEL_POS, ControlKind::Static, "", {316, 221, 30, 10}, st::AlignRight},
    };
    // The channels fill two columns of five, top to bottom: k = 6 lands at x = 92, y = 56.
    // Captions alternate A and B, while the worker's channels 0 to 4 are the fields with even
    // index and 5 to 9 those with odd index, so channel 1 appears beside "IN2A:".
    for (int k = 0; k < 10; ++k) {
        const int x = k < 5 ? 10 : 92;
        const int y = 44 + (k % 5) * 12;
        t.push_back({kHdiChannelLabels[k], ControlKind::Static, kChannelCaptions[k], {x, y, 34, 8}, 0});
        t.push_back({kHdiChannelFields[k], ControlKind::Static, "", {x + 36, y - 1, 36, 10}, st::AlignRight});
    }
    constexpr const char* kGridHeads[7] = {"SIG", "OFFS", "FACT", "XS:", "XC:", "YS:", "YC:"};
    for (int c = 0; c < 3; ++c)
        t.push_back({kHdiGridLabels[c],
                     ControlKind::Static,
                     kGridHeads[c],
                     {212 + c * 46, 42, 42, 8},
                     st::AlignRight});
    // The first three entries of kHdiGridLabels are the column heads, so row r takes label 3 + r.
    // The row order XS, XC, YS, YC is what lets the message handlers address a sine/cosine pair as
    // rows 2 * y and 2 * y + 1.
    for (int r = 0; r < 4; ++r) {
        const int y = 54 + r * 12;
        t.push_back({kHdiGridLabels[3 + r], ControlKind::Static, kGridHeads[3 + r], {184, y, 24, 8}, 0});
        t.push_back({kHdiGridSignals[r], ControlKind::Static, "", {212, y - 1, 42, 10}, st::AlignRight});
        t.push_back({kHdiGridOffsets[r], ControlKind::Static, "", {258, y - 1, 42, 10}, st::AlignRight});
        t.push_back({kHdiGridFactors[r], ControlKind::Static, "", {304, y - 1, 42, 10}, st::AlignRight});
    }
    constexpr const char* kAxes[4] = {"X:", "Y:", "Z:", "A:"};
    // Keys and speed indices stand four in a row, the velocities two by two: k = 3 puts the A
    // velocity label at x = 268, y = 180.
    for (int k = 0; k < 4; ++k) {
        t.push_back({kHdiKeyPictures[k], ControlKind::Bitmap, "", {12 + k * 40, 162, 32, 24}, 0});
        const int x = 184 + (k % 2) * 84;
        const int y = 164 + (k / 2) * 16;
        t.push_back({kHdiVelocityLabels[k], ControlKind::Static, kAxes[k], {x, y, 10, 8}, 0});
        t.push_back({kHdiVelocities[k], ControlKind::Static, "", {x + 12, y - 1, 60, 10}, st::AlignRight});
        t.push_back(
            {kHdiSpeedIndices[k], ControlKind::Static, "", {10 + k * 40, 221, 34, 10}, st::AlignRight});
    }
    return t;
}

// A key cap: grey when released, green when pressed, a dashed crossed outline when the
// device has no such key (key -1).
QPixmap KeyPicture(int key, bool pressed) {
    QPixmap pixmap(48, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cap(3, 3, 42, 30);
    if (key < 0) {
        p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 2, Qt::DashLine));
        p.drawRoundedRect(cap, 6, 6);
        p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 2));
        p.drawLine(10, 28, 38, 8);
        return pixmap;
    }
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
    p.setBrush(pressed ? QColor(0x40, 0xC0, 0x40) : QColor(0xE8, 0xE8, 0xE8));
    p.drawRoundedRect(cap, 6, 6);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    // Keys count from 0 here but from F1 on the cap, so key 0 is drawn as "F1".
    p.drawText(cap, Qt::AlignCenter, QStringLiteral("F%1").arg(key + 1));
    return pixmap;
}

// RegisterPicture is given a function without arguments, so the key and its state have to be fixed
// as template arguments.
template <int Key, bool Pressed>
QPixmap DrawKey() {
    return KeyPicture(Key, Pressed);
}

// Constructing this object registers the pictures during static initialisation. It hands over
// functions instead of finished pixmaps, because a QPixmap needs the application object, which
// does not exist that early.
const struct KeyPictures {
    KeyPictures() {
        RegisterPicture(kPicHdiKeyReleased[0], DrawKey<0, false>);
        RegisterPicture(kPicHdiKeyReleased[1], DrawKey<1, false>);
        RegisterPicture(kPicHdiKeyReleased[2], DrawKey<2, false>);
        RegisterPicture(kPicHdiKeyReleased[3], DrawKey<3, false>);
        RegisterPicture(kPicHdiKeyPressed[0], DrawKey<0, true>);
        RegisterPicture(kPicHdiKeyPressed[1], DrawKey<1, true>);
        RegisterPicture(kPicHdiKeyPressed[2], DrawKey<2, true>);
        RegisterPicture(kPicHdiKeyPressed[3], DrawKey<3, true>);
        RegisterPicture(kPicHdiKeyMissing, DrawKey<-1, false>);
    }
} s_keyPictures;

std::string Number(int value) {
    return std::to_string(value);
}

std::string Percent(int value) {
    return std::to_string(value) + " %";
}

}  // namespace

// Leaves the window and the members of CHdiInfo alone; device id, wheel flag and offsets go back
// to their start values in ResetHdiInfoPage.
void ResetHdiInfoState() {
    s_tickCounter = 0;
    s_firstRequest = 1;
    s_lastDeviceFlags = kDeviceFlagsAtStart;
    ResetHdiReadoutState();
}

CHdiInfo::CHdiInfo() : PageBase(270) {}

// The controls must exist before the closing ResetHdiInfoPage, which writes into them, and the
// handlers are registered before it posts its device message.
void CHdiInfo::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 242);
    const std::vector<ui::Control> table = ControlTable();
    wnd->createControls(table);
    for (int id : {IDC_HDIINFO_BAR_X, IDC_HDIINFO_BAR_Y}) wnd->setRange(id, 0, 100);
    // A new window shows no key picture yet, whatever an earlier window of the page showed.
    for (int& picture : m_keyPicture) picture = 0;
    const std::pair<unsigned, void (CHdiInfo::*)(int, int)> pairs[] = {
        {WM_HDI_DEVICE, &CHdiInfo::OnHdiDeviceInfo}, {WM_HDI_AMPLITUDE, &CHdiInfo::OnHdiAmplitude}};
    for (const auto& [message, handler] : pairs) {
        // The handler is captured by value, since the table is local and gone by the time a
        // message arrives.
        wnd->onMessage(message, [this, handler](ui::WParam w, ui::LParam l) -> ui::MsgResult {
            (this->*handler)(static_cast<int>(w), static_cast<int>(l));
            return 0;
        });
    }
    // Both channels share one handler per kind of value; the number beside the handler is passed
    // on as its last argument, 0 for X and 1 for Y. WM_HDI_JOY2 thus calls OnDeflection with y = 1
    // and fills grid rows 2 and 3.
    const std::pair<unsigned, std::pair<void (CHdiInfo::*)(int, int, int), int>> rows[] = {
        {WM_HDI_JOY1, {&CHdiInfo::OnDeflection, 0}},     {WM_HDI_JOY2, {&CHdiInfo::OnDeflection, 1}},
        {WM_HDI_JOY1_OFFSET, {&CHdiInfo::OnOffsets, 0}}, {WM_HDI_JOY2_OFFSET, {&CHdiInfo::OnOffsets, 1}},
        {WM_HDI_PAIR_C36, {&CHdiInfo::OnPair, 0}},       {WM_HDI_PAIR_C37, {&CHdiInfo::OnPair, 1}}};
    for (const auto& [message, target] : rows) {
        wnd->onMessage(message, [this, target](ui::WParam w, ui::LParam l) -> ui::MsgResult {
            (this->*target.first)(static_cast<int>(w), static_cast<int>(l), target.second);
            return 0;
        });
    }
    wnd->onMessage(WM_HDI_KEYS, [this](ui::WParam w, ui::LParam) -> ui::MsgResult {
        OnHdiKeys(static_cast<int>(w));
        return 0;
    });
    wnd->onMessage(WM_HDI_KEY_VOLTAGE, [this](ui::WParam w, ui::LParam) -> ui::MsgResult {
        OnKeyVoltage(static_cast<int>(w));
        return 0;
    });
    ResetHdiInfoPage();
}

// Compares with the text in the control itself, not with a remembered copy, so a field that
// ResetHdiInfoPage has cleared is written again even when the value is the same as before.
void CHdiInfo::SetIfChanged(int id, const std::string& text) {
    if (Window()->itemText(id) != text) Window()->setItemText(id, text);
}

void CHdiInfo::ResetHdiInfoPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_HDIINFO_DEVICE_GROUP, g_TextHdiSetup[g_FeatDigitalHdi != 0 ? 1 : 0]);
    wnd->setItemText(IDC_HDIINFO_KEY_TEXT, "");
    wnd->setItemText(IDC_HDIINFO_DEVICE_TEXT, "");
    m_nWheel = 0;
    // The worker compares its identification with this id as well as with its own last one.
    // Clearing it makes the next successful identification post the device again even if the same
    // device is still plugged in.
    m_nDeviceId = kHdiNoDevice;
    m_offsets[0][0] = m_offsets[0][1] = m_offsets[1][0] = m_offsets[1][1] = 0;
    for (int id : kHdiVelocities) wnd->setItemText(id, "");
    for (int id : kHdiSpeedIndices) wnd->setItemText(id, "");
    wnd->setItemText(IDC_HDIINFO_WHEEL_INDEX, "");
    wnd->setItemText(IDC_HDIINFO_WHEEL_POS, "");
    // With three axes, X, Y and Z are enabled and A is greyed.
    for (int k = 0; k < 4; ++k) wnd->enableItem(kHdiVelocityLabels[k], g_AxisCount > k);
    // The id already equals m_nDeviceId when this arrives, so only flags that differ from
    // s_lastDeviceFlags carry it past the check in OnHdiDeviceInfo. It then clears the channel
    // fields and returns before any layout work.
    ui::postMessage(wnd, WM_HDI_DEVICE, kHdiNoDevice, kHdiNoDevice);
}

// ---- Showing and the timer ---------------------------------------------------------------

void CHdiInfo::OnPageShown() {
    g_PollState = 0;
    ResetHdiInfoPage();
    // The limit just under 1.4 also admits a version 1.4 whose stored value falls slightly short,
    // as a float's 1.39999998 does.
    if (g_Connected != 0 && g_Driver != nullptr && g_FirmwareVersion > 1.399999)
        g_Driver->TVQ_SendString("!keyl\r", nullptr, 0, 0, 150);
    // Must follow the reset: with no device and no wheel noted, this draws every key as released
    // or missing, and none as pressed.
    OnHdiKeys(0);
    s_firstRequest = 1;
    Window()->setTimer(kReadOutTimer, kReadOutMs);
    m_nTimer1 = static_cast<int>(kReadOutTimer);
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}

// A read-out already under way can still post its results after this, which is one reason the
// message handlers check WindowExists first.
void CHdiInfo::OnPageHidden() {
    KillPageTimer(m_nTimer1);
}

void CHdiInfo::OnPageTimer(unsigned id) {
    if (id == kReadOutTimer) OnTimerTick();
}

// The first-request flag lasts until a read-out request carried it, so that every showing
// restarts the worker's sequence with an identification, whatever the tick counter was.
void CHdiInfo::OnTimerTick() {
    // Ticks that find the worker busy or the controller away are dropped before the counter moves,
    // so they neither queue up requests nor shift the sequence that TickRequest derives from it.
    if (g_PollingSuspended != 0 || g_WorkerBusy != 0 || g_Connected == 0 || g_Driver == nullptr) return;
    if (g_WorkerThread == nullptr || g_WorkerThread->m_bIdle.load() == 0) return;
    ++s_tickCounter;
    const HdiTickRequest what = TickRequest(s_tickCounter, g_FeatDigitalHdi != 0);
    if (what == HdiTickRequest::Positions) {
        g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS, 0, 0);
        return;
    }
    const unsigned request =
        what == HdiTickRequest::Digital ? WM_TASK_READ_HDI_DIGITAL : WM_TASK_READ_HDI_ANALOG;
    // A 1 here makes the worker restart: the digital tick becomes 0, and the analog counter goes
    // to 0 and is then raised to 1, both of which are values at which it identifies the device. It
    // also makes the worker read the keys with "key" instead of the latched "keyl".
    g_WorkerThread->PostThreadMessage(request, static_cast<ui::WParam>(s_firstRequest), 0);
    s_firstRequest = 0;
}

// ---- Messages from the worker ------------------------------------------------------------

void CHdiInfo::OnHdiKeys(int bits) {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const int available =
        AvailableKeys(g_ControllerType, g_FirmwareVersion, g_Connected != 0, m_nDeviceId, m_nWheel != 0);
    // Each key has its own hex digit, in step with the bits that ReadKeys sets: F1 and F3 pressed
    // together arrive as 0x101.
    constexpr int kKeyBits[4] = {0x1, 0x10, 0x100, 0x1000};
    for (int k = 0; k < 4; ++k) {
        int picture = kPicHdiKeyMissing;
        // A pressed key wins over the availability table, so a key that reports itself is shown
        // green even if the table does not list it.
        if (bits & kKeyBits[k]) {
            picture = kPicHdiKeyPressed[k];
        } else if (available & (1 << k)) {
            picture = kPicHdiKeyReleased[k];
        }
        // The start value 0 is none of the picture ids, so the first pass after the window is
        // created draws all four.
        if (picture == m_keyPicture[k]) continue;
        m_keyPicture[k] = picture;
        wnd->setItemImage(kHdiKeyPictures[k], Picture(picture));
    }
    // On the analog path the text for device 3 comes from OnKeyVoltage instead.
    if (g_FeatDigitalHdi != 0 && m_nDeviceId == 3) SetIfChanged(IDC_HDIINFO_KEY_TEXT, DigitalKeyText(bits));
}

void CHdiInfo::OnHdiDeviceInfo(int id, int flags) {
    if (!WindowExists()) return;
    // The worker repeats a report after a restart or a lost identification; an unchanged device
    // must not reset the bars and clear the fields again.
    if (id == m_nDeviceId && flags == s_lastDeviceFlags) return;
    m_nDeviceId = id;
    s_lastDeviceFlags = flags;
    ui::Page* wnd = Window();
    if (id == kHdiNoDevice) {
        for (int field : kHdiChannelFields) wnd->setItemText(field, "");
        return;
    }
    // Bit 1 stands for the wheel and bit 0 for amplitudes, which the worker sets only for devices
    // 1 and 3 on new enough firmware. Device 3 with a wheel can thus arrive with flags 3.
    m_nWheel = (flags & 2) != 0 ? 1 : 0;
    const bool amplitudes = (flags & 1) != 0;
    const bool digital = g_FeatDigitalHdi != 0;
    wnd->showItem(IDC_HDIINFO_KEY_TEXT, amplitudes && id == 3);
    wnd->showItem(IDC_HDIINFO_KEY_LABEL, amplitudes && id == 3);
    for (int bar : {IDC_HDIINFO_BAR_X, IDC_HDIINFO_BAR_Y}) wnd->setPos(bar, 0);
    for (int shown : {IDC_HDIINFO_BAR_X, IDC_HDIINFO_BAR_Y, IDC_HDIINFO_AMP_X, IDC_HDIINFO_AMP_Y,
                      IDC_HDIINFO_AMP_X_HEADER, IDC_HDIINFO_AMP_Y_HEADER})
        wnd->showItem(shown, amplitudes);
    // The digital read-out delivers finished percentages and never signals, offsets or factors, so
    // the grid would stay empty there.
    const bool grid = amplitudes && !digital;
    for (const auto* ids : {kHdiGridSignals, kHdiGridOffsets, kHdiGridFactors})
        for (int k = 0; k < 4; ++k) wnd->showItem(ids[k], grid);
    for (int label : kHdiGridLabels) wnd->showItem(label, grid);
    if (digital) {
        for (int field : kHdiChannelFields) wnd->setItemText(field, "");
        wnd->setItemText(IDC_HDIINFO_ADC_GROUP, "");
        // Device 10 enables all four labels, 15 the first three and 12 the first two.
        const bool joystick = id == 10 || id == 12 || id == 15;
        constexpr const char* kJoystick[4] = {"X [%]:", "Y [%]:", "Z [%]:", "A [%]:"};
        for (int k = 0; k < 4; ++k)
            wnd->setItemText(kHdiChannelLabels[k], joystick ? kJoystick[k] : kChannelCaptions[k]);
        wnd->enableItem(kHdiChannelLabels[0], joystick);
        wnd->enableItem(kHdiChannelLabels[1], joystick);
        wnd->enableItem(kHdiChannelLabels[2], id == 10 || id == 15);
        wnd->enableItem(kHdiChannelLabels[3], id == 10);
    } else {
        // Captions and enabling are set explicitly, as an earlier digital layout may have changed
        // them.
        wnd->setItemText(IDC_HDIINFO_ADC_GROUP, "HDI 10 Bit ADC");
        for (int k = 0; k < 4; ++k) {
            wnd->setItemText(kHdiChannelLabels[k], kChannelCaptions[k]);
            wnd->enableItem(kHdiChannelLabels[k], true);
        }
    }
    for (int k = 4; k < 10; ++k) wnd->enableItem(kHdiChannelLabels[k], !digital);
    // These limits match the ones in ReadWheel, so a field is visible just where the worker
    // queries it: firmware 1.62 shows the speed index but not the position. Change them together.
    const bool wheelIndex = m_nWheel != 0 && g_FirmwareVersion >= 1.6;
    const bool wheelPos = m_nWheel != 0 && g_FirmwareVersion >= 1.649;
    for (int shown : {IDC_HDIINFO_WHEEL_GROUP, IDC_HDIINFO_WHEEL_INDEX_LABEL, IDC_HDIINFO_WHEEL_INDEX})
        wnd->showItem(shown, wheelIndex);
    for (int shown : {IDC_HDIINFO_WHEEL_POS_LABEL, IDC_HDIINFO_WHEEL_POS}) wnd->showItem(shown, wheelPos);
}

// The percentage uses the offsets last stored by OnOffsets. The worker reads those on every fourth
// analog pass, and posts them after that pass's signals, so the first four percentages after a
// page reset are computed with offsets of 0.
void CHdiInfo::OnDeflection(int sine, int cosine, int y) {
    if (!WindowExists()) return;
    SetIfChanged(kHdiGridSignals[2 * y], Number(sine));
    SetIfChanged(kHdiGridSignals[2 * y + 1], Number(cosine));
    const int percent = AmplitudePercent(sine, cosine, m_offsets[y][0], m_offsets[y][1]);
    SetIfChanged(y == 0 ? IDC_HDIINFO_AMP_X : IDC_HDIINFO_AMP_Y, Percent(percent));
    SetBar(y, percent);
}

// The offsets are stored before the window check because OnDeflection calculates with them; only
// the two fields need a window.
void CHdiInfo::OnOffsets(int sine, int cosine, int y) {
    m_offsets[y][0] = sine;
    m_offsets[y][1] = cosine;
    if (!WindowExists()) return;
    SetIfChanged(kHdiGridOffsets[2 * y], Number(sine));
    SetIfChanged(kHdiGridOffsets[2 * y + 1], Number(cosine));
}

// These values are for display only and do not enter the amplitude calculation.
void CHdiInfo::OnPair(int sine, int cosine, int y) {
    if (!WindowExists()) return;
    SetIfChanged(kHdiGridFactors[2 * y], Number(sine));
    SetIfChanged(kHdiGridFactors[2 * y + 1], Number(cosine));
}

// On controllers where the worker scales by the reference, the voltage arrives already converted:
// a reading of 300 against a reference of 960 comes in as 300 * 1024 / 960 = 320.
void CHdiInfo::OnKeyVoltage(int voltage) {
    if (!WindowExists()) return;
    Window()->setItemText(IDC_HDIINFO_KEY_TEXT, KeyVoltageText(voltage, g_ControllerType));
}

// The digital counterpart of OnDeflection: both values are taken as percentages, without offsets.
void CHdiInfo::OnHdiAmplitude(int x, int y) {
    if (!WindowExists()) return;
    SetIfChanged(IDC_HDIINFO_AMP_X, Percent(x));
    SetIfChanged(IDC_HDIINFO_AMP_Y, Percent(y));
    SetBar(0, x);
    SetBar(1, y);
}

// The bar's own position serves as the memory of the last value, so colour and m_barColour change
// only together with the position.
void CHdiInfo::SetBar(int bar, int percent) {
    const int id = bar == 0 ? IDC_HDIINFO_BAR_X : IDC_HDIINFO_BAR_Y;
    ui::Page* wnd = Window();
    if (wnd->pos(id) == percent) return;
    wnd->setPos(id, percent);
    const int colour = static_cast<int>(AmplitudeColour(percent));
    m_barColour[bar] = colour;
    wnd->setBarColor(id, kBarColours[colour]);
}
