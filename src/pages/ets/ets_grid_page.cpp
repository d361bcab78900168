// The stage-data grid of the ETS editor page: built at run time from the row table,
// filled from the ETS image, stored back, and gated by service mode, the column headers
// and the controller's type and firmware.
#include <cstdio>
#include <optional>
#include <vector>

#include "app/page_helpers.h"
#include "core/ets_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/value_formats.h"
#include "pages/ets/ets_page.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;
namespace st = ui::style;

// Past this many entries AddControl still creates controls but no longer registers them, so tab
// changes would not show or hide them.
constexpr int kMaxRegistered = 1200;
constexpr int kColumnX0 = 100;
constexpr int kColumnStep = 63;
constexpr int kFirstRowY = 95;

// Ids of the grid's texts, which the user never reaches by id.
constexpr int LabelId(int p) {
    return -(1000 + p);
}
// Two ids per parameter, for the two lines of a direction pair: parameter 25 uses -1150 and -1151.
constexpr int UnitId(int p, int s) {
    return -(1100 + 2 * p + s);
}
// Used for parameters 24 and 27, which gives -1320 to -1324 and -1335 to -1339, clear of the
// separator and the tab marks at -1300 to -1304. A five-row parameter 20 would start at -1300 and
// collide with them.
constexpr int SubLabelId(int p, int s) {
    return -(1200 + 5 * p + s);
}
constexpr int kSeparatorId = -1300;
constexpr int TabMarkId(int tab) {
    return -(1300 + tab);
}

// Left edges of the four axis columns: 100, 163, 226 and 289.
constexpr int ColumnX(int a) {
    return kColumnX0 + kColumnStep * a;
}

// The order of both lists must follow the sub-row order in EtsGridFieldOf, since label and edit
// are matched by position.
const char* const kSubLabels24[5] = {"cpa", "cpb", "cpc", "cps", "cr"};
const char* const kSubLabels27[5] = {"lin", "amp", "ph", "ga", "gp"};

const char* SeparatorCaption() {
    switch (g_Language) {
        case 1:
            return "Absolutencoder (BiSS / SSI)";
        case 2:
            return "Capteur absolu (BiSS / SSI)";
        default:
            return "Absolute Encoder (BiSS / SSI)";
    }
}

// The controls of the overview tab.
constexpr int kOverviewIds[] = {IDC_ETS_CONTENT_GROUP,
                                IDC_ETS_FACTORY_LABEL,
                                IDC_ETS_USER_LABEL,
                                IDC_ETS_CORR_LABEL,
                                IDC_ETS_DESCRIPTOR_LABEL,
                                IDC_ETS_LOADER_LABEL,
                                1856,
                                1857,
                                1858,
                                1859,
                                1860,
                                1861,
                                1862,
                                1863,
                                1864,
                                1865,
                                1866,
                                1867,
                                2349,
                                2350,
                                2351,
                                2330,
                                2331,
                                2332,
                                IDC_ETS_BRAKE_LABEL,
                                2334,
                                2335,
                                2336,
                                2337,
                                IDC_ETS_TEMPCOMP_LABEL,
                                2338,
                                2339,
                                2340,
                                2341,
                                IDC_ETS_WHEEL,
                                IDC_ETS_WHEEL_LABEL,
                                IDC_ETS_WHEEL_TEXT,
                                1868,
                                1869,
                                1870,
                                1871,
                                IDC_ETS_LOADER,
                                IDC_ETS_WRITE_USER_DATA,
                                IDC_ETS_USE_DESCRIPTOR,
                                IDC_ETS_READ_BACKLASH,
                                2317,
                                2318,
                                2319,
                                2320,
                                IDC_ETS_OPTIONS_GROUP};

unsigned Type() {
    return g_ControllerType;
}

// Compares the whole type word, whereas TypeHas asks whether at least one of the given bits is
// set. Type 0x1000004 therefore also satisfies TypeHas(0x4).
bool TypeIsOneOf(std::initializer_list<unsigned> types) {
    for (unsigned t : types) {
        if (Type() == t) return true;
    }
    return false;
}

