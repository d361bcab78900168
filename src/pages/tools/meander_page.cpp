// The Meander page: its controls, the options it shows and stores, the run buttons, the
// run's progress, and the move back to the start position after a run.
#include "pages/tools/meander_page.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/work_progress.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/axis_units.h"
#include "pages/tools/meander_pictures.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/position_list_pictures.h"
#include "pages/tools/run_io_options_dialog.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

// Runs the meander from the user's side: option values move between the controls and
// g_MeanderSettings, and the motion itself is posted to the worker thread. RefreshPage fills the
// controls from the settings; StorePage takes them back before a run, before the I/O options
// dialog and when the page is hidden, while a few handlers write their option at once. Start,
// abort and the end of a run all pass through OnStartMeander, which reads the Start button to
// choose between locking and unlocking the page. The worker's progress comes back as a window
// message. A start position handed in through SetStartPosition stays usable until the page is next
// shown or hidden.
CDialog4 g_MeanderPage;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// A push-like check box stays down after a click, so its checked state carries the meaning:
// handlers ask isChecked and the code has to pop the button up again itself.
constexpr unsigned kPush = style::PushLike;
constexpr unsigned kRight = style::AlignRight;
constexpr int kMoveBackWaitMs = 500;
// How long the driver waits at most for a move with wait to end.
constexpr int kMoveBackTimeoutMs = 120000;

// Template 153.
constexpr ui::Control kControls[] = {
    {IDC_MEANDER_GROUP, ControlKind::GroupBox, "Meander", {5, 2, 358, 322}, 0},
    {IDC_MEANDER_STANDARD, ControlKind::Radio, "Standard", {12, 14, 90, 10}, style::Group},
    {IDC_MEANDER_UNIDIR, ControlKind::Radio, "Unidirectional", {110, 14, 100, 10}, 0},
    {IDC_MEANDER_PIC_STANDARD, ControlKind::Bitmap, "", {12, 28, 90, 72}, 0},
    {IDC_MEANDER_PIC_UNIDIR, ControlKind::Bitmap, "", {110, 28, 90, 72}, 0},
    {IDC_MEANDER_LABEL_COUNT_X, ControlKind::Static, "Amount of steps in X", {12, 116, 100, 10}, 0},
    {IDC_MEANDER_COUNT_X, ControlKind::Edit, "", {114, 114, 40, 12}, kRight},
    {IDC_MEANDER_PROGRESS_X, ControlKind::Static, "", {158, 116, 52, 10}, 0},
    {IDC_MEANDER_LABEL_COUNT_Y, ControlKind::Static, "Amount of steps in Y", {12, 134, 100, 10}, 0},
    {IDC_MEANDER_COUNT_Y, ControlKind::Edit, "", {114, 132, 40, 12}, kRight},
    {IDC_MEANDER_PROGRESS_Y, ControlKind::Static, "", {158, 134, 52, 10}, 0},
    {IDC_MEANDER_LABEL_COUNT_Z, ControlKind::Static, "Amount of steps in Z", {12, 152, 100, 10}, 0},
    {IDC_MEANDER_COUNT_Z, ControlKind::Edit, "", {114, 150, 40, 12}, kRight},
    {IDC_MEANDER_LABEL_LEN_X, ControlKind::Static, "Step length X", {12, 178, 100, 10}, 0},
    {IDC_MEANDER_LEN_X, ControlKind::Edit, "", {114, 176, 56, 12}, kRight},
    {IDC_MEANDER_UNIT_X, ControlKind::Static, "", {174, 178, 36, 10}, 0},
    {IDC_MEANDER_LABEL_LEN_Y, ControlKind::Static, "Step length Y", {12, 196, 100, 10}, 0},
    {IDC_MEANDER_LEN_Y, ControlKind::Edit, "", {114, 194, 56, 12}, kRight},
    {IDC_MEANDER_UNIT_Y, ControlKind::Static, "", {174, 196, 36, 10}, 0},
    {IDC_MEANDER_LABEL_LEN_Z, ControlKind::Static, "Step length Z", {12, 214, 100, 10}, 0},
    {IDC_MEANDER_LEN_Z, ControlKind::Edit, "", {114, 212, 56, 12}, kRight},
    {IDC_MEANDER_UNIT_Z, ControlKind::Static, "", {174, 214, 36, 10}, 0},
    {IDC_MEANDER_LABEL_POS_B, ControlKind::Static, "Position B", {12, 232, 100, 10}, 0},
    {IDC_MEANDER_POS_B, ControlKind::Edit, "", {114, 230, 56, 12}, kRight},
    {IDC_MEANDER_UNIT_B, ControlKind::Static, "", {174, 232, 36, 10}, 0},
    {IDC_MEANDER_MODE_AUTO, ControlKind::Radio, "Auto", {216, 14, 144, 10}, style::Group},
    {IDC_MEANDER_MODE_STEP, ControlKind::Radio, "Step through with <> buttons", {216, 29, 144, 10}, 0},
    {IDC_MEANDER_MODE_ATTACH, ControlKind::Radio, "Attach I/O", {216, 44, 144, 10}, 0},
    {IDC_MEANDER_IO_OPTIONS, ControlKind::CheckBox, "I/O Options", {216, 60, 100, 16}, kPush},
    {IDC_MEANDER_PAUSE, ControlKind::Edit, "", {216, 88, 45, 12}, kRight},
    {IDC_MEANDER_PAUSE_TEXT, ControlKind::Static, "| Pause", {265, 90, 90, 10}, 0},
    {IDC_MEANDER_SWAP, ControlKind::CheckBox, "Swap X / Y axes", {216, 116, 144, 10}, 0},
    {IDC_MEANDER_JOYSTICK, ControlKind::CheckBox, "Enable joystick when stopped", {216, 134, 144, 10}, 0},
    {IDC_MEANDER_DISPLAY_STATUS,
     ControlKind::CheckBox,
     "Display status and position",
     {216, 152, 144, 10},
     0},
    {IDC_MEANDER_MCMD, ControlKind::CheckBox, "Use m-command (fast)", {216, 178, 144, 10}, 0},
    {IDC_MEANDER_RETURN, ControlKind::CheckBox, "Return to start position", {216, 196, 144, 10}, 0},
    {IDC_MEANDER_ENDLESS, ControlKind::CheckBox, "Endless Loop", {216, 214, 144, 10}, 0},
    {IDC_MEANDER_START, ControlKind::CheckBox, "Start Meander", {12, 264, 110, 22}, kPush},
    {IDC_MEANDER_HALT, ControlKind::CheckBox, "Halt Meander", {128, 264, 110, 22}, kPush | style::Disabled},
    {IDC_MEANDER_ABORT, ControlKind::CheckBox, "Abort Meander", {244, 264, 110, 22}, kPush | style::Disabled},
    {IDC_MEANDER_PREVIOUS, ControlKind::Button, "", {12, 294, 40, 18}, style::Disabled},
    {IDC_MEANDER_NEXT, ControlKind::Button, "", {56, 294, 40, 18}, style::Disabled},
};

