// The service-mode menus of the ETS editor: a right-click on a field of the overview
// erases that part of the slot in the stage memory; anywhere else the menu of one grid
// column copies the column or fills it from the controller's settings, position or
// travel limits.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "core/ets_image.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/unit_gate.h"
#include "pages/ets/ets_page.h"
#include "platform/ui/input.h"
#include "platform/ui/prompter.h"
#include "sync/load_save_page.h"
#include "sync/parameter_read.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

// The index is the axis number; capitals go into menu texts, lower-case letters into commands and
// erase calls.
constexpr char kAxisLetters[] = "XYZA";
constexpr char kAxisArgs[] = "xyza";
constexpr char kDimRefused[] = "Error: Dim must be set to 1, 2, 9 or 10 for this option.";
// The assignment bits a copy of the controller's settings sets, and of them the offsets'.
constexpr std::uint32_t kCopiedBits = 0x4B283F9Du;
constexpr std::uint32_t kOffsetBits = (1u << 24) | (1u << 25);

// The overview's areas in hit-test order: the first control and how many follow.
struct OverviewArea {
    int firstId;
    int count;
    int firstArea;
    bool anyCountsOnce;  // the whole group is one area
};
// The area numbers are what ShowOverviewMenu tests, so a new or moved group must be changed in
// both places. The third 1D correction control, for example, counts from area 10 and gives area
// 12.
constexpr OverviewArea kOverviewAreas[] = {
    {IDC_ETS_SERIAL, 1, 0, false},        {IDC_ETS_FACTORY_X, 4, 1, false}, {IDC_ETS_USER_X, 4, 5, true},
    {IDC_ETS_CALLRN_X, 4, 6, false},      {IDC_ETS_CORR1D_X, 4, 10, false}, {IDC_ETS_CORR2D_X, 3, 14, false},
    {IDC_ETS_DESCRIPTOR_X, 4, 17, false}, {IDC_ETS_LOADER, 1, 21, false},
};

const char* Lang(const char* english, const char* german) {
    return g_Language == 1 ? german : english;
}

std::string AllAxes(const std::string& text) {
    return text + Lang(" all axes", " alle Achsen");
}

std::string ForAxis(const std::string& text, int axis) {
    return text + " " + kAxisLetters[axis];
}

// The 1D correction items: "Erase 1D Position Correction for" in full service mode.
std::string Corr1DText() {
    if (g_ServiceRestricted == 0) return g_TextEts[19];
    return Lang("Erase 1D Stage Data for", "1D Tisch Daten l\u00f6schen f\u00fcr");
}

std::string Corr2DText() {
    const std::string base =
        g_ServiceRestricted == 0 ? g_TextEts[20] : Lang("Erase 2D Stage Data", "2D Tisch Daten l\u00f6schen");
    const bool z = g_EtsImage.Header[CurrentEtsSlot].AcSaved != 0;
    return base + Lang(" (entire table, ", " (gesamte Tabelle, ") + (z ? "X+Y+Z)" : "X+Y)");
}

// " (X+Z)" of the axes holding 1D correction data; nothing when none does.
std::string Corr1DAxes() {
    std::string axes;
    for (int a = 0; a < 4; ++a) {
        if (g_EtsImage.Header[CurrentEtsSlot].CorrFlags[a] == 0) continue;
        if (!axes.empty()) axes += '+';
        axes += kAxisLetters[a];
    }
    return axes.empty() ? std::string() : " (" + axes + ")";
}

// Opens the menu at the cursor and returns the prompter's answer; OnMenuCommand ignores numbers
// that are no command of these menus.
int RunMenu(std::vector<ui::MenuItem> items) {
    ui::PopupRequest request;
    request.items = std::move(items);
    const QPoint at = ui::cursorPos();
    request.x = at.x();
    request.y = at.y();
    return ui::prompter().popupMenu(request);
}

