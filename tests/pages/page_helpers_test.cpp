/*
 * Checks the page helpers at two levels. Caption splitting and number formatting are called as
 * plain functions with fixed inputs, while the combo box and edit helpers work on a real dialog.
 * The fixture builds that dialog with one combo box, 1001, and one edit, 1002, so those helpers
 * are exercised through control numbers.
 */
#include "app/page_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>

#include "platform/ui/dialog.h"

namespace {

TEST(TwoLineCaption, BreaksAtTheBlankNearestTheMiddle) {
    EXPECT_EQ(TwoLineCaption("Read from Controller"), "Read from\nController");
    EXPECT_EQ(TwoLineCaption("An Steuerung senden"), "An Steuerung\nsenden");
    EXPECT_EQ(TwoLineCaption("Clear to Defaults"), "Clear to\nDefaults");
    EXPECT_EQ(TwoLineCaption("Read from\nController"), "Read from\nController");
    EXPECT_EQ(TwoLineCaption("Eject"), "Eject");
}

TEST(TrimmedDouble, PrintsWithTheDecimalsAndTrimsOnRequest) {
    struct Case {
        double value;
        int decimals;
        bool trim;
        const char* text;
    };
    // The row with -3 shows that a negative count acts by its magnitude. 12.25 is exact in binary,
    // so one decimal is a tie and gives the even digit, 12.2. Trimming also drops the sign of a
    // value rounded to zero.
    const Case cases[] = {
        {2500.0, 3, true, "2500"},  {0.25, 3, true, "0.25"},   {0.25, 3, false, "0.250"},
        {1.25, -3, false, "1.250"}, {2.0, 0, true, "2"},       {12.25, 1, true, "12.2"},
        {-0.0001, 3, true, "0"},    {1e6, 2, true, "1000000"}, {-3.14159, 2, true, "-3.14"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimmedDouble(c.value, c.decimals, c.trim), c.text) << c.value;
}

class PageHelpers : public testing::Test {
  protected:
    PageHelpers() { dialog.createControls(kControls); }
    static constexpr ui::Control kControls[] = {
        {1001, ui::ControlKind::ComboBox, "", {5, 5, 40, 80}},
        {1002, ui::ControlKind::Edit, "", {5, 25, 40, 12}},
    };
    ui::Dialog dialog;
};

TEST_F(PageHelpers, TheDropDownListTakesTheWidthOfItsWidestItem) {
    dialog.addString(1001, "1");
    dialog.addString(1001, "A rather long entry of a drop-down list");
    // The fit is requested before the longest entry exists, so a width computed once here would
    // fail the check below; the popup has to be measured again later.
    FitComboDropWidth(dialog, 1001);
    dialog.addString(1001, "An entry added later, longer than every other entry");
    auto* combo = dialog.itemAs<QComboBox>(1001);
    combo->showPopup();
    const int text =
        QFontMetrics(combo->font()).horizontalAdvance("An entry added later, longer than every other entry");
    EXPECT_GE(combo->view()->width(), text + 4);
    combo->hidePopup();
}

TEST_F(PageHelpers, ControlNumbersAcceptACommaAndSetTrimmedTexts) {
    dialog.setItemText(1002, "1,25");
    EXPECT_DOUBLE_EQ(ParseWindowDouble(dialog, 1002), 1.25);
    FormatTrimmedDouble(dialog, 1002, 0.5, 3, true);
    EXPECT_EQ(dialog.itemText(1002), "0.5");
}

}  // namespace