// Entries of the page's text table.
enum : int {
    // Only the first entry of each run of texts is named; SetCaptions reaches the others by adding
    // an offset, for example kTextStart + 2 = 5 for Abort. A text inserted in the middle of the
    // table shifts everything after it.
    kTextGroup = 0,
    kTextStandard = 1,
    kTextStart = 3,
    kTextCountX = 6,
    kTextAuto = 13,
    kTextSwap = 16,
    kTextReturnNow = 24,
};

// The order is that of the texts from kTextAuto on: index 2, Attach I/O, gets entry 13 + 2 = 15.
constexpr int kModeRadios[] = {IDC_MEANDER_MODE_AUTO, IDC_MEANDER_MODE_STEP, IDC_MEANDER_MODE_ATTACH};
// Kept apart from the raster fields because unlocking them after a run also depends on
// ZFieldsAllowed.
constexpr int kZFields[] = {IDC_MEANDER_COUNT_Z, IDC_MEANDER_LEN_Z, IDC_MEANDER_LABEL_COUNT_Z,
                            IDC_MEANDER_LABEL_LEN_Z, IDC_MEANDER_UNIT_Z};
// X and Y fields that a run locks.
constexpr int kRasterFields[] = {IDC_MEANDER_COUNT_X, IDC_MEANDER_COUNT_Y,  IDC_MEANDER_LEN_X,
                                 IDC_MEANDER_LEN_Y,   IDC_MEANDER_STANDARD, IDC_MEANDER_UNIDIR,
                                 IDC_MEANDER_SWAP,    IDC_MEANDER_MCMD};
// The check boxes and their fields, in the order of their texts.
struct BoxField {
    int id;
    int MeanderOptions::*field;
};
// SetCaptions pairs row i with text kTextSwap + i, so a new row needs its text at the same place
// and a higher loop limit there. ShowSettings and StorePage walk the whole table without a fixed
// count.
constexpr BoxField kBoxes[] = {
    {IDC_MEANDER_SWAP, &MeanderOptions::SwapXY},
    {IDC_MEANDER_JOYSTICK, &MeanderOptions::EnaJoy},
    {IDC_MEANDER_DISPLAY_STATUS, &MeanderOptions::UpdateStatusPos},
    {IDC_MEANDER_MCMD, &MeanderOptions::MCmd},
    {IDC_MEANDER_RETURN, &MeanderOptions::MoveBackToStartPos},
    {IDC_MEANDER_ENDLESS, &MeanderOptions::EndlessLoop},
};

