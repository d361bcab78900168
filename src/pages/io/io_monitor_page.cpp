/*
 * Shows and drives the live inputs and outputs of a controller: the digital port, the AUX pins,
 * the relay and the analog channels. m_model, chosen from the tree node and controller type,
 * decides which port the commands, labels and settings belong to, so UpdateIoCounts has to run
 * before anything that uses it. User actions talk to g_Driver directly, several of them under a
 * PollingPause, while three page timers repeat the input reads only when the worker thread is
 * idle. Values travel between the controls and g_IoMonitorSettings through ShowIoValues and
 * StorePage.
 */
#include "pages/io/io_monitor_page.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/io/io_card_common.h"
#include "pages/io/io_labels_dialog.h"
#include "platform/clock.h"
#include "platform/ui/input.h"
#include "res/pictures.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

CDialog2 g_Dialog2;

namespace {

using ui::ControlKind;
namespace st = ui::style;

// Timer ids start at 1 because the m_nTimer members use 0 for "not running".
constexpr unsigned kTimerDigital = 1;
constexpr unsigned kTimerAnalog = 2;
constexpr unsigned kTimerAux = 3;
constexpr int kPollMs = 200;

// Negative ids mark frames and captions that no handler or update addresses.
constexpr int kAuxFrame = -1;
constexpr int kAnalogFrame = -2;
constexpr int kAuxInCaption = -3;
constexpr int kAuxOutCaption = -4;
constexpr int kAuxPinCaption = -5;

// Bits of g_ControllerType. kNoAnalog1 is kNoAnalog0 plus kOneAnalogOut (0x12D8 + 0x820 = 0x1AF8):
// types without a first analog output lack the second too, and the one-output types lack only the
// second. Keep the three in step.
constexpr unsigned kNoAnalog0 = 0x12D8;
constexpr unsigned kNoAnalog1 = 0x1AF8;
constexpr unsigned kOneAnalogOut = 0x820;

enum MonitorText : int {
    kTextDigitalInputs = 0,
    kTextDigitalOutputs = 1,
    kTextRelay = 25,
};

std::vector<ui::Control> MakeControls() {
    std::vector<ui::Control> t = {
        {IDC_IOMON_INPUTS_FRAME, ControlKind::GroupBox, "", {4, 2, 348, 118}, 0},
    };
    for (int i = 0; i < 24; ++i) {
        // Three columns of eight: input 17 sits in column 2, row 1, at x = 10 + 228 = 238 and y =
        // 13 + 10 = 23.
        const int x = 10 + (i / 8) * 114;
        const int y = 13 + (i % 8) * 10;
        t.push_back({kIoMonInputLeds[i], ControlKind::Bitmap, "", {x, y, 8, 8}, 0});
        t.push_back({kIoMonInputLabels[i], ControlKind::Static, "", {x + 11, y, 100, 8}, 0});
    }
    const std::vector<ui::Control> rest = {
        {IDC_IOMON_POLL_DIGITAL, ControlKind::CheckBox, "", {10, 100, 100, 14}, st::PushLike},
        {IDC_IOMON_READ_DIGITAL, ControlKind::Button, "", {114, 100, 100, 14}, 0},
        {IDC_IOMON_OUTPUTS_FRAME, ControlKind::GroupBox, "", {4, 122, 348, 64}, 0},
        {IDC_IOMON_RELAY, ControlKind::CheckBox, "", {238, 154, 110, 10}, 0},
        {IDC_IOMON_SET_OUTPUTS, ControlKind::Button, "", {10, 168, 100, 14}, 0},
        {IDC_IOMON_READ_BACK, ControlKind::Button, "", {114, 168, 100, 14}, 0},
        {kAuxFrame, ControlKind::GroupBox, "AUX-I/O", {4, 190, 156, 100}, 0},
        {kAuxInCaption, ControlKind::Static, "IN", {10, 204, 26, 8}, 0},
        {kAuxOutCaption, ControlKind::Static, "OUT", {10, 217, 26, 8}, 0},
        {kAuxPinCaption, ControlKind::Static, "Pin", {10, 230, 26, 8}, 0},
        {IDC_IOMON_PIN_NAME, ControlKind::Static, "", {10, 242, 28, 8}, 0},
        {IDC_IOMON_PIN_FUNCTION, ControlKind::Static, "", {40, 242, 114, 8}, 0},
        {IDC_IOMON_POLL_AUX, ControlKind::CheckBox, "", {10, 254, 144, 14}, st::PushLike},
        {IDC_IOMON_READ_AUX, ControlKind::Button, "", {10, 270, 144, 14}, 0},
        {kAnalogFrame, ControlKind::GroupBox, "Analog", {164, 190, 188, 136}, 0},
        {IDC_IOMON_ANA_OUT0_CAPTION, ControlKind::Static, "", {170, 203, 60, 8}, 0},
        {IDC_IOMON_ANA_OUT0, ControlKind::Edit, "", {232, 201, 40, 12}, st::AlignRight},
        {IDC_IOMON_LOG0, ControlKind::CheckBox, "Logarithmic", {278, 202, 70, 10}, 0},
        {IDC_IOMON_SLIDER0, ControlKind::Slider, "", {170, 215, 178, 12}, 0},
        {IDC_IOMON_ANA_OUT1_CAPTION, ControlKind::Static, "", {170, 232, 60, 8}, 0},
        {IDC_IOMON_ANA_OUT1, ControlKind::Edit, "", {232, 230, 40, 12}, st::AlignRight},
        {IDC_IOMON_LOG1, ControlKind::CheckBox, "Logarithmic", {278, 231, 70, 10}, 0},
        {IDC_IOMON_SLIDER1, ControlKind::Slider, "", {170, 244, 178, 12}, 0},
        {IDC_IOMON_SET_ANALOG, ControlKind::Button, "", {170, 260, 88, 14}, 0},
        {IDC_IOMON_SET_PRESET, ControlKind::Button, "", {260, 260, 88, 14}, 0},
        {IDC_IOMON_READ_ANALOG_OUT, ControlKind::Button, "", {170, 276, 88, 14}, 0},
        {IDC_IOMON_READ_PRESET, ControlKind::Button, "", {260, 276, 88, 14}, 0},
        {IDC_IOMON_ANA_IN_CAPTION, ControlKind::Static, "", {170, 296, 60, 8}, 0},
        {IDC_IOMON_ANA_IN_BAR, ControlKind::ProgressBar, "", {232, 295, 84, 10}, 0},
        {IDC_IOMON_ANA_IN_VALUE, ControlKind::Static, "", {320, 296, 28, 8}, st::AlignRight},
        {IDC_IOMON_POLL_ANALOG, ControlKind::CheckBox, "", {170, 308, 88, 14}, st::PushLike},
        {IDC_IOMON_READ_ANALOG, ControlKind::Button, "", {260, 308, 88, 14}, 0},
        {IDC_IOMON_EDIT_LABELS, ControlKind::Button, "", {4, 296, 100, 14}, 0},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    // Outputs fill columns of three. Output 7 lands at (238, 143), and the relay box in the list
    // above takes the ninth place at (238, 154), so moving this grid means moving the relay as
    // well.
    for (int j = 0; j < 8; ++j)
        t.push_back({kIoMonOutputs[j],
                     ControlKind::CheckBox,
                     "",
                     {10 + (j / 3) * 114, 132 + (j % 3) * 11, 110, 10},
                     0});
    static constexpr const char* kDigits[] = {"0", "1", "2", "3", "4"};
    for (int k = 0; k < 5; ++k) {
        const int x = 40 + k * 22;
        t.push_back({kIoMonAuxInputs[k], ControlKind::Bitmap, "", {x + 1, 204, 8, 8}, 0});
        t.push_back({kIoMonAuxOutputs[k], ControlKind::CheckBox, "", {x + 1, 216, 12, 10}, 0});
        t.push_back({kIoMonAuxPins[k], ControlKind::Static, kDigits[k], {x, 230, 10, 8}, st::AlignCenter});
    }
    return t;
}

// Captions from text group 4 by control.
constexpr std::pair<int, int> kCaptions[] = {
    {IDC_IOMON_INPUTS_FRAME, 0},      {IDC_IOMON_OUTPUTS_FRAME, 1},     {IDC_IOMON_POLL_DIGITAL, 4},
    {IDC_IOMON_READ_DIGITAL, 5},      {IDC_IOMON_POLL_ANALOG, 6},       {IDC_IOMON_READ_ANALOG, 7},
    {IDC_IOMON_POLL_AUX, 8},          {IDC_IOMON_READ_AUX, 9},          {IDC_IOMON_SET_OUTPUTS, 10},
    {IDC_IOMON_READ_BACK, 11},        {IDC_IOMON_SET_ANALOG, 12},       {IDC_IOMON_SET_PRESET, 13},
    {IDC_IOMON_READ_ANALOG_OUT, 14},  {IDC_IOMON_READ_PRESET, 15},      {IDC_IOMON_EDIT_LABELS, 16},
    {IDC_IOMON_ANA_OUT0_CAPTION, 17}, {IDC_IOMON_ANA_OUT1_CAPTION, 18}, {IDC_IOMON_ANA_IN_CAPTION, 19},
};

// True when the controller type shares at least one bit with the mask; comparisons with ==
// elsewhere match one exact type instead.
bool Any(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}

bool CardPresent() {
    return g_CapIoCard1 != 0 || g_CapIoCard2 != 0;
}

// Polling of the main window and of this page's timers rests while the page talks to the
// controller itself; the previous state comes back afterwards.
class PollingPause {
  public:
    // The exchange sets the flag and fetches its old value in one step. A pause nested in another
    // therefore finds 1 and puts 1 back, which leaves the outer pause in force.
    PollingPause() : m_previous(g_PollingSuspended.exchange(1)) {}
    ~PollingPause() { g_PollingSuspended = m_previous; }
    PollingPause(const PollingPause&) = delete;
    PollingPause& operator=(const PollingPause&) = delete;

  private:
    int m_previous;
};

// One query; the reply, or nothing when the exchange failed.
std::optional<std::string> Query(const char* command, int bufferSize, int timeoutMs) {
    // The buffer starts zeroed and its last byte is set to zero again after the exchange, so
    // building the string cannot run past the end even when a reply fills the buffer. A failed
    // exchange gives nullopt, which callers can tell from an empty reply.
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize), '\0');
    if (g_Driver->TVQ_SendString(command, buffer.data(), bufferSize, 1, timeoutMs) != 0) return std::nullopt;
    buffer.back() = '\0';
    return std::string(buffer.data());
}

