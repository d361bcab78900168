// The I/O pages offscreen: the port card pages' masks, enables, side panel, result words
// and popup; the label editor with its live refresh; the I/O monitor's commands, slider
// scale, timers and pin read-out; the I/O settings' lists, stored values and address
// sending; the labels across a restart; and screenshots of all of them in three languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/page_helpers.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/result_words.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "main_window_fixture.h"
#include "pages/io/io2_card_page.h"
#include "pages/io/io_card_page.h"
#include "pages/io/io_labels_dialog.h"
#include "pages/io/io_monitor_page.h"
#include "pages/io/io_setup_page.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "recording_driver.h"
#include "texts/text_tables.h"

namespace {

// Tests open a page with StartOn, change globals or click controls, and check the parameters, the
// captions or the commands caught by the recording driver. Closing and starting again within a
// test shows what is kept between runs.
class IoPagesTest : public MainWindowTest {
  protected:
    // The connection flag is cleared before the window closes, so it closes as if offline. The
    // recorder goes last and still exists while the base class takes the window down.
    void TearDown() override {
        g_Connected = 0;
        MainWindowTest::TearDown();
        driver_.reset();
    }

    CKelvaneDlg& StartOn(int node) {
        CKelvaneDlg& dlg = Start();
        // With the timers stopped, nothing runs between the steps of a test except what the test
        // itself sets off.
        dlg.KillAllTimers();
        FullyEquipped();
        // This must follow FullyEquipped, to have the last word on the model, and come before the
        // rebuild, so that the pages are built for it.
        g_ControllerType = 0x100;  // without the loader, whose outputs need service mode
        EnableTreeAndRebuild();
        dlg.SelectNode(node);
        return dlg;
    }

    // Called after StartOn, so the calls made while starting up are not in the record.
    void Record() { driver_ = std::make_unique<RecordingDriver>(*g_Driver); }

    // The commands sent through TVQ_SendString, without size, wait and time-out.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const std::string& call : driver_->Calls()) {
            // Only calls that begin with this word count. It is 11 characters long with its space,
            // which is what substr cuts off.
            if (call.rfind("SendString ", 0) != 0) continue;
            std::string command = call.substr(11);
            // The three extra fields are cut from the end, one at the last space each time, so
            // spaces inside a command such as "!anaout c 0 100.00" survive. A call with fewer than
            // three spaces left would make erase throw.
            for (int field = 0; field < 3; ++field) command.erase(command.rfind(' '));
            sent.push_back(command);
        }
        return sent;
    }

    static void Click(ui::Dialog& wnd, int id) { wnd.itemAs<QAbstractButton>(id)->click(); }

    // The word Store shows on a connected controller when the user declines the question;
    // the button is released afterwards and nothing was sent.
    std::string StoreDeclined(ui::Page* page) {
        Record();
        // Store asks its question only on a connected controller, and the answer has to be queued
        // before the message is sent.
        g_Connected = 1;
        ui::prompter().scriptAnswer(ui::Answer::Cancel);
        // The message goes straight to the page and bypasses the button, so the button is pressed
        // by hand here. Otherwise the check that it is released afterwards would prove nothing.
        dlg_->check(IDC_STORE, true);
        // The watcher must exist before the message is sent: the word appears only for a while,
        // and the normal caption is back when the call returns.
        const ResultWords words;
        ui::sendMessage(page, WM_PAGE_STORE);
        const std::string seen = words.Last(IDC_STORE);
        EXPECT_FALSE(dlg_->isChecked(IDC_STORE));
        EXPECT_TRUE(dlg_->isItemEnabled(IDC_STORE));
        EXPECT_TRUE(Sent().empty());
        return seen;
    }

    // Runs body against the label editor once it is open; the editor is closed afterwards.
    static void WithEditor(std::function<void(CEditLabelsDialog&)> body, bool& ran) {
        // The editor is modal, so the click that opens it does not return until it is closed. The
        // timer is therefore started before that click and fires inside the editor's own event
        // loop. body is copied because the parameter is gone by then; ran is a reference and has
        // to outlive the click.
        QTimer::singleShot(0, [body, &ran] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* editor = dynamic_cast<CEditLabelsDialog*>(w);
                // Only a label editor that is really running modally is taken. If none is found,
                // ran stays false and the caller's check on it fails.
                if (editor == nullptr || !editor->inModalLoop()) continue;
                body(*editor);
                ran = true;
                // Ending the dialog is what lets the click return. A failed ASSERT inside body
                // leaves only body, so the editor is closed in that case too.
                editor->endDialog(1);
            }
        });
    }

    static void RightClick(QWidget* target) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), target->mapToGlobal(QPointF(3, 3)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    std::unique_ptr<RecordingDriver> driver_;
};

// ---- Card pages --------------------------------------------------------------------------