// The worker reads the options while a run goes on; a store (the page hidden during a run)
// writes only what has changed.
template <class T>
void Assign(T& field, T value) {
    if (field != value) field = value;
}

// Counts and values need separate tables because a member pointer fixes the type, int here and
// double below.
constexpr std::pair<int, int MeanderOptions::*> kCountFields[] = {
    {IDC_MEANDER_COUNT_X, &MeanderOptions::CountX},
    {IDC_MEANDER_COUNT_Y, &MeanderOptions::CountY},
    {IDC_MEANDER_COUNT_Z, &MeanderOptions::CountZ},
};
constexpr std::pair<int, double MeanderOptions::*> kValueFields[] = {
    {IDC_MEANDER_LEN_X, &MeanderOptions::LenX}, {IDC_MEANDER_LEN_Y, &MeanderOptions::LenY},
    {IDC_MEANDER_LEN_Z, &MeanderOptions::LenZ}, {IDC_MEANDER_POS_B, &MeanderOptions::PosB},
    {IDC_MEANDER_PAUSE, &MeanderOptions::Pause},
};

// The sign is dropped because Fixed passes the result to printf as a precision, and printf treats
// a negative precision as if none were given, which would print six decimals.
int AxisDecimals(int axis) {
    return std::abs(UnitDecimals(g_AxisParams[axis].Dimension));
}

// Writes exactly the given number of decimals: a pause of 2.5 with 3 decimals shows as 2.500.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The active pictures of both patterns, normal or swapped; during a run the pattern not in
// use shows its inactive look.
int PatternPicture(bool unidirPicture, bool swapped, bool inactive) {
    // The first argument says which of the two bitmaps is being drawn, not which pattern the user
    // has chosen; the choice arrives through the inactive argument.
    if (unidirPicture) {
        if (inactive) return swapped ? kPicMeanderUnidirSwappedInactive : kPicMeanderUnidirInactive;
        return swapped ? kPicMeanderUnidirSwapped : kPicMeanderUnidir;
    }
    if (inactive) return swapped ? kPicMeanderStandardSwappedInactive : kPicMeanderStandardInactive;
    return swapped ? kPicMeanderStandardSwapped : kPicMeanderStandard;
}

}  // namespace

// Right-button presses on the "Return to start position" box.
class CDialog4::ReturnBoxWatch : public QObject {
  public:
    explicit ReturnBoxWatch(CDialog4& page) : m_page(page) {}

  protected:
    // Only a right-button press is consumed. Returning false for everything else lets left clicks
    // reach the box, so it still toggles as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return false;
        // Screen coordinates are taken here because they go unchanged into the popup request,
        // which knows nothing of the button.
        const QPoint at = mouse->globalPosition().toPoint();
        m_page.OnReturnToStart(at.x(), at.y());
        return true;
    }

  private:
    CDialog4& m_page;
};

CDialog4::CDialog4() : PageBase(153) {}

// The controls have to exist before handlers and the event filter can be attached to them, and
// RefreshPage comes last because it fills and enables what the earlier steps set up.
void CDialog4::OnInitDialog() {
    CreateControls();
    ConnectNotifications();
    ui::Page* wnd = Window();
    wnd->onMessage(WM_MEANDER_PROGRESS, [this](ui::WParam word, ui::LParam) -> ui::MsgResult {
        OnMeanderProgress(static_cast<unsigned>(word));
        return 0;
    });
    auto* returnBox = wnd->itemAs<QAbstractButton>(IDC_MEANDER_RETURN);
    auto* watch = new ReturnBoxWatch(*this);
    // The button becomes the Qt parent and deletes the watch with itself, so the page keeps no
    // pointer to it.
    watch->setParent(returnBox);
    returnBox->installEventFilter(watch);
    m_bStartPosKnown = 0;
    m_bStartChecked = m_bHaltChecked = m_bAbortChecked = 0;
    RefreshPage();
}

void CDialog4::CreateControls() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(370, 330);
    wnd->createControls(kControls);
    // The counts take what a 16-bit count holds (a negative one gives an empty raster), the
    // pause 0 to 100000 seconds; the lengths are distances.
    for (const auto& [id, field] : kCountFields) wnd->setNumberRange(id, -32768, 32767);
    for (int id : {IDC_MEANDER_LEN_X, IDC_MEANDER_LEN_Y, IDC_MEANDER_LEN_Z, IDC_MEANDER_POS_B})
        SetPositionRange(*wnd, id);
    wnd->setNumberRange(IDC_MEANDER_PAUSE, 0, 100000);
    // Both sets are registered before the first Picture call for them: the arrows are fetched just
    // below, the patterns when RefreshPage runs ShowPictures.
    RegisterPositionListPictures();
    RegisterMeanderPictures();
    wnd->setItemImage(IDC_MEANDER_PREVIOUS, Picture(kPicListPrevious));
    wnd->setItemImage(IDC_MEANDER_NEXT, Picture(kPicListNext));
}

