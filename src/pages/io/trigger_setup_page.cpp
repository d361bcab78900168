/*
 * Shows and edits the controller's trigger output settings, which live in g_CtrlParams. The mode
 * number is the hub: clicks on the function, polarity and direction buttons compose it, and a
 * change of its text is decoded back onto those same buttons and picks the pictures. RefreshPage
 * fills the window from the image and StorePage takes the window back into it, so the handlers
 * that send call StorePage first and check that the distance's unit is in force on the controller.
 * The pictures are drawn in code and registered under their numbers at program start, and the
 * mode-to-picture rules stand outside the page class.
 */
#include "pages/io/trigger_setup_page.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/unit_gate.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/result_word.h"
#include "res/pictures.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

CDialogTriggerSetup g_DialogTriggerSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr int kOkFlashMs = 500;
constexpr int kErrorFlashMs = 750;
// Longest part of a field's text that ParseFieldInteger looks at; characters beyond it are
// ignored. The counter field has its own, shorter limit.
constexpr int kMaxFieldChars = 30;
constexpr int kMaxCounterChars = 14;

// Captions left empty here are filled by RefreshPage from the text table, and the polarity and
// direction buttons get icons in OnInitDialog. Two places overlap on purpose: the position list
// radio lies hidden on the row of the position-reached radio, and the mode info text covers the
// area of the two pictures, so ShowTriggerModePicture must show either the text or the pictures.
// The second pulse's fields and the B fields start or become greyed by type and firmware.
constexpr ui::Control kControls[] = {
    {IDC_TRIG_FUNCTION_GROUP, ControlKind::GroupBox, "", {4, 2, 176, 76}, 0},
    {IDC_TRIG_START_POSITION, ControlKind::Radio, "", {10, 14, 166, 10}, st::Group},
    {IDC_TRIG_HALF_DISTANCE, ControlKind::Radio, "", {10, 26, 166, 10}, 0},
    {IDC_TRIG_PERIODIC, ControlKind::Radio, "", {10, 38, 166, 10}, 0},
    {IDC_TRIG_FORCED, ControlKind::Radio, "", {10, 50, 166, 10}, 0},
    {IDC_TRIG_POSITION_REACHED, ControlKind::Radio, "", {10, 62, 166, 10}, 0},
    {IDC_TRIG_POSITION_LIST,
     ControlKind::Radio,
     "Trigger Position List (20,21)",
     {10, 62, 166, 10},
     st::Hidden | st::Disabled},
    {IDC_TRIG_MODE_CAPTION, ControlKind::Static, "", {10, 86, 50, 8}, 0},
    {IDC_TRIG_MODE, ControlKind::Edit, "", {62, 84, 36, 12}, st::AlignRight},
    {IDC_TRIG_POLARITY_CAPTION, ControlKind::Static, "", {10, 104, 50, 8}, 0},
    {IDC_TRIG_ACTIVE_HIGH, ControlKind::Radio, "", {62, 100, 32, 16}, st::Group},
    {IDC_TRIG_ACTIVE_LOW, ControlKind::Radio, "", {98, 100, 32, 16}, 0},
    {IDC_TRIG_DIRECTIONS_CAPTION, ControlKind::Static, "", {10, 124, 50, 8}, 0},
    {IDC_TRIG_POSITIVE, ControlKind::CheckBox, "", {62, 120, 32, 16}, 0},
    {IDC_TRIG_NEGATIVE, ControlKind::CheckBox, "", {98, 120, 32, 16}, 0},
    {IDC_TRIG_INFO_GROUP, ControlKind::GroupBox, "", {4, 140, 176, 60}, 0},
    {IDC_TRIG_MODE_PICTURE, ControlKind::Bitmap, "", {10, 152, 100, 42}, 0},
    {IDC_TRIG_POLARITY_PICTURE, ControlKind::Bitmap, "", {120, 152, 54, 42}, 0},
    {IDC_TRIG_MODE_INFO, ControlKind::Static, "", {10, 152, 166, 44}, st::Hidden},
    {IDC_TRIG_ENABLE_GROUP, ControlKind::GroupBox, "", {4, 204, 176, 36}, 0},
    {IDC_TRIG_ON, ControlKind::CheckBox, "", {10, 216, 80, 20}, st::PushLike},
    {IDC_TRIG_FORCE, ControlKind::Button, "", {96, 216, 78, 20}, st::MultiLine | st::Disabled},
    {IDC_TRIG_COUNTER_GROUP, ControlKind::GroupBox, "", {4, 244, 176, 34}, 0},
    {IDC_TRIG_COUNTER, ControlKind::Edit, "", {10, 258, 70, 12}, st::AlignRight},
    {IDC_TRIG_COUNTER_READ, ControlKind::Button, "READ", {86, 257, 42, 14}, 0},
    {IDC_TRIG_COUNTER_SET, ControlKind::Button, "SET", {132, 257, 42, 14}, 0},

    {IDC_TRIG_PARAMETER_GROUP, ControlKind::GroupBox, "", {184, 2, 168, 110}, 0},
    {IDC_TRIG_AXIS_CAPTION, ControlKind::Static, "", {190, 16, 70, 8}, 0},
    {IDC_TRIG_AXIS, ControlKind::ComboBox, "", {262, 14, 60, 80}, 0},
    {IDC_TRIG_ENCODER_CAPTION, ControlKind::Static, "", {190, 32, 70, 8}, 0},
    {IDC_TRIG_ENCODER, ControlKind::CheckBox, "", {262, 31, 12, 10}, 0},
    {IDC_TRIG_DISTANCE_CAPTION, ControlKind::Static, "", {190, 48, 70, 8}, 0},
    {IDC_TRIG_DISTANCE, ControlKind::Edit, "", {262, 46, 54, 12}, st::AlignRight},
    {IDC_TRIG_DISTANCE_UNIT, ControlKind::Static, "", {318, 48, 32, 8}, 0},
    {IDC_TRIG_WIDTH_CAPTION, ControlKind::Static, "", {190, 64, 70, 8}, 0},
    {IDC_TRIG_WIDTH, ControlKind::Edit, "", {262, 62, 54, 12}, st::AlignRight},
    {IDC_TRIG_WIDTH_UNIT, ControlKind::Static, "\u00b5s", {318, 64, 32, 8}, 0},
    {IDC_TRIG_FREQ_CAPTION, ControlKind::Static, "", {190, 80, 70, 8}, 0},
    {IDC_TRIG_FREQ, ControlKind::Edit, "", {262, 78, 54, 12}, st::AlignRight},
    {IDC_TRIG_FREQ_UNIT, ControlKind::Static, "Hz", {318, 80, 32, 8}, 0},
    {IDC_TRIG_COMP_CAPTION, ControlKind::Static, "", {190, 96, 70, 8}, 0},
    {IDC_TRIG_COMP, ControlKind::Edit, "", {262, 94, 54, 12}, st::AlignRight},
    {IDC_TRIG_COMP_UNIT, ControlKind::Static, "\u00b5s", {318, 96, 32, 8}, 0},

    {IDC_TRIG_OUTPUT_GROUP, ControlKind::GroupBox, "", {184, 116, 168, 162}, 0},
    {IDC_TRIG_PIN_STANDARD, ControlKind::CheckBox, "Pin TRIGGER OUT (Standard)", {190, 128, 156, 10}, 0},
    {IDC_TRIG_PIN_SECOND, ControlKind::CheckBox, "Pin TAKT OUT && NORLUME", {190, 140, 156, 10}, 0},
    {IDC_TRIG_SECOND_1_1, ControlKind::Radio, "", {190, 154, 156, 10}, st::Group},
    {IDC_TRIG_PRECISE_WIDTH, ControlKind::Radio, "", {190, 196, 156, 10}, 0},
    {IDC_TRIG_PRECISE_DELAY, ControlKind::Radio, "", {190, 208, 156, 10}, 0},
    {IDC_TRIG_PRECISE_FREQ, ControlKind::Radio, "", {190, 220, 156, 10}, 0},
    {IDC_TRIG_SECOND_OWN, ControlKind::CheckBox, "Delay+Width:", {200, 166, 146, 10}, 0},
    {IDC_TRIG_SECOND_DELAY, ControlKind::Edit, "", {200, 179, 42, 12}, st::AlignRight},
    {IDC_TRIG_SECOND_DELAY_UNIT, ControlKind::Static, "\u00b5s", {244, 181, 14, 8}, 0},
    {IDC_TRIG_SECOND_WIDTH, ControlKind::Edit, "", {264, 179, 42, 12}, st::AlignRight},
    {IDC_TRIG_SECOND_WIDTH_UNIT, ControlKind::Static, "\u00b5s", {308, 181, 14, 8}, 0},
    {IDC_TRIG_B_WIDTH_CAPTION, ControlKind::Static, "", {190, 236, 70, 8}, 0},
    {IDC_TRIG_B_WIDTH, ControlKind::Edit, "", {262, 234, 54, 12}, st::AlignRight | st::Disabled},
    {IDC_TRIG_B_WIDTH_UNIT, ControlKind::Static, "\u00b5s", {318, 236, 28, 8}, st::Disabled},
    {IDC_TRIG_B_DELAY_CAPTION, ControlKind::Static, "", {190, 250, 70, 8}, 0},
    {IDC_TRIG_B_DELAY, ControlKind::Edit, "", {262, 248, 54, 12}, st::AlignRight | st::Disabled},
    {IDC_TRIG_B_DELAY_UNIT, ControlKind::Static, "\u00b5s", {318, 250, 28, 8}, st::Disabled},
    {IDC_TRIG_B_FREQ_CAPTION, ControlKind::Static, "", {190, 264, 70, 8}, 0},
    {IDC_TRIG_B_FREQ, ControlKind::Edit, "", {262, 262, 54, 12}, st::AlignRight | st::Disabled},
    {IDC_TRIG_B_FREQ_UNIT, ControlKind::Static, "Hz", {318, 264, 28, 8}, st::Disabled},
};

