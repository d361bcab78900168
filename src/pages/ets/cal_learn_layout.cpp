/*
 * Builds the window's control table once and hands out a read-only view of it. The first call of
 * the accessor runs the builder, which appends the rows group by group to one vector: axis
 * columns, tasks, store targets, command buttons, then the results. Captions put together at run
 * time go into a store of strings that outlives the table, because the rows get a view of their
 * text. Field ids come from the header's tables, so the code that fills or hides a result finds it
 * by axis and direction.
 */
#include "pages/ets/cal_learn_layout.h"

#include <deque>
#include <string>
#include <vector>

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr unsigned kPush = st::PushLike;
constexpr int kResultsX = 184;
constexpr int kBlockHeight = 38;

// Texts of the generated rows, kept alive for the table.
std::deque<std::string>& Texts() {
    // A deque, because adding at its end leaves the strings already there in place. In a growing
    // vector they would move, and the views handed out earlier would dangle.
    static std::deque<std::string> texts;
    return texts;
}

// Stores the text first and then returns a view of the stored copy; a view of the parameter would
// die with the call.
std::string_view Keep(std::string text) {
    Texts().push_back(std::move(text));
    return Texts().back();
}

// Columns stand 40 units apart and take three box ids per axis in the order default, 0, 1. Z (axis
// 2) gets x = 94, label 1834 and boxes 2213 to 2215; SelectionMask relies on the same spacing.
void AddAxisColumn(std::vector<ui::Control>& t, int axis) {
    const int x = 14 + axis * 40;
    const char letter = "XYZA"[axis];
    t.push_back(
        {1832 + axis, ControlKind::Static, Keep(std::string(1, letter)), {x, 16, 36, 9}, st::AlignCenter});
    t.push_back({2207 + 3 * axis, ControlKind::CheckBox, "default", {x, 27, 36, 13}, kPush});
    t.push_back({2208 + 3 * axis, ControlKind::CheckBox, "0", {x, 42, 36, 13}, kPush});
    t.push_back({2209 + 3 * axis, ControlKind::CheckBox, "1", {x, 57, 36, 13}, kPush});
}

// Both id arrays run encoder 0, encoder 1, motor 0, motor 1, hence the index row * 2 + d. The
// motor field of Y for direction 1 is lrn[3] = 2183, at x = 188 + 12 + 92 = 292 and y = 54 + 10 +
// 13 = 77.
void AddResultBlock(std::vector<ui::Control>& t, int axis, const int lrn[4], const int scat[4],
                    const int heads[2], const int labels[2], const int labels2[2]) {
    const int top = 16 + axis * kBlockHeight;
    const int x = kResultsX + 4;
    const char letter = "XYZA"[axis];
    t.push_back({heads[0],
                 ControlKind::Static,
                 Keep(std::string(1, letter) + "(0)"),
                 {x + 12, top, 88, 9},
                 st::AlignCenter});
    t.push_back({heads[1],
                 ControlKind::Static,
                 Keep(std::string(1, letter) + "(1)"),
                 {x + 104, top, 88, 9},
                 st::AlignCenter});
    for (int row = 0; row < 2; ++row) {
        const int y = top + 10 + row * 13;
        const char* kind = row == 0 ? "E" : "M";
        t.push_back({labels[row], ControlKind::Static, kind, {x, y + 2, 10, 9}, 0});
        for (int d = 0; d < 2; ++d) {
            const std::string suffix = std::string(1, letter) + std::to_string(d) + " (" + kind + ")";
            t.push_back({lrn[row * 2 + d],
                         ControlKind::Edit,
                         Keep("LRN " + suffix),
                         {x + 12 + d * 92, y, 44, 12},
                         st::ReadOnly | st::AlignRight});
            t.push_back({scat[row * 2 + d],
                         ControlKind::Edit,
                         Keep("SCAT " + suffix),
                         {x + 58 + d * 92, y, 42, 12},
                         st::ReadOnly | st::AlignRight});
        }
        t.push_back({labels2[row], ControlKind::Static, kind, {x + 198, y + 2, 10, 9}, 0});
    }
}

// The pitch rows start below the four axis blocks: y = 16 + 152 + 4 = 172 for X and 186 for Y. A
// taller block pushes them down, and the Results frame ends at 201.
void AddPitchRow(std::vector<ui::Control>& t, int axis, const int ids[5]) {
    const int y = 16 + 4 * kBlockHeight + 4 + axis * 14;
    const int x = kResultsX + 4;
    t.push_back(
        {ids[0], ControlKind::Static, axis == 0 ? "PitchComp X" : "PitchComp Y", {x, y + 2, 42, 9}, 0});
    t.push_back({ids[1], ControlKind::Edit, "", {x + 44, y, 40, 12}, st::ReadOnly | st::AlignRight});
    for (int k = 0; k < 3; ++k)
        t.push_back(
            {ids[2 + k], ControlKind::Edit, "", {x + 86 + k * 46, y, 44, 12}, st::ReadOnly | st::AlignRight});
}

