// The encoder, absolute-encoder and closed-loop setup pages in the offscreen main window:
// type, mode and lock-in lists, the enable rules, number formats, what a page stores
// back, the right-click menu, and screenshots in three languages.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "main_window_fixture.h"
#include "pages/axis/abs_encoder_page.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/closed_loop_page.h"
#include "pages/axis/encoder_info_page.h"
#include "pages/axis/encoder_setup_page.h"
#include "platform/ui/prompter.h"

namespace {

// Most tests here set the globals, call RefreshPage on one page and read its controls, without
// making it the current page. Those about storing call StorePage or go to another node and then
// read g_AxisParams.
class EncoderPages : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        // The baseline has everything present: four inputs, a configured interpolation, the
        // capabilities on, and a firmware above the limits tested below. A test then takes away
        // the one thing it is about.
        g_EncoderInputCount = 4;
        g_EncoderConfig = 1;
        g_CapAbsoluteEncoder = 1;
        g_CapUniversalEncoder = 1;
        g_CapCalPosMot = 1;
        g_FirmwareVersion = 1.85;
        // An axis whose encoder is not active has its column greyed, which would hide the rules
        // under test.
        for (AxisParams& p : g_AxisParams) p.Encoder = 1;
        // Comes last, so that the pages are built with the values above; the accessors below need
        // the windows to exist.
        EnableTreeAndRebuild();
    }
    // Several tests end in German or French; the global has to go back to English for the next
    // one.
    void TearDown() override {
        MainWindowTest::TearDown();
        g_Language = 0;
    }

    // These three dereference the window unchecked. That works before any node is selected, as
    // long as SetUp has rebuilt the tree.
    static ui::Page& Enc() { return *g_EncoderSetup.Window(); }
    static ui::Page& Abs() { return *g_DialogAbsEncoder.Window(); }
    static ui::Page& Cl() { return *g_DialogClosedLoopSetup.Window(); }

    // Returns the texts in list order, so comparing the whole vector checks number, order and
    // wording together. The order matters because the index of an item is the value stored.
    static std::vector<std::string> Items(ui::Page& page, int id) {
        std::vector<std::string> items;
        for (int i = 0; i < page.count(id); ++i) items.push_back(page.textAt(id, i));
        return items;
    }

    // Written beside the test program under the given name, replacing a picture of an earlier run.
    static void Save(QWidget& widget, const std::string& name) {
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }

    // Each page shown and saved as page_<name>_<language>.png in English, German and French.
    void SavePages(const std::vector<std::pair<int, const char*>>& pages) {
        const char* const suffix[] = {"en", "de", "fr"};
        for (int language = 0; language < 3; ++language) {
            g_Language = language;
            // Setting the global changes no text by itself; the refresh puts the captions into the
            // new language before the pictures are taken.
            dlg_->RefreshAll(0, 0);
            for (const auto& [node, name] : pages) {
                dlg_->SelectNode(node);
                // Ends this helper alone. A caller that goes on to use the last page shown has to
                // wrap the call in ASSERT_NO_FATAL_FAILURE.
                ASSERT_NE(g_CurrentPage, nullptr);
                Save(*dlg_, std::string("page_") + name + "_" + suffix[language] + ".png");
            }
        }
    }
};

// ---- Encoder page ------------------------------------------------------------------------

struct TypeListCase {
    // The first four fields are the inputs of the rule, the vector is the full list expected for
    // them.
    int universal;
    double firmware;
    int configured;
    int absolute;
    std::vector<std::string> items;
};

TEST_F(EncoderPages, TheTypeListFollowsTheInterfaceTheConfigurationAndTheAbsoluteCapability) {
    // Firmware 1.587 with the universal interface names MR and 1Vpp apart; 1.586 falls back to the
    // older wording although the capability is set. Missing configuration puts the analog entries
    // in brackets but leaves TTL alone. The absolute capability adds the entries 3 to 6, bracketed
    // as well when nothing is configured. Entries are marked and not removed, so the index of a
    // type stays the same.
    const TypeListCase cases[] = {
        {1, 1.587, 1, 0, {"0: MR analog", "1: TTL/RS422", "2: 1Vpp analog"}},
        {1,
         1.587,
         0,
         0,
         {"0: [MR interpolation not configured]", "1: TTL/RS422", "2: [1Vpp interpolation not configured]"}},
        {1,
         1.586,
         1,
         0,
         {"0: Analog SIN/COS", "1: TTL/RS422", "2: [Universal Interface not available (1Vpp option)]"}},
        {0,
         1.85,
         0,
         0,
         {"0: [Analog interpolation not configured]", "1: TTL/RS422",
          "2: [Universal Interface not available (1Vpp option)]"}},
        {1,
         1.85,
         1,
         1,
         {"0: MR analog", "1: TTL/RS422", "2: 1Vpp analog", "3: BiSS Absolute",
          "4: BiSS Absolute + 1Vpp Incremental", "5: SSI Absolute", "6: SSI Absolute + 1Vpp Incremental"}},
        {1,
         1.85,
         0,
         1,
         {"0: [MR interpolation not configured]", "1: TTL/RS422", "2: [1Vpp interpolation not configured]",
          "3: [BiSS Absolute not configured]", "4: [BiSS Absolute + 1Vpp Incremental not configured]",
          "5: [SSI Absolute not configured]", "6: [SSI Absolute + 1Vpp Incremental not configured]"}},
    };
    for (const TypeListCase& c : cases) {
        g_CapUniversalEncoder = c.universal;
        g_FirmwareVersion = c.firmware;
        g_EncoderConfig = c.configured;
        g_CapAbsoluteEncoder = c.absolute;
        // Each row sets all four globals, so no row depends on the one before it.
        g_EncoderSetup.RefreshPage();
        EXPECT_EQ(Items(Enc(), IDC_ENC_TYPE_X), c.items)
            << c.universal << " " << c.firmware << " " << c.configured;
    }
}

