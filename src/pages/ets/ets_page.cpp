/*
 * Builds the overview page for one ETS slot and moves data between its controls, the shared
 * g_EtsImage and the controller. Refreshing runs from image to controls: RefreshPage sets options
 * and captions, then RefreshOverview fills fields, pictures and grid. StoreToImage runs the other
 * way and must come before a slot is programmed or saved to a file. The side panel handlers finish
 * by rescanning or refreshing, so the page shows what the image then holds. CurrentEtsSlot selects
 * the slot, while g_EtsEditorShown and g_EtsEditorVisible decide whether refreshing and storing
 * are allowed.
 */
#include "pages/ets/ets_page.h"

#include <QPainter>
#include <QTreeWidgetItem>
#include <cstdio>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/settings.h"
#include "files/ets_file.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "pages/ets/ets2_page.h"
#include "pages/ets/ets3_page.h"
#include "pages/ets/ets4_page.h"
#include "platform/codepage.h"
#include "platform/ui/input.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "res/pictures.h"
#include "sync/ets_transfer.h"
#include "sync/ets_write.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

CDialogEts g_DialogEts;
int g_EtsEditorShown = 0;
int g_EtsEditorVisible = 0;

namespace {

using ui::ControlKind;
namespace st = ui::style;

// The header frame needs no id of its own, because no code on this page addresses it after
// creation.
constexpr int kHeaderGroup = -1;
constexpr int kOkMs = 250;
constexpr int kFailExtraMs = 250;
constexpr int kCancelMs = 500;
constexpr const char* kOkWord = ">OK<";

constexpr int kPanelEtsButtons = kPanelUncheckAll | kPanelRead | kPanelStore | kPanelDefaults;

// One row of pictures per axis: the first id and the row's top.
struct PictureRow {
    // Id of the X picture. Y, Z and A must follow as the next three ids, because the code adds the
    // axis index 0 to 3.
    int firstId;
    // Left edge of the X picture in dialog units; each further axis lies 36 units to the right.
    int x;
    int y;
};
// The 1D and 2D correction rows share one line. In the X column the 1D picture covers 124 to 132,
// the slash 132 to 138, and the 2D picture starts at 138.
constexpr PictureRow kPictureRows[] = {
    {IDC_ETS_FACTORY_X, 131, 105},  {IDC_ETS_USER_X, 131, 123},       {IDC_ETS_CORR1D_X, 124, 141},
    {IDC_ETS_CORR2D_X, 138, 141},   {IDC_ETS_DESCRIPTOR_X, 131, 159}, {IDC_ETS_BRAKE_X, 131, 177},
    {IDC_ETS_TEMPCOMP_X, 131, 195},
};

// Rectangles are left, top, width and height in dialog units. Most captions are empty because
// RefreshTexts sets them in the current language, and the edit fields get their content from
// RefreshOverview. The per-axis pictures of kPictureRows are not listed; OnInitDialog creates them
// in a loop.
const ui::Control kControls[] = {
    {kHeaderGroup, ControlKind::GroupBox, "", {6, 0, 342, 48}, 0},
    {IDC_ETS_PART_NO_LABEL, ControlKind::Static, "", {18, 8, 52, 9}, 0},
    {IDC_ETS_NAME_LABEL, ControlKind::Static, "", {18, 21, 52, 9}, 0},
    {IDC_ETS_SERIAL_LABEL, ControlKind::Static, "", {18, 34, 52, 9}, 0},
    {IDC_ETS_PART_NO, ControlKind::Edit, "", {72, 6, 102, 12}, 0},
    {IDC_ETS_NAME, ControlKind::Edit, "", {72, 19, 102, 12}, 0},
    {IDC_ETS_SERIAL, ControlKind::Edit, "", {72, 32, 102, 12}, st::Number},
    {IDC_ETS_TAB_OVERVIEW, ControlKind::Radio, "", {2, 54, 68, 13}, st::PushLike | st::Group},
    {IDC_ETS_TAB_OVERVIEW + 1, ControlKind::Radio, "", {72, 54, 68, 13}, st::PushLike},
    {IDC_ETS_TAB_OVERVIEW + 2, ControlKind::Radio, "", {142, 54, 68, 13}, st::PushLike},
    {IDC_ETS_TAB_OVERVIEW + 3, ControlKind::Radio, "", {212, 54, 68, 13}, st::PushLike},
    {IDC_ETS_TAB_OVERVIEW + 4, ControlKind::Radio, "", {282, 54, 68, 13}, st::PushLike},
    {IDC_ETS_CONTENT_GROUP, ControlKind::GroupBox, "", {6, 80, 342, 184}, 0},
    {IDC_ETS_HEAD_X, ControlKind::Static, "X", {126, 90, 18, 9}, st::AlignCenter},
    {IDC_ETS_HEAD_X + 1, ControlKind::Static, "Y", {162, 90, 18, 9}, st::AlignCenter},
    {IDC_ETS_HEAD_X + 2, ControlKind::Static, "Z", {198, 90, 18, 9}, st::AlignCenter},
    {IDC_ETS_HEAD_X + 3, ControlKind::Static, "A", {234, 90, 18, 9}, st::AlignCenter},
    {IDC_ETS_FACTORY_LABEL, ControlKind::Static, "", {18, 104, 104, 9}, 0},
    {IDC_ETS_USER_LABEL, ControlKind::Static, "", {18, 122, 104, 9}, 0},
    {IDC_ETS_CORR_LABEL, ControlKind::Static, "", {18, 140, 104, 9}, 0},
    {IDC_ETS_DESCRIPTOR_LABEL, ControlKind::Static, "", {18, 158, 104, 9}, 0},
    {IDC_ETS_BRAKE_LABEL, ControlKind::Static, "", {18, 176, 104, 9}, 0},
    {IDC_ETS_TEMPCOMP_LABEL, ControlKind::Static, "", {18, 194, 104, 9}, 0},
    {IDC_ETS_CALLRN_LABEL, ControlKind::Static, "Cal Learn:", {18, 212, 35, 9}, st::Hidden},
    {IDC_ETS_LOADER_LABEL, ControlKind::Static, "", {18, 230, 104, 9}, 0},
    {IDC_ETS_WHEEL_LABEL, ControlKind::Static, "", {18, 247, 104, 9}, 0},
    {IDC_ETS_SLASH_X, ControlKind::Static, "/", {132, 140, 6, 9}, st::AlignCenter},
    {IDC_ETS_SLASH_X + 1, ControlKind::Static, "/", {168, 140, 6, 9}, st::AlignCenter},
    {IDC_ETS_SLASH_X + 2, ControlKind::Static, "/", {204, 140, 6, 9}, st::AlignCenter},
    {IDC_ETS_SLASH_X + 3, ControlKind::Static, "/", {240, 140, 6, 9}, st::AlignCenter | st::Hidden},
    {IDC_ETS_CALLRN_X, ControlKind::Bitmap, "", {130, 210, 10, 10}, st::Hidden},
    {IDC_ETS_CALLRN_X + 1, ControlKind::Bitmap, "", {166, 210, 10, 10}, st::Hidden},
    {IDC_ETS_CALLRN_X + 2, ControlKind::Bitmap, "", {202, 210, 10, 10}, st::Hidden},
    {IDC_ETS_CALLRN_X + 3, ControlKind::Bitmap, "", {238, 210, 10, 10}, st::Hidden},
    {IDC_ETS_LOADER, ControlKind::Bitmap, "", {131, 231, 8, 8}, 0},
    {IDC_ETS_WHEEL, ControlKind::Bitmap, "", {131, 248, 8, 8}, 0},
    {IDC_ETS_WHEEL_TEXT, ControlKind::Static, "", {144, 247, 198, 10}, 0},
    {IDC_ETS_OPTIONS_GROUP, ControlKind::GroupBox, "", {6, 268, 342, 56}, 0},
    {IDC_ETS_WRITE_USER_DATA, ControlKind::CheckBox, "", {18, 279, 200, 10}, 0},
    {IDC_ETS_READ_BACKLASH, ControlKind::CheckBox, "", {18, 291, 240, 10}, 0},
    {IDC_ETS_USE_DESCRIPTOR, ControlKind::CheckBox, "", {18, 303, 200, 10}, st::Disabled},
};

// The two overview pictures: a green lamp for data present, a grey ring for absent.
QPixmap EtsStatePicture(bool present) {
    QPixmap pixmap(14, 14);
    // A new QPixmap has undefined content, so it must be filled before painting or the corners
    // around the circle would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(present ? QColor(20, 110, 30) : QColor(150, 150, 150), 1.2));
    painter.setBrush(present ? QColor(60, 190, 70) : QColor(235, 235, 235));
    // The circle spans 1.5 to 12.5 in a 14 pixel square. With half of the 1.2 pen width outside
    // it, the outline starts at 0.9, so its smoothed edge is not cut off.
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return pixmap;
}

// Registers both pictures during static initialisation. It passes functions instead of finished
// pixmaps because a QPixmap needs a QGuiApplication, which does not exist yet at that point.
const struct EtsPictureRegistrar {
    EtsPictureRegistrar() {
        RegisterPicture(kPicEtsPresent, [] { return EtsStatePicture(true); });
        RegisterPicture(kPicEtsAbsent, [] { return EtsStatePicture(false); });
    }
} kEtsPictureRegistrar;

// Controller types that get a different caption on the loader row, see RefreshTexts. The whole
// type value must match, not just some of its bits.
bool LoaderType() {
    const unsigned t = g_ControllerType;
    return t == 0x3000004 || t == 0x5000004 || t == 0x5000100 || t == 0x15000100;
}

// Picks one of three literals by g_Language: 1 is German, 2 is French, and any other value falls
// back to English. It serves texts that are written here and not taken from g_TextEts.
const char* TextIn(const char* english, const char* german, const char* french) {
    switch (g_Language) {
        case 1:
            return german;
        case 2:
            return french;
        default:
            return english;
    }
}

// The descriptor, device-function and piezo pages keep their controls in the image
// while they are shown; every store of the slot takes theirs first.
void StoreEtsSubPages() {
    g_DialogEts2.StoreControls();
    g_DialogEts3.StorePage();
    g_DialogEts4.StorePage();
}

}  // namespace