TEST_F(IoPagesTest, CardPageShowsTheMasksAndAClickStoresByTheMaskRules) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPortSetup);
    // Typ 0x95 has bits 0, 2 and 4 set for pull-up, and bit 7 lies beyond the six inputs that can
    // be switched. InPol has bit 0 and the unshown bit 24; OutPreset has only bits 8 and 9, which
    // are not shown.
    g_IoCardParams[0] = {0x15 | 0x80, 0x1000001, 0x300};
    dlg.RefreshAll(0, 0);
    ui::Page& page = *g_DialogIoCardSetup.Window();
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(page.isChecked(kIoCard1PullUp[k]), k % 2 == 0) << k;
        EXPECT_EQ(page.isChecked(kIoCard1PullDown[k]), k % 2 != 0) << k;
    }
    EXPECT_TRUE(page.isChecked(kIoCard1Invert[0]));
    EXPECT_FALSE(page.isChecked(kIoCard1Invert[1]));
    // Typ keeps the bits the page does not show; InPol and OutPreset are rebuilt.
    Click(page, kIoCard1PullDown[0]);
    // Pull-down clears the bit of its input, 0x15 to 0x14, and pull-up on input 1 then sets bit 1,
    // giving 0x16. Bit 7 is kept both times.
    EXPECT_EQ(g_IoCardParams[0].Typ, 0x14 | 0x80);
    Click(page, kIoCard1PullUp[1]);
    EXPECT_EQ(g_IoCardParams[0].Typ, 0x16 | 0x80);
    Click(page, kIoCard1Invert[23]);
    // Bit 23 joins bit 0, giving 0x800001. Bit 24 is gone, since the mask is built anew from the
    // boxes.
    EXPECT_EQ(g_IoCardParams[0].InPol, 0x800001);
    Click(page, kIoCard1Presets[0]);
    EXPECT_EQ(g_IoCardParams[0].OutPreset, 0x1);

    // Clear to Zero clears the page's three masks and sends nothing.
    g_IoCardParams[1] = {5, 6, 7};
    ui::sendMessage(&page, WM_PAGE_DEFAULTS);
    EXPECT_EQ(g_IoCardParams[0].Typ, 0);
    EXPECT_EQ(g_IoCardParams[0].InPol, 0);
    EXPECT_EQ(g_IoCardParams[0].OutPreset, 0);
    EXPECT_EQ(g_IoCardParams[1].Typ, 5);
    // A cleared bit means pull-down, so after clearing all six show it.
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(page.isChecked(kIoCard1PullDown[k]));
}

TEST_F(IoPagesTest, MultiCardPageRebuildsItsTwelveBitMasks) {
    CKelvaneDlg& dlg = StartOn(kNodeMultiIoPortSetup);
    // Bit 12 of Typ and bits 12 to 15 of InPol lie above the twelve inputs of this card.
    g_IoCardParams[1] = {0x1001, 0xF000, 0};
    dlg.RefreshAll(0, 0);
    ui::Page& page = *g_DialogIo2CardSetup.Window();
    EXPECT_TRUE(page.isChecked(kIoCard2PullUp[0]));
    EXPECT_TRUE(page.isChecked(kIoCard2PullDown[11]));
    Click(page, kIoCard2PullUp[11]);
    // 0x1001 with bit 11 added is 0x1801: bit 12 is kept, as on the other card.
    EXPECT_EQ(g_IoCardParams[1].Typ, 0x1801);
    Click(page, kIoCard2Invert[6]);
    // The old 0xF000 is dropped and only bit 6 remains, since InPol is rebuilt from the boxes.
    EXPECT_EQ(g_IoCardParams[1].InPol, 0x40);
    Click(page, kIoCard2Presets[7]);
    EXPECT_EQ(g_IoCardParams[1].OutPreset, 0x80);
}

TEST_F(IoPagesTest, LabelBoxesFollowTheCardAndTheLoaderButRadiosStayUsable) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPortSetup);
    ui::Page& io1 = *g_DialogIoCardSetup.Window();
    ui::Page& multi = *g_DialogIo2CardSetup.Window();
    // Without the card its labelled boxes are greyed, but the pull-up buttons stay usable.
    g_CapIoCard1 = 0;
    dlg.RefreshAll(0, 0);
    for (int id : kIoCard1Invert) EXPECT_FALSE(io1.isItemEnabled(id)) << id;
    for (int id : kIoCard1Presets) EXPECT_FALSE(io1.isItemEnabled(id)) << id;
    for (int id : kIoCard1PullUp) EXPECT_TRUE(io1.isItemEnabled(id)) << id;
    g_CapIoCard1 = 1;
    // This is 0x100 with one more bit, so the card is still there and only the loader can cause
    // the greying. It takes the input boxes of the first card but, on the multi card, only the
    // outputs.
    g_ControllerType = 0x1000100;  // a loader controller
    g_ServiceFile = 0;
    dlg.RefreshAll(0, 0);
    EXPECT_FALSE(io1.isItemEnabled(kIoCard1Invert[0]));
    EXPECT_FALSE(multi.isItemEnabled(kIoCard2Presets[0]));
    // An input's label greys only with the pull setting beside it, which stays usable.
    EXPECT_TRUE(multi.isItemEnabled(kIoCard2Labels[0]));
    EXPECT_TRUE(multi.isItemEnabled(kIoCard2PullUp[0]));
    EXPECT_TRUE(multi.isItemEnabled(kIoCard2Invert[0]));
    // Service mode gives the outputs back although the controller still has the loader.
    g_ServiceFile = 1;
    dlg.RefreshAll(0, 0);
    EXPECT_TRUE(io1.isItemEnabled(kIoCard1Invert[0]));
    EXPECT_TRUE(multi.isItemEnabled(kIoCard2Presets[0]));
    // On this model the first card's boxes are greyed even though g_CapIoCard1 is 1, while the
    // multi card stays usable.
    g_ControllerType = 0x800;
    dlg.RefreshAll(0, 0);
    EXPECT_FALSE(io1.isItemEnabled(kIoCard1Presets[0]));
    EXPECT_TRUE(multi.isItemEnabled(kIoCard2Presets[0]));
}