// Captions and units that grey with their fields, and only then.
constexpr std::pair<int, int> kFieldCaptions[] = {
    {IDC_TRIG_AXIS_CAPTION, IDC_TRIG_AXIS},         {IDC_TRIG_ENCODER_CAPTION, IDC_TRIG_ENCODER},
    {IDC_TRIG_DISTANCE_CAPTION, IDC_TRIG_DISTANCE}, {IDC_TRIG_DISTANCE_UNIT, IDC_TRIG_DISTANCE},
    {IDC_TRIG_WIDTH_CAPTION, IDC_TRIG_WIDTH},       {IDC_TRIG_WIDTH_UNIT, IDC_TRIG_WIDTH},
    {IDC_TRIG_FREQ_CAPTION, IDC_TRIG_FREQ},         {IDC_TRIG_FREQ_UNIT, IDC_TRIG_FREQ},
    {IDC_TRIG_COMP_CAPTION, IDC_TRIG_COMP},         {IDC_TRIG_COMP_UNIT, IDC_TRIG_COMP},
    {IDC_TRIG_B_WIDTH_CAPTION, IDC_TRIG_B_WIDTH},   {IDC_TRIG_B_WIDTH_UNIT, IDC_TRIG_B_WIDTH},
    {IDC_TRIG_B_DELAY_CAPTION, IDC_TRIG_B_DELAY},   {IDC_TRIG_B_DELAY_UNIT, IDC_TRIG_B_DELAY},
    {IDC_TRIG_B_FREQ_CAPTION, IDC_TRIG_B_FREQ},     {IDC_TRIG_B_FREQ_UNIT, IDC_TRIG_B_FREQ},
};

// The order is fixed by the text table: RefreshPage gives radio k the text kTextFirstFunction + k,
// so the third radio, periodic, takes text 17.
constexpr int kFunctionRadios[] = {IDC_TRIG_START_POSITION, IDC_TRIG_HALF_DISTANCE, IDC_TRIG_PERIODIC,
                                   IDC_TRIG_FORCED, IDC_TRIG_POSITION_REACHED};
// The index is the option's value in bits 2 and 3 of TriggerOutput: 0 is the 1:1 radio, 1 precise
// width, 2 precise delay, 3 precise frequency. CheckOutputOption relies on this order,
// ReadPreciseOption writes the same values by hand, and the texts from kTextFirstOption follow it
// too, so all of them must change together.
constexpr int kOptionRadios[] = {IDC_TRIG_SECOND_1_1, IDC_TRIG_PRECISE_WIDTH, IDC_TRIG_PRECISE_DELAY,
                                 IDC_TRIG_PRECISE_FREQ};
// A click on one of these changes an ingredient of the mode number and runs ComposeTriggerMode.
// The hidden position list radio is not among them, as no mode number is composed from it.
constexpr int kComposingControls[] = {
    IDC_TRIG_START_POSITION, IDC_TRIG_HALF_DISTANCE,    IDC_TRIG_PERIODIC,
    IDC_TRIG_FORCED,         IDC_TRIG_POSITION_REACHED, IDC_TRIG_ACTIVE_HIGH,
    IDC_TRIG_ACTIVE_LOW,     IDC_TRIG_POSITIVE,         IDC_TRIG_NEGATIVE};

// Row numbers in g_TextTrigger. Some entries open a run that is addressed by adding an index: the
// axes take rows 0 to 3, the functions 15 to 19, the output options 20 to 23, and the main
// dialog's three buttons 36 to 38. A new entry must not land inside such a run.
enum TriggerText : int {
    kTextAxisX = 0,
    kTextMode = 4,
    kTextPolarity = 5,
    kTextDirections = 6,
    kTextModeInfo = 7,
    kTextFunction = 8,
    kTextParameter = 9,
    kTextCounter = 10,
    kTextEnable = 11,
    kTextOutput = 12,
    kTextFirstFunction = 15,
    kTextFirstOption = 20,
    kTextEncoder = 24,
    kTextReferenceAxis = 25,
    kTextDistance = 26,
    kTextWidth = 27,
    kTextFrequency = 28,
    kTextCompensation = 29,
    kTextBWidth = 30,
    kTextBDelay = 31,
    kTextBFrequency = 32,
    kTextTriggerOn = 33,
    kTextForce = 34,
    kTextUnknownMode = 35,
    kTextRead = 36,
};