// Chooses the erase mask that OnPageDefaults hands to ClearEtsSlot. Firmware 1.46 gives 15 (four
// low bits), 1.5 gives 31 (five low bits), and 1.56 or later gives -1, which has every bit set.
// The newest limit has to be tested first, since such firmware would also pass the 1.464 test.
int EtsEraseAllMask(double firmware) {
    if (firmware >= 1.56) return -1;
    return firmware >= 1.464 ? 31 : 15;
}

CDialogEts::CDialogEts() : PageBase(237) {}

// True only for a slot index inside the image arrays and an existing window. Callers rely on both
// halves: after this check they index g_EtsImage and dereference Window() without testing again.
bool CDialogEts::SlotSelected() const {
    return CurrentEtsSlot >= 0 && CurrentEtsSlot < kEtsSlotCount && WindowExists();
}

void CDialogEts::OnInitDialog() {
    ui::Page& wnd = *Window();
    // The grid adds its controls one at a time.
    const ui::Dialog::ControlBatch batch(wnd);
    wnd.setSizeDlu(354, 332);
    wnd.createControls(kControls);
    // Creates four pictures per row with consecutive ids. For the factory row the left edges are
    // 131, 167, 203 and 239, in line with the column heads that also step by 36.
    for (const PictureRow& row : kPictureRows) {
        for (int a = 0; a < 4; ++a) {
            const ui::Control picture{
                row.firstId + a, ControlKind::Bitmap, "", {row.x + 36 * a, row.y, 8, 8}, 0};
            wnd.createControls({&picture, 1});
        }
    }
    // The A axis has no 2D correction picture, so its slash is hidden too. The remaining 1D
    // picture moves from 232 to the left edge of the factory picture at 239, which centres it in
    // the column like the other rows.
    wnd.showItem(IDC_ETS_CORR2D_X + 3, false);
    wnd.showItem(IDC_ETS_SLASH_X + 3, false);
    QRect moved = wnd.itemRect(IDC_ETS_CORR1D_X + 3);
    moved.moveLeft(wnd.itemRect(IDC_ETS_FACTORY_X + 3).left());
    wnd.moveItem(IDC_ETS_CORR1D_X + 3, moved);
    // Nine characters for the serial number and 27 for the name are also the lengths that
    // StoreToImage keeps, so typed text of that size is not cut there.
    wnd.limitText(IDC_ETS_SERIAL, 9);
    wnd.limitText(IDC_ETS_NAME, 27);
    wnd.limitText(IDC_ETS_PART_NO, 18);
    m_nTab = 0;
    m_nColumn = 0;
    // A new window has none of the grid's controls yet.
    m_bGridBuilt = false;
    BuildParameterGrid();
    wnd.check(IDC_ETS_TAB_OVERVIEW, true);
    // The five tab buttons must have consecutive ids. Each handler captures its own copy of the
    // index, so the button at offset 3 calls ShowTab(3) however often it is clicked.
    for (int tab = 0; tab < 5; ++tab)
        wnd.onNotify(IDC_ETS_TAB_OVERVIEW + tab, ui::Notify::Clicked, [this, tab] { ShowTab(tab); });
    wnd.onMessage(ui::kMsgRButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnRightButton();
        return 0;
    });
    // Each menu command arrives as a window message whose number is the command id. The loop needs
    // the ids from ID_ETS_COPY_ALL to ID_ETS_ERASE_ALL to be contiguous; a command defined outside
    // that range gets no handler here.
    for (int command = ID_ETS_COPY_ALL; command <= ID_ETS_ERASE_ALL; ++command) {
        wnd.onMessage(static_cast<unsigned>(command),
                      [this, command](ui::WParam, ui::LParam) -> ui::MsgResult {
                          OnMenuCommand(command);
                          return 0;
                      });
    }
}

