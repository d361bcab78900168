/*
 * Drives three axes of the Ovra module by text commands and shows the status and positions it
 * reports. Clicks become commands that go out through SendModuleCommand. Reports arrive as window
 * messages: a status word, which OnModuleStatus turns into pictures and released buttons, and a
 * notice to read g_OvraPositions. kOvraRows maps an axis to its control ids and kOvraLamps a lamp
 * to its status bit. OnInitDialog has to run first, since it registers the pictures and empties
 * the record of shown ones.
 */
#include "pages/tools/ovra_page.h"

#include <cstdio>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "pages/tools/ovra_pictures.h"
#include "pages/tools/ovra_readout.h"
#include "platform/ui/input.h"
#include "res/pictures.h"

CDialogOvra g_DialogOvra;

// clang-format off
const OvraRowIds kOvraRows[3] = {
    {1862, 1863, 1866, 1869, 1872, 1881, 1884, 1875, 1876, 1887, 1906, 1907, 1908},
    {1036, 1864, 1867, 1870, 1873, 1882, 1885, 1878, 1877, 1888, 1909, 1910, 1911},
    {1037, 1865, 1868, 1871, 1874, 1883, 1886, 1880, 1879, 1889, 1912, 1913, 1914},
};
// clang-format on

const OvraLamp kOvraLamps[8] = {
    {1892, 7}, {1898, 6}, {1903, 1}, {1904, 0}, {1902, 2}, {1901, 3}, {1900, 4}, {1899, 5},
};

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr int kSendMs = 200;
// The typed target goes into the command as typed, up to this many characters.
constexpr std::size_t kTargetChars = 57;

// The values index the array in BoxId, and loops run from kAbs to kRm, so a new box needs a place
// in both and must stay inside that range.
enum MoveBox { kAbs, kRel, kCal, kRm };

// Paired with kOvraLamps by index, not by bit number: entry 2, AMPLIFIER, labels the lamp that
// shows bit 1.
const char* const kLampNames[8] = {"SNAPSH/STOP INPUT", "STOP STATE",    "AMPLIFIER",      "COMMAND",
                                   "MOTOR VOLTAGE",     "VCC 5V SUPPLY", "5V EXT. OUTPUT", "TEMPERATURE"};

int BoxId(const OvraRowIds& row, int box) {
    const int ids[] = {row.abs, row.rel, row.cal, row.rm};
    return ids[box];
}