TEST_F(EncoderPages, AStoredTypeBeyondTheListGetsNumberedItemsAndIsKept) {
    // Without the absolute capability the list has the entries 0 to 2, which makes the stored 5 a
    // value beyond its end.
    g_CapAbsoluteEncoder = 0;
    g_AxisParams[1].EncType = 5;
    g_EncoderSetup.RefreshPage();
    const int list = kEncoderColumns[1].type;
    // Three named items plus the numbers 3, 4 and 5 make six, so that index 5 can be selected and
    // means type 5. Asserted, since the reads below need those items.
    ASSERT_EQ(Enc().count(list), 6);
    EXPECT_EQ(Enc().textAt(list, 3), "3");
    EXPECT_EQ(Enc().textAt(list, 5), "5");
    EXPECT_EQ(Enc().curSel(list), 5);
    g_EncoderSetup.StorePage();
    EXPECT_EQ(g_AxisParams[1].EncType, 5);

    // Far beyond the list: the list stops growing, shows no selection and the value stays.
    g_AxisParams[1].EncType = 1000;
    g_EncoderSetup.RefreshPage();
    // The growth ends at 64 items, so a wild value cannot fill the list without limit.
    EXPECT_EQ(Enc().count(list), 64);
    EXPECT_EQ(Enc().curSel(list), -1);
    g_EncoderSetup.StorePage();
    // The list reports -1 when nothing is selected; storing must skip that and not write it over
    // the parameter.
    EXPECT_EQ(g_AxisParams[1].EncType, 1000);
}

TEST_F(EncoderPages, UnconfiguredEncodersShowTheChosenTypesInDarkBlue) {
    g_EncoderConfig = 0;
    g_AxisParams[0].EncType = 2;
    g_EncoderSetup.RefreshPage();
    // The pointer is kept over the second refresh, which therefore must recolour the same combo
    // box and not make a new one.
    const auto* combo = Enc().itemAs<QComboBox>(IDC_ENC_TYPE_X);
    EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::ButtonText), QColor(16, 16, 128));
    // The colour marks the choice as not usable at present; the stored type itself must not be
    // changed by showing it.
    EXPECT_EQ(g_AxisParams[0].EncType, 2);
    g_EncoderConfig = 1;
    g_EncoderSetup.RefreshPage();
    EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
}

TEST_F(EncoderPages, ReferencingItemThreeNeedsTheMotorStepCapability) {
    g_CapCalPosMot = 0;
    g_EncoderSetup.RefreshPage();
    // Without the capability entry 3 keeps its place as a dash, so that the numbers behind it do
    // not move.
    EXPECT_EQ(Items(Enc(), IDC_ENC_REF_X),
              (std::vector<std::string>{"0: No Reference Mark", "1: Single Ref",
                                        "2: Teached-In Encoder Incremental Signal", "3. -", "4: Reserved",
                                        "5: Reserved"}));
    g_CapCalPosMot = 1;
    // The list ends at 5. Unlike the type list it does not grow for a larger value: it shows no
    // selection, and storing leaves the 7 alone.
    g_AxisParams[2].EncoderRefSignal = 7;
    g_EncoderSetup.RefreshPage();
    EXPECT_EQ(Enc().textAt(IDC_ENC_REF_X, 3), "3: Teached-In Motor-Step Position");
    EXPECT_EQ(Enc().curSel(kEncoderColumns[2].ref), -1);
    g_EncoderSetup.StorePage();
    EXPECT_EQ(g_AxisParams[2].EncoderRefSignal, 7);
}

// The enable state of one control of a column under a setting of the controller.
struct EnableCase {
    const char* what;
    int inputs;
    int piezo;
    double firmware;
    unsigned type;
    int encType;
    // Bits of the axis lock state: 0x80 for the type, 0x100 for the period and 0x40000 for the
    // shift.
    int lock;
    int service;
    int axis;
    // A pointer to a member names the control without its column, so the row's axis picks the
    // column and this field picks the id within it.
    int EncoderColumnIds::*control;
    bool enabled;
};

