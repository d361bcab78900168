// The Position List page: its controls, the run options it shows and stores, the run
// buttons and the run's state, showing and hiding. Editing the rows and the snapshot
// array are in position_list_rows.cpp, list files in position_list_files.cpp.
#include "pages/tools/position_list_page.h"

#include <QMouseEvent>
#include <QTreeWidget>
#include <cstdio>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/axis_units.h"
#include "pages/tools/position_list_pictures.h"
#include "pages/tools/run_io_options_dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

// Built with the program's other globals, before there is a window; the controls follow in
// OnInitDialog.
CDialog5 g_PositionListPage;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Check boxes that look like push buttons: they stay down when clicked, so their handlers ask
// isChecked to tell a press from a release.
constexpr unsigned kPush = style::PushLike;

// Template 198.
constexpr ui::Control kControls[] = {
    {IDC_POSLIST, ControlKind::ListView, "", {5, 5, 215, 262}, 0},
    {IDC_POSLIST_START, ControlKind::CheckBox, "Start", {5, 273, 68, 20}, kPush},
    {IDC_POSLIST_HALT, ControlKind::CheckBox, "Halt", {78, 273, 68, 20}, kPush | style::Disabled},
    {IDC_POSLIST_ABORT, ControlKind::CheckBox, "Abort", {151, 273, 69, 20}, kPush | style::Disabled},
    {IDC_POSLIST_PREVIOUS, ControlKind::Button, "", {5, 299, 40, 20}, style::Disabled},
    {IDC_POSLIST_NEXT, ControlKind::Button, "", {50, 299, 40, 20}, style::Disabled},
    {IDC_POSLIST_STATE, ControlKind::Bitmap, "", {100, 297, 24, 24}, 0},
    {IDC_POSLIST_GROUP_LIST, ControlKind::GroupBox, "List options", {226, 2, 137, 112}, 0},
    {IDC_POSLIST_INSERT_ROW, ControlKind::Button, "Insert new row", {233, 13, 125, 14}, 0},
    {IDC_POSLIST_INSERT_POS, ControlKind::Button, "Insert current position", {233, 30, 125, 14}, 0},
    {IDC_POSLIST_DELETE_ROW, ControlKind::Button, "Delete sel. row", {233, 47, 125, 14}, 0},
    {IDC_POSLIST_DELETE_ALL, ControlKind::Button, "Delete all", {233, 64, 125, 14}, 0},
    {IDC_POSLIST_LOAD, ControlKind::Button, "Load", {233, 89, 60, 16}, 0},
    {IDC_POSLIST_SAVE, ControlKind::Button, "Save", {298, 89, 60, 16}, 0},
    {IDC_POSLIST_GROUP_MOVE, ControlKind::GroupBox, "Move", {226, 118, 137, 207}, 0},
    {IDC_POSLIST_FROM_ITEM, ControlKind::CheckBox, "From item no.", {233, 131, 82, 10}, 0},
    {IDC_POSLIST_FROM_VALUE, ControlKind::Edit, "", {318, 129, 40, 12}, style::AlignRight},
    {IDC_POSLIST_TO_ITEM, ControlKind::CheckBox, "Until item no.", {233, 146, 82, 10}, 0},
    {IDC_POSLIST_TO_VALUE, ControlKind::Edit, "", {318, 144, 40, 12}, style::AlignRight},
    {IDC_POSLIST_LOOP, ControlKind::CheckBox, "Endless loop", {233, 161, 82, 10}, 0},
    {IDC_POSLIST_LOOPS, ControlKind::Edit, "", {318, 159, 40, 12}, style::AlignRight},
    {IDC_POSLIST_RELATIVE, ControlKind::CheckBox, "Relative move", {233, 176, 125, 10}, 0},
    {IDC_POSLIST_MOVE_ON_DBLCLK, ControlKind::CheckBox, "Move on double click", {233, 189, 125, 10}, 0},
    {IDC_POSLIST_COUNTER_RESET, ControlKind::Button, "Counter = 0", {233, 204, 70, 14}, 0},
    {IDC_POSLIST_COUNTER, ControlKind::Static, "0", {308, 207, 50, 10}, style::AlignRight},
    {IDC_POSLIST_MODE_AUTO, ControlKind::Radio, "Auto", {233, 226, 125, 10}, style::Group},
    {IDC_POSLIST_MODE_STEP, ControlKind::Radio, "Step through with <> buttons", {233, 239, 125, 10}, 0},
    {IDC_POSLIST_MODE_ATTACH, ControlKind::Radio, "Attach I/O", {233, 252, 125, 10}, 0},
    {IDC_POSLIST_IO_OPTIONS, ControlKind::CheckBox, "I/O Options", {233, 266, 125, 14}, kPush},
    {IDC_POSLIST_PAUSE, ControlKind::Edit, "", {233, 288, 45, 12}, style::AlignRight},
    {IDC_POSLIST_PAUSE_TEXT, ControlKind::Static, "| Pause", {282, 290, 76, 10}, 0},
};