// Passes no reply buffer and reports no result, so it suits only commands whose outcome the caller
// does not need.
void Send(const std::string& command, int timeoutMs) {
    g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, timeoutMs);
}

// Two decimals, the form used both in the edit boxes and in the analog commands: 12.5 becomes
// "12.50".
std::string Percent(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", value);
    return text;
}

// The number of values a reply carries, read with one field more than wanted.
int ReadValues(const std::string& reply, double* first, double* second) {
    double values[3] = {};
    // The spare third field lets a count of 3 reveal a reply longer than expected; slots that are
    // not filled stay 0.
    const int count = NumberList(reply, values, 3);
    *first = values[0];
    *second = values[1];
    return count;
}

}  // namespace

CDialog2::CDialog2() : PageBase(151) {}

// The model comes before the first display, and the handlers are connected last, so none of this
// page's handlers can run while ranges and pictures are still being set.
void CDialog2::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 330);
    const std::vector<ui::Control> table = MakeControls();
    wnd->createControls(table);
    UpdateIoCounts();
    for (int slider : {IDC_IOMON_SLIDER0, IDC_IOMON_SLIDER1}) {
        // Slider positions run from 0 to 1000 whether the scale is linear or logarithmic;
        // SliderPosition and SliderValue convert to and from percent.
        wnd->setRange(slider, 0, 1000);
        wnd->setPos(slider, 0);
    }
    wnd->setRange(IDC_IOMON_ANA_IN_BAR, 0, 1023);
    // Gives the lamps their first picture and sets the remembered states to match, which the reads
    // later compare against.
    for (int i = 0; i < 24; ++i) ShowInput(i, false);
    for (int k = 0; k < 5; ++k) ShowAuxInput(k, false);
    ConnectControls();
}