std::vector<ui::Control> PageControls() {
    std::vector<ui::Control> controls = {
        {2700, ControlKind::Static, "Target [mm]", {28, 14, 44, 9}, 0},
        {2701, ControlKind::Static, "Position [mm]", {166, 14, 48, 9}, style::AlignRight},
        {2702, ControlKind::Static, "Speed [mm/s]", {236, 14, 64, 9}, style::AlignCenter},
        {2703, ControlKind::Static, "E0", {302, 14, 14, 9}, style::AlignCenter},
        {2704, ControlKind::Static, "STATE", {316, 14, 24, 9}, style::AlignCenter},
        {2705, ControlKind::Static, "EE", {340, 14, 14, 9}, style::AlignCenter},
        {2720, ControlKind::GroupBox, "Module Status", {4, 116, 358, 52}, 0},
        {IDC_OVRA_STOP0, ControlKind::Button, "STOP=0", {4, 176, 44, 14}, 0},
        {IDC_OVRA_VERSION, ControlKind::Static, "", {228, 179, 134, 9}, style::AlignRight},
    };
    static const char* const kAxisNames[3] = {"Axis 1", "Axis 2", "Axis 3"};
    for (int n = 0; n < 3; ++n) {
        const OvraRowIds& r = kOvraRows[n];
        // Rows are 28 units apart, at y = 28, 56 and 84.
        const int y = 28 + n * 28;
        controls.push_back({2710 + n, ControlKind::Static, kAxisNames[n], {4, y + 2, 24, 9}, 0});
        controls.push_back({r.target, ControlKind::Edit, "", {28, y, 40, 12}, style::AlignRight});
        controls.push_back({r.abs, ControlKind::CheckBox, "ABS", {72, y, 22, 13}, style::PushLike});
        controls.push_back({r.rel, ControlKind::CheckBox, "REL", {96, y, 22, 13}, style::PushLike});
        controls.push_back({r.cal, ControlKind::CheckBox, "CAL", {120, y, 22, 13}, style::PushLike});
        controls.push_back({r.rm, ControlKind::CheckBox, "RM", {144, y, 22, 13}, style::PushLike});
        controls.push_back({r.position, ControlKind::Static, "-", {166, y + 2, 48, 9}, style::AlignRight});
        controls.push_back({r.zero, ControlKind::Button, "0", {218, y, 14, 13}, 0});
        controls.push_back({r.left, ControlKind::Bitmap, "", {236, y - 1, 14, 14}, 0});
        controls.push_back({r.speed, ControlKind::Edit, "", {252, y, 32, 12}, style::AlignRight});
        controls.push_back({r.right, ControlKind::Bitmap, "", {286, y - 1, 14, 14}, 0});
        controls.push_back({r.lower, ControlKind::Bitmap, "", {304, y, 10, 10}, 0});
        controls.push_back({r.state, ControlKind::Bitmap, "", {318, y, 20, 10}, 0});
        controls.push_back({r.upper, ControlKind::Bitmap, "", {342, y, 10, 10}, 0});
    }
    for (int i = 0; i < 8; ++i) {
        // Two rows of four lamps: lamp 5 falls in column 1 of the second row, at x = 97, y = 148.
        const int x = 10 + (i % 4) * 87;
        const int y = 130 + (i / 4) * 18;
        controls.push_back({kOvraLamps[i].id, ControlKind::Bitmap, "", {x, y, 10, 10}, 0});
        controls.push_back({2730 + i, ControlKind::Static, kLampNames[i], {x + 13, y + 1, 72, 9}, 0});
    }
    return controls;
}

bool Bit(std::uint32_t word, int bit) {
    return ((word >> bit) & 1u) != 0;
}

std::string Fixed4(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4lf", value);
    return text;
}

// Returns the address inside the settings, so StoreSpeed writes the very value that an arrow press
// reads. The axis is not checked and must be 0 to 2.
double* SpeedOf(int axis) {
    double* speeds[] = {&g_OvraSpeedSettings.Speed1, &g_OvraSpeedSettings.Speed2,
                        &g_OvraSpeedSettings.Speed3};
    return speeds[axis];
}

// The typed text without control characters, which would end the command early and
// start another.
std::string TargetText(const std::string& typed) {
    std::string text;
    // The cut comes before the filter, so dropped characters count towards the limit too. The cast
    // keeps bytes from 0x80 up, which a signed char would make negative and so lose.
    for (char c : typed.substr(0, kTargetChars)) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    }
    return text;
}

}  // namespace

// Translates a status word into pictures without touching the window. Bits 0 to 7 feed the lamps;
// each later group has one bit per axis: from 8 present, from 12 busy, from 16 and 20 mark A for
// lower and upper, from 24 and 28 mark B. For example, 0x1100 sets bits 8 and 12, so the first
// axis shows busy and the other two absent.
OvraStatusPictures StatusPictures(std::uint32_t word) {
    OvraStatusPictures pictures;
    const bool anyPresent = (word & 0x700u) != 0;
    for (int i = 0; i < 8; ++i) {
        const int bit = kOvraLamps[i].bit;
        const bool set = Bit(word, bit);
        // Bit 7 is a plain on/off lamp. Bit 1 is red when set, but when clear it is lit only if at
        // least one axis is present. The others are red when set and lit when clear, so a word of
        // 0 leaves six lamps lit and two off.
        if (bit == 7) {
            pictures.lamps[static_cast<std::size_t>(i)] = set ? kPicLedOn : kPicLedOff;
        } else if (bit == 1 && !set) {
            pictures.lamps[static_cast<std::size_t>(i)] = anyPresent ? kPicLedOn : kPicLedOff;
        } else {
            pictures.lamps[static_cast<std::size_t>(i)] = set ? kPicLedRed : kPicLedOn;
        }
    }
    for (std::size_t n = 0; n < 3; ++n) {
        const int a = static_cast<int>(n);
        // Bit 1 overrides the bars of all three axes, whether they are present or not.
        if (Bit(word, 1)) {
            pictures.bars[n] = kPicOvraStateFault;
        } else if (!Bit(word, 8 + a)) {
            pictures.bars[n] = kPicOvraStateAbsent;
        } else {
            pictures.bars[n] = Bit(word, 12 + a) ? kPicOvraStateBusy : kPicOvraStateReady;
        }
        // Mark B wins when both bits of an axis are set.
        pictures.lower[n] = Bit(word, 24 + a)   ? kPicOvraMarkB
                            : Bit(word, 16 + a) ? kPicOvraMarkA
                                                : kPicOvraMarkNone;
        pictures.upper[n] = Bit(word, 28 + a)   ? kPicOvraMarkB
                            : Bit(word, 20 + a) ? kPicOvraMarkA
                                                : kPicOvraMarkNone;
    }
    return pictures;
}