// ---- show, hide, refresh ----

void CDialogEts::OnPageShown() {
    m_nColumn = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    m_pMainDlg->showItem(IDC_OPEN_ETS, true);
    m_pMainDlg->showItem(IDC_SAVE_ETS, true);
    g_PollState = 0;
    // Must be set before RefreshPage, which returns at once while this flag is 0 and would leave
    // the controls unfilled.
    g_EtsEditorShown = 1;
    RefreshPage(0);
    m_pMainDlg->SetSidePanel(kPanelEtsButtons, kDisplayHidden);
    UpdateServiceControls();
    // The focus goes to the first field that UpdateServiceControls has enabled: the part number
    // from firmware 1.756 on, otherwise the serial number. Without a service file neither can be
    // edited, so the focus stays where it is.
    if (g_ServiceFile != 0)
        Window()->setItemFocus(g_FirmwareVersion >= 1.756 ? IDC_ETS_PART_NO : IDC_ETS_SERIAL);
    ShowTab(0);
    // Set last, after the controls have been filled. Until then StoreToImage skips this page's
    // fields, so unfilled controls cannot overwrite the image.
    g_EtsEditorVisible = 1;
}

void CDialogEts::OnPageHidden() {
    HideEtsBusy();
    if (m_pMainDlg != nullptr) {
        m_pMainDlg->showItem(IDC_OPEN_ETS, false);
        m_pMainDlg->showItem(IDC_SAVE_ETS, false);
    }
    // The edits have to be taken while g_EtsEditorVisible is still 1; with the flag cleared first,
    // StoreToImage would return before reading this page's fields.
    StoreToImage();
    g_EtsEditorVisible = 0;
}