// Entries of the page's text table.
enum : int {
    kTextListOptions = 0,
    kTextInsertRow = 1,
    kTextInsertPosition = 2,
    kTextDeleteRow = 3,
    kTextDeleteAll = 4,
    kTextLoad = 5,
    // SavePositionListFile puts the Save caption back through its own constant of this name in
    // position_list_files.cpp; the two must stay equal.
    kTextSave = 6,
    kTextMove = 11,
    kTextFromItem = 12,
    kTextToItem = 13,
    kTextEndless = 14,
    kTextRelative = 15,
    kTextMoveOnDoubleClick = 16,
    kTextStart = 17,
    kTextHalt = 18,
    kTextAbort = 19,
};
// Entries of the meander page's table the mode radios take.
constexpr int kMeanderTextAuto = 13;

// What EnableListEditing locks while a run goes on. Loading and saving are locked along with the
// editing of rows.
constexpr int kListButtons[] = {IDC_POSLIST_INSERT_ROW, IDC_POSLIST_INSERT_POS, IDC_POSLIST_DELETE_ROW,
                                IDC_POSLIST_DELETE_ALL, IDC_POSLIST_LOAD,       IDC_POSLIST_SAVE};
// The order matters: SetCaptions gives these radios three consecutive entries of the meander
// table.
constexpr int kModeRadios[] = {IDC_POSLIST_MODE_AUTO, IDC_POSLIST_MODE_STEP, IDC_POSLIST_MODE_ATTACH};

std::string FormatInt(long long value) {
    return std::to_string(value);
}

}  // namespace

// Right-button presses and double clicks on the page itself (not on its controls).
class CDialog5::MouseWatch : public QObject {
  public:
    explicit MouseWatch(CDialog5& page) : m_page(page) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Anything that is no mouse event gives null here and passes on untouched.
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (mouse == nullptr) return false;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
            m_page.OnContextMenu();
            // True ends the event here; the page's own handling does not see it.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            m_page.OnPageDoubleClick();
            return true;
        }
        return false;
    }

  private:
    CDialog5& m_page;
};

CDialog5::CDialog5() : PageBase(198) {}

void CDialog5::OnInitDialog() {
    // Comes first, because it attaches m_list and creates the controls that the connections name
    // by their ids.
    CreateControls();
    ConnectNotifications();
    ConnectRunButtons();
    ui::Page* wnd = Window();
    wnd->onMessage(WM_POSLIST_STATE, [this](ui::WParam state, ui::LParam) -> ui::MsgResult {
        OnListState(static_cast<int>(state));
        return 0;
    });
    wnd->onMessage(WM_POSLIST_INSERT_POS, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnInsertCurrentPosition();
        return 0;
    });
    m_mouseWatch = new MouseWatch(*this);
    // The window owns the watch from here on, so both go together.
    m_mouseWatch->setParent(wnd);
    wnd->installEventFilter(m_mouseWatch);
    m_nLoopCounter = 0;
    // Picture 0 stands for no picture. SetStatePicture compares with this value, so it has to
    // match the empty control.
    m_nStatePicture = 0;
    m_bStartChecked = m_bHaltChecked = m_bAbortChecked = 0;
}