TEST_F(EncoderPages, EnableRules) {
    using C = EncoderColumnIds;
    // The rows come in pairs around a limit. With two inputs Z and A lose type and direction but
    // keep referencing and ACTIVE. Service mode lifts the locks on type and period but not the one
    // on the shift. From firmware 1.504 the other axes have a search velocity of their own; at
    // 1.503 only X does. The reversed search needs 1.8, or bit 4 of the controller type at 1.79.
    const EnableCase cases[] = {
        {"Z type list with two inputs", 2, 0, 1.85, 0x1F00, 0, 0, 0, 2, &C::type, false},
        {"A direction with two inputs", 2, 0, 1.85, 0x1F00, 0, 0, 0, 3, &C::dir, false},
        {"Z referencing with two inputs", 2, 0, 1.85, 0x1F00, 0, 0, 0, 2, &C::ref, true},
        {"Z ACTIVE with two inputs", 2, 0, 1.85, 0x1F00, 0, 0, 0, 2, &C::active, true},
        {"piezo X type list", 4, 1, 1.85, 0x1F00, 0, 0, 0, 0, &C::type, false},
        {"piezo Y referencing, type 2", 4, 1, 1.85, 0x1F00, 2, 0, 0, 1, &C::ref, false},
        {"piezo X referencing, type 4", 4, 1, 1.85, 0x1F00, 4, 0, 0, 0, &C::ref, true},
        {"BiSS period", 4, 0, 1.85, 0x1F00, 3, 0, 0, 0, &C::period, false},
        {"BiSS search velocity", 4, 0, 1.85, 0x1F00, 3, 0, 0, 0, &C::refSpeed, false},
        {"BiSS search velocity unit", 4, 0, 1.85, 0x1F00, 3, 0, 0, 0, &C::refSpeedUnit, false},
        {"BiSS shift", 4, 0, 1.85, 0x1F00, 3, 0, 0, 0, &C::shift, true},
        {"BiSS shift locked, service mode", 4, 0, 1.85, 0x1F00, 3, 0x40000, 1, 0, &C::shift, false},
        {"BiSS+1Vpp period", 4, 0, 1.85, 0x1F00, 4, 0, 0, 0, &C::period, true},
        {"TTL shift", 4, 0, 1.85, 0x1F00, 1, 0, 0, 0, &C::shift, false},
        {"type lock", 4, 0, 1.85, 0x1F00, 0, 0x80, 0, 1, &C::type, false},
        {"type lock, service mode", 4, 0, 1.85, 0x1F00, 0, 0x80, 1, 1, &C::type, true},
        {"period lock", 4, 0, 1.85, 0x1F00, 0, 0x100, 0, 1, &C::period, false},
        {"period lock, service mode", 4, 0, 1.85, 0x1F00, 0, 0x100, 1, 1, &C::period, true},
        {"1.503 X search velocity", 4, 0, 1.503, 0x1F00, 0, 0, 0, 0, &C::refSpeed, true},
        {"1.503 Y search velocity", 4, 0, 1.503, 0x1F00, 0, 0, 0, 1, &C::refSpeed, false},
        {"1.503 Y search velocity label", 4, 0, 1.503, 0x1F00, 0, 0, 0, 1, &C::refSpeedLabel, false},
        {"1.504 A search velocity", 4, 0, 1.504, 0x1F00, 0, 0, 0, 3, &C::refSpeed, true},
        {"older family Z search velocity", 4, 0, 1.85, 1, 0, 0, 0, 2, &C::refSpeed, false},
        {"1.79 search reversed", 4, 0, 1.79, 0x1F00, 0, 0, 0, 0, &C::searchDir, false},
        {"1.79 search reversed, model bit 4", 4, 0, 1.79, 0x1F04, 0, 0, 0, 0, &C::searchDir, true},
        {"1.8 search reversed", 4, 0, 1.8, 0x1F00, 0, 0, 0, 0, &C::searchDir, true},
    };
    // Each row writes all its globals again, so the rows can be reordered or added to freely.
    for (const EnableCase& c : cases) {
        g_EncoderInputCount = c.inputs;
        g_PiezoStage = c.piezo;
        g_FirmwareVersion = c.firmware;
        g_ControllerType = c.type;
        g_ServiceFile = c.service;
        // Type and lock go to the four axes alike, so the column read differs from the others by
        // its axis number alone.
        for (int axis = 0; axis < 4; ++axis) {
            g_AxisParams[axis].EncType = c.encType;
            g_AxisLockState[axis] = c.lock;
        }
        g_EncoderSetup.RefreshPage();
        EXPECT_EQ(Enc().isItemEnabled(kEncoderColumns[c.axis].*c.control), c.enabled) << c.what;
    }
}

TEST_F(EncoderPages, LockedValuesAreMarkedByTheStageMemory) {
    // Both locks on one axis: the label of the type and the unit field of the shift are what show
    // them. The first column has no lock and keeps its normal texts.
    g_AxisLockState[1] = 0x80 | 0x40000;
    // Service mode makes the type editable again, yet the mark must stay, as it tells where the
    // value comes from.
    g_ServiceFile = 1;
    g_EncoderSetup.RefreshPage();
    EXPECT_EQ(Enc().itemText(kEncoderColumns[1].typeLabel), "Type (by ETS)");
    EXPECT_EQ(Enc().itemText(kEncoderColumns[1].shiftUnit), "ETS");
    EXPECT_EQ(Enc().itemText(kEncoderColumns[0].typeLabel), "Type");
    EXPECT_EQ(Enc().itemText(kEncoderColumns[0].shiftUnit), "mm");
}