void CDialog4::ConnectNotifications() {
    ui::Page* wnd = Window();
    // The reference names a global, so the lambdas below may keep it after this method has
    // returned.
    MeanderSettings& s = g_MeanderSettings;
    wnd->onNotify(IDC_MEANDER_START, ui::Notify::Clicked, [this] { OnStartMeander(); });
    wnd->onNotify(IDC_MEANDER_HALT, ui::Notify::Clicked,
                  [this] { m_bHaltChecked = Window()->isChecked(IDC_MEANDER_HALT) ? 1 : 0; });
    wnd->onNotify(IDC_MEANDER_ABORT, ui::Notify::Clicked, [this] { OnAbortMeander(); });
    // The step buttons only leave a request in the settings. StorePage clears it when a run
    // starts, so an earlier press does not carry over into the new run.
    wnd->onNotify(IDC_MEANDER_PREVIOUS, ui::Notify::Clicked, [&s] { s.StepRequest = -1; });
    wnd->onNotify(IDC_MEANDER_NEXT, ui::Notify::Clicked, [&s] { s.StepRequest = 1; });
    wnd->onNotify(IDC_MEANDER_IO_OPTIONS, ui::Notify::Clicked, [this] { OnIoOptions(); });
    // Stores the number on each text change instead of waiting for StorePage. This matters for the
    // pause, whose field stays open during a run: a new value reaches the settings while the run
    // goes on.
    const auto decimal = [wnd](int id, double& field) {
        wnd->onNotify(id, ui::Notify::TextChanged, [wnd, id, &field] { StoreWindowNumber(*wnd, id, field); });
    };
    decimal(IDC_MEANDER_PAUSE, s.Pause);
    decimal(IDC_MEANDER_POS_B, s.PosB);
    for (int radio : {IDC_MEANDER_STANDARD, IDC_MEANDER_UNIDIR})
        wnd->onNotify(radio, ui::Notify::Clicked,
                      [wnd] { wnd->enableItem(IDC_MEANDER_POS_B, wnd->isChecked(IDC_MEANDER_UNIDIR)); });
    for (int radio : kModeRadios) wnd->onNotify(radio, ui::Notify::Clicked, [this] { OnModeChange(); });
    wnd->onNotify(IDC_MEANDER_SWAP, ui::Notify::Clicked, [this] { ShowPictures(false); });
    wnd->onNotify(IDC_MEANDER_DISPLAY_STATUS, ui::Notify::Clicked, [this] { OnDisplayStatusCheck(); });
    wnd->onNotify(IDC_MEANDER_RETURN, ui::Notify::Clicked, [this] { OnReturnToStartCheck(); });
    wnd->onNotify(IDC_MEANDER_ENDLESS, ui::Notify::Clicked, [this] { OnEndlessCheck(); });
}

// ---- Texts and settings -----------------------------------------------------------------

void CDialog4::RefreshPage() {
    if (!WindowExists()) return;
    SetCaptions();
    EnableZFields(ZFieldsAllowed());
    ShowSettings();
}

void CDialog4::SetCaptions() {
    ui::Page* wnd = Window();
    const std::pair<int, int> captions[] = {
        {IDC_MEANDER_GROUP, kTextGroup},
        {IDC_MEANDER_STANDARD, kTextStandard},
        {IDC_MEANDER_UNIDIR, kTextStandard + 1},
        {IDC_MEANDER_START, kTextStart},
        {IDC_MEANDER_HALT, kTextStart + 1},
        {IDC_MEANDER_ABORT, kTextStart + 2},
        {IDC_MEANDER_LABEL_COUNT_X, kTextCountX},
        {IDC_MEANDER_LABEL_COUNT_Y, kTextCountX + 1},
        {IDC_MEANDER_LABEL_COUNT_Z, kTextCountX + 2},
        {IDC_MEANDER_LABEL_LEN_X, kTextCountX + 3},
        {IDC_MEANDER_LABEL_LEN_Y, kTextCountX + 4},
        {IDC_MEANDER_LABEL_LEN_Z, kTextCountX + 5},
        {IDC_MEANDER_LABEL_POS_B, kTextCountX + 6},
    };
    for (const auto& [id, entry] : captions) wnd->setItemText(id, g_TextMeander[entry]);
    for (int i = 0; i < 3; ++i) wnd->setItemText(kModeRadios[i], g_TextMeander[kTextAuto + i]);
    for (int i = 0; i < 6; ++i) wnd->setItemText(kBoxes[i].id, g_TextMeander[kTextSwap + i]);
    wnd->setItemText(IDC_MEANDER_IO_OPTIONS, g_Language == 1 ? "I/O Optionen" : "I/O Options");
    wnd->setItemText(IDC_MEANDER_PAUSE_TEXT, "| Pause");
}