void CDialog2::ConnectControls() {
    ui::Page* wnd = Window();
    const auto on = [wnd](int id, std::function<void()> handler) {
        wnd->onNotify(id, ui::Notify::Clicked, std::move(handler));
    };
    // A click on one output sends the states of the whole port, since the command has no form for
    // a single output here, and then the relay.
    for (int id : kIoMonOutputs)
        on(id, [this] {
            WriteDigitalOutputs();
            WriteRelay();
        });
    on(IDC_IOMON_SET_OUTPUTS, [this] {
        WriteDigitalOutputs();
        WriteRelay();
    });
    on(IDC_IOMON_RELAY, [this] { WriteRelay(); });
    // Four AUX outputs are written, matching the four bits kept in AdigOutVal.
    for (int k = 0; k < 4; ++k) on(kIoMonAuxOutputs[k], [this, k] { WriteAuxOutput(k); });
    on(IDC_IOMON_POLL_DIGITAL, [this] { OnPollBox(IDC_IOMON_POLL_DIGITAL, kTimerDigital, m_nTimer1); });
    on(IDC_IOMON_POLL_ANALOG, [this] { OnPollBox(IDC_IOMON_POLL_ANALOG, kTimerAnalog, m_nTimer2); });
    on(IDC_IOMON_POLL_AUX, [this] { OnPollBox(IDC_IOMON_POLL_AUX, kTimerAux, m_nTimer3); });
    // The read-once buttons first end a running poll of the same inputs, then read directly,
    // without the idle test the timers make.
    on(IDC_IOMON_READ_DIGITAL, [this] {
        OnReadOnce(IDC_IOMON_POLL_DIGITAL, m_nTimer1);
        ReadDigitalInputs();
    });
    on(IDC_IOMON_READ_ANALOG, [this] {
        OnReadOnce(IDC_IOMON_POLL_ANALOG, m_nTimer2);
        ReadAnalogInput();
    });
    on(IDC_IOMON_READ_AUX, [this] {
        OnReadOnce(IDC_IOMON_POLL_AUX, m_nTimer3);
        ReadAuxInputs();
    });
    on(IDC_IOMON_READ_BACK, [this] { OnReadBackOutputs(); });
    on(IDC_IOMON_SET_ANALOG, [this] { SetAnalogOutputs(false); });
    on(IDC_IOMON_SET_PRESET, [this] { SetAnalogOutputs(true); });
    on(IDC_IOMON_READ_ANALOG_OUT, [this] { ReadAnalogOutputs(); });
    on(IDC_IOMON_READ_PRESET, [this] { ReadAnalogPresets(); });
    on(IDC_IOMON_EDIT_LABELS, [this] { OnEditLabels(); });
    for (int edit : {IDC_IOMON_ANA_OUT0, IDC_IOMON_ANA_OUT1})
        wnd->onNotify(edit, ui::Notify::TextChanged, [this, edit] { OnAnalogTyped(edit); });
    for (int slider : {IDC_IOMON_SLIDER0, IDC_IOMON_SLIDER1})
        wnd->onNotify(slider, ui::Notify::Scroll, [this, slider] { OnSliderMoved(slider); });
    wnd->onMessage(ui::kMsgMouseMove, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnMouseMove();
        return 0;
    });
}