bool TypeHas(unsigned bits) {
    return (Type() & bits) != 0;
}

// Rules 22 and 23 share between availability and value: no older firmware of the 0x40
// family or (with other bits) the families below 1.6492.
bool OffsetFirmwareOk(unsigned oldBits) {
    // With oldBits 0x24, a type with bit 0x40 but neither of those bits passes at firmware 1.61,
    // while one with bit 0x4 has to reach 1.6492.
    const double fw = g_FirmwareVersion;
    return !(TypeHas(oldBits) && fw < 1.6492) && !(TypeHas(0x40) && fw < 1.605);
}

// Refers straight into the image, so writes through it take effect at once. It checks nothing: the
// caller makes sure that a slot is selected and that a is 0 to 3.
EtsAxisData& Record(int a) {
    return g_EtsImage.Axis[CurrentEtsSlot][a];
}

}  // namespace

// Decides whether a row's apply box can be used on the connected controller. IsRowValueAllowed is
// a second test with its own limits for the cells, and UpdateRowEnable requires both.
bool CDialogEts::IsRowAvailable(int p) {
    const double fw = g_FirmwareVersion;
    // On types with bit 0x8 or 0x10 four rows remain, and these still have to pass their own cases
    // below.
    if (TypeHas(0x18)) {
        if (p != 16 && p != 17 && p != 19 && p != 20) return false;
    }
    switch (p) {
        case 19:
            return fw > 1.5349;
        case 20:
            // Firmware above 1.6039 is enough except on the two listed types, which need 1.623.
            return fw > 1.6039 && !(fw < 1.623 && TypeIsOneOf({0x1000004, 0x3000004}));
        case 21:
            return fw >= 1.6492;
        case 22:
        case 23:
            return OffsetFirmwareOk(0x24) && TypeHas(0x1F64);
        case 24:
            return TypeHas(0x1F24) && fw >= 1.6793;
        case 25:
        case 26:
        case 27:
        case 28:
            return g_CapEtsCorrData != 0;
        case 35:
            return g_FeatStopDistCheck != 0;
        case 36:
        case 37:
        case 38:
        case 39:
            return g_CapEtsExtended != 0 && TypeHas(0x700) && fw >= 1.8391;
        default:
            // The condition picks between two answers: rows 29 to 34 depend on the extended
            // capability, and the remaining numbers just have to lie within 0 to 39.
            return p >= 29 && p <= 34 ? g_CapEtsExtended != 0 : p >= 0 && p <= 39;
    }
}

// Decides whether a row's value may be edited once its apply box is usable. It is not enough
// alone, as some cases leave part of the decision to IsRowAvailable.
bool CDialogEts::IsRowValueAllowed(int p) {
    const double fw = g_FirmwareVersion;
    switch (p) {
        case 18:
            return (Type() == 0x400004 || TypeHas(0xC0)) ? fw >= 1.4729 : fw >= 1.527;
        case 19:
            return fw >= 1.535;
        case 20:
            if (fw < 1.604) return false;
            // Six types need firmware 1.623 for this row; others are satisfied with the 1.604
            // tested above.
            return !TypeIsOneOf({0x1000004, 0x1000100, 0x3000004, 0x5000004, 0x5000100, 0x15000100}) ||
                   fw >= 1.623;
        case 21:
            return fw >= 1.6492 && TypeHas(0x1FE4);
        case 22:
        case 23:
            // Leaves out bit 0x20, unlike IsRowAvailable. On such a type below 1.6492 the value
            // passes here, but the cell stays disabled because its apply box is unavailable.
            return TypeHas(0x1FE4) && OffsetFirmwareOk(0x4);
        case 24:
            return fw >= 1.6793 && TypeHas(0x1F24);
        case 28:
            // The correction capability is already required by IsRowAvailable, so nothing is left
            // to test here.
            return true;
        default:
            // The capability rows take their values whenever their apply box is available.
            return p >= 25 ? IsRowAvailable(p) : p >= 0 && p <= 17;
    }
}

