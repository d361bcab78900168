// The fit check on a made-up page: a page whose texts fit passes, and each way a text can
// fail to fit, a control can leave the window or lie over another, or a caption can grey
// beside a live field is found and named by the control's id.
#include "layout_fit.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/page_helpers.h"
#include "platform/ui/dialog.h"

namespace {

using ui::ControlKind;

enum : int {
    kCaption = 10,
    kEdit,
    kCombo,
    kCheck,
    kButton,
    kFrame,
    kFramed,
    kWrapped,
    kTwoLines,
    kTree,
    kUnit,
    kAbove,
    kBelow,
    kBelowTwin,
    kNoted,
    kNote,
    kNotedField,
};

const ui::Control kPage[] = {
    {kCaption, ControlKind::Static, "Speed:", {8, 10, 40, 8}, 0},
    {kEdit, ControlKind::Edit, "12.5", {50, 8, 40, 12}, ui::style::AlignRight},
    {kCombo, ControlKind::ComboBox, "", {100, 8, 60, 80}, 0},
    {kCheck, ControlKind::CheckBox, "Reversed", {8, 28, 60, 10}, 0},
    {kButton, ControlKind::Button, "Send", {100, 26, 60, 14}, 0},
    {kFrame, ControlKind::GroupBox, "Limits", {4, 46, 160, 40}, 0},
    {kFramed, ControlKind::Static, "inside", {10, 60, 40, 8}, 0},
    {kWrapped, ControlKind::Static, "two words", {60, 56, 60, 16}, 0},
    {kTwoLines, ControlKind::Button, "Read from Controller", {170, 8, 60, 24}, ui::style::MultiLine},
    {kTree, ControlKind::TreeView, "", {170, 40, 60, 50}, 0},
    {kAbove, ControlKind::Static, "Offset", {8, 92, 40, 8}, 0},
    {kBelow, ControlKind::Edit, "0", {8, 102, 40, 12}, 0},
    {kUnit, ControlKind::Static, "mm/s", {51, 104, 30, 8}, 0},
    {kBelowTwin, ControlKind::Edit, "0", {8, 116, 40, 12}, ui::style::Hidden},
    {kNoted, ControlKind::Static, "Mode:", {8, 136, 30, 8}, 0},
    {kNote, ControlKind::Static, "(@ X)", {40, 136, 26, 8}, 0},
    {kNotedField, ControlKind::ComboBox, "", {68, 134, 60, 80}, 0},
};

class FitCheck : public testing::Test {
  protected:
    FitCheck() {
        page_.setSizeDlu(240, 152);
        page_.createControls(kPage);
        // A note between a caption and its field keeps them apart: the page pairs them.
        page_.captionFollows(kNoted, kNotedField);
        page_.addString(kCombo, "Linear");
        page_.addString(kCombo, "S-Curve");
        page_.setCurSel(kCombo, 0);
        auto* tree = page_.itemAs<QTreeWidget>(kTree);
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Setup"}));
        tree->topLevelItem(0)->addChild(new QTreeWidgetItem(QStringList{"Axes"}));
        tree->expandAll();
        page_.show();
    }

    std::vector<FitFinding> Findings(const FitAllowances& allowances = {}) const {
        return CheckFit(page_, page_.rect(), allowances);
    }

    // The findings about one control, one text per finding.
    std::vector<std::string> About(int id, const FitAllowances& allowances = {}) const {
        std::vector<std::string> found;
        for (const FitFinding& f : Findings(allowances)) {
            if (f.id == id) found.push_back(f.what);
        }
        return found;
    }

    static bool Mentions(const std::vector<std::string>& found, const std::string& part) {
        for (const std::string& what : found) {
            if (what.find(part) != std::string::npos) return true;
        }
        return false;
    }