// Z needs a third axis, and an endless loop allows it only together with the return to the start.
// With three axes, endless on and return off gives false; switching return on gives true. With two
// axes the answer is false whatever the options are.
bool CDialog4::ZFieldsAllowed() const {
    const MeanderSettings& s = g_MeanderSettings;
    return g_AxisCount > 2 && (s.EndlessLoop == 0 || s.MoveBackToStartPos != 0);
}

void CDialog4::EnableZFields(bool enable) {
    for (int id : kZFields) Window()->enableItem(id, enable);
}

void CDialog4::ShowSettings() {
    ui::Page* wnd = Window();
    MeanderSettings& s = g_MeanderSettings;
    wnd->check(IDC_MEANDER_STANDARD, s.Unidir == 0);
    wnd->check(IDC_MEANDER_UNIDIR, s.Unidir != 0);
    wnd->enableItem(IDC_MEANDER_POS_B, s.Unidir != 0);
    // The buttons are released through CheckRunButton and not directly, so the member flags that
    // mirror them are cleared too.
    CheckRunButton(IDC_MEANDER_START, false);
    CheckRunButton(IDC_MEANDER_HALT, false);
    CheckRunButton(IDC_MEANDER_ABORT, false);
    wnd->setItemText(IDC_MEANDER_COUNT_X, std::to_string(s.CountX));
    wnd->setItemText(IDC_MEANDER_COUNT_Y, std::to_string(s.CountY));
    wnd->setItemText(IDC_MEANDER_COUNT_Z, std::to_string(s.CountZ));
    wnd->setItemText(IDC_MEANDER_LEN_X, Fixed(s.LenX, AxisDecimals(0)));
    wnd->setItemText(IDC_MEANDER_LEN_Y, Fixed(s.LenY, AxisDecimals(1)));
    wnd->setItemText(IDC_MEANDER_LEN_Z, Fixed(s.LenZ, AxisDecimals(2)));
    // Position B lies on the X axis as far as its format goes: it takes both decimals and unit
    // name from axis 0.
    wnd->setItemText(IDC_MEANDER_POS_B, Fixed(s.PosB, AxisDecimals(0)));
    wnd->setItemText(IDC_MEANDER_PAUSE, Fixed(s.Pause, 3));
    wnd->setItemText(IDC_MEANDER_UNIT_X, UnitName(g_AxisParams[0].Dimension));
    wnd->setItemText(IDC_MEANDER_UNIT_Y, UnitName(g_AxisParams[1].Dimension));
    wnd->setItemText(IDC_MEANDER_UNIT_Z, UnitName(g_AxisParams[2].Dimension));
    wnd->setItemText(IDC_MEANDER_UNIT_B, UnitName(g_AxisParams[0].Dimension));
    // Step lengths are plain numbers in the unit of their axis, so swapping is offered only while
    // X and Y have the same dimension. EnableMeanderControls repeats this test when it unlocks the
    // page.
    wnd->enableItem(IDC_MEANDER_SWAP, g_AxisParams[0].Dimension == g_AxisParams[1].Dimension);
    // WaitForKey wins if both flags are set, and Auto stands for neither. StorePage derives both
    // flags from the radio buttons.
    const int mode = s.WaitForKey != 0 ? IDC_MEANDER_MODE_STEP
                                       : (s.AttachIO != 0 ? IDC_MEANDER_MODE_ATTACH : IDC_MEANDER_MODE_AUTO);
    for (int radio : kModeRadios) wnd->check(radio, radio == mode);
    // An endless loop implies the return to the start. The setting is corrected before the loop
    // below, so that the Return box already shows the corrected value.
    if (s.EndlessLoop != 0) s.MoveBackToStartPos = 1;
    for (const BoxField& box : kBoxes) wnd->check(box.id, s.*box.field != 0);
    wnd->enableItem(IDC_MEANDER_ENDLESS, true);
    ShowPictures(false);
    wnd->enableItem(IDC_MEANDER_IO_OPTIONS, mode == IDC_MEANDER_MODE_ATTACH);
}

// Does nothing without a window, since there would be no controls to read and the settings must
// keep their values.
void CDialog4::StorePage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    MeanderSettings& s = g_MeanderSettings;
    Assign(s.Unidir, wnd->isChecked(IDC_MEANDER_UNIDIR) ? 1 : 0);
    // A field that holds no number keeps the value the settings have.
    for (const auto& [id, field] : kCountFields) StoreWindowNumber(*wnd, id, s.*field);
    for (const auto& [id, field] : kValueFields) StoreWindowNumber(*wnd, id, s.*field);
    Assign(s.WaitForKey, wnd->isChecked(IDC_MEANDER_MODE_STEP) ? 1 : 0);
    Assign(s.AttachIO, wnd->isChecked(IDC_MEANDER_MODE_ATTACH) ? 1 : 0);
    for (const BoxField& box : kBoxes) Assign(s.*box.field, wnd->isChecked(box.id) ? 1 : 0);
    // Any step request still pending is dropped with each store, also when the store comes from
    // opening the I/O options or hiding the page.
    s.StepRequest = 0;
}