// True when the type shares at least one bit with the mask; the masks used below combine several
// types, so a match on all bits is not asked for.
bool TypeHas(unsigned bits) {
    return (static_cast<unsigned>(g_ControllerType) & bits) != 0;
}

// Compares the whole type value and not a bit: a type of 1 is the older family, while a type that
// has bit 0 set along with others is not.
bool OlderFamily() {
    return g_ControllerType == 1;
}

// Together with kDecimalFields this covers the page's edit fields, and NumberFields returns the
// two joined. The split matches StorePage, which truncates these to whole numbers and keeps the
// fraction of the decimal ones. An edit field added to the page belongs in one of the two lists.
constexpr int kIntegerFields[] = {IDC_TRIG_MODE,         IDC_TRIG_WIDTH, IDC_TRIG_SECOND_DELAY,
                                   IDC_TRIG_SECOND_WIDTH, IDC_TRIG_COMP,  IDC_TRIG_COUNTER};
constexpr int kDecimalFields[] = {IDC_TRIG_DISTANCE, IDC_TRIG_FREQ, IDC_TRIG_B_DELAY, IDC_TRIG_B_WIDTH,
                                  IDC_TRIG_B_FREQ};

// The reference axis 1 to 4 of a combo item; 1 for no selection.
int AxisOfItem(int item) {
    // Items 1 to 3 become axes 2 to 4; item 0 and an empty selection both give 1. An axis outside
    // 1 to 4 in the image is shown as no selection, so the next StorePage turns it into axis 1.
    return item >= 1 && item <= 3 ? item + 1 : 1;
}

// Three decimals, halves rounded up as the controller's own tools print them (1.0005 gives
// 1.001), trailing zeros cut.
void ShowThreeDecimals(ui::Dialog& wnd, int id, double value) {
    FormatTrimmedDouble(wnd, id, RoundDecimals(value, 3), 3, true);
}

int ReferenceDimension() {
    const int axis = g_CtrlParams.TriggerAxis;
    // An axis number outside 1 to 4 falls back to the first axis, which keeps the index within the
    // table whatever the image holds.
    return g_AxisParams[axis >= 1 && axis <= 4 ? axis - 1 : 0].Dimension;
}

// ---- Pictures ------------------------------------------------------------------------------

const QColor kInk{30, 30, 30};
const QColor kPulse{0, 110, 200};
const QColor kStage{120, 120, 120};

QPixmap Canvas(int width, int height) {
    QPixmap canvas(width, height);
    // A new QPixmap has undefined contents, so it must be filled before painting; transparent lets
    // the control's background show through.
    canvas.fill(Qt::transparent);
    return canvas;
}

// A pulse train drawn from x over width: high pulses rise from the base line, low ones dip.
void DrawPulses(QPainter& p, int x, int width, int count, bool high, int baseY, int top) {
    p.setPen(QPen(kPulse, 2));
    // Whole-number division, so count must be at least 1. With a width of 134 and 6 pulses the
    // step is 22 and the first pulse starts at x + 11; the two pixels lost in the division are
    // made up by the last line, which runs to x + width.
    const int step = width / count;
    QPainterPath path;
    // Pixel rows grow downwards, so baseY is the larger number. A low pulse swaps the two levels:
    // the line rests at the top and dips to the base.
    const int rest = high ? baseY : top;
    const int active = high ? top : baseY;
    path.moveTo(x, rest);
    for (int k = 0; k < count; ++k) {
        const int at = x + k * step + step / 2;
        path.lineTo(at, rest);
        path.lineTo(at, active);
        path.lineTo(at + 3, active);
        path.lineTo(at + 3, rest);
    }
    path.lineTo(x + width, rest);
    p.drawPath(path);
}

void DrawArrow(QPainter& p, int x1, int x2, int y) {
    p.setPen(QPen(kInk, 2));
    p.drawLine(x1, y, x2, y);
    // The barbs lie behind the tip, so their offset runs against the arrow: -5 for one pointing
    // right, 5 for one pointing left.
    const int head = x2 > x1 ? -5 : 5;
    p.drawLine(x2, y, x2 + head, y - 4);
    p.drawLine(x2, y, x2 + head, y + 4);
}

// Position triggers: a stage travel with the trigger points; the first one at the start or
// half a distance later; arrows for the directions that trigger.
QPixmap PositionPicture(int base, int directions) {
    QPixmap canvas = Canvas(150, 64);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kStage, 1));
    p.drawLine(10, 40, 140, 40);
    // The trigger points are 30 pixels apart and the start mark stands at 16. Base 0 puts the
    // first point on the mark, at 16, 46, 76 and so on; the other base puts it half a distance
    // later, at 31, 61, 91.
    const int first = base == 0 ? 16 : 31;
    p.setPen(QPen(kPulse, 2));
    for (int x = first; x < 140; x += 30) p.drawLine(x, 40, x, 24);
    p.setPen(QPen(kInk, 1));
    p.drawLine(16, 44, 16, 52);
    // Directions are coded 0 for positive, 1 for both and 2 for negative, as in the mode number.
    // With both, the second arrow moves to row 58 so that it does not cover the first one on row
    // 10.
    if (directions != 2) DrawArrow(p, 40, 110, 10);
    if (directions != 0) DrawArrow(p, 110, 40, directions == 1 ? 58 : 10);
    return canvas;
}

QPixmap PeriodicPicture(bool high) {
    QPixmap canvas = Canvas(150, 64);
    QPainter p(&canvas);
    DrawPulses(p, 8, 134, 6, high, 48, 16);
    return canvas;
}

// A forced trigger: one pulse under a command arrow.
QPixmap ForcedPicture(bool high) {
    QPixmap canvas = Canvas(150, 64);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // A single pulse starts half the width after x: 40 + 70 / 2 = 75, the column in which the
    // command arrow is drawn. Moving one means moving the other.
    DrawPulses(p, 40, 70, 1, high, 52, 28);
    p.setPen(QPen(kInk, 2));
    p.drawLine(75, 4, 75, 20);
    p.drawLine(75, 20, 70, 14);
    p.drawLine(75, 20, 80, 14);
    return canvas;
}

// A trigger at a reached target: the stage moving onto a target mark with the pulse there.
QPixmap ReachedPicture() {
    QPixmap canvas = Canvas(150, 64);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    DrawArrow(p, 10, 96, 14);
    p.setPen(QPen(kInk, 2));
    p.drawEllipse(QPoint(104, 14), 7, 7);
    p.drawLine(104, 4, 104, 24);
    // The pulse starts at 60 + 88 / 2 = 104, right below the centre of the target mark. The
    // polarity is fixed to high, because one picture serves both reached modes.
    DrawPulses(p, 60, 88, 1, true, 56, 34);
    return canvas;
}

QPixmap PolarityPicture(bool high) {
    QPixmap canvas = Canvas(80, 64);
    QPainter p(&canvas);
    DrawPulses(p, 6, 68, 1, high, 50, 14);
    return canvas;
}

QPixmap PolarityIcon(bool high) {
    QPixmap canvas = Canvas(24, 20);
    QPainter p(&canvas);
    DrawPulses(p, 1, 22, 1, high, 16, 4);
    return canvas;
}