CDialogOvra::CDialogOvra() : PageBase(347) {}

void CDialogOvra::OnInitDialog() {
    RegisterOvraPictures();
    // A new window shows no picture yet, whatever an earlier one showed.
    m_shown.clear();
    m_nPressedArrow = 0;
    ui::Page* wnd = Window();
    wnd->setSizeDlu(358, 194);
    const std::vector<ui::Control> controls = PageControls();
    wnd->createControls(controls);
    for (int axis = 0; axis < 3; ++axis) {
        const OvraRowIds& r = kOvraRows[axis];
        for (int box = kAbs; box <= kRm; ++box)
            wnd->onNotify(BoxId(r, box), ui::Notify::Clicked, [this, axis, box] { OnMoveBox(axis, box); });
        wnd->onNotify(r.zero, ui::Notify::Clicked, [this, axis] { OnZero(axis); });
        wnd->onNotify(r.speed, ui::Notify::TextChanged, [this, axis] { StoreSpeed(axis); });
        wnd->setItemText(r.target, Fixed4(0.0));
        SetPicture(r.left, kPicOvraArrowLeft);
        SetPicture(r.right, kPicOvraArrowRight);
    }
    wnd->onNotify(IDC_OVRA_STOP0, ui::Notify::Clicked, [this] { SendModuleCommand("!xstop0\r"); });
    // The status message carries its word as the first parameter; the positions message carries
    // nothing and only says that g_OvraPositions should be read.
    wnd->onMessage(WM_OVRA_STATUS, [this](ui::WParam word, ui::LParam) -> ui::MsgResult {
        OnModuleStatus(static_cast<std::uint32_t>(word));
        return 0;
    });
    wnd->onMessage(WM_OVRA_POSITIONS, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnModulePositions();
        return 0;
    });
    wnd->onMessage(ui::kMsgLButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnLeftButtonDown();
        return 0;
    });
    wnd->onMessage(ui::kMsgLButtonUp, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        ReleaseArrow();
        return 0;
    });
    // Sliding off a held arrow stops the drive just as letting go of the button does.
    wnd->onMessage(ui::kMsgMouseMove, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        if (m_nPressedArrow != 0 && !Window()->itemScreenRect(m_nPressedArrow).contains(ui::cursorPos()))
            ReleaseArrow();
        return 0;
    });
    OnModuleStatus(0);
    // With -1 as the last word, the next one received passes the repeat test even if it is 0
    // again.
    m_nLastModuleStatus = -1;
    RefreshPage();
}

void CDialogOvra::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 3; ++axis) wnd->setItemText(kOvraRows[axis].speed, Fixed4(*SpeedOf(axis)));
    char version[64];
    std::snprintf(version, sizeof version, "Ovra Version %.3lf", g_OvraVersion);
    wnd->setItemText(IDC_OVRA_VERSION, version);
}

void CDialogOvra::StorePage() {
    if (!WindowExists()) return;
    for (int axis = 0; axis < 3; ++axis) StoreSpeed(axis);
}