// One window serves both port nodes of the tree, so the model is worked out again on each refresh
// rather than once at creation.
void CDialog2::UpdateIoCounts() {
    m_model = IoModelFor(g_Settings.LastDialog, g_ControllerType, g_CapIoCard1);
}

// ---- Refresh -----------------------------------------------------------------------------

void CDialog2::RefreshPage() {
    // The model is settled first because the captions, labels and values below depend on it. The
    // pin texts are emptied together with m_bHoverText, so the flag keeps telling whether a pin
    // text is on show.
    if (!WindowExists()) return;
    UpdateIoCounts();
    SetCaptions();
    EnableControls();
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_IOMON_PIN_FUNCTION, "");
    wnd->setItemText(IDC_IOMON_PIN_NAME, "");
    m_bHoverText = false;
    ShowIoLabels();
    ShowIoValues();
}

void CDialog2::SetCaptions() {
    ui::Page* wnd = Window();
    for (const auto& [id, entry] : kCaptions)
        wnd->setItemText(id, g_TextIoMonitor[static_cast<std::size_t>(entry)]);
    wnd->setItemText(IDC_IOMON_RELAY, g_TextIoMonitor[kTextRelay]);
    // The relay exists for the Multi I/O port only, so its box is hidden for the other one.
    wnd->showItem(IDC_IOMON_RELAY, m_model.multi);
}

void CDialog2::EnableControls() {
    ui::Page* wnd = Window();
    const unsigned type = g_ControllerType;
    // These types may still read the port, but the button that sets its outputs stays disabled for
    // them, as it does for a locked loader.
    const bool fixedPort =
        type == 0x8 || type == 0x10 || type == 0x20 || type == 0x200 || type == 0x800 || type == 0x1000;
    wnd->enableItem(IDC_IOMON_SET_OUTPUTS, CardPresent() && !fixedPort && !IoLoaderLocked());
    wnd->enableItem(IDC_IOMON_POLL_DIGITAL, CardPresent());
    wnd->enableItem(IDC_IOMON_READ_DIGITAL, CardPresent());
    // The same firmware and type limits guard SetAnalogOutputs for presets, ReadAnalogOutputs and
    // ReadAnalogPresets; change them together. The set button is hidden when they are not met,
    // while the two read buttons are only disabled.
    const bool presets = g_FirmwareVersion >= 1.571 && !Any(kNoAnalog0);
    wnd->showItem(IDC_IOMON_SET_PRESET, presets);
    wnd->enableItem(IDC_IOMON_READ_ANALOG_OUT, presets);
    wnd->enableItem(IDC_IOMON_READ_PRESET, presets);
    EnableAuxPins();
    for (int id : {IDC_IOMON_SLIDER0, IDC_IOMON_ANA_OUT0_CAPTION, IDC_IOMON_LOG0})
        wnd->enableItem(id, !Any(kNoAnalog0));
    for (int id : {IDC_IOMON_SLIDER1, IDC_IOMON_ANA_OUT1_CAPTION, IDC_IOMON_LOG1, IDC_IOMON_ANA_OUT1,
                   IDC_IOMON_ANA_IN_BAR, IDC_IOMON_ANA_IN_CAPTION, IDC_IOMON_ANA_IN_VALUE})
        wnd->enableItem(id, !Any(kNoAnalog1));
}

void CDialog2::EnableAuxPins() {
    ui::Page* wnd = Window();
    // ReadAuxInputs and OnReadBackOutputs test the same firmware limit before they query the AUX
    // pins.
    const bool recent = g_FirmwareVersion >= 1.423;
    wnd->enableItem(IDC_IOMON_POLL_AUX, recent);
    wnd->enableItem(IDC_IOMON_READ_AUX, recent);
    const AuxPins pins = AuxAvailability(g_ControllerType, g_FirmwareVersion, g_ConfigCompat);
    for (int k = 0; k < 5; ++k) {
        wnd->showItem(kIoMonAuxInputs[k], pins.inShown[k]);
        wnd->enableItem(kIoMonAuxInputs[k], pins.inEnabled[k]);
        wnd->showItem(kIoMonAuxOutputs[k], pins.outShown[k]);
        wnd->enableItem(kIoMonAuxOutputs[k], pins.outEnabled[k]);
        wnd->showItem(kIoMonAuxPins[k], pins.pinShown[k]);
        wnd->enableItem(kIoMonAuxPins[k], pins.pinEnabled[k]);
    }
    if (recent) return;
    // Older firmware gets no AUX reads, so these lamps are put out instead of keeping a stale
    // state.
    for (int k = 0; k < 4; ++k) ShowAuxInput(k, false);
}