TEST_F(IoPagesTest, CardPageOffersFourButtonsWithItsCaptionsAndFlashesOnlyStore) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPortSetup);
    g_Settings.ShowErrorProtocol = 1;
    // The mask is compared as a whole, so a button too many fails the test as well as one missing.
    EXPECT_EQ(g_SidePanelMask, kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore | kPanelDefaults);
    EXPECT_FALSE(dlg.isItemEnabled(IDC_STOP));
    EXPECT_EQ(dlg.itemText(IDC_READ), "Read from Controller");
    EXPECT_EQ(dlg.itemText(IDC_DEFAULTS), "Clear to Zero");
    g_Language = 1;
    // The button captions are written on refresh; changing g_Language alone would leave the
    // English text.
    dlg.RefreshAll(0, 0);
    EXPECT_EQ(dlg.itemText(IDC_DEFAULTS), "Einstellung zurücksetzen");
    g_Language = 0;

    EXPECT_EQ(StoreDeclined(g_DialogIoCardSetup.Window()), "---");
}

TEST_F(IoPagesTest, RightClickStoresThePageAndOffersTheTransferPopup) {
    StartOn(kNodeMultiIoPortSetup);
    // The four bits above the twelve inputs make the store visible: 0xFFFF comes back as 0xFFF
    // before the popup is offered.
    g_IoCardParams[1].InPol = 0xFFFF;
    // The choice has to be queued before the click, because the popup takes it while the click is
    // handled.
    ui::prompter().scriptPopup(kPageMenuCancel);
    RightClick(g_DialogIo2CardSetup.Window());
    EXPECT_EQ(g_IoCardParams[1].InPol, 0xFFF);
    ASSERT_EQ(ui::prompter().popups().size(), 1u);
    const auto& items = ui::prompter().popups()[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, ID_PAGEMENU_READ);
    EXPECT_EQ(items[0].text, "Read Controller");
    EXPECT_EQ(items[1].text, "Write to Controller");
    EXPECT_EQ(items[2].text, "Store in Controller");
    EXPECT_EQ(items[3].id, kPageMenuCancel);
    EXPECT_EQ(items[3].text, "Cancel / do nothing");
}

// ---- Label editor ------------------------------------------------------------------------

TEST_F(IoPagesTest, EditorForTheMultiPortTypesIntoItsOutputsAndShowsThemAtOnce) {
    StartOn(kNodeMultiIoPort);
    ui::Page& monitor = *g_Dialog2.Window();
    ui::Page& card = *g_DialogIo2CardSetup.Window();
    bool ran = false;
    // This only queues the body; it runs during the click on the edit button further down.
    WithEditor(
        [&](CEditLabelsDialog& editor) {
            EXPECT_TRUE(editor.Multi());
            // The list holds the 12 inputs followed by the 8 outputs, so entry 15 is output 15 -
            // 12 = 3.
            ASSERT_EQ(editor.count(IDC_LABELS_LIST), 20);
            EXPECT_EQ(editor.textAt(IDC_LABELS_LIST, 11), "Digital In 11");
            EXPECT_EQ(editor.textAt(IDC_LABELS_LIST, 15), "Digital Out 3");
            EXPECT_EQ(editor.windowTitle().toStdString(), "Label Editor Multi I/O");
            auto* list = editor.itemAs<QComboBox>(IDC_LABELS_LIST);
            list->setCurrentIndex(15);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
            // the test emits it to make the editor load the entry.
            Q_EMIT list->activated(15);
            editor.setItemText(IDC_LABELS_TEXT, "Shutter");
            // Both pages show the new text while the editor is still open, so each change of the
            // text is applied at once.
            EXPECT_EQ(card.itemText(kIoCard2Presets[3]), "Shutter");
            EXPECT_EQ(monitor.itemText(kIoMonOutputs[3]), "Shutter");
            editor.setItemText(IDC_LABELS_TEXT, "A label longer than twenty-three");
        },
        ran);
    Click(monitor, IDC_IOMON_EDIT_LABELS);
    ASSERT_TRUE(ran);
    // A label holds at most 23 characters, and the rest of the typed text is cut off.
    EXPECT_EQ(g_IoLabels.Eout[3].str(), "A label longer than twe");
    // The output of the same number on the other port must stay empty, since the two ports have
    // separate tables.
    EXPECT_TRUE(g_IoLabels.Out[3].empty());
}