QPixmap DirectionIcon(bool positive) {
    QPixmap canvas = Canvas(24, 20);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    if (positive) {
        DrawArrow(p, 2, 21, 10);
    } else {
        DrawArrow(p, 21, 2, 10);
    }
    return canvas;
}

// Carries the two numbers as template arguments, so that each combination becomes a function
// without parameters that can be registered like the other pictures.
template <int Base, int Directions>
QPixmap PositionPictureOf() {
    return PositionPicture(Base, Directions);
}

// Its constructor runs during static initialisation, before main. It therefore hands over
// functions instead of finished pictures: a QPixmap needs the GUI application object, which does
// not exist yet at that point.
const struct TriggerPictureRegistrar {
    TriggerPictureRegistrar() {
        RegisterPicture(kPicTrigIconHigh, [] { return PolarityIcon(true); });
        RegisterPicture(kPicTrigIconLow, [] { return PolarityIcon(false); });
        RegisterPicture(kPicSnapshotIconHigh, [] { return PolarityIcon(true); });
        RegisterPicture(kPicSnapshotIconLow, [] { return PolarityIcon(false); });
        RegisterPicture(kPicTrigIconPositive, [] { return DirectionIcon(true); });
        RegisterPicture(kPicTrigIconNegative, [] { return DirectionIcon(false); });
        // Numbers 257 to 262 are the ones TriggerModePicture computes: three for the start
        // position, then three for the half distance, each in the order positive, both, negative.
        // Reordering them here would show the wrong picture for a mode.
        RegisterPicture(257, PositionPictureOf<0, 0>);
        RegisterPicture(258, PositionPictureOf<0, 1>);
        RegisterPicture(259, PositionPictureOf<0, 2>);
        RegisterPicture(260, PositionPictureOf<6, 0>);
        RegisterPicture(261, PositionPictureOf<6, 1>);
        RegisterPicture(262, PositionPictureOf<6, 2>);
        RegisterPicture(kPicTrigPeriodicHigh, [] { return PeriodicPicture(true); });
        RegisterPicture(kPicTrigPeriodicLow, [] { return PeriodicPicture(false); });
        RegisterPicture(kPicTrigForcedHigh, [] { return ForcedPicture(true); });
        RegisterPicture(kPicTrigForcedLow, [] { return ForcedPicture(false); });
        RegisterPicture(kPicTrigReached, ReachedPicture);
        RegisterPicture(kPicTrigPolarityHigh, [] { return PolarityPicture(true); });
        RegisterPicture(kPicTrigPolarityLow, [] { return PolarityPicture(false); });
    }
} g_TriggerPictures;

// The distance is in the reference axis's unit as the page shows it: it goes to the
// controller, or comes from it, only while the controller uses that unit.
bool DistanceUnitWritten(UnitSend& units) {
    const int axis = g_CtrlParams.TriggerAxis - 1;
    // The axis number becomes a bit, so axis 3 asks for mask 4. An axis outside 1 to 4 has no unit
    // to compare and passes. The UnitSend comes from the caller, where it lives on through the
    // exchange that follows.
    return axis < 0 || axis > 3 || units.AxisUnitsWritten(1 << axis);
}

}  // namespace

// ---- Shared rules --------------------------------------------------------------------------

int TriggerModePicture(int mode) {
    // The polarity does not alter this picture, so modes 3 apart within a half share one: mode 10
    // gives 257 + 1 + 3 = 261, and so does mode 7. The remainder selects the directions, and 6 or
    // more selects the half distance row.
    if (mode >= 0 && mode <= 11) return 257 + (mode % 3) + (mode >= 6 ? 3 : 0);
    switch (mode) {
        case 100:
            return kPicTrigPeriodicHigh;
        case 101:
            return kPicTrigPeriodicLow;
        case 102:
            return kPicTrigForcedHigh;
        case 103:
            return kPicTrigForcedLow;
        case 104:
        case 105:
            return kPicTrigReached;
        default:
            // Zero stands for a number that is no known mode, such as 50 or a negative one.
            // ShowTriggerModePicture and TriggerPolarityPicture use it as their test for that.
            return 0;
    }
}

int TriggerPolarityPicture(int mode) {
    // Unknown modes are sorted out first, because the arithmetic below would give a polarity for
    // them as well.
    if (TriggerModePicture(mode) == 0) return 0;
    // From 100 on, odd numbers are active low. Below that, the upper three of each six are: mode
    // 10 leaves 4, so it is low, while mode 7 leaves 1 and is high.
    const bool low = mode >= 100 ? mode % 2 != 0 : (mode % 6) >= 3;
    return low ? kPicTrigPolarityLow : kPicTrigPolarityHigh;
}

std::string TriggerDistanceText(double distance, int unitDecimals) {
    // Only the size of unitDecimals counts: -3 and 3 both hand on 4 and 3.
    const int d = std::abs(unitDecimals);
    return DoubleMinDecimals(distance, d + 1, d);
}

int ParseFieldInteger(const ui::Dialog& wnd, int id, std::size_t maxChars) {
    // Cutting from position 0 is valid for an empty or short text too, so no length check is
    // needed. A caller that must tell an empty field from a number has to test that beforehand, as
    // OnTriggerModeEdited and OnSetCounter do.
    std::string text = wnd.itemText(id).substr(0, maxChars);
    return TruncateToInt(ParseDecimal(text));
}

// Closes an exchange started from one of the main dialog's buttons: the result word is shown,
// longer for an error than for success, and the button is released. The page handlers disable the
// button first and count on this call to enable it again, so it has to be reached on failure as
// well.
void FlashGroupResult(ui::Dialog& mainDlg, int buttonId, bool ok) {
    ui::showResultWord(mainDlg, buttonId, g_TextResult[ok ? 0 : 1], ok ? kOkFlashMs : kErrorFlashMs);
    mainDlg.check(buttonId, false);
    mainDlg.enableItem(buttonId, true);
}

// ---- Page ----------------------------------------------------------------------------------

CDialogTriggerSetup::CDialogTriggerSetup() : PageBase(250) {}

// The order matters. The controls must exist before captions, images and handlers are attached to
// them, and the handlers must be attached before RefreshPage, which relies on the text change of
// the mode field to spread the number over the buttons.
void CDialogTriggerSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 282);
    wnd->createControls(kControls);
    for (const auto& [caption, field] : kFieldCaptions) wnd->captionFollows(caption, field);
    wnd->setItemImage(IDC_TRIG_ACTIVE_HIGH, Picture(kPicTrigIconHigh));
    wnd->setItemImage(IDC_TRIG_ACTIVE_LOW, Picture(kPicTrigIconLow));
    wnd->setItemImage(IDC_TRIG_POSITIVE, Picture(kPicTrigIconPositive));
    wnd->setItemImage(IDC_TRIG_NEGATIVE, Picture(kPicTrigIconNegative));
    ConnectControls();
    RefreshPage();
}

