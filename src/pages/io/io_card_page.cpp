/*
 * Builds the setup page of the I/O-1 port from a computed control table and hands its control ids
 * to the shared card page through kLayout. OnInitDialog creates the controls first and connects
 * them afterwards, while masks, transfers and captions are left to IoCardPage. LabelsEnabled
 * answers the base class's question whether the label boxes can be used.
 */
#include "pages/io/io_card_page.h"

#include <array>
#include <cstdio>
#include <vector>

#include "link/controller_identity.h"

CDialogIoCardSetup g_DialogIoCardSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr int kBlocksFrame = -1;
constexpr int kBlockFrame0 = -2;  // to -7
constexpr int kPresetFrame = -8;

constexpr int kBlockWidth = 164;
constexpr int kBlockHeight = 68;

// MakeControls puts pointers into this text in its table, so the text has static storage and
// outlives that table. Block 5, for example, is titled "[20 - 23]".
struct BlockTitles {
    std::array<std::array<char, 12>, 6> text{};
    BlockTitles() {
        for (int k = 0; k < 6; ++k)
            std::snprintf(text[k].data(), text[k].size(), "[%02d - %02d]", 4 * k, 4 * k + 3);
    }
};
const BlockTitles kBlockTitles;

std::vector<ui::Control> MakeControls() {
    std::vector<ui::Control> table = {
        {kBlocksFrame, ControlKind::GroupBox, "Pull Up/Pull Down Blocks:", {4, 2, 348, 226}, 0},
    };
    for (int k = 0; k < 6; ++k) {
        // Two columns of three blocks: block 4 lands at x = 10 + 172 = 182 and y = 14 + 70 = 84.
        const int x = 10 + (k / 3) * 172;
        const int y = 14 + (k % 3) * (kBlockHeight + 2);
        table.push_back({kBlockFrame0 - k,
                         ControlKind::GroupBox,
                         kBlockTitles.text[k].data(),
                         {x, y, kBlockWidth, kBlockHeight},
                         0});
        table.push_back({kIoCard1PullUp[k], ControlKind::Radio, "PU", {x + 8, y + 12, 28, 10}, st::Group});
        table.push_back({kIoCard1PullDown[k], ControlKind::Radio, "PD", {x + 40, y + 12, 28, 10}, 0});
        table.push_back({kIoCard1Pictures[k], ControlKind::Bitmap, "", {x + 140, y + 8, 16, 16}, 0});
        for (int i = 0; i < 4; ++i)
            table.push_back(
                {kIoCard1Invert[4 * k + i], ControlKind::CheckBox, "", {x + 8, y + 26 + i * 10, 150, 10}, 0});
    }
    table.push_back({kPresetFrame, ControlKind::GroupBox, "Output Preset to HIGH:", {4, 232, 348, 62}, 0});
    for (int k = 0; k < 8; ++k)
        table.push_back({kIoCard1Presets[k],
                         ControlKind::CheckBox,
                         "",
                         {12 + (k / 4) * 172, 244 + (k % 4) * 11, 160, 10},
                         0});
    table.push_back({IDC_IOCARD_EDIT_LABELS, ControlKind::Button, "Edit Labels", {4, 300, 70, 14}, 0});
    return table;
}

// kIoCard1Invert appears twice because the inversion boxes also carry the input labels as their
// captions.
constexpr IoCardLayout kLayout{
    0, kIoCard1PullUp, kIoCard1PullDown, kIoCard1Invert, kIoCard1Presets, kIoCard1Invert, kIoCard1Pictures};

}  // namespace

CDialogIoCardSetup::CDialogIoCardSetup() : IoCardPage(290, kLayout) {}

void CDialogIoCardSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 318);
    const std::vector<ui::Control> table = MakeControls();
    wnd->createControls(table);
    ConnectControls();
}

bool CDialogIoCardSetup::LabelsEnabled() const {
    // Without the card there is nothing to label; the two types are matched as whole values, not
    // as bits.
    if (g_CapIoCard1 == 0 || g_ControllerType == 0x20 || g_ControllerType == 0x800) return false;
    return !IoLoaderLocked();
}