// Runs on each change of the text as well as from StorePage, so an arrow press needs no separate
// store to use a newly typed speed.
void CDialogOvra::StoreSpeed(int axis) {
    StoreWindowNumber(*Window(), kOvraRows[axis].speed, *SpeedOf(axis));
}

// Brings the page to a known state each time it appears: move boxes up and enabled, the last
// status forgotten, the speeds reloaded. The poll state is changed only after that.
void CDialogOvra::OnPageShown() {
    ui::Page* wnd = Window();
    m_pMainDlg->enableItem(IDC_STOP, true);
    for (int axis = 0; axis < 3; ++axis) {
        for (int box = kAbs; box <= kRm; ++box) {
            wnd->check(BoxId(kOvraRows[axis], box), false);
            wnd->enableItem(BoxId(kOvraRows[axis], box), true);
        }
    }
    m_nLastModuleStatus = -1;
    RefreshPage();
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    g_PollState = 4;
}

void CDialogOvra::OnPageHidden() {
    // Once the page is hidden it can no longer count on seeing the mouse button released, so an
    // axis driven by a held arrow is stopped here.
    ReleaseArrow();
    StorePage();
}

// Suspends polling around the send. The earlier value is put back instead of 0, so a caller that
// had already suspended polling finds it still suspended.
void CDialogOvra::SendModuleCommand(const std::string& command) {
    const int suspended = g_PollingSuspended.exchange(1);
    SendCommand(command.c_str(), kSendMs);
    g_PollingSuspended = suspended;
}

// The box has already toggled when this runs, so an unchecked box means the user has released it,
// which sends the xa command for that axis. A checked box starts its move: REL on the second axis
// with 2.5 typed sends "xmr2 2.5" and a carriage return.
void CDialogOvra::OnMoveBox(int axis, int box) {
    ui::Page* wnd = Window();
    const OvraRowIds& r = kOvraRows[axis];
    const int n = axis + 1;
    if (!wnd->isChecked(BoxId(r, box))) {
        SendModuleCommand("xa" + std::to_string(n) + "\r");
        return;
    }
    if (g_Connected == 0) return;
    switch (box) {
        case kAbs:
        case kRel: {
            // The target goes out as typed, but only when it is a number.
            if (!FieldsHoldNumbers(*wnd, {r.target})) {
                // Without a number nothing is sent: the box pops up again and the other three stay
                // enabled.
                wnd->check(BoxId(r, box), false);
                return;
            }
            const char* word = box == kAbs ? "xma" : "xmr";
            SendModuleCommand(word + std::to_string(n) + " " + TargetText(wnd->itemText(r.target)) + "\r");
            break;
        }
        case kCal:
            SendModuleCommand("xcal" + std::to_string(n) + "\r");
            break;
        default:
            SendModuleCommand("xrm" + std::to_string(n) + "\r");
            break;
    }
    // The pressed box stays enabled so that a second click can send xa. The other three come back
    // through ReleaseMoveBoxes, once a status word shows the axis no longer busy.
    for (int other = kAbs; other <= kRm; ++other) {
        if (other != box) wnd->enableItem(BoxId(r, other), false);
    }
}

void CDialogOvra::OnZero(int axis) {
    if (g_Connected == 0) return;
    char command[64];
    // The axis number on the wire starts at 1, so the first row sends "!xp1 0.0000".
    std::snprintf(command, sizeof command, "!xp%d %.4lf\r", axis + 1, 0.0);
    SendModuleCommand(command);
}

void CDialogOvra::ReleaseMoveBoxes(int axis) {
    for (int box = kAbs; box <= kRm; ++box) {
        Window()->check(BoxId(kOvraRows[axis], box), false);
        Window()->enableItem(BoxId(kOvraRows[axis], box), true);
    }
}

// Sets an image only when it differs from the one recorded for that control, which spares
// repainting on repeated status words. The first call for an id always draws. The record holds for
// one window only and must be cleared when a new one is made.
void CDialogOvra::SetPicture(int id, int picture) {
    auto [it, added] = m_shown.try_emplace(id, 0);
    if (!added && it->second == picture) return;
    it->second = picture;
    Window()->setItemImage(id, Picture(picture));
}