void ErrorBox(const char* text) {
    ui::prompter().messageBox({text, "Kelvane", ui::Buttons::Ok, ui::Icon::Error, 0, {}});
}

// Lock Pos and Clear greyed: firmware below 1.604, or the loader types below 1.623.
bool PositionItemsGreyed() {
    const double fw = g_FirmwareVersion;
    const unsigned t = g_ControllerType;
    // The three loader types need the later limit: with firmware 1.61 they are greyed while other
    // types are not.
    return fw < 1.604 || ((t == 0x1000004 || t == 0x3000004 || t == 0x5000004) && fw < 1.623);
}

// Pos. Shift left out where the controller has no position shift.
bool PosShiftItemLeftOut() {
    const double fw = g_FirmwareVersion;
    const unsigned t = g_ControllerType;
    // Three separate reasons: a type with bit value 4 before 1.6492, one with 0x40 before 1.605,
    // or a type with none of the bits in 0x1F64, whatever its firmware.
    return ((t & 4) != 0 && fw < 1.6492) || ((t & 0x40) != 0 && fw < 1.605) || (t & 0x1F64) == 0;
}

// The value of a position in millimetres by the axis's unit code; false for other units.
bool ToMillimetres(int dimension, double& value) {
    // Codes 1 and 10 are divided by 1000, so 2500 becomes 2.5; codes 2 and 9 pass unchanged as
    // millimetres. Any other code leaves the value alone, and the callers then store nothing from
    // it.
    if (dimension == 1 || dimension == 10) {
        value /= 1000.0;
        return true;
    }
    return dimension == 2 || dimension == 9;
}

std::optional<std::string> Ask(const std::string& command, int size, int timeoutMs) {
    // One byte more than the size passed on, so that the text stays terminated when the reply
    // fills that size.
    std::vector<char> reply(static_cast<std::size_t>(size) + 1, '\0');
    if (g_Driver == nullptr ||
        g_Driver->TVQ_SendString(command.c_str(), reply.data(), size, 1, timeoutMs) != 0)
        return std::nullopt;
    return std::string(reply.data());
}

// The calibration state of the controller: character c 'A' when axis c is calibrated,
// character c + 4 'D' when its range was measured. Nothing after a communication error.
std::optional<std::string> StatusLimit() {
    char status[64] = {};
    if (g_Driver == nullptr || g_Driver->TVQ_GetStatusLimit(status, 63) != 0) return std::nullopt;
    return std::string(status);
}

bool CharAt(const std::string& text, int index, char expected) {
    // A reply too short to hold the character counts as no match, so a cut status refuses the
    // option instead of being read past its end.
    return index >= 0 && static_cast<std::size_t>(index) < text.size() &&
           text[static_cast<std::size_t>(index)] == expected;
}

}  // namespace

bool CDialogEts::IsCursorOver(int id) const {
    return Window()->itemScreenRect(id).contains(ui::cursorPos());
}

int CDialogEts::OverviewAreaAt() const {
    // The first control under the cursor wins. For the user data group the offset is dropped, so
    // its four controls all give area 5.
    for (const OverviewArea& area : kOverviewAreas) {
        for (int i = 0; i < area.count; ++i) {
            if (IsCursorOver(area.firstId + i)) return area.firstArea + (area.anyCountsOnce ? 0 : i);
        }
    }
    return -1;
}

void CDialogEts::OnRightButton() {
    if (g_ServiceFile == 0 || !SlotSelected()) return;
    const QRect page(Window()->mapToGlobal(QPoint(0, 0)), Window()->size());
    if (!page.contains(ui::cursorPos())) return;
    const int area = OverviewAreaAt();
    if (area >= 0) return ShowOverviewMenu(area);
    for (int a = 0; a < 4; ++a) {
        const QRect header = Window()->itemScreenRect(EtsColumnCheckId(a));
        // Only the horizontal position counts, so a click above or below a column's check box
        // picks that column too. Beside the columns m_nColumn keeps the last choice, at first X.
        const int x = ui::cursorPos().x();
        if (x >= header.left() && x <= header.right()) m_nColumn = a;
    }
    ShowColumnMenu();
}

