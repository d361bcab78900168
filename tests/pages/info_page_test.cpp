// The Info page offscreen: labels and fields for the connected model, the switch
// pictures and the hardware-code box.
#include "link/info_page.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "main_window_fixture.h"
#include "platform/ui/prompter.h"

namespace {

// Pictures of one axis: E0, reference, EE.
using Pics = std::array<int, 3>;

// Each test plays the part of the driver: it sets the link globals by hand, lets the page refresh,
// then reads labels, fields and pictures back through the helpers below. Switch tests go on to
// feed OnSwitchState, which changes the pictures only.
class InfoPageTest : public MainWindowTest {
  protected:
    // The base class has to be set up before Start builds the window. page() dereferences the Info
    // window unchecked, so no helper may run before this is done.
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
    }

    // A controller as the identification leaves it; the page refreshed for it.
    void Connected(unsigned type, int axes) {
        // All four values must be in place before RefreshInfo, which reads them. The same holds
        // for anything else a test wants to differ, such as g_AxisParams or g_CapIoCard2: set it
        // first, then call Connected.
        g_Connected = 1;
        g_ControllerType = type;
        g_AxisCount = axes;
        g_FirmwareVersion = 1.85;
        g_DialogInfo.RefreshInfo();
    }

    ui::Page& page() const { return *g_DialogInfo.Window(); }
    std::string Text(int id) const { return page().itemText(id); }
    bool Shown(int id) const { return page().isItemShown(id); }
    int Picture(int id) const { return g_DialogInfo.SwitchPicture(id); }

    // The control ids of one column are consecutive in axis order X, Y, Z, A, so axis 2 is
    // IDC_INFO_E0_X + 2. Valid axes are 0 to 3.
    Pics AxisPictures(int axis) const {
        return {Picture(IDC_INFO_E0_X + axis), Picture(IDC_INFO_REF_X + axis), Picture(IDC_INFO_EE_X + axis)};
    }

    // click() toggles the button and emits its signals as a real click does, which is why the
    // tests can check that the box is unchecked again afterwards.
    void ClickDetBox() { page().itemAs<QAbstractButton>(IDC_INFO_DET_BUTTON)->click(); }
};

TEST_F(InfoPageTest, NotConnectedEveryValueShowsDashesAndTheSwitchesAreGrey) {
    g_DialogInfo.RefreshInfo();
    // Fields that exist on every model show dashes without a connection; the optional ones in the
    // next loop are empty instead.
    for (int id : {IDC_INFO_VERSION, IDC_INFO_HW_CODE, IDC_INFO_MODEL, IDC_INFO_AMPLIFIERS, IDC_INFO_MOTOR,
                   IDC_INFO_PSE, IDC_INFO_DIGITAL, IDC_INFO_SERIAL, IDC_INFO_HDI, IDC_INFO_ENCODER,
                   IDC_INFO_TEMP, IDC_INFO_IO})
        EXPECT_EQ(Text(id), "---") << id;
    for (int id :
         {IDC_INFO_MOTOR_CURRENT, IDC_INFO_MOTOR_POWER, IDC_INFO_AUX, IDC_INFO_IO2, IDC_INFO_AUX_LABEL})
        EXPECT_EQ(Text(id), "") << id;
    // The buffer is one byte longer than the size passed on and starts zeroed, so the text is
    // terminated even at full length.
    char driverText[128] = {};
    ASSERT_EQ(g_Driver->TVQ_GetDLLVersionString(driverText, 127), 0);
    EXPECT_EQ(Text(IDC_INFO_DLL), driverText);
    // rfind with start 0 finds only a match at the very beginning, so this is a prefix test and
    // the text after the comma stays open.
    EXPECT_EQ(Text(IDC_INFO_PROGRAM).rfind("Kelvane 2.24, ", 0), 0u) << Text(IDC_INFO_PROGRAM);
    // Without a controller all four reference pictures are shown and every state is 1. This
    // differs from a connected controller that uses no reference switch, where they are hidden.
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(AxisPictures(axis), (Pics{kPicSwitchOff, kPicSwitchNeutral, kPicSwitchOff})) << axis;
        EXPECT_TRUE(Shown(IDC_INFO_REF_X + axis));
        EXPECT_EQ(g_InfoRefState[static_cast<std::size_t>(axis)], 1);
    }
    EXPECT_TRUE(Shown(IDC_INFO_REF_LABEL));
}