// Applies to rows 22 to 24 only; through StoreGate it decides whether their assignment bits are
// rewritten on a store.
bool CDialogEts::IsRowSupported(int p) {
    const double fw = g_FirmwareVersion;
    if (p < 22 || p > 24) return true;
    if (p == 24) return TypeHas(0x1F24) && fw >= 1.6793;
    // These types also have bit 0x4 and would pass the general rule below at 1.6492, so their
    // higher limit has to be tested first and returned.
    if (TypeIsOneOf({0x1000004, 0x3000004, 0x5000004})) return fw >= 1.67;
    return (TypeHas(0x1F24) && fw >= 1.6492) || (TypeHas(0x40) && fw >= 1.605);
}

namespace {

// Whether the controller keeps the row's assignment bits (the store gates).
bool StoreGate(int p) {
    // Separate from IsApplyEditable because the firmware limits differ: at 1.65 type 0x1000004 has
    // row 22 available, yet its bits are left alone until 1.67.
    if (p >= 22 && p <= 24) return CDialogEts::IsRowSupported(p);
    if (p >= 25 && p <= 28) return g_CapEtsCorrData != 0;
    if (p >= 29 && p <= 34) return g_CapEtsExtended != 0;
    if (p == 35) return g_FeatStopDistCheck != 0;
    return true;
}

}  // namespace

// The image-side counterpart of the enable rule in UpdateRowEnable: it reads the record's Apply
// field instead of the column box. The two agree because a column click writes Apply before the
// enables are updated.
bool CDialogEts::IsApplyEditable(int p, int a) const {
    if (!SlotSelected() || a < 0 || a > 3 || g_ServiceFile == 0) return false;
    if (Record(a).Apply == 0 || !IsRowAvailable(p)) return false;
    // Row 17 can be assigned on the second axis, Y, alone.
    return p != 17 || a == 1;
}

// ---- building ----

void CDialogEts::AddControl(int id, ControlKind kind, const std::string& text, int x0, int y0, int x1, int y1,
                            unsigned style, int tab) {
    // Callers pass two corners, while the control takes a position and a size, hence the
    // subtractions.
    const ui::Control control{id, kind, text, {x0, y0, x1 - x0, y1 - y0}, style};
    Window()->createControls({&control, 1});
    // A tab of -2 keeps a control out of the registry, so ShowTabControls leaves its visibility
    // alone. A tab of -1 marks one that appears on all tabs but the overview.
    if (tab == -2 || static_cast<int>(m_Registry.size()) >= kMaxRegistered) return;
    m_Registry.push_back({id, tab});
}

