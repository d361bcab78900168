/*
 * Lays out the Multi I/O card page and describes it to IoCardPage, which does the showing, storing
 * and sending. The id arrays are indexed by channel, and the same index is the bit number in the
 * card's masks, so their order matters.
 */
#include "pages/io/io2_card_page.h"

#include <vector>

CDialogIo2CardSetup g_DialogIo2CardSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr int kInputsFrame = -1;
constexpr int kPullHeading = -2;
constexpr int kPresetFrame = -3;

constexpr int kRowHeight = 12;

std::vector<ui::Control> MakeControls() {
    std::vector<ui::Control> table = {
        {kInputsFrame, ControlKind::GroupBox, "Inputs", {4, 2, 348, 176}, 0},
        {kPullHeading, ControlKind::Static, "Pull Up/Pull Down:", {150, 14, 90, 8}, 0},
    };
    for (int k = 0; k < 12; ++k) {
        const int y = 26 + k * kRowHeight;
        table.push_back({kIoCard2Labels[k], ControlKind::Static, "", {12, y + 1, 130, 8}, 0});
        // The group style starts a new radio pair in each row; without it the 24 buttons would
        // exclude one another.
        table.push_back({kIoCard2PullUp[k], ControlKind::Radio, "PU", {150, y, 30, 10}, st::Group});
        table.push_back({kIoCard2PullDown[k], ControlKind::Radio, "PD", {184, y, 30, 10}, 0});
        table.push_back({kIoCard2Invert[k], ControlKind::CheckBox, "INVERT", {230, y, 60, 10}, 0});
    }
    table.push_back({kPresetFrame, ControlKind::GroupBox, "Output Preset to HIGH:", {4, 182, 348, 62}, 0});
    // Four presets to a column: number 5 gets x 12 + 172 = 184 and y 194 + 11 = 205.
    for (int k = 0; k < 8; ++k)
        table.push_back({kIoCard2Presets[k],
                         ControlKind::CheckBox,
                         "",
                         {12 + (k / 4) * 172, 194 + (k % 4) * 11, 160, 10},
                         0});
    table.push_back({IDC_IOCARD_EDIT_LABELS, ControlKind::Button, "Edit Labels", {4, 250, 70, 14}, 0});
    return table;
}

// Card 1 selects the Ein and Eout label tables. The last list is empty, as this page has no block
// pictures.
constexpr IoCardLayout kLayout{
    1, kIoCard2PullUp, kIoCard2PullDown, kIoCard2Invert, kIoCard2Presets, kIoCard2Labels, {}};

}  // namespace

CDialogIo2CardSetup::CDialogIo2CardSetup() : IoCardPage(307, kLayout) {}

void CDialogIo2CardSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 268);
    const std::vector<ui::Control> table = MakeControls();
    wnd->createControls(table);
    ConnectControls();
}

// Greys the input names and the preset boxes; the pull and inversion controls stay usable.
bool CDialogIo2CardSetup::LabelsEnabled() const {
    return !IoLoaderLocked();
}