TEST_F(EncoderPages, AnUncheckedActiveBoxDisablesItsColumnAtOnce) {
    g_EncoderSetup.RefreshPage();
    // Makes sure that the column was enabled before the click, or the checks below would pass
    // without it.
    ASSERT_TRUE(Enc().isItemEnabled(IDC_ENC_DIR_X));
    Enc().clickItem(IDC_ENC_ACTIVE_X);
    // No refresh is called in between: the click itself has to grey the column.
    EXPECT_FALSE(Enc().isItemEnabled(IDC_ENC_DIR_X));
    EXPECT_FALSE(Enc().isItemEnabled(IDC_ENC_TYPE_X));
    // Until here the change lives in the box alone; storing carries it into the parameter.
    g_EncoderSetup.StorePage();
    EXPECT_EQ(g_AxisParams[0].Encoder, 0);
}

TEST_F(EncoderPages, ValuesAreShownInTheirFormatsAndStoredBack) {
    // The dimension sets the decimals of the lengths and the unit. Shift and period get three
    // decimals, while the velocity has one and the search speed two regardless of it.
    g_AxisParams[0].Dimension = 4;  // three decimals
    g_AxisParams[0].PosShift = 0.5;
    g_AxisParams[0].EncoderPeriod = 0.02;
    g_AxisParams[0].EncVel = 10;
    g_AxisParams[0].EncoderRefSpeed = 2.5;
    g_AxisParams[3].Dimension = 9;
    g_EncoderSetup.RefreshPage();
    EXPECT_EQ(Enc().itemText(IDC_ENC_SHIFT_X), "0.500");
    EXPECT_EQ(Enc().itemText(IDC_ENC_PERIOD_X), "0.020");
    EXPECT_EQ(Enc().itemText(IDC_ENC_VEL_X), "10.0");
    EXPECT_EQ(Enc().itemText(IDC_ENC_REF_SPEED_X), "2.50");
    EXPECT_EQ(Enc().itemText(IDC_ENC_REF_SPEED_UNIT_X), "rev/s");
    EXPECT_EQ(Enc().itemText(kEncoderColumns[3].refSpeedUnit), "mm/s");
    // A comma is accepted as the decimal mark, so 0,04 is stored as 0.04.
    Enc().setItemText(IDC_ENC_PERIOD_X, "0,04");
    Enc().setItemText(IDC_ENC_VEL_X, "abc");
    // EncNas has to come back as 1 from the checked box, beside the text fields.
    Enc().check(IDC_ENC_NAS_X, true);
    g_EncoderSetup.StorePage();
    EXPECT_DOUBLE_EQ(g_AxisParams[0].EncoderPeriod, 0.04);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].EncVel, 10.0);  // no number: the value stays
    EXPECT_EQ(g_AxisParams[0].EncNas, 1);
    g_Language = 1;
    g_EncoderSetup.RefreshPage();
    // The unit is translated as well as the captions: rev/s, U/s and rév/s.
    EXPECT_EQ(Enc().itemText(IDC_ENC_REF_SPEED_UNIT_X), "U/s");
    EXPECT_EQ(Enc().itemText(IDC_ENC_ACTIVE_X), "AKTIV");
    g_Language = 2;
    g_EncoderSetup.RefreshPage();
    EXPECT_EQ(Enc().itemText(IDC_ENC_REF_SPEED_UNIT_X), "rév/s");
}

TEST_F(EncoderPages, ChoosingATypeWritesItAtOnce) {
    g_EncoderSetup.RefreshPage();
    Enc().setCurSel(IDC_ENC_TYPE_X, 3);
    // The selection is set by the program, so the handler is called here for axis 0 as a choice by
    // the user would do.
    g_EncoderSetup.OnTypeSelected(0);
    // Read without StorePage: the type must be in the parameters at once because the enable rules
    // of the column depend on it. BiSS turns the period off and the shift on.
    EXPECT_EQ(g_AxisParams[0].EncType, 3);
    EXPECT_FALSE(Enc().isItemEnabled(IDC_ENC_PERIOD_X));
    EXPECT_TRUE(Enc().isItemEnabled(IDC_ENC_SHIFT_X));
}

TEST_F(EncoderPages, TheSidePanelOffersReadSendAndStoreWithThePagesCaptions) {
    // Set before the node is selected, so that the panel takes its captions in German when the
    // page opens.
    g_Language = 1;
    dlg_->SelectNode(kNodeEncoder);
    ASSERT_EQ(g_CurrentPage, &g_EncoderSetup);
    // The page is a setup page without a running poll, and with it STOP is disabled.
    EXPECT_EQ(g_PollState, 0);
    EXPECT_FALSE(dlg_->isItemEnabled(IDC_STOP));
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Steuerung auslesen");
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "In Steuerung speichern");
    // This page has no defaults to offer: the button gets a neutral caption and is hidden.
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "---");
    EXPECT_TRUE(dlg_->isItemShown(IDC_READ));
    EXPECT_FALSE(dlg_->isItemShown(IDC_DEFAULTS));
}