// Fills the whole page from the image and the global settings. It does nothing without a selected
// slot or before the page has been shown once. The argument is ignored.
void CDialogEts::RefreshPage(int) {
    if (!SlotSelected() || g_EtsEditorShown == 0) return;
    UpdateCapabilityFlags();
    ui::Page& wnd = *Window();
    const int slot = CurrentEtsSlot;
    wnd.enableItem(IDC_ETS_WRITE_USER_DATA, g_ServiceFile != 0 && (g_ControllerType & 0x18) == 0);
    wnd.check(IDC_ETS_WRITE_USER_DATA, WriteUserData != 0);
    const EtsOptionUse& use = g_EtsImage.OptionUse[slot];
    // One axis in use is enough. The result sets the check box, which is created disabled and so
    // only displays the state, and it also opens or closes the slot's node in the tree.
    const bool used = use.UseX != 0 || use.UseY != 0 || use.UseZ != 0 || use.UseA != 0;
    wnd.check(IDC_ETS_USE_DESCRIPTOR, used);
    // The side panel buttons belong to the main dialog, so their captions are changed only while
    // this page is the current one.
    if (g_CurrentPage == this) {
        m_pMainDlg->setItemText(IDC_READ, TwoLineCaption(g_TextEts[31]));
        m_pMainDlg->setItemText(IDC_SEND, "---");
        m_pMainDlg->setItemText(IDC_STORE, TwoLineCaption(g_TextEts[26]));
        m_pMainDlg->setItemText(IDC_DEFAULTS, TwoLineCaption(g_TextEts[30]));
    }
    RefreshTexts();
    wnd.check(IDC_ETS_READ_BACKLASH, g_ReadBacklashAngleCorr != 0);
    // Slot nodes follow kNodeFirstEtsSlot in slot order, so slot 2 is at offset 2. The node may be
    // missing from the tree, hence the null test.
    if (QTreeWidgetItem* node = m_pMainDlg->NodeItem(kNodeFirstEtsSlot + slot)) node->setExpanded(used);
    RefreshOverview();
}