// Returns 0 for a control that has not been given a picture yet.
int CDialogOvra::ShownPicture(int id) const {
    const auto it = m_shown.find(id);
    return it == m_shown.end() ? 0 : it->second;
}

void CDialogOvra::OnModuleStatus(std::uint32_t word) {
    if (!WindowExists()) return;
    // Words that arrive while polling is suspended or the worker is busy are dropped. Forgetting
    // the last word makes the first one afterwards go through the full update.
    if (g_PollingSuspended != 0 || g_WorkerBusy != 0) {
        m_nLastModuleStatus = -1;
        return;
    }
    // Must stay ahead of the repeat test. A short move can start and end between two polls, so the
    // words before and after it are equal; returning first would leave its box pressed and the
    // others disabled.
    for (int axis = 0; axis < 3; ++axis) {
        if (!Bit(word, 12 + axis)) ReleaseMoveBoxes(axis);
    }
    if (static_cast<int>(word) == m_nLastModuleStatus) return;
    m_nLastModuleStatus = static_cast<int>(word);
    const OvraStatusPictures pictures = StatusPictures(word);
    for (std::size_t i = 0; i < 8; ++i) SetPicture(kOvraLamps[i].id, pictures.lamps[i]);
    for (std::size_t n = 0; n < 3; ++n) {
        SetPicture(kOvraRows[n].state, pictures.bars[n]);
        SetPicture(kOvraRows[n].lower, pictures.lower[n]);
        SetPicture(kOvraRows[n].upper, pictures.upper[n]);
    }
}

void CDialogOvra::OnModulePositions() {
    if (!WindowExists()) return;
    for (int axis = 0; axis < 3; ++axis) {
        const std::string text = Fixed4(g_OvraPositions[axis]);
        // Comparing the formatted text leaves the label alone when a position changes by less than
        // the four decimals shown.
        if (Window()->itemText(kOvraRows[axis].position) != text)
            Window()->setItemText(kOvraRows[axis].position, text);
    }
}

void CDialogOvra::OnLeftButtonDown() {
    if (m_nPressedArrow != 0) return;
    CMorvaThread* worker = g_WorkerThread;
    // Happens before the arrows are tested, so a left press handled here asks a worker that is not
    // idle to abort even when it hits no arrow.
    if (worker != nullptr && worker->m_bIdle == 0) worker->m_bAbort = 1;
    const QPoint pointer = ui::cursorPos();
    for (int axis = 0; axis < 3; ++axis) {
        const OvraRowIds& r = kOvraRows[axis];
        for (const bool right : {false, true}) {
            const int id = right ? r.right : r.left;
            if (!Window()->itemScreenRect(id).contains(pointer)) continue;
            char command[64];
            // The left arrow drives with the negated speed: with 2.5 set for the first axis it
            // sends "xsp1 -2.5000".
            const double speed = right ? *SpeedOf(axis) : -*SpeedOf(axis);
            std::snprintf(command, sizeof command, "xsp%d %.4lf\r", axis + 1, speed);
            SendModuleCommand(command);
            // The held arrow and its resting picture are remembered for ReleaseArrow; a nonzero id
            // also blocks a second press until then.
            m_nPressedArrow = id;
            m_nPressedNormal = right ? kPicOvraArrowRight : kPicOvraArrowLeft;
            SetPicture(id, right ? kPicOvraArrowRightPressed : kPicOvraArrowLeftPressed);
            return;
        }
    }
}

// Reached from button up, from the pointer leaving the arrow and from hiding the page. The first
// call stops the drive and later ones return at once, so the callers need not coordinate.
void CDialogOvra::ReleaseArrow() {
    if (m_nPressedArrow == 0) return;
    // Sets the speed of all three axes to 0 in one send, so it need not work out which axis the
    // arrow belonged to.
    SendModuleCommand("xsp1 0\rxsp2 0\rxsp3 0\r");
    SetPicture(m_nPressedArrow, m_nPressedNormal);
    m_nPressedArrow = 0;
}