    ui::Dialog page_;
};

TEST_F(FitCheck, APageWhoseTextsFitPasses) {
    for (const FitFinding& f : Findings()) ADD_FAILURE() << f.id << ": " << f.what;
}

TEST_F(FitCheck, ATextLongerThanItsControlIsFound) {
    struct Case {
        int id;
        std::string text;
        const char* found;
    };
    const std::string longText = "Stop acceleration of the second axis";
    const Case cases[] = {
        {kCaption, longText, "text \"Stop acceleration"},
        {kEdit, "1000000000.000", "text \"1000000000.000\""},
        {kCheck, longText, "text \"Stop acceleration"},
        {kButton, longText, "text \"Stop acceleration"},
        {kFrame, longText + " and the third", "title text \"Stop acceleration"},
        {kWrapped, "a caption that needs three lines here", "needs"},
    };
    for (const Case& c : cases) {
        const std::string before = page_.itemText(c.id);
        page_.setItemText(c.id, c.text);
        EXPECT_TRUE(Mentions(About(c.id), c.found)) << c.id;
        page_.setItemText(c.id, before);
        EXPECT_TRUE(About(c.id).empty()) << c.id << " fits again";
    }
}

TEST_F(FitCheck, AButtonOfSeveralLinesFitsWhenItsLinesDo) {
    EXPECT_TRUE(About(kTwoLines).empty());
    page_.setItemText(kTwoLines, "Read all the parameters from the Controller");
    EXPECT_TRUE(Mentions(About(kTwoLines), "needs"));
}

// The closed box must show its current entry; its dropped list, as wide as the widest entry
// where the screen allows, every entry.
TEST_F(FitCheck, AComboBoxShowsItsCurrentEntryAndItsListEveryEntry) {
    page_.addString(kCombo, "2 [When traveling in opposite direction or longer]");
    EXPECT_TRUE(About(kCombo).empty());
    page_.setCurSel(kCombo, 2);
    EXPECT_TRUE(Mentions(About(kCombo), "current text \"2 [When traveling"));
    page_.setCurSel(kCombo, 0);
    page_.addString(kCombo, std::string(400, 'W'));
    EXPECT_TRUE(Mentions(About(kCombo), "list entry text \"WWW"));
}

TEST_F(FitCheck, AControlOutsideTheWindowOrOverAnotherIsFound) {
    struct Case {
        int id;
        ui::DluRect rect;
        const char* found;
    };
    const Case cases[] = {
        {kButton, {200, 90, 60, 14}, "lies outside the window"},
        {kButton, {60, 6, 60, 14}, "lies over"},
        {kFramed, {150, 60, 40, 8}, "crosses the frame of"},
    };
    for (const Case& c : cases) {
        const QRect before = page_.itemRect(c.id);
        page_.moveItem(c.id, page_.toPixels(c.rect));
        bool found = false;
        for (const FitFinding& f : Findings()) {
            const bool names = f.id == c.id || f.what.find(std::to_string(c.id)) != std::string::npos;
            found = found || (names && f.what.find(c.found) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.id << " " << c.found;
        page_.moveItem(c.id, before);
    }
    EXPECT_TRUE(Findings().empty());
}

// The dialog greys a caption with its field; a widget greyed or enabled by hand, past
// the dialog, shows what the check finds: a caption left of its field, a unit right of it,
// a caption above it, a caption left of a note that stands before the field.
TEST_F(FitCheck, ACaptionGreyOrLiveWithoutItsFieldIsFoundAndWithItsFieldIsNot) {
    struct Case {
        int caption;
        int field;
        const char* text;
    };
    const Case cases[] = {
        {kCaption, kEdit, "\"Speed:\""},
        {kUnit, kBelow, "\"mm/s\""},
        {kAbove, kBelow, "\"Offset\""},
        {kNoted, kNotedField, "\"Mode:\""},
    };
    for (const Case& c : cases) {
        page_.item(c.caption)->setEnabled(false);
        EXPECT_TRUE(Mentions(About(c.caption), "greyed caption " + std::string(c.text) +
                                                   " beside the live field " + std::to_string(c.field)))
            << c.text;
        page_.enableItem(c.field, false);
        EXPECT_TRUE(About(c.caption).empty()) << c.text;
        page_.item(c.caption)->setEnabled(true);
        EXPECT_TRUE(Mentions(About(c.caption), "live caption " + std::string(c.text) +
                                                   " beside the greyed field " + std::to_string(c.field)))
            << c.text;
        page_.enableItem(c.field, true);
        EXPECT_TRUE(About(c.caption).empty()) << c.text;
    }
}

// A label over a column of like fields heads the column: it names none of them alone.
TEST_F(FitCheck, AColumnHeaderStaysLiveWhenItsFirstFieldGreys) {
    page_.showItem(kBelowTwin);
    page_.enableItem(kBelow, false);
    EXPECT_TRUE(About(kAbove).empty());
}

// A tree's caption may be cut on purpose only where its tooltip shows it whole.
TEST_F(FitCheck, ATreeCaptionCutOnPurposeShowsItselfWholeAsItsTooltip) {
    QTreeWidgetItem* item = page_.itemAs<QTreeWidget>(kTree)->topLevelItem(0)->child(0);
    item->setText(0, "Synchronize Settings of the Program");
    FitAllowances cutOnPurpose;
    cutOnPurpose.elides = [](int id) { return id == kTree; };
    EXPECT_TRUE(Mentions(About(kTree), "item text \"Synchronize"));
    EXPECT_TRUE(Mentions(About(kTree, cutOnPurpose), "no tooltip shows it whole"));
    item->setToolTip(0, item->text(0));
    EXPECT_TRUE(About(kTree, cutOnPurpose).empty());
}

TEST_F(FitCheck, WhatAPageDoesOnPurposeIsLeftAlone) {
    page_.setItemText(kCaption, "Stop acceleration of the second axis");
    page_.moveItem(kButton, page_.toPixels({52, 6, 30, 14}));
    FitAllowances allowances;
    allowances.elides = [](int id) { return id == kCaption; };
    allowances.overlays = [](int first, int second) { return first == kEdit && second == kButton; };
    for (const FitFinding& f : Findings(allowances)) ADD_FAILURE() << f.id << ": " << f.what;
}

}  // namespace