TEST_F(IoPagesTest, DeleteAllEmptiesOnlyThePortTheEditorOpenedFor) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPort);
    // Both ports get labels, so that the test can tell which ones Delete All touches.
    g_IoLabels.In[5] = "Door";
    g_IoLabels.Out[1] = "Lamp";
    g_IoLabels.Ein[2] = "Probe";
    g_IoLabels.Eout[0] = "Valve";
    dlg.RefreshAll(0, 0);
    ui::Page& monitor = *g_Dialog2.Window();
    EXPECT_EQ(monitor.itemText(kIoMonInputLabels[5]), "Door");
    // An empty label is shown as the number of its input, here 6.
    EXPECT_EQ(monitor.itemText(kIoMonInputLabels[6]), "6");
    bool ran = false;
    WithEditor(
        [&](CEditLabelsDialog& editor) {
            EXPECT_FALSE(editor.Multi());
            // 24 inputs and 8 outputs make 32 entries, so entry 5 is input 5.
            EXPECT_EQ(editor.count(IDC_LABELS_LIST), 32);
            auto* list = editor.itemAs<QComboBox>(IDC_LABELS_LIST);
            list->setCurrentIndex(5);
            Q_EMIT list->activated(5);
            EXPECT_EQ(editor.itemText(IDC_LABELS_TEXT), "Door");
            Click(editor, IDC_LABELS_DELETE_ALL);
            // The selection survives the deletion, so the text box shows the now empty label of
            // the same entry.
            EXPECT_EQ(editor.curSel(IDC_LABELS_LIST), 5);
            EXPECT_EQ(editor.itemText(IDC_LABELS_TEXT), "");
            // The monitor and the card page fall back to the plain numbers while the editor is
            // still open.
            EXPECT_EQ(monitor.itemText(kIoMonInputLabels[5]), "5");
            EXPECT_EQ(monitor.itemText(kIoMonOutputs[1]), "1");
            EXPECT_EQ(g_DialogIoCardSetup.Window()->itemText(kIoCard1Invert[5]), "5");
        },
        ran);
    Click(monitor, IDC_IOMON_EDIT_LABELS);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(g_IoLabels.In[5].empty());
    EXPECT_TRUE(g_IoLabels.Out[1].empty());
    EXPECT_EQ(g_IoLabels.Ein[2].str(), "Probe");
    EXPECT_EQ(g_IoLabels.Eout[0].str(), "Valve");
}

TEST_F(IoPagesTest, LabelsComeBackAfterARestart) {
    StartOn(kNodeMultiIoPortSetup);
    bool ran = false;
    WithEditor(
        [](CEditLabelsDialog& editor) {
            auto* list = editor.itemAs<QComboBox>(IDC_LABELS_LIST);
            // Entry 13 comes after the 12 inputs, so it is output 1.
            list->setCurrentIndex(13);
            Q_EMIT list->activated(13);
            editor.setItemText(IDC_LABELS_TEXT, "Heater");
        },
        ran);
    Click(*g_DialogIo2CardSetup.Window(), IDC_IOCARD_EDIT_LABELS);
    ASSERT_TRUE(ran);
    Close();
    // The table in memory is emptied after closing, so the label can come back only from what was
    // saved.
    g_IoLabels = IoLabelTable{};
    StartOn(kNodeMultiIoPortSetup);
    EXPECT_EQ(g_IoLabels.Eout[1].str(), "Heater");
    EXPECT_EQ(g_DialogIo2CardSetup.Window()->itemText(kIoCard2Presets[1]), "Heater");
}

// ---- I/O monitor -------------------------------------------------------------------------

TEST_F(IoPagesTest, MonitorShowsThePortOfItsNodeWithoutSidePanelOrPositions) {
    CKelvaneDlg& dlg = StartOn(kNodeMultiIoPort);
    ui::Page& page = *g_Dialog2.Window();
    // Apart from the uncheck flag no button bit is set, so the monitor offers none of the side
    // panel's buttons.
    EXPECT_EQ(g_SidePanelMask, kPanelUncheckAll);
    EXPECT_EQ(g_SidePanelType.load(), kDisplayHidden);
    EXPECT_TRUE(page.isItemShown(kIoMonInputLabels[11]));
    EXPECT_FALSE(page.isItemShown(kIoMonInputLabels[12]));
    EXPECT_FALSE(page.isItemShown(kIoMonInputLeds[12]));
    EXPECT_TRUE(page.isItemShown(IDC_IOMON_RELAY));
    EXPECT_EQ(page.itemText(IDC_IOMON_RELAY), "Relais");
    // One page object serves both ports: the same window now shows inputs up to 23 and hides the
    // relay.
    dlg.SelectNode(kNodeIoPort);
    EXPECT_TRUE(page.isItemShown(kIoMonInputLabels[23]));
    EXPECT_FALSE(page.isItemShown(IDC_IOMON_RELAY));
}