TEST_F(InfoPageTest, LabelsFollowTheModelFamily) {
    struct Case {
        unsigned type;
        const char* pse;
        const char* motor;
        const char* digital;
        const char* temperature;
        const char* io;
        const char* auxiliary;  // empty: hidden
    };
    const Case cases[] = {
        {0x2,
         "PSE Voltage:", "Motor Voltage:", "Digital Voltage:", "Ambient Temperature:", "I/O Voltage:", ""},
        {0x100, "PSE Voltage:", "Supply Voltage:", "Internal Voltage:", "Ambient Temperature:",
         "I/O Voltage:", "CPU Temperature:"},
        {0x200, "PSE Signal:", "Motor Voltage:", "Digital Voltage:", "Board Temperature:", "I/O Voltage:",
         "CPU Temperature:"},
        {0x20, "PSE Voltage:", "Supply Voltage:", "Digital Voltage:", "Ambient Temperature:", "HDI Voltage:",
         "AUX-ruba 24V:"},
        {0x800, "PSE Voltage:", "Motor Voltage:", "Digital Voltage:", "Board Temperature:", "HDI Voltage:",
         "AUX-ruba 24V:"},
        {0x10, "PSE Signal:", "Motor Voltage:", "Digital Voltage:", "Board Temperature:", "I/O Voltage:", ""},
        {0x1000, "PSE Signal:", "Motor Voltage:", "Digital Voltage:", "Board Temperature:", "I/O Voltage:",
         "CPU Temperature:"},
    };
    // All rows run in the same window, so each one also proves that the texts of the row before
    // are replaced. For example 0x800 shows the auxiliary label, and 0x10 right after it has to
    // hide and empty it again.
    for (const Case& c : cases) {
        Connected(c.type, 3);
        EXPECT_EQ(Text(IDC_INFO_PSE_LABEL), c.pse) << std::hex << c.type;
        EXPECT_EQ(Text(IDC_INFO_MOTOR_LABEL), c.motor) << std::hex << c.type;
        EXPECT_EQ(Text(IDC_INFO_DIGITAL_LABEL), c.digital) << std::hex << c.type;
        EXPECT_EQ(Text(IDC_INFO_TEMP_LABEL), c.temperature) << std::hex << c.type;
        EXPECT_EQ(Text(IDC_INFO_IO_LABEL), c.io) << std::hex << c.type;
        const bool auxiliary = *c.auxiliary != '\0';
        EXPECT_EQ(Text(IDC_INFO_AUX_LABEL), c.auxiliary) << std::hex << c.type;
        EXPECT_EQ(Shown(IDC_INFO_AUX_LABEL), auxiliary) << std::hex << c.type;
        EXPECT_EQ(Shown(IDC_INFO_AUX), auxiliary) << std::hex << c.type;
    }
    // These two captions are the same for every family, so one check after the last row is enough.
    EXPECT_EQ(Text(IDC_INFO_SWITCHES), "Limit Switches");
    EXPECT_EQ(Text(IDC_INFO_HW_CODE_LABEL), "Hardware Code:");
}

TEST_F(InfoPageTest, LabelsAreInTheCurrentLanguage) {
    g_Language = 1;
    Connected(0x100, 4);
    // The texts are written during the refresh, so they are still German below although the
    // language is already back at 0.
    g_Language = 0;
    EXPECT_EQ(Text(IDC_INFO_SERIAL_LABEL), "Steuerungs Ser.Nr.:");
    EXPECT_EQ(Text(IDC_INFO_MOTOR_LABEL), "Versorgungsspannung:");
    EXPECT_EQ(Text(IDC_INFO_SWITCHES), "Endschalter");
}