TEST_F(EncoderPages, TheRightClickMenuStoresThePageFirst) {
    dlg_->SelectNode(kNodeClosedLoop);
    // The new factor stands in the field alone; the parameter does not have it yet.
    Cl().setItemText(kClosedLoopColumns[0].factor, "3.5");
    g_Language = 2;
    // The answer must be given before the menu opens, as no user is there to choose. 32808 is the
    // cancel entry.
    ui::prompter().scriptPopup(32808);
    g_DialogClosedLoopSetup.OnRightButtonDown();
    // Stored although the menu was cancelled, so the storing happens before the choice; otherwise
    // Send could pass on old values.
    EXPECT_DOUBLE_EQ(g_AxisParams[0].ControllerFactor, 3.5);
    ASSERT_EQ(ui::prompter().popups().size(), 1u);
    const auto& items = ui::prompter().popups().back().items;
    // Asserted because the entries are indexed up to 3 below.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, 32809);
    EXPECT_EQ(items[0].text, "Lire de Commande");
    EXPECT_EQ(items[1].text, "Envoyer vers Commande");
    EXPECT_EQ(items[2].text, "Mémoriser dans Commande");
    EXPECT_EQ(items[3].id, 32808);
    EXPECT_EQ(items[3].text, "Annuler / faire rien");
}

// ---- Absolute encoder page ------------------------------------------------------------------

struct AbsEnableCase {
    const char* what;
    int encType;
    double firmware;
    int lock;
    // Names the control within a column, as in EnableCase above; the rows are all read from the
    // second axis.
    int AbsEncoderColumnIds::*control;
    bool enabled;
};

TEST_F(EncoderPages, AbsoluteEncoderEnableRules) {
    using C = AbsEncoderColumnIds;
    // Service mode is on for the whole table, so the lock rows show that it does not lift the lock
    // 0x20000.
    g_ServiceFile = 1;
    // TTL has no absolute part, so its fields are off. For BiSS + 1Vpp the frequency and time-out
    // limit lies at firmware 1.84: at 1.839 the frequency is off while the data bits stay on. The
    // lock 0x20000 holds resolution, data bits and SSI shift but leaves frequency and time-out
    // open.
    const AbsEnableCase cases[] = {
        {"TTL resolution", 1, 1.85, 0, &C::resolution, false},
        {"TTL time-out", 1, 1.85, 0, &C::timeout, false},
        {"BiSS+1Vpp 1.84 resolution", 4, 1.84, 0, &C::resolution, true},
        {"BiSS+1Vpp 1.84 frequency", 4, 1.84, 0, &C::maxFreq, true},
        {"BiSS+1Vpp 1.84 ack", 4, 1.84, 0, &C::ackLen, true},
        {"BiSS+1Vpp 1.84 SSI shift", 4, 1.84, 0, &C::ssiShift, false},
        {"BiSS+1Vpp 1.839 data bits", 4, 1.839, 0, &C::dataBits, true},
        {"BiSS+1Vpp 1.839 frequency", 4, 1.839, 0, &C::maxFreq, false},
        {"BiSS+1Vpp 1.839 time-out", 4, 1.839, 0, &C::timeout, false},
        {"SSI+1Vpp locked resolution", 6, 1.85, 0x20000, &C::resolution, false},
        {"SSI+1Vpp locked data bits", 6, 1.85, 0x20000, &C::dataBits, false},
        {"SSI+1Vpp locked shift", 6, 1.85, 0x20000, &C::ssiShift, false},
        {"SSI+1Vpp locked frequency", 6, 1.85, 0x20000, &C::maxFreq, true},
        {"SSI+1Vpp locked time-out", 6, 1.85, 0x20000, &C::timeout, true},
        {"SSI+1Vpp locked ack", 6, 1.85, 0x20000, &C::ackLen, false},
        {"SSI shift", 5, 1.85, 0, &C::ssiShift, true},
    };
    for (const AbsEnableCase& c : cases) {
        g_FirmwareVersion = c.firmware;
        g_AxisParams[1].EncType = c.encType;
        g_AxisLockState[1] = c.lock;
        g_DialogAbsEncoder.RefreshPage();
        EXPECT_EQ(Abs().isItemEnabled(kAbsEncoderColumns[1].*c.control), c.enabled) << c.what;
    }
    // Reads what the last row left on the page, type 5; a row added at the end with another type
    // changes this title.
    EXPECT_EQ(Abs().itemText(kAbsEncoderColumns[1].title), "SSI");
}