std::vector<ui::Control> Build() {
    std::vector<ui::Control> t;
    t.push_back({1998, ControlKind::GroupBox, "Axis and Direction to compensate", {7, 5, 170, 74}, 0});
    for (int axis = 0; axis < 4; ++axis) AddAxisColumn(t, axis);
    // The periods of the last run stand under their tasks, where they have the whole width.
    t.push_back({2238, ControlKind::GroupBox, "Tasks to perform", {7, 82, 170, 118}, 0});
    t.push_back({2145, ControlKind::CheckBox, "Cal Learn (Encoder)", {14, 94, 150, 10}, 0});
    t.push_back({2167, ControlKind::Static, "", {24, 105, 150, 9}, 0});
    t.push_back({2146, ControlKind::CheckBox, "Cal Learn (Motor)", {14, 117, 150, 10}, 0});
    t.push_back({2166, ControlKind::Static, "", {24, 128, 150, 9}, 0});
    t.push_back({2147, ControlKind::CheckBox, "Pitch Compensation", {14, 140, 150, 10}, 0});
    t.push_back({-1, ControlKind::Static, "[of X and/or Y at default direction]", {24, 151, 150, 9}, 0});
    t.push_back({2155, ControlKind::CheckBox, "Run a Test only", {14, 163, 120, 14}, kPush});
    // Takes effect only together with the test button above it; SetTaskMasks ignores it otherwise.
    t.push_back({2165, ControlKind::CheckBox, "and Force Encref Mode 2 or 3", {14, 180, 120, 14}, kPush});
    t.push_back({2239, ControlKind::GroupBox, "Store in", {7, 203, 170, 50}, 0});
    t.push_back({2148, ControlKind::CheckBox, "MORVA", {14, 215, 50, 14}, kPush});
    t.push_back({2149, ControlKind::CheckBox, "ETS [default]", {68, 215, 102, 14}, kPush});
    for (int slot = 0; slot < 4; ++slot)
        t.push_back({2151 + slot,
                     ControlKind::CheckBox,
                     Keep("ETS " + std::to_string(slot)),
                     {14 + slot * 40, 233, 36, 14},
                     kPush});
    t.push_back({-1, ControlKind::GroupBox, "Execute", {7, 256, 170, 78}, 0});
    // A push-like check box rather than a button: its pressed state tells OnStart whether a click
    // means start or abort.
    t.push_back({1339, ControlKind::CheckBox, "< START >", {14, 268, 76, 16}, kPush});
    t.push_back({1032, ControlKind::Button, "EXIT Window", {94, 268, 76, 16}, 0});
    t.push_back({2150, ControlKind::CheckBox, "Clear Buttons", {14, 288, 76, 16}, kPush});
    t.push_back({1345, ControlKind::CheckBox, "Show MORVA Data", {94, 288, 76, 16}, kPush});
    t.push_back({1346, ControlKind::CheckBox, "Read ETS-->MORVA", {14, 308, 76, 20}, kPush});
    t.push_back(
        {1628, ControlKind::CheckBox, "Delete in\nMORVA and ETS", {94, 308, 76, 20}, kPush | st::MultiLine});
    t.push_back({-1, ControlKind::GroupBox, "Results", {kResultsX, 5, 232, 196}, 0});
    for (int axis = 0; axis < 4; ++axis) {
        // The learned fields have four consecutive ids per axis, so a base is enough. The test
        // fields don't (Z ends in 2164), which is why they are listed one by one.
        const int b = kCalLrnLrnBase[axis];
        const int lrn[4] = {b, b + 1, b + 2, b + 3};
        AddResultBlock(t, axis, lrn, kCalLrnScat[axis], kCalLrnHeads[axis], kCalLrnRowLabels[axis],
                       kCalLrnRowLabels2[axis]);
    }
    for (int axis = 0; axis < 2; ++axis) AddPitchRow(t, axis, kCalLrnPitchFields[axis]);
    t.push_back({2169, ControlKind::Static, "", {kResultsX, 206, 232, 10}, 0});
    t.push_back({2168, ControlKind::Static, "", {kResultsX, 218, 232, 10}, 0});
    t.push_back({2170, ControlKind::Static, "", {kResultsX, 230, 232, 74}, 0});
    t.push_back({2240, ControlKind::Static, "", {kResultsX, 306, 232, 10}, 0});
    return t;
}

}  // namespace

std::span<const ui::Control> CalLrnControls() {
    // Built on the first call and kept until the program ends, so the span stays valid. The
    // caption store is completed during Build and is therefore destroyed after the table.
    static const std::vector<ui::Control> table = Build();
    return table;
}