void CDialog5::CreateControls() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(370, 330);
    wnd->createControls(kControls);
    RegisterPositionListPictures();
    wnd->setItemImage(IDC_POSLIST_PREVIOUS, Picture(kPicListPrevious));
    wnd->setItemImage(IDC_POSLIST_NEXT, Picture(kPicListNext));
    m_list.Attach(wnd->itemAs<QTreeWidget>(IDC_POSLIST));
    // The keys run the same handlers as the buttons. During a run the buttons are disabled, while
    // the keys are held back by the list's read-only flag.
    m_list.onInsertKey = [this] { OnInsertRow(); };
    m_list.onDeleteKey = [this] { OnDeleteRow(); };
}

void CDialog5::ConnectNotifications() {
    ui::Page* wnd = Window();
    // The handlers below keep references to fields of these settings, which is sound because the
    // settings are global and outlive the page's window.
    PositionListSettings& s = g_PositionListSettings;
    const std::pair<int, void (CDialog5::*)()> buttons[] = {
        {IDC_POSLIST_INSERT_ROW, &CDialog5::OnInsertRow},
        {IDC_POSLIST_INSERT_POS, &CDialog5::OnInsertCurrentPosition},
        {IDC_POSLIST_DELETE_ROW, &CDialog5::OnDeleteRow},
        {IDC_POSLIST_DELETE_ALL, &CDialog5::OnDeleteAll},
        {IDC_POSLIST_LOAD, &CDialog5::OnLoadList},
        {IDC_POSLIST_SAVE, &CDialog5::SavePositionListFile},
        {IDC_POSLIST_COUNTER_RESET, &CDialog5::OnCounterReset},
        {IDC_POSLIST_IO_OPTIONS, &CDialog5::OnIoOptions},
    };
    // The init capture makes a copy under the same name, as a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [id, handler] : buttons)
        wnd->onNotify(id, ui::Notify::Clicked, [this, handler = handler] { (this->*handler)(); });
    // Double clicks on the list arrive here; those on the bare page go through MouseWatch to
    // OnPageDoubleClick.
    wnd->onNotify(IDC_POSLIST, ui::Notify::DoubleClicked, [this] { MoveToSelectedRow(); });

    // The setting follows the typing at each change of the text. Loops has a handler of its own,
    // since it also filters what is typed.
    const auto rounded = [wnd](int id, int& field) {
        wnd->onNotify(id, ui::Notify::TextChanged, [wnd, id, &field] { StoreWindowNumber(*wnd, id, field); });
    };
    rounded(IDC_POSLIST_FROM_VALUE, s.ValFromItem);
    rounded(IDC_POSLIST_TO_VALUE, s.ValToItem);
    wnd->onNotify(IDC_POSLIST_LOOPS, ui::Notify::TextChanged, [this] { OnLoopsChange(); });
    wnd->onNotify(IDC_POSLIST_PAUSE, ui::Notify::TextChanged,
                  [wnd, &s] { StoreWindowNumber(*wnd, IDC_POSLIST_PAUSE, s.Pause); });

    // Stores the box as 1 or 0 and then lets the fields that depend on it follow.
    const auto box = [this, wnd](int id, int& field) {
        wnd->onNotify(id, ui::Notify::Clicked, [this, wnd, id, &field] {
            field = wnd->isChecked(id) ? 1 : 0;
            UpdateModeControls();
        });
    };
    box(IDC_POSLIST_FROM_ITEM, s.FromItem);
    box(IDC_POSLIST_TO_ITEM, s.ToItem);
    box(IDC_POSLIST_LOOP, s.Loop);
    box(IDC_POSLIST_RELATIVE, s.Relative);
    box(IDC_POSLIST_MOVE_ON_DBLCLK, s.MoveOnDoubleClick);
    // A click on a mode stores nothing; StorePage reads the radios later into WaitForKey and
    // AttachIO.
    for (int radio : kModeRadios) wnd->onNotify(radio, ui::Notify::Clicked, [this] { UpdateModeControls(); });
}