void CDialogEts::ShowOverviewMenu(int area) {
    // Areas 6 to 9 are the IDC_ETS_CALLRN_X controls; there is no erase command for them, so no
    // menu opens.
    if (area < 0 || area > 21 || (area >= 6 && area <= 9)) return;
    std::vector<ui::MenuItem> items{{ID_ETS_ERASE_ALL, g_TextEts[13]}};
    if (area == 0) items.push_back({ID_ETS_ERASE_SERIAL, g_TextEts[14]});
    if (area >= 1 && area <= 4) {
        items.push_back({ID_ETS_ERASE_FACTORY, AllAxes(g_TextEts[15])});
        // Area and command both count up by axis: area 3 gives ID_ETS_ERASE_FACTORY_X + 2, the
        // item for Z. The per-axis groups below work the same way from their own first area.
        items.push_back({ID_ETS_ERASE_FACTORY_X + area - 1, ForAxis(g_TextEts[15], area - 1)});
    }
    if (area == 5) items.push_back({ID_ETS_ERASE_USER, g_TextEts[18]});
    if (area >= 10 && area <= 13) {
        items.push_back({ID_ETS_ERASE_CORR1D, AllAxes(Corr1DText()) + Corr1DAxes()});
        items.push_back({ID_ETS_ERASE_CORR1D_X + area - 10, ForAxis(Corr1DText(), area - 10)});
    }
    if (area >= 14 && area <= 16) items.push_back({ID_ETS_ERASE_CORR2D, Corr2DText()});
    if (area >= 17 && area <= 20) {
        items.push_back({ID_ETS_ERASE_DESCRIPTOR, AllAxes(g_TextEts[17])});
        items.push_back({ID_ETS_ERASE_DESCRIPTOR_X + area - 17, ForAxis(g_TextEts[17], area - 17)});
    }
    if (area == 21) items.push_back({ID_ETS_ERASE_LOADER, g_TextEts[22]});
    items.push_back({ID_ETS_MENU_CANCEL, g_TextEts[23]});
    OnMenuCommand(RunMenu(std::move(items)));
}

void CDialogEts::ShowColumnMenu() {
    // Edits still in the controls go into the image first, since the commands of this menu copy
    // from or change the records there.
    StoreToImage();
    const int c = m_nColumn;
    std::vector<ui::MenuItem> items{{ID_ETS_COPY_ALL, g_TextAxisSetup[16]}};
    // The third value enables the item; the column's own entry is greyed because it would copy the
    // column onto itself.
    for (int a = 0; a < 4; ++a) items.push_back({ID_ETS_COPY_X + a, g_TextAxisSetup[12 + a], a != c});
    items.push_back({ID_ETS_MENU_CANCEL, g_TextAxisSetup[17]});
    items.push_back({ID_ETS_CONTROLLER_TO_ETS, g_TextAxisSetup[18]});
    items.push_back({ID_ETS_AXIS_TO_ETS, g_TextAxisSetup[19 + c]});
    items.push_back({ID_ETS_POS_TO_LOCKPOS, g_TextAxisSetup[23 + c], !PositionItemsGreyed()});
    items.push_back({ID_ETS_LIMITS_TO_AXLEN, g_TextAxisSetup[31 + c]});
    if (!PosShiftItemLeftOut()) items.push_back({ID_ETS_POS_TO_POSSHIFT, g_TextAxisSetup[27 + c]});
    items.push_back({ID_ETS_CLEAR_AXIS, g_TextAxisSetup[35 + c], !PositionItemsGreyed()});
    OnMenuCommand(RunMenu(std::move(items)));
}