// y is the tab's running position: the row is placed there and y is moved below it for the next
// row.
void CDialogEts::CreateGridRow(const EtsGridRow& row, int& y, int step) {
    const int p = row.Parameter;
    const int tab = row.Tab;
    if (row.Separator != 0) {
        // The caption sits half a step lower to leave a gap. With step 15 and y 95 it lands at 102
        // and the row itself starts at 117.
        const int top = y + step / 2;
        AddControl(kSeparatorId, ControlKind::Static, "", 2, top, ColumnX(3) + 63, top + 11, 0, tab);
        y = top + step;
    }
    // The box takes the first 8 units of a column and the cell starts at 12, so the two don't
    // overlap.
    const auto applyBoxes = [&](int top) {
        for (int a = 0; a < 4; ++a)
            AddControl(EtsApplyCheckId(p, a), ControlKind::CheckBox, "", ColumnX(a), top, ColumnX(a) + 8,
                       top + 11, 0, tab);
    };
    const auto subEdits = [&](int s, int top) {
        for (int a = 0; a < 4; ++a)
            AddControl(EtsSubEditId(p, a, s), ControlKind::Edit, "", ColumnX(a) + 12, top, ColumnX(a) + 61,
                       top + 12, st::AlignRight, tab);
    };
    if (row.Kind == EtsCellFiveRows) {
        AddControl(LabelId(p), ControlKind::Static, "", 2, y, 98, y + 11, 0, tab);
        applyBoxes(y);
        const char* const* subLabels = p == 24 ? kSubLabels24 : kSubLabels27;
        for (int s = 0; s < 5; ++s) {
            // The first line carries the label and the apply boxes, so sub-row s goes s + 1 steps
            // down, and the whole row takes six steps.
            const int top = y + step * (s + 1);
            AddControl(SubLabelId(p, s), ControlKind::Static, subLabels[s], 2, top, 64, top + 11, 0, tab);
            subEdits(s, top);
        }
        y += 6 * step;
        return;
    }
    const int subRows = EtsSubRowCount(row.Kind);
    for (int s = 0; s < subRows; ++s) {
        const int top = y + s * step;
        if (s == 0) AddControl(LabelId(p), ControlKind::Static, "", 2, top, 64, top + 11, 0, tab);
        // A direction pair uses the unit column to tell its two lines apart, in place of the
        // table's unit.
        const std::string unit = row.Kind == EtsCellDirPair ? (s == 0 ? "@ dir=0" : "@ dir=1") : row.Unit;
        AddControl(UnitId(p, s), ControlKind::Static, unit, 62, top, 98, top + 11, 0, tab);
        // One apply box per axis covers all sub-rows, so it is created beside the first.
        if (s == 0) applyBoxes(top);
        for (int a = 0; a < 4; ++a) {
            const int x0 = ColumnX(a) + 12;
            const int x1 = ColumnX(a) + 61;
            switch (row.Kind) {
                case EtsCellCombo:
                    AddControl(EtsListId(p, a), ControlKind::ComboBox, "", x0, top, x1, top + 12, 0, tab);
                    break;
                case EtsCellCheck:
                    AddControl(EtsCellId(p, a), ControlKind::CheckBox, p == 10 ? "Swap" : "Rev.", x0, top, x1,
                               top + 12, 0, tab);
                    break;
                // The edits of a pair have sub-row ids and are added by subEdits after this loop;
                // creating a cell here would duplicate them.
                case EtsCellDirPair:
                    break;
                default:
                    AddControl(EtsCellId(p, a), ControlKind::Edit, "", x0, top, x1, top + 12, st::AlignRight,
                               tab);
                    break;
            }
        }
        if (row.Kind == EtsCellDirPair) subEdits(s, top);
    }
    y += subRows * step;
}

// Runs once per page; the flag keeps a second call from creating the controls and handlers again.
// The labels stay empty until SetGridLabels fills them.
void CDialogEts::BuildParameterGrid() {
    if (m_bGridBuilt) return;
    m_Registry.clear();
    for (int a = 0; a < 4; ++a) {
        char caption[16];
        std::snprintf(caption, sizeof caption, "--- %c ---", "XYZA"[a]);
        // The column headers are registered with tab -1 because all four grid tabs use them.
        AddControl(EtsColumnCheckId(a), ControlKind::CheckBox, caption, ColumnX(a), 78, ColumnX(a) + 61, 90,
                   st::PushLike, -1);
    }
    // Each tab keeps its own running position, indexed by the row's Tab. Entry 0 is a filler, as
    // no row belongs to the overview.
    int y[5] = {0, kFirstRowY, kFirstRowY, kFirstRowY, kFirstRowY};
    for (const EtsGridRow& row : kEtsGridRows) CreateGridRow(row, y[row.Tab], row.Tab == 3 ? 17 : 15);
    for (int tab = 1; tab <= 4; ++tab) {
        const int x = 72 + 70 * (tab - 1);
        AddControl(TabMarkId(tab), ControlKind::Static, "", x, 67, x + 68, 73, st::AlignCenter, -2);
        Window()->setItemBold(TabMarkId(tab), true);
    }
    ui::Dialog& wnd = *Window();
    // The id is captured by value because the handler runs long after the loop variable is gone.
    for (int id = EtsColumnCheckId(0); id <= EtsColumnCheckId(3); ++id)
        wnd.onNotify(id, ui::Notify::Clicked, [this, id] { OnColumnCheckClicked(id - EtsColumnCheckId(0)); });
    for (const EtsGridRow& row : kEtsGridRows) {
        for (int a = 0; a < 4; ++a) {
            const int p = row.Parameter;
            wnd.onNotify(EtsApplyCheckId(p, a), ui::Notify::Clicked,
                         [this, id = EtsApplyCheckId(p, a)] { OnApplyCheckClicked(id); });
            // Lists and check boxes only refresh the tab marks here; their values reach the image
            // later through StoreCellValue. Edits get no handler at all.
            if (row.Kind == EtsCellCombo) {
                wnd.onNotify(EtsListId(p, a), ui::Notify::SelEndOk, [this] { UpdateTabMarks(); });
            } else if (row.Kind == EtsCellCheck) {
                wnd.onNotify(EtsCellId(p, a), ui::Notify::Clicked, [this] { UpdateTabMarks(); });
            }
        }
    }
    m_bGridBuilt = true;
}