// Also called by the label editor after each change, possibly while this page has no window; hence
// the test. It relies on the m_model of the last refresh.
void CDialog2::ShowIoLabels() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const IoLabelTable& labels = g_IoLabels;
    const bool enabled = CardPresent();
    for (int i = 0; i < 24; ++i) {
        const bool shown = i < m_model.inputs;
        if (shown) {
            // The older family's 16 inputs on the Multi I/O node have labels for the first 12 only.
            const bool labelled = !m_model.multi || i < 12;
            const BoundedText<24> none;
            const BoundedText<24>& label = !labelled ? none : (m_model.multi ? labels.Ein[i] : labels.In[i]);
            wnd->setItemText(kIoMonInputLabels[i], IoLabelText(label, i));
            wnd->enableItem(kIoMonInputLabels[i], enabled);
        }
        // Rows beyond the model are hidden and the others shown again, since the previous model
        // may have had a different number of inputs.
        wnd->showItem(kIoMonInputLabels[i], shown);
        wnd->showItem(kIoMonInputLeds[i], shown);
    }
    for (int j = 0; j < 8; ++j) {
        const bool shown = j < m_model.outputs;
        if (shown) {
            wnd->setItemText(kIoMonOutputs[j],
                             IoLabelText(m_model.multi ? labels.Eout[j] : labels.Out[j], j));
            wnd->enableItem(kIoMonOutputs[j], enabled);
        }
        wnd->showItem(kIoMonOutputs[j], shown);
    }
}

// The logarithmic boxes are set first, because ShowAnalogValues moves the sliders and MoveSlider
// reads those boxes to choose the scale.
void CDialog2::ShowIoValues() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const IoMonitorSettings& s = g_IoMonitorSettings;
    wnd->check(IDC_IOMON_LOG0, s.AnaSliderLog0 != 0);
    wnd->check(IDC_IOMON_LOG1, s.AnaSliderLog1 != 0);
    ShowAnalogValues(s.AnaOutVal0, s.AnaOutVal1, true);
    // Each port keeps its own output mask, with bit j for output j: a mask of 5 checks outputs 0
    // and 2.
    const int mask = m_model.multi ? s.EDigOutVal : s.DigOutVal;
    for (int j = 0; j < m_model.outputs; ++j) wnd->check(kIoMonOutputs[j], (mask >> j) & 1);
    for (int k = 0; k < 4; ++k) wnd->check(kIoMonAuxOutputs[k], (s.AdigOutVal >> k) & 1);
    wnd->check(IDC_IOMON_RELAY, s.EDigRlyVal != 0);
}

// The reverse of ShowIoValues: it reads the controls back into the settings and sends nothing to
// the controller.
void CDialog2::StorePage() {
    if (!WindowExists()) return;
    const ui::Page* wnd = Window();
    IoMonitorSettings& s = g_IoMonitorSettings;
    s.AnaSliderLog0 = wnd->isChecked(IDC_IOMON_LOG0) ? 1 : 0;
    s.AnaSliderLog1 = wnd->isChecked(IDC_IOMON_LOG1) ? 1 : 0;
    StoreWindowNumber(*wnd, IDC_IOMON_ANA_OUT0, s.AnaOutVal0);
    StoreWindowNumber(*wnd, IDC_IOMON_ANA_OUT1, s.AnaOutVal1);
    int mask = 0;
    // Outputs 1 and 3 checked give 2 + 8 = 10. Bits past the model's outputs are stored as 0.
    for (int j = 0; j < m_model.outputs; ++j) mask |= wnd->isChecked(kIoMonOutputs[j]) ? 1 << j : 0;
    (m_model.multi ? s.EDigOutVal : s.DigOutVal) = mask;
    s.EDigRlyVal = wnd->isChecked(IDC_IOMON_RELAY) ? 1 : 0;
    int aux = 0;
    for (int k = 0; k < 4; ++k) aux |= wnd->isChecked(kIoMonAuxOutputs[k]) ? 1 << k : 0;
    s.AdigOutVal = aux;
}

// ---- Inputs ------------------------------------------------------------------------------

void CDialog2::ShowInput(int input, bool active) {
    // The state is remembered beside the picture so that the polling reads can skip lamps that
    // have not changed.
    m_inputActive[static_cast<std::size_t>(input)] = active;
    Window()->setItemImage(kIoMonInputLeds[input], Picture(active ? kPicLedOn : kPicLedOff));
}

void CDialog2::ShowAuxInput(int input, bool active) {
    m_auxActive[static_cast<std::size_t>(input)] = active;
    Window()->setItemImage(kIoMonAuxInputs[input], Picture(active ? kPicLedOn : kPicLedOff));
}

void CDialog2::ReadDigitalInputs() {
    if (g_Driver == nullptr || !WindowExists()) return;
    std::string levels;
    // For other types no query is sent and the empty text goes on to PaddedInputs, just as after a
    // failed exchange.
    if (Any(0x104) || g_ControllerType == 1) {
        levels = Query(m_model.multi ? "?edigin\r" : "?digin\r", 34, 200).value_or("");
    }
    // The loop indexes one character per input, so the text must be at least m_model.inputs long
    // before it starts; a reply may be shorter.
    levels = PaddedInputs(levels, m_model.inputs);
    for (int i = 0; i < m_model.inputs; ++i) {
        const bool active = levels[static_cast<std::size_t>(i)] == '1';
        // With a poll every 200 ms, only lamps whose state changed are redrawn.
        if (active != InputActive(i)) ShowInput(i, active);
    }
}