void CDialogEts::OnMenuCommand(int command) {
    if (!SlotSelected()) return;
    // Tested as a range, so the copy ids must stay consecutive, with the one for all columns
    // directly before the four axes.
    if (command >= ID_ETS_COPY_ALL && command <= ID_ETS_COPY_X + 3) return OnCopyColumn(command);
    switch (command) {
        case ID_ETS_CONTROLLER_TO_ETS:
            return OnSettingsToEts(0, g_AxisCount - 1);
        case ID_ETS_AXIS_TO_ETS:
            return OnSettingsToEts(m_nColumn, m_nColumn);
        case ID_ETS_POS_TO_LOCKPOS:
        case ID_ETS_POS_TO_POSSHIFT:
            return OnPositionCommand(command);
        case ID_ETS_LIMITS_TO_AXLEN:
            return OnLimitsToAxisLength();
        case ID_ETS_CLEAR_AXIS:
            return OnClearAxisValues();
        default:
            // The erase ids form two blocks with a gap between them. The cancel item matches
            // neither and ends here without effect.
            if ((command >= ID_ETS_ERASE_SERIAL && command <= ID_ETS_ERASE_FACTORY_X + 3) ||
                (command >= ID_ETS_ERASE_USER && command <= ID_ETS_ERASE_ALL))
                OnErasePart(command);
            return;
    }
}

// ---- erase ----

void CDialogEts::OnErasePart(int command) {
    const double fw = g_FirmwareVersion;
    // A blank means that no single axis is chosen; the per-axis commands replace it with their
    // letter.
    char axis = ' ';
    int mask = 0;
    if (command == ID_ETS_ERASE_SERIAL) {
        mask = 1;
    } else if (command >= ID_ETS_ERASE_FACTORY && command <= ID_ETS_ERASE_FACTORY_X + 3) {
        mask = 2;
        if (command != ID_ETS_ERASE_FACTORY) axis = kAxisArgs[command - ID_ETS_ERASE_FACTORY_X];
    } else if (command == ID_ETS_ERASE_USER) {
        mask = 4;
    } else if (command >= ID_ETS_ERASE_CORR1D && command <= ID_ETS_ERASE_CORR1D_X + 3) {
        mask = 8;
        if (command != ID_ETS_ERASE_CORR1D) axis = kAxisArgs[command - ID_ETS_ERASE_CORR1D_X];
    } else if (command == ID_ETS_ERASE_CORR2D) {
        // The 2D table and the loader share mask 32 and are told apart only by the letter, 'y'
        // here and 'x' for the loader.
        axis = 'y';
        mask = 32;
    } else if (command >= ID_ETS_ERASE_DESCRIPTOR && command <= ID_ETS_ERASE_DESCRIPTOR_X + 3) {
        if (fw < 1.464) return;
        mask = 16;
        if (command != ID_ETS_ERASE_DESCRIPTOR) axis = kAxisArgs[command - ID_ETS_ERASE_DESCRIPTOR_X];
    } else if (command == ID_ETS_ERASE_LOADER) {
        if (fw < 1.569989) return;
        axis = 'x';
        mask = 32;
    } else {
        // Through OnMenuCommand only ID_ETS_ERASE_ALL gets here. A new id inside its erase ranges
        // needs a branch above, or it would erase the whole slot.
        mask = EtsEraseAllMask(fw);
    }
    g_DialogLoadSave.ClearEtsSlot(CurrentEtsSlot, axis, mask);
    // The scan comes between erase and refresh, so that the overview is not drawn from the image
    // as it was before the erase.
    g_DialogLoadSave.ScanEts(1, 1);
    RefreshOverview();
}

// ---- grid column ----

void CDialogEts::OnCopyColumn(int command) {
    const int slot = CurrentEtsSlot;
    // The whole record is taken, with its Apply flag and assignment marks, so the target columns
    // also take over which values are marked.
    const EtsAxisData source = g_EtsImage.Axis[slot][m_nColumn];
    for (int a = 0; a < 4; ++a) {
        if (command == ID_ETS_COPY_ALL || command == ID_ETS_COPY_X + a) g_EtsImage.Axis[slot][a] = source;
    }
    RefreshOverview();
}