// ---- image and cells ----

void CDialogEts::SetGridLabels() {
    // Rewrites just the texts that depend on the language, so it can be called again after
    // g_Language changes. The units and sub-row labels were set when the grid was built.
    ui::Dialog& wnd = *Window();
    for (const EtsGridRow& row : kEtsGridRows)
        wnd.setItemText(LabelId(row.Parameter), EtsRowLabel(row, g_Language));
    wnd.setItemText(kSeparatorId, SeparatorCaption());
}

// Rebuilds the list from scratch, since its items depend on the firmware, a capability and the
// stored value. It relies on ShowCellValue having checked the slot and the axis.
void CDialogEts::FillList(int p, int a) {
    ui::Dialog& wnd = *Window();
    const int id = EtsListId(p, a);
    const EtsAxisData& r = Record(a);
    wnd.resetContent(id);
    int selected = -1;
    switch (p) {
        case 8:
        case 9:
            for (const char* item : kEtsSwitchItems) wnd.addString(id, item);
            selected = p == 8 ? EtsSwitchIndex(r.Sw0Active, r.Sw0Type, r.Sw0Polarity)
                              : EtsSwitchIndex(r.SwEndActive, r.SwEndType, r.SwEndPolarity);
            break;
        case 12:
            for (const char* item : kEtsEncoderTypes) wnd.addString(id, item);
            selected = r.EncType;
            break;
        case 28:
            // Without the capability the fourth entry becomes a placeholder instead of being
            // dropped, so positions still equal the stored EncRef.
            for (int i = 0; i < 6; ++i)
                wnd.addString(id, i == 3 && g_CapEtsCorrData == 0 ? "3. -" : g_TextClosedLoopEncoder[27 + i]);
            selected = r.EncRef;
            break;
        default: {
            const int items = g_FirmwareVersion >= 1.72993 ? 10 : 2;
            for (int i = 0; i < items; ++i) wnd.addString(id, g_TextAxisSetup[98 + i]);
            // Adds bare numbers up to a stored value the firmware's list does not reach. With 2
            // items and CalDir 5, the entries "2" to "5" are added and the last is selected. The
            // additions end at 15.
            for (int i = items; i <= r.CalDir && i <= 15; ++i) wnd.addString(id, std::to_string(i));
            selected = r.CalDir;
            break;
        }
    }
    FitComboDropWidth(wnd, id);
    // A stored value without an entry leaves the list with no selection, which StoreCellValue
    // takes as a sign to keep it.
    wnd.setCurSel(id, selected >= 0 && selected < wnd.count(id) ? selected : -1);
}