void CDialog5::ConnectRunButtons() {
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_POSLIST_START, ui::Notify::Clicked, [this] { OnStartPositionList(); });
    wnd->onNotify(IDC_POSLIST_HALT, ui::Notify::Clicked,
                  [this] { m_bHaltChecked = Window()->isChecked(IDC_POSLIST_HALT) ? 1 : 0; });
    wnd->onNotify(IDC_POSLIST_ABORT, ui::Notify::Clicked, [this] { OnAbortPositionList(); });
    wnd->onNotify(IDC_POSLIST_PREVIOUS, ui::Notify::Clicked, [this] { OnStepRequest(-1); });
    wnd->onNotify(IDC_POSLIST_NEXT, ui::Notify::Clicked, [this] { OnStepRequest(1); });
}

// ---- Texts and settings -----------------------------------------------------------------

void CDialog5::RefreshPage() {
    // The texts and settings may change before the page has ever been created; there is nothing to
    // refresh then.
    if (!WindowExists()) return;
    m_list.ApplyColors();
    SetCaptions();
    // Sent to the handler OnInitDialog registered, so that OnListState decides on the picture and
    // the side panel as it does for the other states.
    ui::postMessage(Window(), WM_POSLIST_STATE, kListStateEnded);
    ShowSettings();
}

void CDialog5::SetCaptions() {
    ui::Page* wnd = Window();
    const std::pair<int, int> captions[] = {
        {IDC_POSLIST_GROUP_LIST, kTextListOptions},
        {IDC_POSLIST_INSERT_ROW, kTextInsertRow},
        {IDC_POSLIST_INSERT_POS, kTextInsertPosition},
        {IDC_POSLIST_DELETE_ROW, kTextDeleteRow},
        {IDC_POSLIST_DELETE_ALL, kTextDeleteAll},
        {IDC_POSLIST_LOAD, kTextLoad},
        {IDC_POSLIST_SAVE, kTextSave},
        {IDC_POSLIST_GROUP_MOVE, kTextMove},
        {IDC_POSLIST_FROM_ITEM, kTextFromItem},
        {IDC_POSLIST_TO_ITEM, kTextToItem},
        {IDC_POSLIST_LOOP, kTextEndless},
        {IDC_POSLIST_RELATIVE, kTextRelative},
        {IDC_POSLIST_MOVE_ON_DBLCLK, kTextMoveOnDoubleClick},
        {IDC_POSLIST_START, kTextStart},
        {IDC_POSLIST_HALT, kTextHalt},
        {IDC_POSLIST_ABORT, kTextAbort},
    };
    for (const auto& [id, entry] : captions) wnd->setItemText(id, g_TextPositionList[entry]);
    // Auto, Step and Attach take entries 13, 14 and 15.
    for (int i = 0; i < 3; ++i) wnd->setItemText(kModeRadios[i], g_TextMeander[kMeanderTextAuto + i]);
    wnd->setItemText(IDC_POSLIST_IO_OPTIONS, g_Language == 1 ? "I/O Optionen" : "I/O Options");
    wnd->setItemText(IDC_POSLIST_PAUSE_TEXT, "| Pause");
}