void CDialogEts::OnSettingsToEts(int first, int last) {
    // A column beyond the controller's axes has no settings to read.
    if (first == last && first >= g_AxisCount) return;
    for (int a = first; a <= last && a < 4; ++a) {
        AxisParams& p = g_AxisParams[a];
        // Cleared before the read, so that values left by an earlier read are not copied as if
        // they came from this one.
        p.MotCP1 = p.MotCP2 = p.MotCP3 = p.MotCP4 = 0;
        p.MotCP5 = 0.0;
    }
    // Stays set through the read and the copy and is reset at the end; a return added in between
    // would leave it on.
    g_ReadMotCP = 1;
    // The controls have to be stored before the copy. Storing them afterwards, before they show
    // the new data, would put the old values over the copied ones.
    StoreToImage();
    g_DialogLoadSave.ReadParameters(first, last, 0);
    CopyAxisParamsToEts(CurrentEtsSlot, first, last);
    g_ReadMotCP = 0;
}

// The offsets and the position shift are kept in millimetres in the stage memory: they are
// taken in the unit the controller uses for the axis (which the read before has just
// given them), as the position and limit items take theirs. An axis in a unit they do not
// take keeps its stage-memory values and their marks, and the box says why.
int CDialogEts::CopyAxisParamsToEts(int slot, int first, int last) {
    // A single column beyond the controller's axes is refused, while a range is cut to the axes
    // present: with two axes, 0 to 3 becomes 0 to 1.
    if (slot < 0 || slot > 3 || (first == last && first >= g_AxisCount)) return 0;
    first = std::max(first, 0);
    last = std::min({last, 3, g_AxisCount - 1});
    UnitSend units;
    bool unitRefused = false;
    for (int a = first; a <= last; ++a) {
        const AxisParams& p = g_AxisParams[a];
        EtsAxisData& r = g_EtsImage.Axis[slot][a];
        // An axis without a known unit gets -1, which ToMillimetres refuses.
        const int dimension = units.ControllerUnitForSend(a).value_or(-1);
        // Local copies are converted, so g_AxisParams keeps its values in the controller's unit.
        double calibOffset = p.CalibOffset;
        double rmOffset = p.RmOffset;
        double posShift = p.PosShift;
        const bool millimetres = ToMillimetres(dimension, calibOffset) &&
                                 ToMillimetres(dimension, rmOffset) && ToMillimetres(dimension, posShift);
        unitRefused = unitRefused || !millimetres;
        // Marks are added to those already there: a lock position (bit 22) or axis length (bit 20)
        // marked earlier stays marked. For a refused unit the two offset bits are not added.
        std::uint32_t word = r.AssignWord() | (millimetres ? kCopiedBits : kCopiedBits & ~kOffsetBits);
        r.Apply = 1;
        r.PitchDefault = p.Pitch;
        // A negative count becomes 0; the cast alone would turn it into a huge unsigned number.
        r.MotorSteps = static_cast<std::uint32_t>(std::max(p.MotorSteps, 0));
        r.GearDefault = p.Gear;
        r.CurDefault = p.MotorCurrent;
        r.AccelMax = p.StopAccel;
        r.AxisDir = p.AxisDirection;
        r.Sw0Type = p.LimitSw0Type;
        r.Sw0Active = p.LimitSw0Active;
        r.Sw0Polarity = p.LimitSw0Polarity;
        r.SwRefType = p.LimitSwRefType;
        r.SwRefActive = p.LimitSwRefActive;
        r.SwRefPolarity = p.LimitSwRefPolarity;
        r.SwEndType = p.LimitSwEndType;
        r.SwEndActive = p.LimitSwEndActive;
        r.SwEndPolarity = p.LimitSwEndPolarity;
        r.SwDirection = p.LimitSwDirection;
        r.EncType = p.EncType;
        r.EncRef = p.EncoderRefSignal;
        r.EncPeriod = p.EncoderPeriod;
        r.MotorTable = p.MotorTable;
        r.BackLash = p.BackLash;
        r.AngleCorr = p.AngleCorr;
        // Backlash and angle correction are copied in any case, but a mark is added only for a
        // value that is not zero.
        if (p.BackLash != 0.0) word |= 1u << 16;
        if (p.AngleCorr != 0.0) word |= 1u << 17;
        r.HdiDir = 0;
        if (millimetres) {
            r.CalibOffset = calibOffset;
            r.RmOffset = rmOffset;
        }
        r.CalDir = p.CalDirection;
        // A motor table goes before the single motor values: with one set, only bit 14 is added.
        // Without one, the five values are copied and marked by bit 26, unless the first three are
        // 0 and MotCP5 is 1.0.
        if (p.MotorTable != 0) {
            word |= 1u << 14;
        } else if (p.MotCP1 != 0 || p.MotCP2 != 0 || p.MotCP3 != 0 || p.MotCP5 != 1.0) {
            r.MotCPA = p.MotCP1;
            r.MotCPB = p.MotCP2;
            r.MotCPC = p.MotCP3;
            r.MotCPS = p.MotCP4;
            r.MotCR = p.MotCP5;
            word |= 1u << 26;
        }
        // The shift's mark is kept in AssignBitsAux, apart from the word collected here, and is
        // set only when the value could be converted.
        if (g_CapEtsExtended != 0) {
            if (millimetres) {
                r.PosShift = posShift;
                r.AssignBitsAux |= 0x1;
            }
            r.EncDir = p.EncDir;
        }
        if ((g_ControllerType & 0x700) != 0) {
            r.EncRes = p.AbsEncoderResolution;
            r.EncForm = p.AbsEncoderFormat;
            r.EncFreq = p.AbsEncoderMaxFreq;
            r.EncTout = p.AbsEncoderTimeout;
            r.EncAck = p.AbsEncoderAckLen;
            r.SsiShift = p.AbsEncoderSsiShift;
            word |= 1u << 31;
        }
        r.SetAssignWord(word);
    }
    RefreshOverview();
    if (unitRefused) ErrorBox(kDimRefused);
    return 1;
}