// Sets every translated caption again on each RefreshPage, so a change of language or of service
// state shows at the next refresh. It indexes g_TextTree by CurrentEtsSlot, so the caller must
// have checked the slot.
void CDialogEts::RefreshTexts() {
    ui::Page& wnd = *Window();
    const bool fullService = g_ServiceRestricted == 0;
    wnd.setItemText(IDC_ETS_SERIAL_LABEL, g_TextEts[0]);
    wnd.setItemText(IDC_ETS_NAME_LABEL, g_TextEts[1]);
    wnd.setItemText(IDC_ETS_PART_NO_LABEL, g_TextEts[2]);
    wnd.setItemText(IDC_ETS_CONTENT_GROUP,
                    std::string(g_TextTree[kNodeFirstEtsSlot + CurrentEtsSlot]) + " " + g_TextEts[5]);
    wnd.setItemText(IDC_ETS_FACTORY_LABEL, g_TextEts[6]);
    wnd.setItemText(IDC_ETS_USER_LABEL, g_TextEts[7]);
    wnd.setItemText(IDC_ETS_CORR_LABEL,
                    fullService
                        ? g_TextEts[79]
                        : TextIn("Stage Data 1D/2D:", "Tisch Daten 1D/2D:", "Donn\u00e9es platine 1D/2D:"));
    wnd.setItemText(IDC_ETS_DESCRIPTOR_LABEL, g_TextEts[g_ServiceFile != 0 ? 9 : 75]);
    wnd.setItemText(IDC_ETS_LOADER_LABEL, g_TextEts[LoaderType() ? 12 : 10]);
    wnd.setItemText(IDC_ETS_BRAKE_LABEL, g_TextEts[76]);
    wnd.setItemText(IDC_ETS_TEMPCOMP_LABEL, g_TextEts[77]);
    wnd.setItemText(IDC_ETS_WHEEL_LABEL, g_TextEts[78]);
    wnd.setItemText(IDC_ETS_OPTIONS_GROUP, TextIn("Options", "Optionen", "Options"));
    wnd.setItemText(IDC_ETS_WRITE_USER_DATA, g_TextEts[27]);
    wnd.setItemText(IDC_ETS_USE_DESCRIPTOR, g_TextEts[28]);
    wnd.setItemText(IDC_ETS_READ_BACKLASH, g_TextEts[29]);
    m_pMainDlg->setItemText(IDC_OPEN_ETS, g_TextEts[32]);
    m_pMainDlg->setItemText(IDC_SAVE_ETS, g_TextEts[33]);
    for (int tab = 0; tab < 5; ++tab) wnd.setItemText(IDC_ETS_TAB_OVERVIEW + tab, g_TextEts[80 + tab]);
}

// Builds a text such as "Filter wheel, assigned to Z-Axis", or "-" when no wheel is assigned. Any
// WheelType other than 1 counts as a filter wheel.
std::string CDialogEts::WheelDescription() const {
    const EtsWheelData& wheel = g_EtsImage.Wheel[CurrentEtsSlot];
    if (wheel.AssignWheel == 0) return "-";
    const std::string kind = wheel.WheelType == 1
                                 ? TextIn("Objective revolver", "Objektivrevolver", "Tourelle d'objectifs")
                                 : TextIn("Filter wheel", "Filterrad", "Roue \u00e0 filtres");
    std::string axis =
        TextIn("axis set by user", "Achse frei w\u00e4hlbar", "axe d\u00e9fini par l'utilisateur");
    // WheelAxis counts from 1, so 3 picks 'Z' from "XYZA". Values outside 1 to 4 keep the text for
    // an axis set by the user and never reach the index.
    if (wheel.WheelAxis >= 1 && wheel.WheelAxis <= 4) {
        char text[64];
        std::snprintf(text, sizeof text,
                      TextIn("assigned to %c-Axis", "Achse %c zugewiesen", "affect\u00e9 \u00e0 l'axe %c"),
                      "XYZA"[wheel.WheelAxis - 1]);
        axis = text;
    }
    return kind + ", " + axis;
}