TEST_F(InfoPageTest, MotorPowerAndSecondIoVoltageShowOnlyWhereTheModelHasThem) {
    Connected(0x200, 3);
    EXPECT_FALSE(Shown(IDC_INFO_MOTOR_CURRENT));
    EXPECT_FALSE(Shown(IDC_INFO_MOTOR_POWER));
    EXPECT_FALSE(Shown(IDC_INFO_IO2));
    // Both settings must come before Connected, because the refresh decides there which fields to
    // show.
    g_FeatMotorPower = 0x100;
    g_CapIoCard2 = 1;
    Connected(0x100, 4);
    EXPECT_TRUE(Shown(IDC_INFO_MOTOR_CURRENT));
    EXPECT_TRUE(Shown(IDC_INFO_MOTOR_POWER));
    EXPECT_TRUE(Shown(IDC_INFO_IO2));
    // An I/O card on another family has no second field.
    Connected(0x4, 3);
    // g_CapIoCard2 is still 1 here, so only the change of model can have hidden the field.
    EXPECT_FALSE(Shown(IDC_INFO_IO2));
}

TEST_F(InfoPageTest, ShowingThePageStartsTheInfoPollingWithStopDisabled) {
    Connected(0x100, 4);
    // Starting from 0 shows that the page change does not leave polling held off, checked again
    // after the node is selected.
    g_PollingSuspended = 0;
    dlg_->EnableTree(true);
    dlg_->RefreshAll(1, 0);
    dlg_->SelectNode(kNodeInfo);
    // The checks below mean something only if the page really became the current one, so the test
    // stops here otherwise.
    ASSERT_EQ(g_CurrentPage, &g_DialogInfo);
    EXPECT_EQ(g_PollState, 3);
    EXPECT_EQ(g_PollingSuspended, 0);
    EXPECT_FALSE(dlg_->isItemEnabled(IDC_STOP));
    // These four are hidden altogether, whereas Stop is only greyed.
    for (int id : {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS}) EXPECT_FALSE(dlg_->isItemShown(id)) << id;
}

TEST_F(InfoPageTest, RefreshGivesBackThePollingStateItFound) {
    // The connect sequence and the engines refresh every page while they hold polling off.
    g_PollState = 3;
    g_PollingSuspended = 1;
    g_DialogInfo.RefreshInfo();
    // Both starting values are tried, since a refresh that always ended with 0 would pass the
    // second round and fail this one.
    EXPECT_EQ(g_PollingSuspended, 1);
    EXPECT_EQ(g_PollState, 3);
    g_PollingSuspended = 0;
    g_DialogInfo.RefreshInfo();
    EXPECT_EQ(g_PollingSuspended, 0);
}

TEST_F(InfoPageTest, AxesBeyondTheCountAreGreyAndTheirReferenceNeutral) {
    Connected(0x100, 2);
    for (int axis : {2, 3})
        EXPECT_EQ(AxisPictures(axis), (Pics{kPicSwitchOff, kPicSwitchNeutral, kPicSwitchOff})) << axis;
    // Without a reference switch in use no reference picture and no "REF:" caption.
    for (int axis = 0; axis < 4; ++axis) EXPECT_FALSE(Shown(IDC_INFO_REF_X + axis));
    EXPECT_FALSE(Shown(IDC_INFO_REF_LABEL));
    // The switch report counts only A by the axis count.
    g_DialogInfo.OnSwitchState(0);
    for (int axis : {0, 1, 2})
        EXPECT_EQ(AxisPictures(axis), (Pics{kPicSwitchMonitored, kPicSwitchNeutral, kPicSwitchMonitored}))
            << axis;
    EXPECT_EQ(AxisPictures(3), (Pics{kPicSwitchOff, kPicSwitchNeutral, kPicSwitchOff}));
}