void CDialogEts::AfterColumnValue() {
    const int c = m_nColumn;
    // The check is set before UpdateGridEnables because the enabling of the rows takes the
    // column's check into account.
    Window()->check(EtsColumnCheckId(c), true);
    g_EtsImage.Axis[CurrentEtsSlot][c].Apply = 1;
    UpdateGridEnables();
    ShowApplyChecks();
    RefreshOverview();
}

void CDialogEts::OnPositionCommand(int command) {
    const int c = m_nColumn;
    if (c < 0 || c > 3) return ErrorBox("Kelvane: Axis internally not specified.");
    const auto status = StatusLimit();
    if (!status) return ErrorBox("Communication error.");
    if (!CharAt(*status, c, 'A')) return ErrorBox("Error: Axis must be calibrated for this option.");
    int dims[4] = {};
    double pos[4] = {};
    double offsets[4] = {};
    // StatusLimit gives nothing without a driver, so past its test g_Driver can be used directly.
    if (g_Driver->TVQ_GetDimensions(&dims[0], &dims[1], &dims[2], &dims[3]) != 0 ||
        g_Driver->TVQ_GetPos(&pos[0], &pos[1], &pos[2], &pos[3]) != 0)
        return ErrorBox("Communication error.");
    const bool shift = command == ID_ETS_POS_TO_POSSHIFT;
    if (shift && g_Driver->TVQ_GetCalibOffset(&offsets[0], &offsets[1], &offsets[2], &offsets[3]) != 0)
        return ErrorBox("Communication error: CalibOffset");
    const auto modeReply = Ask("?calmode\r", 64, 100);
    int modes[4] = {};
    // One mode per axis is needed; a shorter answer is an error, since the missing entries would
    // otherwise read as mode 0.
    if (!modeReply || IntList(*modeReply, modes, 4) < g_AxisCount)
        return ErrorBox("Communication error: CalMode");
    if (modes[c] == 1) {
        // In mode 1 the position is taken relative to the answer of ?calzeropos; firmware below
        // these limits is turned away before that is asked.
        const double needed = (g_ControllerType & 0x40) != 0 ? 1.605 : 1.6493;
        if (g_FirmwareVersion < needed)
            return ErrorBox("Position not available in CalMode 1.\n\nCalmode 0 or 2 required.");
        const auto zeroReply = Ask("?calzeropos\r", 64, 100);
        double zero[4] = {};
        if (!zeroReply || NumberList(*zeroReply, zero, 4) < g_AxisCount)
            return ErrorBox("Communication error: CalZeroPos");
        for (int a = 0; a < 4; ++a) pos[a] -= zero[a];
    }
    // Position and offset are added in the axis's unit and converted together. In unit 1, -12000
    // plus 2000 gives -10 mm, stored as a shift of 10; a lock position keeps its sign.
    double value = pos[c] + (shift ? offsets[c] : 0.0);
    if (!ToMillimetres(dims[c], value)) return ErrorBox(kDimRefused);
    EtsAxisData& r = g_EtsImage.Axis[CurrentEtsSlot][c];
    if (shift) {
        r.PosShift = std::fabs(value);
        r.AssignBitsAux |= 0x1;
    } else {
        r.LockPos = value;
        r.SetAssignWord(r.AssignWord() | (1u << 22));
    }
    AfterColumnValue();
}