void CDialog5::ShowSettings() {
    ui::Page* wnd = Window();
    PositionListSettings& s = g_PositionListSettings;
    wnd->check(IDC_POSLIST_FROM_ITEM, s.FromItem != 0);
    wnd->check(IDC_POSLIST_TO_ITEM, s.ToItem != 0);
    wnd->check(IDC_POSLIST_LOOP, s.Loop != 0);
    wnd->check(IDC_POSLIST_RELATIVE, s.Relative != 0);
    wnd->check(IDC_POSLIST_MOVE_ON_DBLCLK, s.MoveOnDoubleClick != 0);
    wnd->setItemText(IDC_POSLIST_FROM_VALUE, FormatInt(s.ValFromItem));
    wnd->setItemText(IDC_POSLIST_TO_VALUE, FormatInt(s.ValToItem));
    // -1 is the lowest value kept, so a stored -5 is put right in the settings as well as in the
    // field.
    if (s.Loops < -1) s.Loops = -1;
    wnd->setItemText(IDC_POSLIST_LOOPS, FormatInt(s.Loops));
    // Step wins if both settings are on, and Auto is what remains when neither is.
    const int mode = s.WaitForKey != 0 ? IDC_POSLIST_MODE_STEP
                                       : (s.AttachIO != 0 ? IDC_POSLIST_MODE_ATTACH : IDC_POSLIST_MODE_AUTO);
    for (int radio : kModeRadios) wnd->check(radio, radio == mode);
    char pause[64];
    // A pause of 0.5 reads 0.500.
    std::snprintf(pause, sizeof pause, "%.3f", s.Pause);
    wnd->setItemText(IDC_POSLIST_PAUSE, pause);
    // Released through CheckRunButton, so that the page's own flags change together with the
    // buttons.
    CheckRunButton(IDC_POSLIST_START, false);
    CheckRunButton(IDC_POSLIST_HALT, false);
    CheckRunButton(IDC_POSLIST_ABORT, false);
    ShowLoopCounter();
    // Comes last because it reads the check boxes and radios set above.
    UpdateModeControls();
}

// The companions of the check boxes and the I/O Options button follow their boxes.
void CDialog5::UpdateModeControls() {
    ui::Page* wnd = Window();
    wnd->enableItem(IDC_POSLIST_FROM_VALUE, wnd->isChecked(IDC_POSLIST_FROM_ITEM));
    wnd->enableItem(IDC_POSLIST_TO_VALUE, wnd->isChecked(IDC_POSLIST_TO_ITEM));
    // The other way round from the two fields above: a number of loops counts only while Endless
    // is off. In the same way a relative move rules out the move on double click.
    wnd->enableItem(IDC_POSLIST_LOOPS, !wnd->isChecked(IDC_POSLIST_LOOP));
    wnd->enableItem(IDC_POSLIST_MOVE_ON_DBLCLK, !wnd->isChecked(IDC_POSLIST_RELATIVE));
    wnd->enableItem(IDC_POSLIST_IO_OPTIONS, wnd->isChecked(IDC_POSLIST_MODE_ATTACH));
}

void CDialog5::StorePage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    PositionListSettings& s = g_PositionListSettings;
    s.FromItem = wnd->isChecked(IDC_POSLIST_FROM_ITEM) ? 1 : 0;
    s.ToItem = wnd->isChecked(IDC_POSLIST_TO_ITEM) ? 1 : 0;
    StoreWindowNumber(*wnd, IDC_POSLIST_FROM_VALUE, s.ValFromItem);
    StoreWindowNumber(*wnd, IDC_POSLIST_TO_VALUE, s.ValToItem);
    StoreWindowNumber(*wnd, IDC_POSLIST_LOOPS, s.Loops);
    // The same lower bound as in ShowSettings and OnLoopsChange, applied here to the value just
    // read from the field.
    if (s.Loops < -1) {
        s.Loops = -1;
        // Keeps OnLoopsChange from treating the text written here as something the user typed.
        m_bSettingLoops = true;
        wnd->setItemText(IDC_POSLIST_LOOPS, "-1");
        m_bSettingLoops = false;
    }
    s.Loop = wnd->isChecked(IDC_POSLIST_LOOP) ? 1 : 0;
    s.Relative = wnd->isChecked(IDC_POSLIST_RELATIVE) ? 1 : 0;
    s.MoveOnDoubleClick = wnd->isChecked(IDC_POSLIST_MOVE_ON_DBLCLK) ? 1 : 0;
    // Auto has no field of its own: it is the mode when this and AttachIO are both 0.
    s.WaitForKey = wnd->isChecked(IDC_POSLIST_MODE_STEP) ? 1 : 0;
    s.AttachIO = wnd->isChecked(IDC_POSLIST_MODE_ATTACH) ? 1 : 0;
    StoreWindowNumber(*wnd, IDC_POSLIST_PAUSE, s.Pause);
    // A step asked for earlier is dropped, so storing the page at the start of a run begins
    // without one.
    s.StepRequest = 0;
}