TEST_F(IoPagesTest, OutputsRelayAndAuxOutputsSendTheirCommands) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPort);
    ui::Page& page = *g_Dialog2.Window();
    // Up to this version an auxiliary output is sent as part of a four-digit pattern; from 1.514
    // on, as its number and value. The two versions sit right at the border.
    g_FirmwareVersion = 1.513;
    dlg.RefreshAll(0, 0);
    Record();
    Click(page, kIoMonOutputs[0]);
    Click(page, kIoMonOutputs[3]);
    Click(page, kIoMonAuxOutputs[2]);
    g_FirmwareVersion = 1.514;
    // There is no refresh after the version change, so the form of the command is chosen at the
    // moment of the click.
    Click(page, kIoMonAuxOutputs[1]);
    // The first digit is output 0 and the pattern holds all outputs, not just the one clicked. So
    // output 3 after output 0 gives 10010000. The auxiliary pattern 0010 is output 2 in the same
    // order.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"!digout 10000000\\r", "!digout 10010000\\r",
                                                "!adigout 0010\\r", "!adigout 1 1\\r"}));
    // Each command must leave polling as it was, not held off.
    EXPECT_EQ(g_PollingSuspended.load(), 0);

    dlg.SelectNode(kNodeMultiIoPort);
    driver_->Clear();
    Click(page, kIoMonOutputs[7]);
    Click(page, IDC_IOMON_RELAY);
    // Two clicks make three commands; the relay is sent as 0 before it is sent as 1.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"!edigout 00000001\\r", "!edigrly 0\\r", "!edigrly 1\\r"}));
    EXPECT_EQ(g_IoMonitorSettings.EDigRlyVal, 1);
}

TEST_F(IoPagesTest, AnalogSliderScaleAndTypedValues) {
    StartOn(kNodeIo);
    ui::Page& page = *g_Dialog2.Window();
    Record();
    Click(page, IDC_IOMON_LOG0);
    page.setItemText(IDC_IOMON_ANA_OUT0, "100");
    // On the logarithmic scale a typed 100 puts the slider at 990, not at its end of 1000. The end
    // itself reads 100.00 as well, as the slider check below shows.
    EXPECT_EQ(page.pos(IDC_IOMON_SLIDER0), 990);
    page.setItemText(IDC_IOMON_ANA_OUT0, "0");
    EXPECT_EQ(page.pos(IDC_IOMON_SLIDER0), 0);
    // Typing moves the slider but sends nothing; only moving the slider itself or pressing a
    // button does.
    EXPECT_TRUE(Sent().empty());
    page.itemAs<QSlider>(IDC_IOMON_SLIDER0)->setValue(1000);
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_OUT0), "100.00");
    page.itemAs<QSlider>(IDC_IOMON_SLIDER1)->setValue(375);
    // The second channel is still linear, with ten slider steps to one unit: 375 / 10 = 37.50.
    EXPECT_EQ(page.itemText(IDC_IOMON_ANA_OUT1), "37.50");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"!anaout c 0 100.00\\r", "!anaout c 1 37.50\\r"}));

    driver_->Clear();
    // A second click returns the first channel to the linear scale.
    Click(page, IDC_IOMON_LOG0);
    page.setItemText(IDC_IOMON_ANA_OUT0, "150");
    // The slider stops at 1000, but the typed value is not limited: 150.00 is what is sent below.
    EXPECT_EQ(page.pos(IDC_IOMON_SLIDER0), 1000);
    // A decimal comma is accepted; commands are written with a point and two decimals.
    page.setItemText(IDC_IOMON_ANA_OUT1, "2,5");
    Click(page, IDC_IOMON_SET_ANALOG);
    Click(page, IDC_IOMON_SET_PRESET);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"!anaout c 0 150.00\\r", "!anaout c 1 2.50\\r",
                                                "!anaout p 0 150.00\\r", "!anaout p 1 2.50\\r"}));
    EXPECT_DOUBLE_EQ(g_IoMonitorSettings.AnaOutVal1, 2.5);
}