void CDialogEts::ShowCellValue(int p, int a) {
    const EtsGridRow* row = EtsGridRowOf(p);
    if (!SlotSelected() || a < 0 || a > 3 || row == nullptr) return;
    ui::Dialog& wnd = *Window();
    const EtsAxisData& r = Record(a);
    switch (row->Kind) {
        case EtsCellEdit: {
            const EtsGridField f = EtsGridFieldOf(p, 0);
            FormatDoubleMinDecimalsIfChanged(wnd, EtsCellId(p, a), EtsFieldValue(r, f), f.n, f.m);
            return;
        }
        case EtsCellCheck:
            // Dereferences the member pointer without a test, which holds as long as
            // EtsCheckFieldOf covers each check row of the table.
            wnd.check(EtsCellId(p, a), r.*EtsCheckFieldOf(p) != 0);
            return;
        case EtsCellCombo:
            FillList(p, a);
            return;
        default:
            for (int s = 0; s < EtsSubRowCount(row->Kind); ++s) {
                const EtsGridField f = EtsGridFieldOf(p, s);
                FormatDoubleMinDecimalsIfChanged(wnd, EtsSubEditId(p, a, s), EtsFieldValue(r, f), f.n, f.m);
            }
            return;
    }
}

// The reverse of ShowCellValue. It does not ask whether the cell is enabled, so the value of a row
// that is not applied is stored as well.
void CDialogEts::StoreCellValue(int p, int a) {
    const EtsGridRow* row = EtsGridRowOf(p);
    if (!SlotSelected() || a < 0 || a > 3 || row == nullptr) return;
    const ui::Dialog& wnd = *Window();
    EtsAxisData& r = Record(a);
    switch (row->Kind) {
        case EtsCellEdit:
            StoreEtsCell(wnd, EtsCellId(p, a), r, EtsGridFieldOf(p, 0));
            return;
        case EtsCellCheck:
            r.*EtsCheckFieldOf(p) = wnd.isChecked(EtsCellId(p, a)) ? 1 : 0;
            return;
        case EtsCellCombo: {
            const int sel = wnd.curSel(EtsListId(p, a));
            // No test for a missing selection is needed here or in the next line, because
            // StoreEtsSwitchIndex ignores -1.
            if (p == 8) return StoreEtsSwitchIndex(sel, r.Sw0Active, r.Sw0Type, r.Sw0Polarity);
            if (p == 9) return StoreEtsSwitchIndex(sel, r.SwEndActive, r.SwEndType, r.SwEndPolarity);
            // A list without a selection keeps the value it could not show.
            if (sel < 0) return;
            if (p == 12) r.EncType = sel;
            if (p == 28) r.EncRef = sel;
            if (p == 29) r.CalDir = sel;
            return;
        }
        default:
            for (int s = 0; s < EtsSubRowCount(row->Kind); ++s)
                StoreEtsCell(wnd, EtsSubEditId(p, a, s), r, EtsGridFieldOf(p, s));
            return;
    }
}

// A cell that holds no number keeps the field's value.
void CDialogEts::StoreEtsCell(const ui::Dialog& wnd, int id, EtsAxisData& record, const EtsGridField& field) {
    if (const std::optional<double> value = WindowNumber(wnd, id)) SetEtsFieldValue(record, field, *value);
}

std::vector<int> CDialogEts::NumberFields() const {
    std::vector<int> ids;
    for (const EtsGridRow& row : kEtsGridRows) {
        for (int a = 0; a < 4; ++a) {
            if (row.Kind == EtsCellEdit) ids.push_back(EtsCellId(row.Parameter, a));
            // Lists and check boxes hold no number and are skipped. The rest add an id per axis
            // and sub-row: 8 for parameter 25, 20 for parameter 24.
            if (row.Kind != EtsCellDirPair && row.Kind != EtsCellFiveRows) continue;
            for (int s = 0; s < EtsSubRowCount(row.Kind); ++s) ids.push_back(EtsSubEditId(row.Parameter, a, s));
        }
    }
    return ids;
}

void CDialogEts::ShowApplyChecks() {
    if (g_EtsEditorShown == 0 || !SlotSelected()) return;
    ui::Dialog& wnd = *Window();
    for (int a = 0; a < 4; ++a) {
        const std::uint32_t word = Record(a).AssignWord();
        const std::uint16_t aux = Record(a).AssignBitsAux;
        for (const EtsGridRow& row : kEtsGridRows) {
            const EtsApplyBits bits = EtsApplyBitsOf(row.Parameter);
            // One set bit of a row's mask is enough to tick its box, so a word of 0x100 ticks both
            // row 8 and row 9. Stored again while editable, they write 0x300.
            wnd.check(EtsApplyCheckId(row.Parameter, a), (word & bits.word) != 0 || (aux & bits.aux) != 0);
        }
    }
}