TEST_F(InfoPageTest, SwitchBitsTurnTheirPicturesRed) {
    Connected(0x100, 4);
    // E0 of X, EE of Y, E0 and EE of A.
    g_DialogInfo.OnSwitchState(0x1 | 0x200 | 0x8 | 0x800);
    EXPECT_EQ(AxisPictures(0), (Pics{kPicSwitchActive, kPicSwitchNeutral, kPicSwitchMonitored}));
    EXPECT_EQ(AxisPictures(1), (Pics{kPicSwitchMonitored, kPicSwitchNeutral, kPicSwitchActive}));
    EXPECT_EQ(AxisPictures(2), (Pics{kPicSwitchMonitored, kPicSwitchNeutral, kPicSwitchMonitored}));
    EXPECT_EQ(AxisPictures(3), (Pics{kPicSwitchActive, kPicSwitchNeutral, kPicSwitchActive}));
    // Pictures follow the latest report only; nothing stays red once its bit is gone.
    g_DialogInfo.OnSwitchState(0);
    EXPECT_EQ(AxisPictures(0), (Pics{kPicSwitchMonitored, kPicSwitchNeutral, kPicSwitchMonitored}));
}

TEST_F(InfoPageTest, SwitchesNotMonitoredAndAbsentAxesAreGrey) {
    // X loses its end switch and Y its zero switch, so each axis keeps one monitored switch to
    // compare with the grey one.
    g_AxisParams[0].LimitSwEndActive = 0;
    g_AxisParams[1].LimitSw0Active = 0;
    // Models 0x1218 have no Z and A, whatever the axis count says.
    Connected(0x8, 4);
    // All twelve bits are set, so a grey picture can only come from the settings or the model,
    // never from a missing bit. The model counts here as 0x8 & 0x1218 is 0x8, not zero.
    g_DialogInfo.OnSwitchState(0xFFF);
    EXPECT_EQ(AxisPictures(0)[0], kPicSwitchActive);
    EXPECT_EQ(AxisPictures(0)[2], kPicSwitchOff);
    EXPECT_EQ(AxisPictures(1)[0], kPicSwitchOff);
    EXPECT_EQ(AxisPictures(1)[2], kPicSwitchActive);
    for (int axis : {2, 3})
        EXPECT_EQ(AxisPictures(axis), (Pics{kPicSwitchOff, kPicSwitchNeutral, kPicSwitchOff})) << axis;
    // 0x100 & 0x1218 is 0, so Z is back; A stays grey because the count is 3.
    Connected(0x100, 3);
    g_DialogInfo.OnSwitchState(0xFFF);
    EXPECT_EQ(AxisPictures(2)[0], kPicSwitchActive);
    EXPECT_EQ(AxisPictures(3)[0], kPicSwitchOff);
}

TEST_F(InfoPageTest, ReferenceSwitchesShowBesideOrInPlaceOfTheLimitSwitches) {
    // X calibrates to its reference switch and has both limit switches: state 1.
    g_AxisParams[0].CalDirection = 2;
    // Y calibrates to its reference switch and has only the zero-side one: state 2.
    g_AxisParams[1].CalDirection = 3;
    g_AxisParams[1].LimitSwEndActive = 0;
    // A would, but the controller has three axes.
    g_AxisParams[3].CalDirection = 2;
    Connected(0x100, 3);
    // The states per axis are 0 for no reference picture, 1 for one beside the limit switches and
    // 2 for one in their place. A is 0 despite its calibration setting, as the count is 3.
    EXPECT_EQ(g_InfoRefState, (std::array{1, 2, 0, 0}));
    EXPECT_TRUE(Shown(IDC_INFO_REF_X));
    EXPECT_TRUE(Shown(IDC_INFO_REF_X + 1));
    EXPECT_FALSE(Shown(IDC_INFO_REF_X + 2));
    EXPECT_TRUE(Shown(IDC_INFO_REF_LABEL));
    // The limit pictures of a state 2 axis are neutral right after the refresh, before any switch
    // report has come.
    EXPECT_EQ(Picture(IDC_INFO_E0_X + 1), kPicSwitchNeutral);

    // 0x10 is the reference switch of X; 0x2 and 0x200 are E0 and EE of Y. No reference bit is
    // sent for Y, so its reference picture stays grey.
    g_DialogInfo.OnSwitchState(0x10 | 0x2 | 0x200);
    EXPECT_EQ(AxisPictures(0), (Pics{kPicSwitchMonitored, kPicReferenceActive, kPicSwitchMonitored}));
    // State 2: neither limit switch is shown, whatever the bits say.
    EXPECT_EQ(AxisPictures(1), (Pics{kPicSwitchNeutral, kPicSwitchOff, kPicSwitchNeutral}));
}