std::vector<int> CDialog5::NumberFields() const {
    return {IDC_POSLIST_FROM_VALUE, IDC_POSLIST_TO_VALUE, IDC_POSLIST_LOOPS, IDC_POSLIST_PAUSE};
}

// Only digits and a leading minus sign stay; below -1 the edit reads -1.
void CDialog5::OnLoopsChange() {
    // Set while the program itself writes to the field; without it, setText and setItemText below
    // would bring the handler back into itself.
    if (m_bSettingLoops) return;
    ui::Page* wnd = Window();
    auto* edit = wnd->itemAs<QLineEdit>(IDC_POSLIST_LOOPS);
    const QString typed = edit->text();
    QString kept;
    int caret = edit->cursorPosition();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        // A minus sign counts in first place only, so 1-2 becomes 12.
        if (c.isDigit() || (c == QLatin1Char('-') && i == 0)) {
            kept += c;
        } else if (i < caret) {
            // A character removed before the caret pulls it one place left: with 1a2 and the caret
            // after the a, the text becomes 12 and the caret stands after the 1.
            --caret;
        }
    }
    m_bSettingLoops = true;
    // Text that is already clean is left alone, because setText would move the caret to the end.
    if (kept != typed) {
        edit->setText(kept);
        edit->setCursorPosition(caret);
    }
    std::string text = kept.toStdString();
    int& loops = g_PositionListSettings.Loops;
    loops = ParseRounded(text);
    // Typing a 2 after -1 gives -12, which turns back into -1 in both the setting and the field.
    if (loops < -1) {
        loops = -1;
        wnd->setItemText(IDC_POSLIST_LOOPS, "-1");
    }
    m_bSettingLoops = false;
}

// ---- The run ----------------------------------------------------------------------------

void CDialog5::CheckRunButton(int id, bool checked) {
    // The button and its flag are set together. Code that changes one of the three run buttons
    // should come through here, or the flag keeps its old value.
    Window()->check(id, checked);
    const int value = checked ? 1 : 0;
    if (id == IDC_POSLIST_START) m_bStartChecked = value;
    if (id == IDC_POSLIST_HALT) m_bHaltChecked = value;
    if (id == IDC_POSLIST_ABORT) m_bAbortChecked = value;
}

bool CDialog5::RunningList() const {
    // False as well when there is no worker thread.
    return g_WorkerThread != nullptr && g_WorkerThread->m_nCurrentMsg == WM_TASK_RUN_POSLIST;
}

void CDialog5::EnableModeRadios(bool enable) {
    for (int radio : kModeRadios) Window()->enableItem(radio, enable);
}

// Locks or frees the rows for a run: the buttons, the cell editor and the list's keys. When
// locking finds polling switched on, it waits 100 ms before it returns, so a caller should finish
// its checks first.
void CDialog5::EnableListEditing(int enable) {
    for (int id : kListButtons) Window()->enableItem(id, enable != 0);
    m_list.SetReadOnly(enable == 0);
    // With another page in front, the side panel and the polling are left to that page.
    if (g_CurrentPage != this) return;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    if (enable != 0) {
        // The value OnPageShown sets too, once the page is shown with a connection.
        g_PollState = 2;
        return;
    }
    // The read-out the timer posted last ends before the run refreshes them itself.
    if (g_PollState.exchange(0) != 0)
        ui::waitWhileServing([] { return false; }, std::chrono::milliseconds(100));
}