// Only the bits of rows the user can change now are rewritten: bits without a row (the
// reference direction in aux bit 1) and bits of rows this controller does not offer
// survive every store, so that loading and saving an .ets file, or programming the slot,
// keeps them.
void CDialogEts::StoreApplyChecks() {
    if (g_EtsEditorShown == 0 || !SlotSelected()) return;
    const ui::Dialog& wnd = *Window();
    for (int a = 0; a < 4; ++a) {
        // The masks are collected over all rows before the record is touched, because several rows
        // can share a bit.
        std::uint32_t clearWord = 0, setWord = 0;
        std::uint16_t clearAux = 0, setAux = 0;
        for (const EtsGridRow& row : kEtsGridRows) {
            const int p = row.Parameter;
            const EtsApplyBits bits = EtsApplyBitsOf(p);
            // Rows 36 to 39 drop out through setsBits, which leaves bit 31 to rows 30 and 31.
            if (!bits.setsBits || !StoreGate(p) || !IsApplyEditable(p, a)) continue;
            clearWord |= bits.word;
            clearAux |= bits.aux;
            if (!wnd.isChecked(EtsApplyCheckId(p, a))) continue;
            setWord |= bits.word;
            setAux |= bits.aux;
        }
        EtsAxisData& r = Record(a);
        // Clearing comes before setting, so a bit shared by a ticked and an unticked row ends up
        // set whatever the row order. If only rows 8 and 9 are editable and both are unticked,
        // 0x200300 becomes 0x200000.
        r.SetAssignWord((r.AssignWord() & ~clearWord) | setWord);
        r.AssignBitsAux = static_cast<std::uint16_t>((r.AssignBitsAux & ~clearAux) | setAux);
    }
}

// ---- enables, tabs ----

void CDialogEts::UpdateRowEnable(int p, int a, bool columnChecked, bool service) {
    const EtsGridRow* row = EtsGridRowOf(p);
    if (row == nullptr || a < 0 || a > 3) return;
    ui::Dialog& wnd = *Window();
    const int applyId = EtsApplyCheckId(p, a);
    // The same rule for row 17 as in IsApplyEditable, so a box that can be clicked is also one
    // that can be stored, apart from the store gates.
    const bool applyEnabled = service && columnChecked && IsRowAvailable(p) && (p != 17 || a == 1);
    wnd.enableItem(applyId, applyEnabled);
    // Builds on applyEnabled, so a cell is locked whenever its apply box is, even if that box is
    // still ticked.
    const bool cells = applyEnabled && wnd.isChecked(applyId) && IsRowValueAllowed(p);
    switch (row->Kind) {
        case EtsCellCombo:
            wnd.enableItem(EtsListId(p, a), cells);
            return;
        case EtsCellEdit:
        case EtsCellCheck:
            wnd.enableItem(EtsCellId(p, a), cells);
            return;
        default:
            for (int s = 0; s < EtsSubRowCount(row->Kind); ++s) wnd.enableItem(EtsSubEditId(p, a, s), cells);
            return;
    }
}

// Brings the column boxes in line with the image first and then derives each row's state from
// them; reversing the two loops would use stale columns.
void CDialogEts::UpdateGridEnables() {
    if (g_EtsEditorShown == 0 || !SlotSelected()) return;
    ui::Dialog& wnd = *Window();
    const bool service = g_ServiceFile != 0;
    for (int a = 0; a < 4; ++a) {
        // Overwrites the box with the record's Apply field, so a change of column has to reach the
        // image before this is called.
        wnd.check(EtsColumnCheckId(a), Record(a).Apply != 0);
        wnd.enableItem(EtsColumnCheckId(a), service);
    }
    UpdateServiceControls();
    for (int a = 0; a < 4; ++a) {
        const bool column = wnd.isChecked(EtsColumnCheckId(a));
        for (const EtsGridRow& row : kEtsGridRows) UpdateRowEnable(row.Parameter, a, column, service);
    }
}