// Chooses the present or absent picture for each item of the slot. The show helper only swaps the
// image and does not change visibility, so hidden controls stay hidden. A brake lamp needs both
// the slot's brake assignment and the flag of its axis.
void CDialogEts::RefreshPictures() {
    ui::Page& wnd = *Window();
    const int slot = CurrentEtsSlot;
    const EtsSlotHeader& h = g_EtsImage.Header[slot];
    const EtsBrakeData& brake = g_EtsImage.Brake[slot];
    const int brakes[4] = {brake.BrakeX, brake.BrakeY, brake.BrakeZ, brake.BrakeA};
    const auto show = [&wnd](int id, bool present) {
        wnd.setItemImage(id, Picture(present ? kPicEtsPresent : kPicEtsAbsent));
    };
    for (int a = 0; a < 4; ++a) {
        show(IDC_ETS_FACTORY_X + a, h.FixFlags[a] != 0);
        show(IDC_ETS_USER_X + a, h.ParamFlags[a] != 0);
        show(IDC_ETS_CORR1D_X + a, h.CorrFlags[a] != 0);
        show(IDC_ETS_DESCRIPTOR_X + a, h.OptFlags[a] != 0);
        show(IDC_ETS_BRAKE_X + a, brake.AssignBrake != 0 && brakes[a] != 0);
        show(IDC_ETS_TEMPCOMP_X + a, h.TempCompFlags[a] != 0);
        show(IDC_ETS_CALLRN_X + a, false);
    }
    // The 2D data has one flag for the stage, not one per axis, so X and Y light up together. Z
    // also needs AcSaved, and A has no 2D picture at all.
    show(IDC_ETS_CORR2D_X, h.ParStructFlags[1] != 0);
    show(IDC_ETS_CORR2D_X + 1, h.ParStructFlags[1] != 0);
    show(IDC_ETS_CORR2D_X + 2, h.ParStructFlags[1] != 0 && h.AcSaved != 0);
    show(IDC_ETS_LOADER, h.ParStructFlags[0] != 0);
    show(IDC_ETS_WHEEL, g_EtsImage.Wheel[slot].AssignWheel != 0);
}

// Brings the controls in line with the image without storing them first, so edits not yet passed
// through StoreToImage are replaced. Code that must keep them has to store before calling this.
void CDialogEts::RefreshOverview() {
    if (!SlotSelected() || g_EtsEditorShown == 0) return;
    ui::Page& wnd = *Window();
    const EtsSlotHeader& h = g_EtsImage.Header[CurrentEtsSlot];
    for (const auto& [id, text] :
         {std::pair{IDC_ETS_SERIAL, h.StageSN.str()}, std::pair{IDC_ETS_NAME, h.PartName.str()},
          std::pair{IDC_ETS_PART_NO, h.PartNo.str()}}) {
        if (wnd.itemText(id) != text) wnd.setItemText(id, text);
    }
    RefreshPictures();
    wnd.setItemText(IDC_ETS_WHEEL_TEXT, WheelDescription());
    SetGridLabels();
    for (const EtsGridRow& row : kEtsGridRows) {
        for (int a = 0; a < 4; ++a) ShowCellValue(row.Parameter, a);
    }
    ShowApplyChecks();
    UpdateGridEnables();
    UpdateTabMarks();
    // Applies the visibility of the current tab again at the end, after the grid values and
    // enables have been updated.
    ShowTabControls(m_nTab);
}

void CDialogEts::UpdateServiceControls() {
    if (!WindowExists()) return;
    ui::Page& wnd = *Window();
    const bool service = g_ServiceFile != 0;
    wnd.enableItem(IDC_ETS_WRITE_USER_DATA, service && (g_ControllerType & 0x18) == 0);
    if (m_pMainDlg != nullptr) {
        if (g_CurrentPage == this) {
            // Read, store and defaults work on the controller and need a connection as well as the
            // service file. Opening and saving files below needs only the service file.
            for (int id : {IDC_READ, IDC_STORE, IDC_DEFAULTS})
                m_pMainDlg->enableItem(id, service && g_Connected != 0);
        }
        m_pMainDlg->enableItem(IDC_OPEN_ETS, service);
        m_pMainDlg->enableItem(IDC_SAVE_ETS, service);
    }
    wnd.enableItem(IDC_ETS_SERIAL, service);
    // Name and part number, with their labels, can be edited only from firmware 1.756 on; the
    // serial number has no such limit.
    const bool names = service && g_FirmwareVersion >= 1.756;
    for (int id : {IDC_ETS_NAME, IDC_ETS_PART_NO, IDC_ETS_NAME_LABEL, IDC_ETS_PART_NO_LABEL})
        wnd.enableItem(id, names);
}