TEST_F(EncoderPages, AbsoluteEncoderTitlesFollowInputsAndThePiezoKeepsItsTypes) {
    // Three inputs and a piezo stage together: the inputs cut off the fourth column, the piezo
    // closes the fields of the second.
    g_EncoderInputCount = 3;
    g_PiezoStage = 1;
    const int types[] = {1, 6, 3, 4};
    for (int axis = 0; axis < 4; ++axis) g_AxisParams[axis].EncType = types[axis];
    dlg_->SelectNode(kNodeAbsEncoder);
    ASSERT_EQ(g_CurrentPage, &g_DialogAbsEncoder);
    EXPECT_EQ(Abs().itemText(kAbsEncoderColumns[0].title), "TTL RS422");
    EXPECT_EQ(Abs().itemText(kAbsEncoderColumns[1].title), "SSI + 1Vpp");
    EXPECT_EQ(Abs().itemText(kAbsEncoderColumns[2].title), "BiSS-C");
    // The axis does have a type, 4, but no input, so its title is empty and not BiSS.
    EXPECT_EQ(Abs().itemText(kAbsEncoderColumns[3].title), "");
    // Type 6 would open this field on an ordinary stage; here the piezo keeps it closed. Z, with
    // type 3, is not affected.
    EXPECT_FALSE(Abs().isItemEnabled(kAbsEncoderColumns[1].resolution));
    EXPECT_TRUE(Abs().isItemEnabled(kAbsEncoderColumns[2].resolution));
    EXPECT_FALSE(Abs().isItemEnabled(kAbsEncoderColumns[3].resolution));
    EXPECT_FALSE(Abs().isItemEnabled(kAbsEncoderColumns[3].group));
    EXPECT_TRUE(Abs().isItemEnabled(kAbsEncoderColumns[2].group));
    // Numbers on both sides of the known range must give the dash and not read outside the names.
    EXPECT_EQ(EncoderTypeName(7), "-");
    EXPECT_EQ(EncoderTypeName(-1), "-");
}

TEST_F(EncoderPages, AbsoluteEncoderFormatsAndStore) {
    // Frequency and resolution are shown with three decimals, the time-out with one.
    g_AxisParams[0].AbsEncoderResolution = 50;
    g_AxisParams[0].AbsEncoderMaxFreq = 2;
    g_AxisParams[0].AbsEncoderTimeout = 20;
    g_DialogAbsEncoder.RefreshPage();
    const AbsEncoderColumnIds& x = kAbsEncoderColumns[0];
    EXPECT_EQ(Abs().itemText(x.resolution), "50.000");
    EXPECT_EQ(Abs().itemText(x.maxFreq), "2.000");
    EXPECT_EQ(Abs().itemText(x.timeout), "20.0");
    Abs().setItemText(x.dataBits, "abc");
    // The shift may be negative, so the sign must survive the reading.
    Abs().setItemText(x.ssiShift, "-3");
    Abs().setItemText(x.ackLen, "1,5");
    g_DialogAbsEncoder.StorePage();
    // 24 is the value the axis had before; the text abc is no number and is passed over.
    EXPECT_EQ(g_AxisParams[0].AbsEncoderFormat, 24);  // no number: the value stays
    EXPECT_EQ(g_AxisParams[0].AbsEncoderSsiShift, -3);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].AbsEncoderAckLen, 1.5);
}

// ---- Closed-loop page ------------------------------------------------------------------------

struct ModeLineCase {
    // The inputs of the rule and the line expected in the column of that axis.
    const char* what;
    int piezo;
    int axes;
    int inputs;
    int axis;
    int encoder;
    int calMode;
    const char* line;
};

TEST_F(EncoderPages, ClosedLoopModeLines) {
    // Several reasons can hold at once, and the rows fix which one is shown. The piezo comes
    // first, even with the encoder off and CalMode 3. Z in CalMode 3 on two axes reports the mode,
    // not the missing axis. Two inputs make Z read as not active, while with three inputs and two
    // axes it is the axis that is missing.
    const ModeLineCase cases[] = {
        {"piezo X", 1, 4, 4, 0, 1, 0, "Piezo uses Mode 1"},
        {"piezo Y", 1, 4, 4, 1, 0, 3, "Piezo uses Mode 1"},
        {"X without encoder", 0, 4, 4, 0, 0, 0, "Encoder not active."},
        {"X in CalMode 3", 0, 4, 4, 0, 1, 3, "CalMode 3 is active!"},
        {"Y of a one-axis controller", 0, 1, 4, 1, 1, 0, "Axis not available."},
        {"Z with two inputs", 0, 4, 2, 2, 1, 0, "Encoder not active."},
        {"Z in CalMode 3 on two axes", 0, 2, 3, 2, 1, 3, "CalMode 3 is active!"},
        {"Z on two axes", 0, 2, 3, 2, 1, 0, "Axis not available."},
        {"A", 0, 4, 4, 3, 1, 0, "Mode"},
        {"A with three inputs", 0, 4, 3, 3, 1, 0, "Encoder not active."},
    };
    // The lines are the same English texts in every language, but German says "Modus".
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        for (const ModeLineCase& c : cases) {
            g_PiezoStage = c.piezo;
            g_AxisCount = c.axes;
            g_EncoderInputCount = c.inputs;
            // Encoder and CalMode are written for the axis of the row alone, which is also the one
            // column read, so values left on other axes by earlier rows do not matter.
            g_AxisParams[c.axis].Encoder = c.encoder;
            g_AxisParams[c.axis].CalMode = c.calMode;
            g_DialogClosedLoopSetup.RefreshPage();
            // Mode is the plain caption of a column with nothing to report, and the one text of
            // the table that German replaces.
            const std::string line = language == 1 && std::string(c.line) == "Mode" ? "Modus" : c.line;
            EXPECT_EQ(Cl().itemText(kClosedLoopColumns[c.axis].modeLine), line) << c.what << ", " << language;
        }
    }
    g_Language = 0;
}