// Built from the same two tables StorePage walks, so a row added to either is both stored and
// listed here.
std::vector<int> CDialog4::NumberFields() const {
    std::vector<int> ids;
    for (const auto& [id, field] : kCountFields) ids.push_back(id);
    for (const auto& [id, field] : kValueFields) ids.push_back(id);
    return ids;
}

// Reads the check boxes and not the settings, so a click on Swap shows at once although it is
// stored later. In a run with Unidirectional chosen, the Standard picture gets its inactive look
// and the other stays normal; with running false both are normal.
void CDialog4::ShowPictures(bool running) {
    ui::Page* wnd = Window();
    const bool swapped = wnd->isChecked(IDC_MEANDER_SWAP);
    const bool unidir = wnd->isChecked(IDC_MEANDER_UNIDIR);
    wnd->setItemImage(IDC_MEANDER_PIC_STANDARD, Picture(PatternPicture(false, swapped, running && unidir)));
    wnd->setItemImage(IDC_MEANDER_PIC_UNIDIR, Picture(PatternPicture(true, swapped, running && !unidir)));
}

void CDialog4::OnModeChange() {
    Window()->enableItem(IDC_MEANDER_IO_OPTIONS, Window()->isChecked(IDC_MEANDER_MODE_ATTACH));
}

int CDialog4::DisplayType() const {
    return g_MeanderSettings.UpdateStatusPos != 0 ? kDisplayLive : kDisplayGreyed;
}

// The setting is written at once because DisplayType and the side panel depend on it. The panel
// goes live only if the Start button is down as well; ticking the box between runs leaves it
// greyed.
void CDialog4::OnDisplayStatusCheck() {
    ui::Page* wnd = Window();
    g_MeanderSettings.UpdateStatusPos = wnd->isChecked(IDC_MEANDER_DISPLAY_STATUS) ? 1 : 0;
    const bool live = wnd->isChecked(IDC_MEANDER_START) && g_MeanderSettings.UpdateStatusPos != 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, live ? kDisplayLive : kDisplayGreyed);
}

void CDialog4::OnReturnToStartCheck() {
    ui::Page* wnd = Window();
    MeanderSettings& s = g_MeanderSettings;
    s.MoveBackToStartPos = wnd->isChecked(IDC_MEANDER_RETURN) ? 1 : 0;
    // An endless loop cannot stay on without the return, so clearing Return clears Endless too, in
    // the settings and on the page.
    if (s.MoveBackToStartPos == 0) {
        s.EndlessLoop = 0;
        wnd->check(IDC_MEANDER_ENDLESS, false);
    }
    EnableZFields(ZFieldsAllowed());
}

// The counterpart of OnReturnToStartCheck: switching Endless on forces Return on, switching it off
// leaves Return as it is. The Z fields need no update, because either way ZFieldsAllowed then
// depends only on the axis count.
void CDialog4::OnEndlessCheck() {
    ui::Page* wnd = Window();
    MeanderSettings& s = g_MeanderSettings;
    s.EndlessLoop = wnd->isChecked(IDC_MEANDER_ENDLESS) ? 1 : 0;
    if (s.EndlessLoop == 0) return;
    s.MoveBackToStartPos = 1;
    wnd->check(IDC_MEANDER_RETURN, true);
}

// ---- The run ----------------------------------------------------------------------------

void CDialog4::CheckRunButton(int id, bool checked) {
    Window()->check(id, checked);
    const int value = checked ? 1 : 0;
    if (id == IDC_MEANDER_START) m_bStartChecked = value;
    if (id == IDC_MEANDER_HALT) m_bHaltChecked = value;
    if (id == IDC_MEANDER_ABORT) m_bAbortChecked = value;
}

void CDialog4::EnableModeRadios(bool enable) {
    for (int radio : kModeRadios) Window()->enableItem(radio, enable);
}

void CDialog4::EnableMeanderControls(int enable) {
    ui::Page* wnd = Window();
    for (int id : kRasterFields) wnd->enableItem(id, enable != 0);
    // The loop above has just enabled Swap with the rest, so the dimension test has to come after
    // it to take that back where the units differ.
    if (enable != 0)
        wnd->enableItem(IDC_MEANDER_SWAP, g_AxisParams[0].Dimension == g_AxisParams[1].Dimension);
    EnableZFields(enable != 0 && ZFieldsAllowed());
    ShowPictures(enable == 0);
    wnd->enableItem(IDC_MEANDER_POS_B, enable != 0 && wnd->isChecked(IDC_MEANDER_UNIDIR));
}