void CDialog2::ReadAuxInputs() {
    if (g_Driver == nullptr || !WindowExists() || g_FirmwareVersion < 1.423) return;
    const auto reply = Query("?adigin\r", 8, 150);
    // A failed or unfitting reply leaves the lamps as they were, unlike the digital inputs, where
    // a missing reply is padded and shown.
    if (!reply || !AuxInputReplyFits(*reply, g_ControllerType, g_ConfigCompat)) return;
    // Stops at the end of the reply or after five pins, whichever comes first; lamps beyond a
    // short reply keep their state.
    for (std::size_t k = 0; k < reply->size() && k < 5; ++k) {
        const bool active = (*reply)[k] == '1';
        if (active != AuxInputActive(static_cast<int>(k))) ShowAuxInput(static_cast<int>(k), active);
    }
}

void CDialog2::ReadAnalogInput() {
    if (g_Driver == nullptr || !WindowExists() || Any(0x1AB8)) return;
    int value = 0;
    // The input's channel number depends on the type: 0 for type 1, otherwise 10. The raw value
    // goes to both the text and the bar, whose range is 0 to 1023.
    if (g_Driver->TVQ_GetAnalogInput(g_ControllerType == 1 ? 0 : 10, &value) != 0) return;
    Window()->setItemText(IDC_IOMON_ANA_IN_VALUE, std::to_string(value));
    Window()->setPos(IDC_IOMON_ANA_IN_BAR, value);
}

// ---- Outputs -----------------------------------------------------------------------------

void CDialog2::WriteDigitalOutputs() {
    if (g_Driver == nullptr || !CardPresent()) return;
    const PollingPause pause;
    std::string command = m_model.multi ? "!edigout " : "!digout ";
    // Character j stands for output j, with no separators. With eight outputs and only 0 and 3
    // checked, the I/O-1 command is "!digout 10010000".
    for (int j = 0; j < m_model.outputs; ++j) command += Window()->isChecked(kIoMonOutputs[j]) ? '1' : '0';
    Send(command + "\r", 100);
}

void CDialog2::WriteRelay() {
    if (g_Driver == nullptr) return;
    const PollingPause pause;
    const bool on = Window()->isChecked(IDC_IOMON_RELAY);
    // The setting follows the box for either port, but only the Multi I/O port gets a relay
    // command. Without this test, SET_OUTPUTS on the I/O-1 port would send one too.
    g_IoMonitorSettings.EDigRlyVal = on ? 1 : 0;
    if (m_model.multi) Send(on ? "!edigrly 1\r" : "!edigrly 0\r", 100);
}

void CDialog2::WriteAuxOutput(int output) {
    if (g_Driver == nullptr || g_ControllerType == 1) return;
    const ui::Page* wnd = Window();
    std::string command;
    // Before firmware 1.514 one command carries all four outputs, so the states of the other boxes
    // must go along. Index 9 is the first digit after "!adigout ": only output 2 checked gives
    // "!adigout 0010". Later firmware takes the output number and its level, here "!adigout 2 1".
    if (g_FirmwareVersion < 1.514) {
        command = "!adigout 0000\r";
        for (int k = 0; k < 4; ++k) {
            if (wnd->isChecked(kIoMonAuxOutputs[k])) command[9 + static_cast<std::size_t>(k)] = '1';
        }
    } else {
        command = "!adigout " + std::to_string(output) +
                  (wnd->isChecked(kIoMonAuxOutputs[output]) ? " 1\r" : " 0\r");
    }
    Send(command, 50);
    // Spaces this command from the next one, at the cost of holding up the caller for 10 ms.
    steady::sleepMs(10);
}

// Reads AUX outputs, port outputs and relay one after another, updating boxes and settings
// together for each part. A failed or unreadable reply leaves its own part unchanged and does not
// stop the parts after it.
void CDialog2::OnReadBackOutputs() {
    if (g_Driver == nullptr) return;
    const PollingPause pause;
    steady::sleepMs(10);
    ui::Page* wnd = Window();
    if (g_ControllerType != 1 && g_FirmwareVersion >= 1.423) {
        const auto reply = Query("?adigout\r", 33, 150);
        // Exactly four characters are required, one per output; a reply of another length changes
        // neither the boxes nor the mask.
        if (reply && reply->size() == 4) {
            int mask = 0;
            for (int k = 0; k < 4; ++k) {
                const bool on = (*reply)[static_cast<std::size_t>(k)] == '1';
                mask |= on ? 1 << k : 0;
                wnd->check(kIoMonAuxOutputs[k], on);
            }
            g_IoMonitorSettings.AdigOutVal = mask;
        }
    }
    if (!CardPresent()) return;
    const auto reply = Query(m_model.multi ? "?edigout\r" : "?digout\r", 34, 250);
    const auto mask = reply ? OutputMaskFromReply(*reply, m_model.outputs) : std::nullopt;
    // OutputMaskFromReply gives nothing for a reply it rejects, and then neither the setting nor
    // the boxes are touched.
    if (mask) {
        (m_model.multi ? g_IoMonitorSettings.EDigOutVal : g_IoMonitorSettings.DigOutVal) = *mask;
        for (int j = 0; j < m_model.outputs; ++j) wnd->check(kIoMonOutputs[j], (*mask >> j) & 1);
    }
    if (!m_model.multi) return;
    const auto relay = Query("?edigrly\r", 34, 250);
    const std::optional<int> read = relay ? OneInt(*relay) : std::nullopt;
    if (!read) return;
    const int state = *read;
    g_IoMonitorSettings.EDigRlyVal = state != 0 ? 1 : 0;
    wnd->check(IDC_IOMON_RELAY, state != 0);
}