TEST_F(IoPagesTest, ControllersWithOneAnalogOutputSendOnlyTheFirst) {
    CKelvaneDlg& dlg = StartOn(kNodeIo);
    ui::Page& page = *g_Dialog2.Window();
    g_ControllerType = 0x800;
    dlg.RefreshAll(0, 0);
    EXPECT_FALSE(page.isItemEnabled(IDC_IOMON_SLIDER1));
    EXPECT_TRUE(page.isItemEnabled(IDC_IOMON_SLIDER0));
    Record();
    // A model with a single analog output gets one command instead of the two of the test before.
    Click(page, IDC_IOMON_SET_ANALOG);
    EXPECT_EQ(Sent().size(), 1u);
    g_ControllerType = 0x200;
    dlg.RefreshAll(0, 0);
    EXPECT_FALSE(page.isItemShown(IDC_IOMON_SET_PRESET));
    Click(page, IDC_IOMON_SET_ANALOG);
    // The record was not cleared, so a total still at 1 means that this click on the 0x200 model
    // added no command.
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(IoPagesTest, HidingThePageStopsItsTimersAndUnchecksThePollBoxes) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPort);
    ui::Page& page = *g_Dialog2.Window();
    for (int box : {IDC_IOMON_POLL_DIGITAL, IDC_IOMON_POLL_ANALOG, IDC_IOMON_POLL_AUX}) Click(page, box);
    // A timer id other than 0 means the timer runs, and each box starts its own.
    EXPECT_NE(g_Dialog2.m_nTimer1, 0);
    EXPECT_NE(g_Dialog2.m_nTimer2, 0);
    EXPECT_NE(g_Dialog2.m_nTimer3, 0);
    // A single read by hand ends the polling of the analog values and unchecks its box; the other
    // two go on.
    Click(page, IDC_IOMON_READ_ANALOG);
    EXPECT_FALSE(page.isChecked(IDC_IOMON_POLL_ANALOG));
    EXPECT_EQ(g_Dialog2.m_nTimer2, 0);
    Click(page, kIoMonOutputs[2]);
    dlg.SelectNode(kNodeIoSettings);
    EXPECT_EQ(g_Dialog2.m_nTimer1, 0);
    EXPECT_EQ(g_Dialog2.m_nTimer3, 0);
    // Output 2 is bit 2, so hiding the page has stored 0x4.
    EXPECT_EQ(g_IoMonitorSettings.DigOutVal, 0x4);
    dlg.SelectNode(kNodeIoPort);
    // The outputs come back with the page, but polling does not start again by itself.
    for (int box : {IDC_IOMON_POLL_DIGITAL, IDC_IOMON_POLL_ANALOG, IDC_IOMON_POLL_AUX})
        EXPECT_FALSE(page.isChecked(box)) << box;
    EXPECT_TRUE(page.isChecked(kIoMonOutputs[2]));
}

TEST_F(IoPagesTest, MonitorValuesComeBackAfterARestart) {
    StartOn(kNodeMultiIoPort);
    ui::Page& page = *g_Dialog2.Window();
    Click(page, IDC_IOMON_LOG1);
    page.setItemText(IDC_IOMON_ANA_OUT0, "12,5");
    page.setItemText(IDC_IOMON_ANA_OUT1, "100");
    Click(page, kIoMonOutputs[6]);
    Click(page, IDC_IOMON_RELAY);
    Click(page, kIoMonAuxOutputs[3]);
    Close();
    // The settings in memory are reset, so whatever the page shows after the restart was read from
    // the saved ones.
    g_IoMonitorSettings = IoMonitorSettings{};
    StartOn(kNodeMultiIoPort);
    // Output 6 is bit 6, so 0x40. The value for the other port stays 0, as each port keeps its
    // own.
    EXPECT_EQ(g_IoMonitorSettings.EDigOutVal, 0x40);
    EXPECT_EQ(g_IoMonitorSettings.DigOutVal, 0);
    ui::Page& again = *g_Dialog2.Window();
    EXPECT_TRUE(again.isChecked(kIoMonOutputs[6]));
    EXPECT_TRUE(again.isChecked(IDC_IOMON_RELAY));
    EXPECT_TRUE(again.isChecked(kIoMonAuxOutputs[3]));
    EXPECT_TRUE(again.isChecked(IDC_IOMON_LOG1));
    // The value typed with a comma returns with a point and two decimals.
    EXPECT_EQ(again.itemText(IDC_IOMON_ANA_OUT0), "12.50");
    // The first channel is linear, 12.5 * 10 = 125. The second has its logarithmic scale back,
    // where 100 is position 990.
    EXPECT_EQ(again.pos(IDC_IOMON_SLIDER0), 125);
    EXPECT_EQ(again.pos(IDC_IOMON_SLIDER1), 990);
}

TEST_F(IoPagesTest, PinReadOutFollowsTheMouseOverTheAuxPins) {
    StartOn(kNodeIo);
    ui::Page& page = *g_Dialog2.Window();
    const auto moveTo = [&page](const QPoint& at) {
        // The message itself carries position 0,0, so the pin can only be found from the pointer,
        // which has to be moved first.
        ui::setCursorPos(at);
        page.dispatchMessage(ui::kMsgMouseMove, 0, 0);
    };
    moveTo(page.itemScreenRect(kIoMonAuxInputs[4]).center());
    EXPECT_EQ(page.itemText(IDC_IOMON_PIN_NAME), "IN4:");
    EXPECT_EQ(page.itemText(IDC_IOMON_PIN_FUNCTION), "TRIN1");
    moveTo(page.itemScreenRect(kIoMonAuxPins[2]).center());
    EXPECT_EQ(page.itemText(IDC_IOMON_PIN_NAME), "OUT2:");
    EXPECT_EQ(page.itemText(IDC_IOMON_PIN_FUNCTION), "SHUTTER_OUT");
    moveTo(page.itemScreenRect(IDC_IOMON_EDIT_LABELS).center());
    // Over a control that is no pin both texts are cleared, so no old name stays behind.
    EXPECT_EQ(page.itemText(IDC_IOMON_PIN_NAME), "");
    EXPECT_EQ(page.itemText(IDC_IOMON_PIN_FUNCTION), "");
}

// ---- I/O settings ------------------------------------------------------------------------