void CDialogTriggerSetup::ConnectControls() {
    ui::Page* wnd = Window();
    for (int id : kComposingControls)
        wnd->onNotify(id, ui::Notify::Clicked, [this] { ComposeTriggerMode(); });
    wnd->onNotify(IDC_TRIG_MODE, ui::Notify::TextChanged, [this] { OnTriggerModeEdited(); });
    wnd->onNotify(IDC_TRIG_AXIS, ui::Notify::SelEndOk, [this] { OnAxisSelected(); });
    // The id is captured by value, since the loop variable is gone by the time of a click.
    for (int id : kOptionRadios)
        wnd->onNotify(id, ui::Notify::Clicked, [this, id] { OnOutputOptionClicked(id); });
    wnd->onNotify(IDC_TRIG_SECOND_OWN, ui::Notify::Clicked, [this] {
        ReadPreciseOption();
        UpdatePreciseOptions(1);
    });
    wnd->onNotify(IDC_TRIG_PIN_SECOND, ui::Notify::Clicked,
                  [this] { UpdatePreciseOptions(Window()->isChecked(IDC_TRIG_PIN_SECOND) ? 1 : 0); });
    wnd->onNotify(IDC_TRIG_ON, ui::Notify::Clicked, [this] { OnTriggerOn(); });
    wnd->onNotify(IDC_TRIG_FORCE, ui::Notify::Clicked, [this] { OnForceTrigger(); });
    wnd->onNotify(IDC_TRIG_COUNTER_READ, ui::Notify::Clicked, [this] { OnReadCounter(); });
    wnd->onNotify(IDC_TRIG_COUNTER_SET, ui::Notify::Clicked, [this] { OnSetCounter(); });
}

// ---- Mode number and buttons ---------------------------------------------------------------

void CDialogTriggerSetup::ComposeTriggerMode() {
    ui::Page* wnd = Window();
    const bool high = wnd->isChecked(IDC_TRIG_ACTIVE_HIGH);
    const bool positive = wnd->isChecked(IDC_TRIG_POSITIVE);
    const bool negative = wnd->isChecked(IDC_TRIG_NEGATIVE);
    // Stays empty when the buttons make no mode: a position trigger without a direction, or no
    // function chosen. TriggerMode then keeps its last number.
    std::optional<int> mode;
    if (wnd->isChecked(IDC_TRIG_POSITION_REACHED)) {
        mode = high ? 104 : 105;
    } else if (wnd->isChecked(IDC_TRIG_FORCED)) {
        mode = high ? 102 : 103;
    } else if (wnd->isChecked(IDC_TRIG_PERIODIC)) {
        mode = high ? 100 : 101;
    } else {
        const bool start = wnd->isChecked(IDC_TRIG_START_POSITION);
        const bool half = wnd->isChecked(IDC_TRIG_HALF_DISTANCE);
        if ((start || half) && (positive || negative)) {
            const int directions = positive && negative ? 1 : (positive ? 0 : 2);
            // Adds up the three choices: half distance, active low and negative only give 6 + 3 +
            // 2 = 11; start position, active high and both directions give 0 + 0 + 1 = 1.
            // OnTriggerModeEdited takes the sum apart again.
            mode = (start ? 0 : 6) + (high ? 0 : 3) + directions;
        }
    }
    if (mode) {
        g_CtrlParams.TriggerMode = *mode;
        // Setting the text runs OnTriggerModeEdited at once, which sets the buttons anew.
        wnd->setItemText(IDC_TRIG_MODE, std::to_string(*mode));
        ShowTriggerModePicture(0);
    } else {
        // The image still holds the previous, perhaps valid, number here, so the argument forces
        // the unknown-mode text instead of that mode's picture.
        ShowTriggerModePicture(1);
    }
    // The directions matter to position triggers only. The test for an empty mode is needed on the
    // way back from such a function: at mode 100 both boxes are clear, so a click on the start
    // position composes nothing and TriggerMode stays 100. Without that test the boxes would stay
    // grey and no direction could be ticked.
    const bool directions = g_CtrlParams.TriggerMode < 100 || !mode;
    wnd->enableItem(IDC_TRIG_POSITIVE, directions);
    wnd->enableItem(IDC_TRIG_NEGATIVE, directions);
}

void CDialogTriggerSetup::OnTriggerModeEdited() {
    ui::Page* wnd = Window();
    // Text on its way to a number (an empty field, a lone sign) changes no mode.
    if (!WindowNumber(*wnd, IDC_TRIG_MODE)) return;
    const int mode = ParseFieldInteger(*wnd, IDC_TRIG_MODE, kMaxFieldChars);
    g_CtrlParams.TriggerMode = mode;
    // Everything is cleared before the number is decoded, so a number that is no known mode leaves
    // no function, polarity or direction ticked.
    for (int id : kFunctionRadios) wnd->check(id, false);
    for (int id : {IDC_TRIG_POSITION_LIST, IDC_TRIG_ACTIVE_HIGH, IDC_TRIG_ACTIVE_LOW}) wnd->check(id, false);
    CheckOutputOption();
    wnd->check(IDC_TRIG_POSITIVE, false);
    wnd->check(IDC_TRIG_NEGATIVE, false);
    if (mode >= 0 && mode <= 11) {
        // Reverses the sum in ComposeTriggerMode. Mode 10: 10 % 6 is 4, so active low; 10 % 3 is
        // 1, so both directions; not below 6, so half distance.
        wnd->check((mode % 6) < 3 ? IDC_TRIG_ACTIVE_HIGH : IDC_TRIG_ACTIVE_LOW);
        const int directions = mode % 3;
        wnd->check(IDC_TRIG_POSITIVE, directions != 2);
        wnd->check(IDC_TRIG_NEGATIVE, directions != 0);
        wnd->check(mode < 6 ? IDC_TRIG_START_POSITION : IDC_TRIG_HALF_DISTANCE);
    } else if (mode >= 100 && mode <= 105) {
        wnd->check(mode % 2 == 0 ? IDC_TRIG_ACTIVE_HIGH : IDC_TRIG_ACTIVE_LOW);
        constexpr int function[] = {IDC_TRIG_PERIODIC, IDC_TRIG_FORCED, IDC_TRIG_POSITION_REACHED};
        // The modes from 100 come in pairs of high and low, one pair per function: 105 gives index
        // 2, position reached, and is odd, so active low.
        wnd->check(function[(mode - 100) / 2]);
    }
    // Forcing by command is offered for the two forced modes alone, and only with a newer family
    // and firmware from 1.263. It is set before ShowTriggerModePicture, which may take it away
    // again but does not grant it.
    wnd->enableItem(IDC_TRIG_FORCE,
                    (mode == 102 || mode == 103) && !OlderFamily() && g_FirmwareVersion >= 1.263);
    ShowTriggerModePicture(0);
}