TEST_F(EncoderPages, ClosedLoopPiezoKeepsWindowsButNotModes) {
    g_PiezoStage = 1;
    g_FirmwareVersion = 1.85;
    // Y is inactive besides being a piezo axis, so its whole group is greyed, while X loses the
    // modes and keeps its window.
    g_AxisParams[1].Encoder = 0;
    g_DialogClosedLoopSetup.RefreshPage();
    const ClosedLoopColumnIds& x = kClosedLoopColumns[0];
    const ClosedLoopColumnIds& y = kClosedLoopColumns[1];
    EXPECT_TRUE(Cl().isItemEnabled(x.group));
    EXPECT_TRUE(Cl().isItemEnabled(x.window));
    // What the piezo closes on X: the mode, both factors, the lock-in, the steps and the delay.
    for (int id : {x.mode, x.factor, x.factor2, x.lockIn, x.steps, x.delay})
        EXPECT_FALSE(Cl().isItemEnabled(id)) << id;
    EXPECT_FALSE(Cl().isItemEnabled(y.group));
    EXPECT_FALSE(Cl().isItemEnabled(y.window));
    // Z shows that the piezo rule stops at the first two axes.
    EXPECT_TRUE(Cl().isItemEnabled(kClosedLoopColumns[2].mode));
}

TEST_F(EncoderPages, ClosedLoopFirmwareGates) {
    const ClosedLoopColumnIds& x = kClosedLoopColumns[0];
    // The limit itself still counts as too old; the smallest step above it, 1.5661, opens lock-in
    // and steps.
    g_FirmwareVersion = 1.566;
    g_DialogClosedLoopSetup.RefreshPage();
    EXPECT_FALSE(Cl().isItemEnabled(x.lockIn));
    EXPECT_FALSE(Cl().isItemEnabled(x.steps));
    g_FirmwareVersion = 1.5661;
    g_DialogClosedLoopSetup.RefreshPage();
    EXPECT_TRUE(Cl().isItemEnabled(x.lockIn));
    EXPECT_TRUE(Cl().isItemEnabled(x.steps));

    // Another controller family with its own limits: at firmware 1 the steps are open although the
    // lock-in is not, and the modes 3 and 4 read as reduced current.
    g_ControllerType = 1;
    g_FirmwareVersion = 1;
    g_DialogClosedLoopSetup.RefreshPage();
    EXPECT_EQ(Cl().textAt(x.mode, 3), "3: Until Target (reduced current)");
    EXPECT_EQ(Cl().textAt(x.mode, 4), "4: On (reduced current)");
    EXPECT_FALSE(Cl().isItemEnabled(x.lockIn));
    EXPECT_TRUE(Cl().isItemEnabled(x.steps));
    EXPECT_FALSE(Cl().isItemEnabled(x.factor2));
    EXPECT_TRUE(Cl().isItemEnabled(x.delay));
    // The delay is open on X and closed on Y, as one value serves the axes there.
    EXPECT_FALSE(Cl().isItemEnabled(kClosedLoopColumns[1].delay));
}

TEST_F(EncoderPages, ClosedLoopSharedDelayBelow153GoesIntoEveryRecord) {
    // Below 1.53 there is one delay for the controller, entered in the first column.
    g_FirmwareVersion = 1.52;
    // An axis without an active encoder must receive the shared values as well.
    g_AxisParams[3].Encoder = 0;
    dlg_->SelectNode(kNodeClosedLoop);
    ASSERT_EQ(g_CurrentPage, &g_DialogClosedLoopSetup);
    Cl().setItemText(kClosedLoopColumns[0].delay, "30");
    Cl().setItemText(IDC_CL_TIMEOUT, "1500");
    // Time-out and call interval have one field for the page, and so go to the four records too.
    Cl().setItemText(IDC_CL_CALL, "7.6");
    // Going to another node stores the page; StorePage is not called here.
    dlg_->SelectNode(kNodeConnect);
    for (const AxisParams& p : g_AxisParams) {
        EXPECT_EQ(p.ControllerTWDelay, 30);
        EXPECT_EQ(p.ControllerTimeout, 1500);
        // The field holds whole numbers, so 7.6 is rounded to 8 and not cut to 7.
        EXPECT_EQ(p.ControllerCall, 8);
    }
}