TEST_F(IoPagesTest, SettingsListsFollowTheControllerAndAVisitKeepsValuesTheyCannotShow) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPort);
    // Both values lie outside the lists of this model, to see whether a mere visit changes them.
    g_CtrlParams.StatusOut = 17;
    g_CtrlParams.AnaMode = 5;
    dlg.SelectNode(kNodeIoSettings);
    ui::Page& page = *g_DialogIoSetup.Window();
    EXPECT_EQ(g_SidePanelMask, kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore);
    EXPECT_EQ(dlg.itemText(IDC_DEFAULTS), "---");
    // No entry matches 17, so none is selected. Leaving the page still stores it, but without a
    // selection the old value must stay.
    EXPECT_EQ(page.curSel(IDC_IOSET_STATUS_OUT), -1);
    EXPECT_EQ(page.count(IDC_IOSET_STATUS_OUT), 6);
    dlg.SelectNode(kNodeIoPort);
    EXPECT_EQ(g_CtrlParams.StatusOut, 17);

    // This model has a longer status list of 10 entries, so 9 can be selected. The analog mode is
    // still the 5 set at the start, so it survived the first visit as well.
    g_ControllerType = 0x820;
    g_FirmwareVersion = 1.7;
    g_CtrlParams.StatusOut = 9;
    dlg.SelectNode(kNodeIoSettings);
    EXPECT_EQ(page.itemText(IDC_IOSET_ANALOG_MODE), "5 : -");
    EXPECT_EQ(page.count(IDC_IOSET_STATUS_OUT), 10);
    EXPECT_EQ(page.itemText(IDC_IOSET_STATUS_OUT), "9: -");
    auto* modes = page.itemAs<QComboBox>(IDC_IOSET_ANALOG_MODE);
    modes->setCurrentIndex(3);
    // The signal is emitted by hand, as setCurrentIndex alone does not count as a choice by the
    // user.
    Q_EMIT modes->activated(3);
    EXPECT_EQ(page.itemText(IDC_IOSET_ANALOG_MODE),
              "3 : ANOUT0 controlled by Z-axis position (0-5V out, 14bit)");
    dlg.SelectNode(kNodeIoPort);
    EXPECT_EQ(g_CtrlParams.AnaMode, 3);
    EXPECT_EQ(g_CtrlParams.StatusOut, 9);
}

TEST_F(IoPagesTest, SettingsStoreTheTypedValues) {
    CKelvaneDlg& dlg = StartOn(kNodeIoSettings);
    ui::Page& page = *g_DialogIoSetup.Window();
    struct Case {
        const char* baud;
        int stored;
    };
    // The stored rate is held between 9600 and 115200, and an empty field gives the lowest: 300
    // becomes 9600 and 230400 becomes 115200.
    for (const Case& c : {Case{"300", 9600}, Case{"", 9600}, Case{"38400", 38400}, Case{"230400", 115200}}) {
        page.setItemText(IDC_IOSET_BAUD, c.baud);
        g_DialogIoSetup.StorePage();
        EXPECT_EQ(g_CtrlParams.RS232Baud, c.stored) << c.baud;
    }
    // The brake value is a whole number, so 2,7 is cut to 2, not rounded. The fields with decimals
    // keep them, and the delay may be negative.
    page.setItemText(IDC_IOSET_BRAKE_X + 1, "2,7");
    page.setItemText(IDC_IOSET_V_SWITCH, "24,5");
    page.setItemText(IDC_IOSET_HOLD_DELAY, "-20");
    page.setItemText(IDC_IOSET_PRESET1, "12,25");
    dlg.SelectNode(kNodeIoPort);
    EXPECT_EQ(g_AxisParams[1].Brake, 2);
    EXPECT_DOUBLE_EQ(g_CtrlParams.VBrake1, 24.5);
    EXPECT_EQ(g_CtrlParams.BrakeDelay, -20);
    EXPECT_DOUBLE_EQ(g_CtrlParams.AnaOutP1, 12.25);
    g_CtrlParams.RS232Baud = 250000;
    dlg.SelectNode(kNodeIoSettings);
    // The limit applies to storing only: a larger rate already in the parameters is shown as it
    // is.
    EXPECT_EQ(page.itemText(IDC_IOSET_BAUD), "250000");
    EXPECT_EQ(page.itemText(IDC_IOSET_V_SWITCH), "24.5");
}

// Integers beyond the int range are held at its ends, never turned into the other sign, and
// a field that holds no number keeps the value it shows.
TEST_F(IoPagesTest, SettingsHoldIntegersInTheirRangeAndKeepWhatIsNoNumber) {
    CKelvaneDlg& dlg = StartOn(kNodeIoSettings);
    ui::Page& page = *g_DialogIoSetup.Window();
    // The value is kept to compare exactly, as a field without a number must not change it at all.
    const double voltage = g_CtrlParams.VBrake1;
    page.setItemText(IDC_IOSET_BRAKE_X, "99999999999");
    page.setItemText(IDC_IOSET_BRAKE_X + 1, "-99999999999");
    page.setItemText(IDC_IOSET_HOLD_DELAY, "99999999999");
    page.setItemText(IDC_IOSET_V_SWITCH, "abc");
    dlg.SelectNode(kNodeIoPort);
    EXPECT_EQ(g_AxisParams[0].Brake, INT32_MAX);
    EXPECT_EQ(g_AxisParams[1].Brake, INT32_MIN);
    EXPECT_EQ(g_CtrlParams.BrakeDelay, INT32_MAX);
    EXPECT_EQ(g_CtrlParams.VBrake1, voltage);
}