void CDialog5::OnStartPositionList() {
    ui::Page* wnd = Window();
    PositionListSettings& s = g_PositionListSettings;
    s.StepRequest = 0;
    m_bStartChecked = wnd->isChecked(IDC_POSLIST_START) ? 1 : 0;
    // Start is a check box, so this handler also runs when the user releases it, and the page then
    // goes idle.
    if (m_bStartChecked == 0) {
        OnStartReleased();
        return;
    }
    // The run asks again before each row; a unit that differs already refuses it here.
    if (m_list.GetItemCount() == 0 || !NumberFieldsReady() || !UnitSend().AxisUnitsWritten(ListAxes())) {
        // A refused start has to let the button up again, since the click has already pressed it.
        CheckRunButton(IDC_POSLIST_START, false);
        return;
    }
    // In Auto, a loop count of 0 or -1 without Endless is refused. The mode is read from its
    // radio, as StorePage has not yet run; Loops and Loop are current because their handlers store
    // them at each change.
    if (wnd->isChecked(IDC_POSLIST_MODE_AUTO) && s.Loops <= 0 && s.Loop == 0) {
        // A batch run gets no message box that would wait for an answer; the start is refused
        // silently.
        if (g_BatchAction == 0) {
            ui::MessageRequest box;
            box.text = "For Auto Mode, the number of loops must be set at least to 1 or to Endless.";
            box.caption = "Position List";
            box.icon = ui::Icon::Warning;
            ui::prompter().messageBox(box);
        }
        CheckRunButton(IDC_POSLIST_START, false);
        return;
    }
    // The list is locked before the task is posted, so that the rows do not change under the
    // worker's reading.
    EnableListEditing(0);
    wnd->enableItem(IDC_POSLIST_HALT, true);
    wnd->enableItem(IDC_POSLIST_ABORT, true);
    // The options go into the settings before the run begins, so that the worker finds what the
    // page shows.
    StorePage();
    const bool stepping = wnd->isChecked(IDC_POSLIST_MODE_STEP);
    // Previous and Next are of use in Step mode alone and stay disabled in the other two.
    wnd->enableItem(IDC_POSLIST_PREVIOUS, stepping);
    wnd->enableItem(IDC_POSLIST_NEXT, stepping);
    EnableModeRadios(false);
    // Posted last, when the rows are locked and the settings stored.
    if (g_WorkerThread != nullptr) g_WorkerThread->PostThreadMessage(WM_TASK_RUN_POSLIST);
}

// Start released, by the user or at the end of a run: the page is idle again.
void CDialog5::OnStartReleased() {
    ui::Page* wnd = Window();
    // The callers here have already cleared the Start flag. Halt and Abort are disabled and let up
    // below, but nothing is sent to the worker or the driver.
    EnableModeRadios(true);
    EnableListEditing(1);
    for (int id : {IDC_POSLIST_HALT, IDC_POSLIST_ABORT, IDC_POSLIST_PREVIOUS, IDC_POSLIST_NEXT})
        wnd->enableItem(id, false);
    CheckRunButton(IDC_POSLIST_HALT, false);
    CheckRunButton(IDC_POSLIST_ABORT, false);
}

void CDialog5::OnAbortPositionList() {
    // Abort is a check box as well, and letting it up must not stop anything. For the same reason
    // OnPageHidden has to check the box before it calls this method.
    if (!Window()->isChecked(IDC_POSLIST_ABORT)) return;
    m_bAbortChecked = 1;
    if (g_Driver != nullptr) {
        // The abort flag is raised before the axes are told to stop.
        g_Driver->TVQ_SetAbortFlag();
        g_Driver->TVQ_StopAxes();
    }
    // Start is let up first, and OnStartReleased then also releases the Abort button whose press
    // led here.
    CheckRunButton(IDC_POSLIST_START, false);
    OnStartReleased();
    CheckRunButton(IDC_POSLIST_HALT, false);
    SetStatePicture(0);
    g_PositionListSettings.StepRequest = 0;
    // Asks the worker for the positions again now that the axes have been told to stop.
    if (g_WorkerThread != nullptr) g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
    EnableModeRadios(true);
}

void CDialog5::OnStepRequest(int step) {
    // Holds one request, not a count: a second press before the first is taken replaces it, and -1
    // followed by 1 leaves 1.
    g_PositionListSettings.StepRequest = step;
}