// Takes the edits of all ETS pages into the image of the current slot. The sub pages are stored
// before the guard, so their edits are kept even when this page is not the visible one. Nothing is
// sent to the controller here.
void CDialogEts::StoreToImage() {
    StoreEtsSubPages();
    if (g_EtsEditorVisible == 0 || g_EtsEditorShown == 0 || !SlotSelected()) return;
    const ui::Page& wnd = *Window();
    EtsSlotHeader& h = g_EtsImage.Header[CurrentEtsSlot];
    WriteUserData = wnd.isChecked(IDC_ETS_WRITE_USER_DATA) ? 1 : 0;
    std::string serial = wnd.itemText(IDC_ETS_SERIAL).substr(0, 15);
    // The older firmware keeps eight digits of a nine-digit serial number.
    if (g_FirmwareVersion < 1.403 && serial.size() == 9) serial.erase(6, 1);
    h.StageSN = serial.substr(0, 9);
    h.PartName = cp1252::truncateChars(wnd.itemText(IDC_ETS_NAME), 27);
    h.PartNo = cp1252::truncateChars(wnd.itemText(IDC_ETS_PART_NO), 23);
    for (const EtsGridRow& row : kEtsGridRows) {
        for (int a = 0; a < 4; ++a) StoreCellValue(row.Parameter, a);
    }
    TakePosShift();
    StoreApplyChecks();
    g_ReadBacklashAngleCorr = wnd.isChecked(IDC_ETS_READ_BACKLASH) ? 1 : 0;
}

// Loads a file into the given slot and returns the loader's result unchanged. The overview is
// refreshed before a refusal is reported, so the page already matches the image when the message
// appears.
int CDialogEts::ReadEtsFile(const std::string& path, int slot) {
    FileRefusal refusal;
    const int loaded = ::ReadEtsFile(path, slot, &refusal);
    RefreshOverview();
    ReportFileRefusal(refusal, path);
    return loaded;
}

// ---- side panel ----

void CDialogEts::FinishSidePanel(int buttonId, bool ok, int caption, int ms) {
    ui::showResultWord(*m_pMainDlg, buttonId, ok ? kOkWord : g_TextResult[1], ms);
    m_pMainDlg->setItemText(buttonId, TwoLineCaption(g_TextEts[caption]));
    ReleaseButton(buttonId);
}

void CDialogEts::SelectLastNode() {
    // LastDialog is a saved setting and may not fit the present tree. The range is tested before
    // NodeItem is asked, and a missing node or the connect node falls back to manual move.
    int node = g_Settings.LastDialog;
    if (node < 0 || node >= kTreeNodeCount || m_pMainDlg->NodeItem(node) == nullptr || node == kNodeConnect)
        node = kNodeManualMove;
    m_pMainDlg->SelectNode(node);
}

void CDialogEts::OnPageRead() {
    if (!SlotSelected()) return ReleaseButton(IDC_READ);
    // ScanEts returns 0 on failure. In that case the pages are refreshed here, and the failure
    // word stays for 500 ms where success gets 250.
    const bool ok = g_DialogLoadSave.ScanEts(1, 1) != 0;
    if (!ok) m_pMainDlg->RefreshAll(1, 1);
    SelectLastNode();
    FinishSidePanel(IDC_READ, ok, 31, ok ? kOkMs : kOkMs + kFailExtraMs);
}