TEST_F(EncoderPages, ClosedLoopFormats) {
    g_AxisParams[0].Dimension = 4;  // three decimals
    // With three decimals this would read 0.000 and a later store would wipe it out, so a small
    // window gets as many decimals as it needs. A true zero on Y keeps the usual three.
    g_AxisParams[0].TargetWindow = 0.0005;
    g_AxisParams[1].Dimension = 4;
    g_AxisParams[1].TargetWindow = 0;
    // Factors are shown without trailing zeros: 2, 0.5 and 0.04.
    g_AxisParams[0].ControllerFactor = 2.0;
    g_AxisParams[0].ControllerFactor2 = 0.5;
    g_AxisParams[1].ControllerFactor = 0.04;
    // Beyond the mode list: no item is selected, and storing must leave the 7 in place.
    g_AxisParams[2].ControllerMode = 7;
    g_DialogClosedLoopSetup.RefreshPage();
    const ClosedLoopColumnIds& x = kClosedLoopColumns[0];
    const ClosedLoopColumnIds& y = kClosedLoopColumns[1];
    EXPECT_EQ(Cl().itemText(x.window), "0.0005");
    EXPECT_EQ(Cl().itemText(y.window), "0.000");
    EXPECT_EQ(Cl().itemText(x.windowUnit), "rev");
    EXPECT_EQ(Cl().itemText(x.factor), "2");
    EXPECT_EQ(Cl().itemText(x.factor2), "0.5");
    EXPECT_EQ(Cl().itemText(y.factor), "0.04");
    EXPECT_EQ(Cl().curSel(kClosedLoopColumns[2].mode), -1);
    // Nothing was edited, so showing and storing must give back the same numbers.
    g_DialogClosedLoopSetup.StorePage();
    EXPECT_DOUBLE_EQ(g_AxisParams[1].ControllerFactor, 0.04);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].TargetWindow, 0.0005);
    EXPECT_EQ(g_AxisParams[2].ControllerMode, 7);
}

// A controller with two axes and three encoder inputs: the columns of the axes it does not
// have are greyed whole on the encoder page and on the encoder monitor, their captions with
// them, as Manual Move greys an axis the controller does not have; the axis pages of Y, Z
// and A grey the scan mode's caption with its list. Screenshots in three languages.
TEST_F(EncoderPages, TheColumnsOfAxesTheControllerDoesNotHaveAreGreyedWhole) {
    g_AxisCount = 2;
    // Z has an input but no axis, which makes it the telling column: by the inputs alone it would
    // be enabled.
    g_EncoderInputCount = 3;
    // The pages were built in SetUp with other counts, so they have to be refreshed before the
    // columns are read.
    dlg_->RefreshAll(1, 0);
    using C = EncoderColumnIds;
    // Pointers to members list the controls once, and the loop applies them to the four columns.
    // Captions and the group frame are in the list because greying only the fields would not be
    // enough.
    const int C::*setupItems[] = {&C::active,    &C::type,        &C::period,  &C::dir,      &C::nas,
                                  &C::vel,       &C::searchDir,   &C::ref,     &C::refSpeed, &C::group,
                                  &C::typeLabel, &C::periodLabel, &C::refLabel};
    using M = EncoderMonitorColumnIds;
    const int M::*monitorItems[] = {&M::title, &M::figure,  &M::counter, &M::amplitude, &M::noise,
                                    &M::amp,   &M::fastOsc, &M::jogBack, &M::jogStop,   &M::jogForward};
    dlg_->SelectNode(kNodeEncoder);
    for (int axis = 0; axis < 4; ++axis) {
        for (const int C::*item : setupItems)
            EXPECT_EQ(Enc().isItemEnabled(kEncoderColumns[axis].*item), axis < 2)
                << "encoder page, column " << axis + 1 << ", control " << kEncoderColumns[axis].*item;
    }
    dlg_->SelectNode(kNodeEncoderInfo);
    // The monitor's window is taken directly, as the page accessors of this fixture cover the
    // three setup pages.
    ui::Page& monitor = *g_EncoderInfo.Window();
    for (int axis = 0; axis < 4; ++axis) {
        for (const int M::*item : monitorItems)
            EXPECT_EQ(monitor.isItemEnabled(kEncoderMonitorColumns[axis].*item), axis < 2)
                << "encoder monitor, column " << axis + 1 << ", control "
                << kEncoderMonitorColumns[axis].*item;
    }
    // The order counts: the Y page comes last, so the axis page still shows Y when the scan mode
    // is checked below. The wrapper stops the test if a page did not open, as the helper's own
    // ASSERT would not.
    ASSERT_NO_FATAL_FAILURE(SavePages({{kNodeEncoder, "encoder_setup_two_axes"},
                                       {kNodeEncoderInfo, "encoder_monitor_two_axes"},
                                       {kNodeFirstAxis + 1, "axis_y"}}));
    const QWidget* scanMode = g_DialogAxisSetup.Window()->item(IDC_AXIS_SCAN_MODE);
    const QWidget* caption = g_DialogAxisSetup.Window()->item(IDC_AXIS_SCAN_MODE_LABEL);
    // The list must be greyed for the check of its caption to say anything.
    ASSERT_FALSE(scanMode->isEnabled());
    EXPECT_FALSE(caption->isEnabled());
}

TEST_F(EncoderPages, Screenshots) {
    // Y and Z get a BiSS and an SSI encoder, so the pictures show absolute columns beside the
    // ordinary ones.
    g_AxisParams[1].EncType = 3;
    g_AxisParams[2].EncType = 5;
    SavePages({{kNodeEncoder, "encoder_setup"}, {kNodeAbsEncoder, "abs_encoder"}, {kNodeClosedLoop, "closed_loop"}});
}

}  // namespace