TEST_F(IoPagesTest, OnlyOneAuxInputColumnOnTheCurrentLoopFamily) {
    CKelvaneDlg& dlg = StartOn(kNodeIoSettings);
    ui::Page& page = *g_DialogIoSetup.Window();
    g_ControllerType = 0x200;
    dlg.RefreshAll(0, 0);
    for (int k = 0; k < 5; ++k) {
        // Only the fourth function list and its caption stay usable, while every type list is
        // greyed.
        EXPECT_EQ(page.isItemEnabled(kIoSetInputFunctions[k]), k == 3) << k;
        EXPECT_EQ(page.isItemEnabled(kIoSetInputCaptions[k]), k == 3) << k;
        EXPECT_FALSE(page.isItemEnabled(kIoSetInputTypes[k])) << k;
    }
}

TEST_F(IoPagesTest, SendIpSendsOnlyDottedAddresses) {
    CKelvaneDlg& dlg = StartOn(kNodeIoSettings);
    g_CtrlParams.IPaddr = "192.168.10.20";
    dlg.RefreshAll(0, 0);
    ui::Page& page = *g_DialogIoSetup.Window();
    Record();
    g_Connected = 1;
    ResultWords words;
    Click(page, IDC_IOSET_SEND_IP);
    EXPECT_EQ(words.Last(IDC_IOSET_SEND_IP), " < OK > ");
    // The result word is gone again and the normal caption is back by the time the click returns,
    // so the word has to be taken from the watcher.
    EXPECT_EQ(page.itemText(IDC_IOSET_SEND_IP), "SEND IP >>");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"!ipaddr 192.168.10.20\\r", "!netmask 255.255.255.0\\r",
                                                "!gateway 192.168.1.254\\r"}));
    driver_->Clear();
    // 300 does not fit the 0 to 255 of one part. Nothing at all is sent, though the address sent
    // first is valid, so all are checked before the first command goes out.
    g_CtrlParams.Gateway = "10.0.0.300";
    dlg.RefreshAll(0, 0);
    words.Clear();
    Click(page, IDC_IOSET_SEND_IP);
    EXPECT_EQ(words.Last(IDC_IOSET_SEND_IP), " < ERROR! > ");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(IoPagesTest, SettingsStoreShowsDashesWhenTheQuestionIsDeclined) {
    CKelvaneDlg& dlg = StartOn(kNodeIoSettings);
    g_Settings.ShowErrorProtocol = 1;
    EXPECT_EQ(StoreDeclined(g_DialogIoSetup.Window()), "---");
    // After the dashes the button has its own caption again.
    EXPECT_EQ(dlg.itemText(IDC_STORE), "Store in Controller");
}

// ---- Screenshots -------------------------------------------------------------------------

TEST_F(IoPagesTest, ScreenshotsOfThePagesAndTheEditorInThreeLanguages) {
    CKelvaneDlg& dlg = StartOn(kNodeIoPort);
    g_IoLabels.In[0] = "Door closed";
    // This label has exactly 23 characters, the longest a label can be, so the pictures show
    // whether it fits.
    g_IoLabels.Out[2] = "Illumination lamp 23 ch";
    g_IoLabels.Ein[1] = "Probe contact";
    g_IoLabels.Eout[0] = "Vacuum valve";
    const char* languages[] = {"en", "de", "fr"};
    const QDir out(QCoreApplication::applicationDirPath());
    const std::pair<int, const char*> pages[] = {{kNodeIoPort, "io_monitor_io1"},
                                                 {kNodeMultiIoPort, "io_monitor_multi"},
                                                 {kNodeIoSettings, "io_settings"},
                                                 {kNodeIoPortSetup, "io_card1"},
                                                 {kNodeMultiIoPortSetup, "io_card2"}};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        for (const auto& [node, name] : pages) {
            dlg.SelectNode(node);
            // The language changes without a rebuild, so each page is refreshed after it is
            // selected to take the new texts.
            dlg.RefreshAll(0, 0);
            const std::string file = std::string(name) + "_" + languages[language] + ".png";
            EXPECT_TRUE(dlg.grab().toImage().save(out.filePath(QString::fromStdString(file))));
        }
        // The flag starts at false for each language, so an editor that opened earlier cannot hide
        // one that does not open now.
        bool ran = false;
        const std::string file = std::string("io_label_editor_") + languages[language] + ".png";
        WithEditor(
            [&](CEditLabelsDialog& editor) {
                EXPECT_TRUE(editor.grab().toImage().save(out.filePath(QString::fromStdString(file))));
            },
            ran);
        // The last page of the list is the multi card's, so it is the current page when its edit
        // button is clicked. The picture is taken inside this click.
        Click(*g_DialogIo2CardSetup.Window(), IDC_IOCARD_EDIT_LABELS);
        EXPECT_TRUE(ran);
    }
}

}  // namespace