// A nonzero argument asks for the unknown-mode display regardless of the number in the image; zero
// leaves the decision to TriggerModePicture. Either way the text and the pictures, which share one
// area, are switched against each other, and the encoder box is brought up to date at the end.
void CDialogTriggerSetup::ShowTriggerModePicture(int notRecognised) {
    ui::Page* wnd = Window();
    const int mode = g_CtrlParams.TriggerMode;
    m_nModePicture = TriggerModePicture(mode);
    m_nPolarityPicture = TriggerPolarityPicture(mode);
    if (m_nModePicture == 0) notRecognised = 1;
    if (notRecognised != 0) {
        m_nModePicture = 0;
        m_nPolarityPicture = 0;
        wnd->enableItem(IDC_TRIG_FORCE, false);
        wnd->setItemText(IDC_TRIG_MODE_INFO, g_TextTrigger[kTextUnknownMode]);
    }
    wnd->showItem(IDC_TRIG_MODE_INFO, notRecognised != 0);
    const std::pair<int, int> pictures[] = {{IDC_TRIG_MODE_PICTURE, m_nModePicture},
                                            {IDC_TRIG_POLARITY_PICTURE, m_nPolarityPicture}};
    for (const auto& [id, picture] : pictures) {
        wnd->setItemImage(id, picture != 0 ? Picture(picture) : QPixmap());
        wnd->showItem(id, picture != 0);
    }
    UpdateParameterLabels();
}

// Which parameters apply to the function decides whether the encoder may measure the
// distance. The fields stay live for every function, and so do their captions, which grey
// only with their fields.
void CDialogTriggerSetup::UpdateParameterLabels() {
    ui::Page* wnd = Window();
    const bool distance = !wnd->isChecked(IDC_TRIG_PERIODIC) && !wnd->isChecked(IDC_TRIG_FORCED) &&
                          !wnd->isChecked(IDC_TRIG_POSITION_REACHED);
    // The fourth axis, item 3, is excluded from measuring by the encoder.
    const bool encoder =
        distance && g_FirmwareVersion >= 1.534 && !OlderFamily() && wnd->curSel(IDC_TRIG_AXIS) < 3;
    // A box that is already ticked stays usable even where the encoder does not apply, so that the
    // user can still clear it. Once cleared, it greys the next time this runs.
    wnd->enableItem(IDC_TRIG_ENCODER, wnd->isChecked(IDC_TRIG_ENCODER) || encoder);
}

// ---- Output options ------------------------------------------------------------------------

void CDialogTriggerSetup::UpdatePreciseOptions(int enable) {
    ui::Page* wnd = Window();
    // The argument is a request only: the options also need the second pin ticked, firmware from
    // 1.534 and a type outside the mask.
    bool e = enable != 0 && wnd->isChecked(IDC_TRIG_PIN_SECOND);
    if (g_FirmwareVersion < 1.534 || TypeHas(0x2012D9)) e = false;
    wnd->enableItem(IDC_TRIG_SECOND_1_1, e);
    // A separate delay and width exist only under the 1:1 option, and need a narrower set of types
    // and a later firmware than the option itself.
    const bool s = e && TypeHas(0xD24) && g_FirmwareVersion > 1.5779 && wnd->isChecked(IDC_TRIG_SECOND_1_1);
    for (int id : {IDC_TRIG_SECOND_DELAY, IDC_TRIG_SECOND_WIDTH, IDC_TRIG_SECOND_OWN}) wnd->enableItem(id, s);
    const bool w = s && wnd->isChecked(IDC_TRIG_SECOND_OWN);
    // Narrows the loop above: the delay and width fields end up live only when their own checkbox
    // is ticked too, while that checkbox stays live so it can be ticked. The two loops must keep
    // this order.
    for (int id : {IDC_TRIG_SECOND_DELAY_UNIT, IDC_TRIG_SECOND_WIDTH_UNIT, IDC_TRIG_SECOND_DELAY,
                   IDC_TRIG_SECOND_WIDTH})
        wnd->enableItem(id, w);
    wnd->setItemText(IDC_TRIG_SECOND_DELAY, std::to_string(g_CtrlParams.TriggerSecondDelay));
    wnd->setItemText(IDC_TRIG_SECOND_WIDTH, std::to_string(g_CtrlParams.TriggerSecondWidth));
    const bool p = e && TypeHas(0xD26) && g_FirmwareVersion >= 1.568;
    for (int radio : {IDC_TRIG_PRECISE_WIDTH, IDC_TRIG_PRECISE_FREQ, IDC_TRIG_PRECISE_DELAY})
        wnd->enableItem(radio, p);
}

// Replaces bits 2 and 3 of TriggerOutput and leaves the others, among them the two pin bits, as
// they are. The 1:1 radio needs no branch, since it is the value 0: pins 0x3 with precise delay
// give 0xB, with 1:1 they give 0x3.
void CDialogTriggerSetup::ReadPreciseOption() {
    const ui::Page* wnd = Window();
    int& output = g_CtrlParams.TriggerOutput;
    output &= ~0xC;
    if (wnd->isChecked(IDC_TRIG_PRECISE_WIDTH)) {
        output |= 0x4;
    } else if (wnd->isChecked(IDC_TRIG_PRECISE_DELAY)) {
        output |= 0x8;
    } else if (wnd->isChecked(IDC_TRIG_PRECISE_FREQ)) {
        output |= 0xC;
    }
}

// The reverse of ReadPreciseOption: 0xB masked with 0xC is 8, shifted down 2, which ticks the
// third radio, precise delay. Exactly one radio is ticked for any value.
void CDialogTriggerSetup::CheckOutputOption() {
    ui::Page* wnd = Window();
    const int option = (g_CtrlParams.TriggerOutput & 0xC) >> 2;
    for (int k = 0; k < 4; ++k) wnd->check(kOptionRadios[k], k == option);
}

// The radios are settled first because both calls that follow read them: one to write the option
// bits, the other to decide whether the separate delay and width are available.
void CDialogTriggerSetup::OnOutputOptionClicked(int id) {
    for (int radio : kOptionRadios) Window()->check(radio, radio == id);
    ReadPreciseOption();
    UpdatePreciseOptions(1);
}

// ---- Refresh and store ---------------------------------------------------------------------