void CDialogEts::OnLimitsToAxisLength() {
    const int c = m_nColumn;
    if (c < 0 || c > 3) return ErrorBox("Kelvane: Axis internally not specified.");
    const auto status = StatusLimit();
    if (!status) return ErrorBox("Communication error.");
    // Both characters belong to the same axis: for Y, index 1 must be 'A' and index 5 must be 'D'.
    if (!CharAt(*status, c, 'A') || !CharAt(*status, c + 4, 'D'))
        return ErrorBox("Error: Axis must be calibrated and range measured for this option.");
    int dims[4] = {};
    if (g_Driver->TVQ_GetDimensions(&dims[0], &dims[1], &dims[2], &dims[3]) != 0)
        return ErrorBox("Communication error.");
    char command[16];
    std::snprintf(command, sizeof command, "?lim %c\r", kAxisArgs[c]);
    const auto reply = Ask(command, 64, 150);
    const auto limits = reply ? TwoNumbers(*reply) : std::nullopt;
    if (!limits) return ErrorBox("Communication error.");
    // Second limit minus the first, in the axis's unit: -5000 and 95000 in unit 1 give 100000,
    // stored as 100 mm.
    double length = (*limits)[1] - (*limits)[0];
    if (!ToMillimetres(dims[c], length)) return ErrorBox(kDimRefused);
    EtsAxisData& r = g_EtsImage.Axis[CurrentEtsSlot][c];
    r.AxLen = length;
    r.SetAssignWord(r.AssignWord() | (1u << 20));
    AfterColumnValue();
}

void CDialogEts::OnClearAxisValues() {
    const int c = m_nColumn;
    if (c < 0 || c > 3) return;
    EtsAxisData& r = g_EtsImage.Axis[CurrentEtsSlot][c];
    // Only the marks go; the numbers in the record stay as they are.
    r.SetAssignWord(0);
    r.AssignBitsAux = 0;
    Window()->check(EtsColumnCheckId(c), false);
    ShowApplyChecks();
}