TEST_F(InfoPageTest, APiezoStageShowsTheReferenceOfXAndY) {
    g_PiezoStage = 1;
    // Only one axis is counted, yet Y gets state 1 too: the piezo stage overrides the axis count
    // for these two.
    Connected(0x100, 1);
    EXPECT_EQ(g_InfoRefState, (std::array{1, 1, 0, 0}));
}

TEST_F(InfoPageTest, TheQuestionBoxDecodesTheHardwareCode) {
    // The box decodes the text of the field, so the test can write a code there without a
    // controller.
    page().setItemText(IDC_INFO_HW_CODE, "DET=0x12345");
    // The answer has to be queued before the click, because the message box takes it while the
    // click is still running.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ClickDetBox();
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    const ui::MessageRequest& box = ui::prompter().messages()[0];
    // The axis line agrees with the second hex digit from the right: 4 in 0x12345, and 0 in
    // 0x3FCF08 below, where the line is still printed.
    EXPECT_EQ(box.text,
              "DET Configuration 0x12345 =\n\n"
              "--> 4 Axes\n"
              "--> Display\n"
              "--> Speedpoti\n"
              "--> Trigger Out\n"
              "--> Digital IO-1 Port\n");
    EXPECT_EQ(box.icon, ui::Icon::Information);
    EXPECT_FALSE(page().isChecked(IDC_INFO_DET_BUTTON));

    page().setItemText(IDC_INFO_HW_CODE, "DET=0x3FCF08");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ClickDetBox();
    // The count is asserted before the second message is indexed, as the list would be too short
    // if no box had come.
    ASSERT_EQ(ui::prompter().messages().size(), 2u);
    EXPECT_EQ(ui::prompter().messages()[1].text,
              "DET Configuration 0x3FCF08 =\n\n"
              "--> Absolute + Universal Encoder\n"
              "--> 0 Axes\n"
              "--> Display\n"
              "--> Speedpoti\n"
              "--> Hand Wheel\n"
              "--> Snapshot\n"
              "--> TVR Out\n"
              "--> Digital IO-1 Port\n"
              "--> Multi I/O Port\n"
              "--> Trackball\n"
              "--> ETS available\n"
              "--> 3-Axis OVRA Module\n");
    EXPECT_FALSE(page().isChecked(IDC_INFO_DET_BUTTON));
    // Two answers were queued and none is left, so each click asked exactly once.
    EXPECT_EQ(ui::prompter().pendingAnswers(), 0u);
}

TEST_F(InfoPageTest, TheQuestionBoxStaysSilentWithoutAHardwareCode) {
    // The dashes of the unconnected page, a single dash and an empty field all count as no code.
    // No answer is queued, since no box may open, but the button must still be released.
    for (const char* field : {"---", "-", ""}) {
        page().setItemText(IDC_INFO_HW_CODE, field);
        ClickDetBox();
        EXPECT_TRUE(ui::prompter().messages().empty()) << field;
        EXPECT_FALSE(page().isChecked(IDC_INFO_DET_BUTTON)) << field;
    }
}

TEST_F(InfoPageTest, ScreenshotsWithoutAController) {
    const char* names[] = {"info_page_offline_en.png", "info_page_offline_de.png",
                           "info_page_offline_fr.png"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // The language is set first, so that the rebuilt tree and pages take their texts from it.
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeInfo);
        ASSERT_EQ(g_CurrentPage, &g_DialogInfo);
        const QImage shot = dlg_->grab().toImage();
        // Only the saving is checked, not the picture itself; the files land beside the test
        // program for a person to look at.
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(names[language])));
    }
    g_Language = 0;
}

}  // namespace