void CDialogEts::OnPageStore() {
    if (!SlotSelected()) return ReleaseButton(IDC_STORE);
    if (!NumberFieldsReady(IDC_STORE)) return;
    // The edits must reach the image first, because both the serial number test below and
    // ProgramEtsSlot work from the image.
    StoreToImage();
    const int slot = CurrentEtsSlot;
    // A '-' in the serial number asks for confirmation. Cancel ends the action before anything is
    // programmed, but the edits already stored stay in the image.
    if (g_EtsImage.Header[slot].StageSN.str().find('-') != std::string::npos) {
        ui::MessageRequest ask{g_TextEts[39], g_TextEts[38], ui::Buttons::OkCancel, ui::Icon::Warning, 0, {}};
        if (ui::prompter().messageBox(ask) == ui::Answer::Cancel) {
            ui::showResultWord(*m_pMainDlg, IDC_STORE, g_TextResult[1], kCancelMs);
            m_pMainDlg->setItemText(IDC_STORE, TwoLineCaption(g_TextEts[26]));
            return ReleaseButton(IDC_STORE);
        }
    }
    const bool ok = ProgramEtsSlot(slot) != 0;
    if (!ok) {
        char text[96];
        std::snprintf(text, sizeof text, "%s[%d]", g_TextEtsStatus[3], slot);
        // An erase of the user data that failed after the write says where it ended.
        const std::string note = ProgramEtsNote();
        const std::string shown = note.empty() ? std::string(text) : std::string(text) + "\n\n" + note;
        ui::prompter().messageBox({shown, g_TextEtsStatus[0], ui::Buttons::Ok, ui::Icon::Warning, 0, {}});
    }
    // The rescan runs after a failed write too. If the scan itself fails, the overview is at least
    // redrawn from the image.
    if (g_DialogLoadSave.ScanEts(1, 1) == 0) RefreshOverview();
    if (ok && WriteUserData != 0) g_DialogLoadSave.ShowUserDataNote();
    FinishSidePanel(IDC_STORE, ok, 26, ok ? kOkMs : kOkMs + kFailExtraMs);
}

void CDialogEts::OnPageDefaults() {
    if (!SlotSelected()) return ReleaseButton(IDC_DEFAULTS);
    ui::MessageRequest ask{g_TextEts[36], g_TextEts[37], ui::Buttons::YesNo, ui::Icon::Warning, 0, {}};
    // Any answer other than Yes, including closing the box, leaves the slot as it is and only
    // releases the button.
    if (ui::prompter().messageBox(ask) != ui::Answer::Yes) return ReleaseButton(IDC_DEFAULTS);
    const bool ok =
        g_DialogLoadSave.ClearEtsSlot(CurrentEtsSlot, ' ', EtsEraseAllMask(g_FirmwareVersion)) != 0;
    int ms = kOkMs;
    // The result word reports the erase alone; a failed rescan just redraws the overview and keeps
    // the word up for 500 ms.
    if (g_DialogLoadSave.ScanEts(1, 1) == 0) {
        RefreshOverview();
        ms += kFailExtraMs;
    }
    FinishSidePanel(IDC_DEFAULTS, ok, 30, ms);
}

// Clears both file buttons and enables them by the service state, as UpdateServiceControls does.
// Open and save refuse to start while the other button is checked, so a button left checked would
// block its partner.
void CDialogEts::ReleaseFileButtons() {
    const bool service = g_ServiceFile != 0;
    for (int id : {IDC_OPEN_ETS, IDC_SAVE_ETS}) {
        m_pMainDlg->check(id, false);
        m_pMainDlg->enableItem(id, service);
    }
}

void CDialogEts::OnPageOpenEts() {
    if (m_pMainDlg->isChecked(IDC_SAVE_ETS) || !SlotSelected()) return ReleaseButton(IDC_OPEN_ETS);
    OpenEtsFileDialog(CurrentEtsSlot);
    ReleaseFileButtons();
    // The dialog may have replaced the slot's image, and the three sub pages show parts of the
    // same slot, so all four pages are refreshed.
    RefreshPage(0);
    g_DialogEts2.RefreshPage(0);
    g_DialogEts3.RefreshPage(0);
    g_DialogEts4.RefreshPage(0);
}

void CDialogEts::OnPageSaveEts() {
    if (m_pMainDlg->isChecked(IDC_OPEN_ETS) || !SlotSelected()) return ReleaseButton(IDC_SAVE_ETS);
    // As in OnPageStore, the number fields are tested before the edits are stored, and the store
    // comes before the file dialog so that the file receives what the page shows.
    if (!NumberFieldsReady(IDC_SAVE_ETS)) return;
    StoreToImage();
    SaveEtsFileDialog(CurrentEtsSlot);
    ReleaseFileButtons();
}