void CDialogTriggerSetup::RefreshPage() {
    // The window may not exist yet when a refresh is asked for; the image keeps the values, and
    // OnInitDialog refreshes once the controls are there.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const ControllerParams& c = g_CtrlParams;
    const std::pair<int, int> captions[] = {{IDC_TRIG_INFO_GROUP, kTextModeInfo},
                                            {IDC_TRIG_POLARITY_CAPTION, kTextPolarity},
                                            {IDC_TRIG_DIRECTIONS_CAPTION, kTextDirections},
                                            {IDC_TRIG_FUNCTION_GROUP, kTextFunction},
                                            {IDC_TRIG_MODE_CAPTION, kTextMode}};
    for (const auto& [id, text] : captions) wnd->setItemText(id, g_TextTrigger[text]);
    // Setting the number runs OnTriggerModeEdited, which spreads it over the buttons.
    wnd->setItemText(IDC_TRIG_MODE, std::to_string(c.TriggerMode));
    for (int k = 0; k < 5; ++k) wnd->setItemText(kFunctionRadios[k], g_TextTrigger[kTextFirstFunction + k]);
    wnd->enableItem(IDC_TRIG_POSITION_REACHED, g_FirmwareVersion >= 1.515);
    wnd->setItemText(IDC_TRIG_OUTPUT_GROUP, g_TextTrigger[kTextOutput]);
    for (int k = 0; k < 4; ++k) wnd->setItemText(kOptionRadios[k], g_TextTrigger[kTextFirstOption + k]);
    wnd->setItemText(IDC_TRIG_ENCODER_CAPTION, g_TextTrigger[kTextEncoder]);
    UpdatePreciseOptions(g_FirmwareVersion >= 1.534 && !OlderFamily() ? 1 : 0);
    const bool pins = g_FirmwareVersion >= 1.519 && !OlderFamily();
    wnd->enableItem(IDC_TRIG_OUTPUT_GROUP, pins);
    wnd->enableItem(IDC_TRIG_PIN_STANDARD, pins);
    wnd->enableItem(IDC_TRIG_PIN_SECOND, pins && !TypeHas(0x1218));
    // Bits 0 and 1 of TriggerOutput are the two output pins; the option sits in the two bits above
    // them.
    wnd->check(IDC_TRIG_PIN_STANDARD, (c.TriggerOutput & 0x1) != 0);
    wnd->check(IDC_TRIG_PIN_SECOND, (c.TriggerOutput & 0x2) != 0);
    // Needed again although it ran a few lines earlier: UpdatePreciseOptions reads the second
    // pin's box, which has only now been set from the image.
    UpdatePreciseOptions(wnd->isChecked(IDC_TRIG_PIN_SECOND) ? 1 : 0);
    CheckOutputOption();

    wnd->setItemText(IDC_TRIG_PARAMETER_GROUP, g_TextTrigger[kTextParameter]);
    wnd->setItemText(IDC_TRIG_AXIS_CAPTION, g_TextTrigger[kTextReferenceAxis]);
    // Emptied first, because the page is refreshed many times and the four axes would otherwise be
    // added again on each run.
    wnd->resetContent(IDC_TRIG_AXIS);
    for (int k = 0; k < 4; ++k) wnd->addString(IDC_TRIG_AXIS, g_TextTrigger[kTextAxisX + k]);
    wnd->check(IDC_TRIG_ENCODER, c.TriggerEncoder != 0);
    wnd->setCurSel(IDC_TRIG_AXIS, c.TriggerAxis >= 1 && c.TriggerAxis <= 4 ? c.TriggerAxis - 1 : -1);
    FitComboDropWidth(*wnd, IDC_TRIG_AXIS);

    wnd->setItemText(IDC_TRIG_DISTANCE_CAPTION, g_TextTrigger[kTextDistance]);
    ShowDistanceUnit();
    const std::string distance = TriggerDistanceText(c.TriggerDistance, UnitDecimals(ReferenceDimension()));
    // A text that is already right is left alone, so a refresh causes no needless change in the
    // field.
    if (wnd->itemText(IDC_TRIG_DISTANCE) != distance) wnd->setItemText(IDC_TRIG_DISTANCE, distance);
    wnd->setItemText(IDC_TRIG_WIDTH_CAPTION, g_TextTrigger[kTextWidth]);
    wnd->setItemText(IDC_TRIG_WIDTH, std::to_string(c.TriggerSignal));
    wnd->check(IDC_TRIG_SECOND_OWN, c.UseTriggerSecondWidthDelay != 0);
    wnd->setItemText(IDC_TRIG_SECOND_DELAY, std::to_string(c.TriggerSecondDelay));
    wnd->setItemText(IDC_TRIG_SECOND_WIDTH, std::to_string(c.TriggerSecondWidth));
    wnd->setItemText(IDC_TRIG_FREQ_CAPTION, g_TextTrigger[kTextFrequency]);
    ShowThreeDecimals(*wnd, IDC_TRIG_FREQ, c.TriggerFreq);

    const bool compensation = !OlderFamily() && g_FirmwareVersion > 1.5671;
    wnd->enableItem(IDC_TRIG_COMP, compensation);
    wnd->setItemText(IDC_TRIG_COMP_CAPTION, g_TextTrigger[kTextCompensation]);
    wnd->setItemText(IDC_TRIG_COMP, std::to_string(c.TriggerComp));

    if (!TypeHas(0x2012D9) && g_FirmwareVersion >= 1.568) {
        for (int id : {IDC_TRIG_B_WIDTH, IDC_TRIG_B_DELAY, IDC_TRIG_B_FREQ}) wnd->enableItem(id, true);
    }
    wnd->setItemText(IDC_TRIG_B_WIDTH_CAPTION, g_TextTrigger[kTextBWidth]);
    wnd->setItemText(IDC_TRIG_B_DELAY_CAPTION, g_TextTrigger[kTextBDelay]);
    wnd->setItemText(IDC_TRIG_B_FREQ_CAPTION, g_TextTrigger[kTextBFrequency]);
    ShowThreeDecimals(*wnd, IDC_TRIG_B_WIDTH, c.TriggerBWidth);
    ShowThreeDecimals(*wnd, IDC_TRIG_B_DELAY, c.TriggerBDelay);
    ShowThreeDecimals(*wnd, IDC_TRIG_B_FREQ, c.TriggerBFrequ);

    // The main dialog's buttons are shared by the pages, so their texts are set only while this
    // page is the current one. The three button ids must be consecutive, as must their texts.
    if (g_CurrentPage == this) {
        for (int i = 0; i < 3; ++i) m_pMainDlg->setItemText(IDC_READ + i, g_TextTrigger[kTextRead + i]);
        m_pMainDlg->setItemText(IDC_DEFAULTS, "---");
    }
    wnd->setItemText(IDC_TRIG_ENABLE_GROUP, g_TextTrigger[kTextEnable]);
    wnd->setItemText(IDC_TRIG_ON, g_TextTrigger[kTextTriggerOn]);
    wnd->check(IDC_TRIG_ON, c.Trigger != 0);
    wnd->setItemText(IDC_TRIG_FORCE, g_TextTrigger[kTextForce]);
    wnd->setItemText(IDC_TRIG_COUNTER_GROUP, g_TextTrigger[kTextCounter]);
    wnd->setItemText(IDC_TRIG_COUNTER, std::to_string(g_TriggerCount));
    // Comes last, when the buttons and the axis list are filled, since it sets the pictures, the
    // direction boxes and the encoder box from them. A known mode comes back unchanged: 10 was
    // spread as half distance, low and both, which adds up to 6 + 3 + 1. An unknown one stays in
    // the image and shows the info text.
    ComposeTriggerMode();
}

void CDialogTriggerSetup::ShowDistanceUnit() {
    Window()->setItemText(IDC_TRIG_DISTANCE_UNIT, UnitName(ReferenceDimension()));
}