// Reads the boxes and not the image, so the marks follow a click before StoreApplyChecks has run.
// It has to be called again whenever a column or apply box changes.
void CDialogEts::UpdateTabMarks() {
    ui::Dialog& wnd = *Window();
    bool marked[5] = {};
    for (const EtsGridRow& row : kEtsGridRows) {
        // Stops at the first axis that marks the tab; later rows of that tab are then skipped as
        // well.
        for (int a = 0; a < 4 && !marked[row.Tab]; ++a)
            marked[row.Tab] =
                wnd.isChecked(EtsColumnCheckId(a)) && wnd.isChecked(EtsApplyCheckId(row.Parameter, a));
    }
    for (int tab = 1; tab <= 4; ++tab) {
        wnd.setItemText(TabMarkId(tab), marked[tab] ? "---" : "");
        // Relies on the ids of the four tab buttons following directly after that of the overview.
        wnd.setItemBold(IDC_ETS_TAB_OVERVIEW + tab, marked[tab]);
    }
}

// Carries the position shift between its two cells, row 32 on tab 2 and row 33 on tab 3. The cell
// on the tab being shown is the source. Without this, a later store of the other cell would put
// its old text back over the new value.
void CDialogEts::TakePosShift() {
    if (!SlotSelected() || (m_nTab != 2 && m_nTab != 3)) return;
    const int p = m_nTab == 2 ? 32 : 33;
    for (int a = 0; a < 4; ++a) {
        StoreWindowNumber(*Window(), EtsCellId(p, a), Record(a).PosShift);
        // Both cells are redrawn from the record, so they show the same value in the same format.
        ShowCellValue(32, a);
        ShowCellValue(33, a);
    }
}

void CDialogEts::ShowTab(int tab) {
    if (tab < 0 || tab > 4) return;
    // Must come first, because ShowTabControls changes m_nTab, and TakePosShift needs the tab that
    // is being left.
    TakePosShift();
    ShowTabControls(tab);
}

void CDialogEts::ShowTabControls(int tab) {
    m_nTab = tab;
    ui::Dialog& wnd = *Window();
    wnd.check(IDC_ETS_TAB_OVERVIEW + tab, true);
    for (int id : kOverviewIds) wnd.showItem(id, tab == 0);
    // Controls registered with -1, the column headers, appear on tabs 1 to 4 and vanish on the
    // overview.
    for (const Registered& r : m_Registry) wnd.showItem(r.id, r.tab == tab || (r.tab == -1 && tab != 0));
}

void CDialogEts::OnApplyCheckClicked(int id) {
    // Undoes EtsApplyCheckId: id 12421 is 133 above the base, which gives parameter 33 and axis 1.
    const int p = (id - EtsApplyCheckId(0, 0)) / 4;
    const int a = (id - EtsApplyCheckId(0, 0)) % 4;
    if (p < 0 || p > 39) return;
    ui::Dialog& wnd = *Window();
    const bool checked = wnd.isChecked(id);
    // Gives all boxes of the group the clicked state: for id 12421 these are rows 32 and 33 on
    // axis 1, ids 12417 and 12421. The bits themselves are written by StoreApplyChecks.
    for (int linked : EtsLinkedRowsOf(p).rows) {
        if (linked >= 0) wnd.check(EtsApplyCheckId(linked, a), checked);
    }
    UpdateGridEnables();
    UpdateTabMarks();
}

void CDialogEts::OnColumnCheckClicked(int a) {
    if (!SlotSelected() || a < 0 || a > 3) return;
    // Has to precede UpdateGridEnables, which sets the column box from this field and would
    // otherwise undo the click.
    Record(a).Apply = Window()->isChecked(EtsColumnCheckId(a)) ? 1 : 0;
    UpdateGridEnables();
    UpdateTabMarks();
}