// X and Y, and Z when the run scans more than one layer.
int CDialog4::MovedAxes() const {
    // Taken from the edit field because OnStartMeander asks before StorePage has run. Bits 0 to 2
    // stand for X, Y and Z: with three axes a Z count of 1 gives 0x7, while 0, a negative count or
    // a field without a number gives 0x3.
    const int layers = TruncateToInt(WindowNumber(*Window(), IDC_MEANDER_COUNT_Z).value_or(0.0));
    return g_AxisCount > 2 && layers > 0 ? 0x7 : 0x3;
}

// Serves both directions, decided by the Start button as it stands: down starts a run, up gives
// the page back. OnAbortMeander and OnMeanderFinished therefore uncheck the button before they
// call this.
void CDialog4::OnStartMeander() {
    ui::Page* wnd = Window();
    m_bStartChecked = wnd->isChecked(IDC_MEANDER_START) ? 1 : 0;
    // The run asks again before its first move; a unit that differs already refuses it here.
    if (m_bStartChecked != 0 && (!NumberFieldsReady() || !UnitSend().AxisUnitsWritten(MovedAxes()))) {
        // A refusal comes before anything is locked or stored, so popping the button up is all
        // there is to undo.
        m_bStartChecked = 0;
        CheckRunButton(IDC_MEANDER_START, false);
        return;
    }
    if (m_bStartChecked != 0) {
        wnd->enableItem(IDC_MEANDER_HALT, true);
        wnd->enableItem(IDC_MEANDER_ABORT, true);
        EnableMeanderControls(0);
        // The settings must be complete before the run is posted, since the worker reads its
        // options from them. DisplayType on the next line also needs the stored display option.
        StorePage();
        m_pMainDlg->SetSidePanel(kPanelUncheckAll, DisplayType());
        // A meander only steps forward.
        wnd->enableItem(IDC_MEANDER_NEXT, wnd->isChecked(IDC_MEANDER_MODE_STEP));
        EnableModeRadios(false);
        if (g_WorkerThread != nullptr) g_WorkerThread->PostThreadMessage(WM_TASK_RUN_MEANDER);
        return;
    }
    // The way out of a run, whatever ended it. The side panel is restored below only while this
    // page is the current one, because an abort from OnPageHidden comes through here too.
    EnableModeRadios(true);
    EnableMeanderControls(1);
    wnd->enableItem(IDC_MEANDER_HALT, false);
    wnd->enableItem(IDC_MEANDER_ABORT, false);
    CheckRunButton(IDC_MEANDER_HALT, false);
    CheckRunButton(IDC_MEANDER_ABORT, false);
    // The page's own display comes back, as when it is shown.
    if (g_CurrentPage == this)
        m_pMainDlg->SetSidePanel(kPanelUncheckAll, g_Connected != 0 ? DisplayType() : kDisplayGreyed);
    wnd->enableItem(IDC_MEANDER_NEXT, false);
}

void CDialog4::OnAbortMeander() {
    ui::Page* wnd = Window();
    // Clicking the push-like button a second time releases it; only the press aborts.
    if (!wnd->isChecked(IDC_MEANDER_ABORT)) return;
    m_bAbortChecked = 1;
    if (g_Driver != nullptr) {
        g_Driver->TVQ_SetAbortFlag();
        g_Driver->TVQ_StopAxes();
    }
    ClearProgress();
    // With Start unchecked, OnStartMeander takes its release path, which unlocks the fields and
    // also pops up Halt and Abort.
    CheckRunButton(IDC_MEANDER_START, false);
    OnStartMeander();
    CheckRunButton(IDC_MEANDER_HALT, false);
    EnableModeRadios(true);
    // The axes stop wherever the abort catches them, so their positions are read afresh.
    if (g_WorkerThread != nullptr) g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
}

// Gives the page back in the same way as an abort, but without stopping the driver or asking for
// positions.
void CDialog4::OnMeanderFinished() {
    if (!WindowExists()) return;
    ClearProgress();
    CheckRunButton(IDC_MEANDER_START, false);
    OnStartMeander();
    CheckRunButton(IDC_MEANDER_HALT, false);
    EnableModeRadios(true);
}

void CDialog4::ClearProgress() {
    Window()->setItemText(IDC_MEANDER_PROGRESS_X, "");
    Window()->setItemText(IDC_MEANDER_PROGRESS_Y, "");
}