void CDialogTriggerSetup::StorePage() {
    // With the trigger output capability at 0, or without a window, the image keeps what it has.
    if (g_CapTriggerOutput == 0 || !WindowExists()) return;
    const ui::Page* wnd = Window();
    ControllerParams& c = g_CtrlParams;
    // A field that holds no number keeps the image's value.
    StoreWindowTruncated(*wnd, IDC_TRIG_MODE, c.TriggerMode);
    c.TriggerEncoder = wnd->isChecked(IDC_TRIG_ENCODER) ? 1 : 0;
    c.TriggerAxis = AxisOfItem(wnd->curSel(IDC_TRIG_AXIS));
    StoreWindowNumber(*wnd, IDC_TRIG_DISTANCE, c.TriggerDistance);
    StoreWindowTruncated(*wnd, IDC_TRIG_WIDTH, c.TriggerSignal);
    c.UseTriggerSecondWidthDelay = wnd->isChecked(IDC_TRIG_SECOND_OWN) ? 1 : 0;
    StoreWindowTruncated(*wnd, IDC_TRIG_SECOND_DELAY, c.TriggerSecondDelay);
    StoreWindowTruncated(*wnd, IDC_TRIG_SECOND_WIDTH, c.TriggerSecondWidth);
    StoreWindowNumber(*wnd, IDC_TRIG_FREQ, c.TriggerFreq);
    StoreWindowTruncated(*wnd, IDC_TRIG_COMP, c.TriggerComp);
    // Only the two pin bits are replaced here, and ReadPreciseOption then replaces the two option
    // bits. From 0xE with just the standard pin ticked this gives 0xD; if precise frequency is
    // still chosen, the next call leaves it at 0xD.
    c.TriggerOutput = (c.TriggerOutput & ~0x3) | (wnd->isChecked(IDC_TRIG_PIN_STANDARD) ? 0x1 : 0) |
                      (wnd->isChecked(IDC_TRIG_PIN_SECOND) ? 0x2 : 0);
    ReadPreciseOption();
    StoreWindowNumber(*wnd, IDC_TRIG_B_DELAY, c.TriggerBDelay);
    StoreWindowNumber(*wnd, IDC_TRIG_B_WIDTH, c.TriggerBWidth);
    StoreWindowNumber(*wnd, IDC_TRIG_B_FREQ, c.TriggerBFrequ);
    StoreWindowTruncated(*wnd, IDC_TRIG_COUNTER, g_TriggerCount);
    c.Trigger = wnd->isChecked(IDC_TRIG_ON) ? 1 : 0;
}

std::vector<int> CDialogTriggerSetup::NumberFields() const {
    std::vector<int> ids(std::begin(kIntegerFields), std::end(kIntegerFields));
    ids.insert(ids.end(), std::begin(kDecimalFields), std::end(kDecimalFields));
    return ids;
}

// ---- Actions -------------------------------------------------------------------------------

void CDialogTriggerSetup::OnTriggerOn() {
    ControllerParams& c = g_CtrlParams;
    UnitSend units;
    // Only switching on depends on the distance, so switching off is not held up by the unit
    // check. When the change is refused, the box returns to the state in the image, which
    // StorePage has not yet touched.
    if (!NumberFieldsReady() || (Window()->isChecked(IDC_TRIG_ON) && !DistanceUnitWritten(units))) {
        Window()->check(IDC_TRIG_ON, c.Trigger != 0);
        return;
    }
    StorePage();
    // StorePage has just put the box's state into c.Trigger. Switching on sends the full set of
    // parameters, so that the output does not start with older ones; switching off sends the
    // switch alone.
    if (c.Trigger != 0) {
        g_DialogLoadSave.SendTriggerParameters(0, nullptr);
    } else {
        g_DialogLoadSave.SendTrigger();
    }
    int state = 0;
    // The controller is asked for its state instead of relying on the send results. The driver is
    // tested first, before the pointer is used.
    const bool read = DriverReady() && g_Driver->TVQ_GetTrigger(&state) == 0;
    if (read && state == c.Trigger) return;
    ui::Page* wnd = Window();
    // The controller reports something other than what was asked for, so its state wins in both
    // the image and the box. If the state could not be read, both keep the requested one; the
    // error word is shown in either case.
    if (read) {
        c.Trigger = state;
        wnd->check(IDC_TRIG_ON, state != 0);
    }
    ui::showResultWord(*wnd, IDC_TRIG_ON, g_TextResult[1], kErrorFlashMs);
}

// The button is disabled for the duration, so a second click cannot start another command in
// between. The counter is read afterwards to let the user see whether the trigger was counted.
void CDialogTriggerSetup::OnForceTrigger() {
    ui::Page* wnd = Window();
    wnd->enableItem(IDC_TRIG_FORCE, false);
    SendCommand("trigger\r", 150);
    g_DialogLoadSave.ReadTrigCount();
    wnd->setItemText(IDC_TRIG_COUNTER, std::to_string(g_TriggerCount));
    wnd->enableItem(IDC_TRIG_FORCE, true);
}

void CDialogTriggerSetup::OnReadCounter() {
    g_DialogLoadSave.ReadTrigCount();
    Window()->setItemText(IDC_TRIG_COUNTER, std::to_string(g_TriggerCount));
}

void CDialogTriggerSetup::OnSetCounter() {
    // An empty or unfinished entry sends nothing and leaves the known count alone.
    if (!FieldsHoldNumbers(*Window(), {IDC_TRIG_COUNTER})) return;
    g_TriggerCount = ParseFieldInteger(*Window(), IDC_TRIG_COUNTER, kMaxCounterChars);
    g_DialogLoadSave.SendTrigCount();
}

void CDialogTriggerSetup::OnAxisSelected() {
    // The image takes the axis at once, without waiting for StorePage, because the unit name and
    // DistanceUnitWritten both go by it. The number in the distance field is not converted: the
    // same figure now counts in the new axis's unit.
    g_CtrlParams.TriggerAxis = AxisOfItem(Window()->curSel(IDC_TRIG_AXIS));
    ShowDistanceUnit();
    UpdateParameterLabels();
}

// The unit check comes first, and a refusal skips the read. The page is refreshed even after a
// failure, so the window shows the image again and entries not yet stored are replaced.
void CDialogTriggerSetup::OnPageRead() {
    m_pMainDlg->enableItem(IDC_READ, false);
    UnitSend units;
    const bool ok = DistanceUnitWritten(units) && g_DialogLoadSave.ReadTriggerParameters() != 0;
    FlashGroupResult(*m_pMainDlg, IDC_READ, ok);
    RefreshPage();
}

void CDialogTriggerSetup::OnPageSend() {
    // Tested before the button is disabled: this early return does not pass through
    // FlashGroupResult, which would enable it again.
    if (!NumberFieldsReady(IDC_SEND)) return;
    m_pMainDlg->enableItem(IDC_SEND, false);
    // Must precede the unit check, which goes by the axis in the image, and the send.
    StorePage();
    UnitSend units;
    const bool ok = DistanceUnitWritten(units) && g_DialogLoadSave.SendTriggerParameters(0, nullptr) != 0;
    FlashGroupResult(*m_pMainDlg, IDC_SEND, ok);
}

// Takes the same path as OnPageSend, with the same order of checks, but passes 1 instead of 0 as
// the first argument of SendTriggerParameters.
void CDialogTriggerSetup::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    m_pMainDlg->enableItem(IDC_STORE, false);
    StorePage();
    UnitSend units;
    const bool ok = DistanceUnitWritten(units) && g_DialogLoadSave.SendTriggerParameters(1, nullptr) != 0;
    FlashGroupResult(*m_pMainDlg, IDC_STORE, ok);
}

void CDialogTriggerSetup::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
    Window()->setItemFocus(IDC_TRIG_MODE);
}

// Leaving the page keeps the entries in the image without sending them; OnPageShown refreshes from
// the image, so they reappear on return.
void CDialogTriggerSetup::OnPageHidden() {
    StorePage();
}