// ---- Analog ------------------------------------------------------------------------------

void CDialog2::SetAnalogOutputs(bool preset) {
    if (g_Driver == nullptr || Any(kNoAnalog0)) return;
    if (preset && g_FirmwareVersion < 1.571) return;
    const char* form = preset ? "!anaout p %d %s\r" : "!anaout c %d %s\r";
    const int outputs = Any(kOneAnalogOut) ? 1 : 2;
    const std::vector<int> edits = {IDC_IOMON_ANA_OUT0, IDC_IOMON_ANA_OUT1};
    // The fields are checked before the first command goes out, so a bad second field cannot leave
    // just the first output changed. On a one-output controller only the first field is tested and
    // sent.
    if (!FieldsHoldNumbers(*Window(), std::span<const int>(edits.data(), static_cast<std::size_t>(outputs))))
        return;
    for (int n = 0; n < outputs; ++n) {
        const double value = WindowNumber(*Window(), edits[static_cast<std::size_t>(n)]).value_or(0.0);
        (n == 0 ? g_IoMonitorSettings.AnaOutVal0 : g_IoMonitorSettings.AnaOutVal1) = value;
        char command[64];
        std::snprintf(command, sizeof command, form, n, Percent(value).c_str());
        Send(command, 100);
        // The slider follows the value sent, which keeps it in step with the edit box.
        MoveSlider(n, value);
    }
}

void CDialog2::ReadAnalogOutputs() {
    if (g_Driver == nullptr || Any(kNoAnalog0) || g_FirmwareVersion < 1.571) return;
    const auto reply = Query("?anaout\r", 31, 250);
    double value0 = 0.0;
    double value1 = 0.0;
    // Both values must be present, even on a one-output controller; otherwise the page keeps what
    // it shows.
    if (!reply || ReadValues(*reply, &value0, &value1) < 2) return;
    ShowAnalogValues(value0, value1, !Any(kOneAnalogOut));
    // ShowAnalogValues was told not to move the second slider here, so it is parked at 0.
    if (Any(kOneAnalogOut)) Window()->setPos(IDC_IOMON_SLIDER1, 0);
}

// Both presets come in one exchange of two lines; the worker must not take the second.
void CDialog2::ReadAnalogPresets() {
    if (g_Driver == nullptr || Any(kNoAnalog0) || g_FirmwareVersion < 1.571) return;
    const PollingPause pause;
    // The pause stops new polling, but an exchange of the worker may still be running; this waits
    // up to a second for it before the two-line request goes out.
    WaitForThreadIdle(1000);
    const auto first = Query("?anaout p 0\r?anaout p 1\r", 31, 250);
    const std::optional<double> value0 = first ? OneNumber(*first) : std::nullopt;
    if (!value0) return;
    // No command this time: the reply is the second line of the request already sent. Nothing is
    // shown until both lines have been read as numbers.
    const auto second = Query(nullptr, 31, 250);
    const std::optional<double> value1 = second ? OneNumber(*second) : std::nullopt;
    if (!value1) return;
    ShowAnalogValues(*value0, *value1, true);
}

void CDialog2::ShowAnalogValues(double value0, double value1, bool moveSecond) {
    g_IoMonitorSettings.AnaOutVal0 = value0;
    g_IoMonitorSettings.AnaOutVal1 = value1;
    ui::Page* wnd = Window();
    // Setting the text raises TextChanged. The flag makes OnAnalogTyped ignore it, and the sliders
    // are moved explicitly afterwards, so moveSecond really decides whether the second one moves.
    m_bSliderWriting = true;
    wnd->setItemText(IDC_IOMON_ANA_OUT0, Percent(value0));
    wnd->setItemText(IDC_IOMON_ANA_OUT1, Percent(value1));
    m_bSliderWriting = false;
    MoveSlider(0, value0);
    if (moveSecond) MoveSlider(1, value1);
}

// The scale comes from the output's logarithmic box at the moment of the call, so that box must
// already be up to date.
void CDialog2::MoveSlider(int output, double value) {
    const bool log = Window()->isChecked(output == 0 ? IDC_IOMON_LOG0 : IDC_IOMON_LOG1);
    Window()->setPos(output == 0 ? IDC_IOMON_SLIDER0 : IDC_IOMON_SLIDER1, SliderPosition(value, log));
}

void CDialog2::OnAnalogTyped(int edit) {
    if (m_bSliderWriting) return;
    const std::optional<double> typed = WindowNumber(*Window(), edit);
    if (!typed) return;
    double value = *typed;
    // Only the slider position is limited to 0 to 100: typing 120 puts the slider at its 100 %
    // position and leaves the text alone. Text that is not a number yet does not move it.
    value = value < 0.0 ? 0.0 : (value > 100.0 ? 100.0 : value);
    MoveSlider(edit == IDC_IOMON_ANA_OUT0 ? 0 : 1, value);
}