// One word carries both counters, X in the low 16 bits and Y in the high 16. With counts of 10 and
// 4, 0x00030005 shows 5 / 10 for X and 3 / 4 for Y. The value with all bits set is reserved for
// clearing the display.
void CDialog4::OnMeanderProgress(unsigned word) {
    if (word == 0xFFFFFFFFu) return ClearProgress();
    char text[48];
    std::snprintf(text, sizeof text, "%u / %d", word & 0xFFFFu, g_MeanderSettings.CountX);
    Window()->setItemText(IDC_MEANDER_PROGRESS_X, text);
    std::snprintf(text, sizeof text, "%u / %d", word >> 16, g_MeanderSettings.CountY);
    Window()->setItemText(IDC_MEANDER_PROGRESS_Y, text);
}

void CDialog4::OnIoOptions() {
    ui::Page* wnd = Window();
    // The button stays down while the modal dialog is open and is popped up after it; a click that
    // releases it opens nothing.
    if (!wnd->isChecked(IDC_MEANDER_IO_OPTIONS)) return;
    StorePage();
    g_IoOptionsListVariant = 0;
    CMeanderIoOptions dialog(wnd);
    dialog.DoModal();
    wnd->check(IDC_MEANDER_IO_OPTIONS, false);
}

// ---- The start position -------------------------------------------------------------------

void CDialog4::SetStartPosition(const double position[4]) {
    for (int i = 0; i < 4; ++i) m_StartPos[i] = position[i];
    m_bStartPosKnown = 1;
}

void CDialog4::OnReturnToStart(int x, int y) {
    if (g_Connected == 0 || Window()->isChecked(IDC_MEANDER_START) || m_bStartPosKnown == 0) return;
    ui::PopupRequest menu;
    menu.items.push_back({ID_MEANDER_RETURN_TO_START, g_TextMeander[kTextReturnNow]});
    menu.items.push_back({ID_MEANDER_CANCEL, "Cancel / do nothing"});
    menu.x = x;
    menu.y = y;
    // The menu can stay open for a while, which is why ReturnToStartNow tests the start position
    // and the driver once more.
    if (ui::prompter().popupMenu(menu) == ID_MEANDER_RETURN_TO_START) ReturnToStartNow();
}

void CDialog4::ReturnToStartNow() {
    // The start was read in the units the axes had then, the ones the page shows.
    const int axes = (1 << std::clamp(g_AxisCount, 0, 4)) - 1;
    // The mask above has one bit per axis: 3 axes give (1 << 3) - 1 = 7, and the clamp keeps it at
    // 15 or below. This object is a local and not a temporary as in OnStartMeander, so it lives
    // until the move is over.
    UnitSend units;
    if (m_bStartPosKnown == 0 || g_Driver == nullptr || !units.AxisUnitsWritten(axes)) return;
    // Polling is suspended before waiting for the worker, so that no new poll follows the one it
    // is finishing. It resumes only after the move call, whose last argument asks it to wait for
    // the end, has returned.
    g_PollingSuspended = 1;
    WaitForThreadIdle(kMoveBackWaitMs);
    WorkProgress progress(g_TextMeander[kTextReturnNow], kMoveBackTimeoutMs);
    g_Driver->TVQ_MoveAbs(m_StartPos[0], m_StartPos[1], m_StartPos[2], m_StartPos[3], 1);
    g_PollingSuspended = 0;
    if (g_WorkerThread != nullptr) g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
}

// ---- Showing and hiding -------------------------------------------------------------------

void CDialog4::OnPageShown() {
    // A start position belongs to one visit to the page. It is forgotten here and in OnPageHidden,
    // so the return menu cannot offer one from an earlier visit.
    m_bStartPosKnown = 0;
    m_pMainDlg->enableItem(IDC_STOP, true);
    RefreshPage();
    // The panel is greyed first and goes live further down only with a connection, so a
    // disconnected page keeps the greyed display.
    if (g_CurrentPage == this) m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);
    g_PollState = 0;
    if (g_Connected == 0 || g_CurrentPage != this) return;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, DisplayType());
    if (g_WorkerThread == nullptr) return;
    g_WorkerThread->PostThreadMessage(WM_TASK_READ_STATUS);
    g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
}

// Leaving the page aborts a run.
void CDialog4::OnPageHidden() {
    m_bStartPosKnown = 0;
    StorePage();
    if (g_Connected == 0) return;
    // Both the worker's current task and the Start button are asked, because they can differ:
    // RefreshPage releases the button without touching the worker.
    const bool running = g_WorkerThread != nullptr && g_WorkerThread->m_bIdle == 0 &&
                         g_WorkerThread->m_nCurrentMsg == WM_TASK_RUN_MEANDER;
    if (!running && !Window()->isChecked(IDC_MEANDER_START)) return;
    // OnAbortMeander returns at once unless the Abort button is down, so the press is imitated
    // first.
    CheckRunButton(IDC_MEANDER_ABORT, true);
    OnAbortMeander();
}