void CDialog5::StopPositionList() {
    // Brings the page to the same idle state as an abort, but without the driver's abort flag, the
    // stop of the axes or a new reading of positions.
    CheckRunButton(IDC_POSLIST_START, false);
    OnStartReleased();
    CheckRunButton(IDC_POSLIST_HALT, false);
    SetStatePicture(0);
    g_PositionListSettings.StepRequest = 0;
}

void CDialog5::ShowLoopCounter() {
    // The counter is atomic and is read once here, so the text shows one whole value even if
    // another thread counts on.
    Window()->setItemText(IDC_POSLIST_COUNTER, std::to_string(m_nLoopCounter.load()));
}

void CDialog5::UpdateLoopCounter() {
    ShowLoopCounter();
}

void CDialog5::OnCounterReset() {
    // Also called when a list is loaded, so a new list starts counting at 0.
    m_nLoopCounter = 0;
    ShowLoopCounter();
}

void CDialog5::SetStatePicture(int picture) {
    // States may repeat; an unchanged picture is not set again.
    if (picture == m_nStatePicture) return;
    m_nStatePicture = picture;
    // Picture 0 clears the control with an empty pixmap.
    Window()->setItemImage(IDC_POSLIST_STATE, picture != 0 ? Picture(picture) : QPixmap());
}

void CDialog5::OnListState(int state) {
    // A state may arrive after the user has moved to another page. The picture goes, and the side
    // panel is left to the page in front.
    if (g_CurrentPage != this) {
        SetStatePicture(0);
        return;
    }
    const PositionListSettings& s = g_PositionListSettings;
    // The picture is kept for runs with Attach I/O and this input option; otherwise the state
    // itself is ignored and the read-out goes live.
    if (s.AttachIO != 1 || s.Io.OptionInput != 2) {
        SetStatePicture(0);
        m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
        return;
    }
    static constexpr int kPictures[] = {0, kPicListMoving, kPicListStopped, kPicListArrived};
    // The state is used as an index, so one outside 0 to 3, such as -1 or 4, gives no picture
    // instead of reading past the table.
    SetStatePicture(state >= 0 && state <= 3 ? kPictures[state] : 0);
    if (state == kListStateMoving) m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);
}

void CDialog5::OnIoOptions() {
    ui::Page* wnd = Window();
    // The button stays down while the dialog is open and is let up below, so only the press opens
    // it.
    if (!wnd->isChecked(IDC_POSLIST_IO_OPTIONS)) return;
    // Stored first, so that the settings hold what the page shows when the dialog opens.
    StorePage();
    // Set before the dialog object is built, so that it holds from the constructor on.
    g_IoOptionsListVariant = 1;
    CMeanderIoOptions dialog(wnd);
    dialog.DoModal();
    wnd->check(IDC_POSLIST_IO_OPTIONS, false);
}

// ---- Showing and hiding -------------------------------------------------------------------

void CDialog5::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, true);
    RefreshPage();
    // Greyed to begin with; the read-out goes live below if there is a connection and this page is
    // still the current one.
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);
    if (g_Connected == 0 || g_CurrentPage != this) return;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    // Polling starts last, after the page and the side panel have been set up.
    g_PollState = 2;
}

// Leaving the page aborts a run.
void CDialog5::OnPageHidden() {
    // Polling ends before anything else, and the settings are stored even without a connection,
    // since the return for that case comes after both.
    g_PollState = 0;
    StorePage();
    if (g_Connected == 0) return;
    // The worker's current message alone is not taken as proof of a run: the worker must also not
    // be idle.
    const bool busy = g_WorkerThread != nullptr && g_WorkerThread->m_bIdle == 0 && RunningList();
    // A pressed Start is enough to abort, even if the worker has not yet taken up the task.
    if (!busy && !Window()->isChecked(IDC_POSLIST_START)) return;
    CheckRunButton(IDC_POSLIST_ABORT, true);
    OnAbortPositionList();
}