// Unlike typing, which only moves the slider, dragging sends the value to the controller at each
// step. The setting itself is taken from the edit box later by StorePage.
void CDialog2::OnSliderMoved(int slider) {
    if (g_Driver == nullptr) return;
    const int output = slider == IDC_IOMON_SLIDER0 ? 0 : 1;
    const bool log = Window()->isChecked(output == 0 ? IDC_IOMON_LOG0 : IDC_IOMON_LOG1);
    const std::string value = Percent(SliderValue(Window()->pos(slider), log));
    // Without the flag, the text rounded to two decimals would move the slider the user is
    // dragging.
    m_bSliderWriting = true;
    Window()->setItemText(output == 0 ? IDC_IOMON_ANA_OUT0 : IDC_IOMON_ANA_OUT1, value);
    m_bSliderWriting = false;
    Send("!anaout c " + std::to_string(output) + " " + value + "\r", 100);
}

// ---- Timers, pins, show and hide ---------------------------------------------------------

void CDialog2::OnPollBox(int box, unsigned timer, int& member) {
    if (Window()->isChecked(box)) {
        if (member != 0) return;
        Window()->setTimer(timer, kPollMs);
        member = static_cast<int>(timer);
        return;
    }
    KillPageTimer(member);
}

// Clears the box along with the timer so that the button does not look pressed with no polling
// behind it. If polling is off, nothing changes.
void CDialog2::OnReadOnce(int box, int& member) {
    if (!Window()->isChecked(box)) return;
    Window()->check(box, false);
    KillPageTimer(member);
}

// Page timers and worker thread share g_Driver, so a timer reads only while connected, with
// polling allowed and the worker idle. A tick that fails this test is dropped, not made up for;
// the next one comes 200 ms later.
bool CDialog2::TimerMayRead() const {
    if (g_PollingSuspended != 0 || g_WorkerBusy != 0 || g_Connected == 0) return false;
    return g_WorkerThread != nullptr && g_Driver != nullptr && g_WorkerThread->m_bIdle != 0;
}

void CDialog2::OnPageTimer(unsigned id) {
    if (!TimerMayRead()) return;
    if (id == kTimerDigital) ReadDigitalInputs();
    if (id == kTimerAnalog) ReadAnalogInput();
    if (id == kTimerAux) ReadAuxInputs();
}

void CDialog2::StopTimers() {
    KillPageTimer(m_nTimer1);
    KillPageTimer(m_nTimer2);
    KillPageTimer(m_nTimer3);
}

void CDialog2::OnMouseMove() {
    ui::Page* wnd = Window();
    static constexpr const char* kPinNames[] = {
        "IN0:", "IN1:", "IN2:", "IN3:", "IN4:", "OUT0:", "OUT1:", "OUT2:", "OUT3:"};
    // Same order as kPinNames: the five input lamps, then the first four pin digits, which serve
    // as spots for the outputs. Entry 6 is therefore digit 1 and "OUT1:". Both lists must change
    // together.
    const int spots[] = {kIoMonAuxInputs[0], kIoMonAuxInputs[1], kIoMonAuxInputs[2],
                         kIoMonAuxInputs[3], kIoMonAuxInputs[4], kIoMonAuxPins[0],
                         kIoMonAuxPins[1],   kIoMonAuxPins[2],   kIoMonAuxPins[3]};
    const QPoint at = ui::cursorPos();
    for (int pin = 0; pin < 9; ++pin) {
        // A hidden control keeps its place in the window, so it has to be skipped explicitly.
        if (!wnd->isItemShown(spots[pin]) || !wnd->itemScreenRect(spots[pin]).contains(at)) continue;
        const char* function = AuxPinFunction(g_ControllerType, g_ConfigCompat, pin);
        // A pin without a known function leaves the loop rather than the method, so a text left
        // from another pin is cleared below.
        if (function == nullptr) break;
        wnd->setItemText(IDC_IOMON_PIN_FUNCTION, function);
        wnd->setItemText(IDC_IOMON_PIN_NAME, kPinNames[pin]);
        m_bHoverText = true;
        return;
    }
    // Mouse moves arrive in quick succession; the flag limits the clearing to the first one after
    // leaving a pin.
    if (!m_bHoverText) return;
    m_bHoverText = false;
    wnd->setItemText(IDC_IOMON_PIN_FUNCTION, "");
    wnd->setItemText(IDC_IOMON_PIN_NAME, "");
}

void CDialog2::OnEditLabels() {
    // The settings take over the present state of the controls before the modal editor opens.
    StorePage();
    CEditLabelsDialog editor;
    editor.DoModal();
}

void CDialog2::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    RefreshPage();
    // Lamps from an earlier visit say nothing about the present levels, so they go dark until the
    // next read. The remembered states are reset too, so that read redraws every active input.
    for (int i = 0; i < 24; ++i) ShowInput(i, false);
    g_PollState = 0;
}

// The timers stop before the page is left, and the poll boxes are cleared to match, so polling
// does not resume by itself on the next visit. The outputs and analog values are then kept for
// ShowIoValues.
void CDialog2::OnPageHidden() {
    StopTimers();
    for (int box : {IDC_IOMON_POLL_DIGITAL, IDC_IOMON_POLL_ANALOG, IDC_IOMON_POLL_AUX})
        Window()->check(box, false);
    StorePage();
}
