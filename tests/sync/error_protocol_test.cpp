// Texts of controller and driver codes, the lines of the error protocol and its window.
#include "sync/error_protocol.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <cstring>
#include <memory>

#include "fake_driver.h"
#include "sync/error_texts.h"

namespace {

// One row of the text table. The type goes into g_ControllerType before the call, because the text
// of a code can depend on it, as with the two rows for code 80.
struct TextCase {
    int code;
    unsigned type;
    const char* text;
    int result;
};

// A known code is returned unchanged. An unknown one returns -1 but still fills in a general text
// with the number, and zero or a negative code gives an empty text and 0.
TEST(ErrorTexts, ControllerAndDriverCodes) {
    const TextCase cases[] = {
        {0, 0, "", 0},
        {-5, 0, "", 0},
        {1, 0, "no valid axis", 1},
        {7, 0, "missing '!' or '?'", 7},
        {15, 0, "unknown error (15)", -1},
        {29, 0, "motor amplifier off", 29},
        {80, 0x100, "internal error: DMA error", 80},
        {80, 0x4, "internal error: HDI ISR not running", 80},
        {103, 0, "magazine slot is occopied", 103},
        {138, 0, "RFID chksum", 138},
        {159, 0, "ZR protocol", 159},
        {160, 0, "unknown error (160)", -1},
        {3999, 0, "unknown error (3999)", -1},
        {4000, 0, "DLL communication Error (4000)", -1},
        {4002, 0, "DLL reported an error", 4002},
        {4004, 0, "DLL communication Error (4004)", -1},
        {4006, 0, "Controller not connected", 4006},
        {4007, 0, "Timeout", 4007},
        {4010, 0, "DLL instruction not supported", 4010},
        {4011, 0, "DLL communication Error (4011)", -1},
    };
    for (const TextCase& c : cases) {
        g_ControllerType = c.type;
        char buffer[96];
        // Filling the buffer with 'x' makes the comparison fail if the function forgets the
        // terminating zero, above all for the empty texts.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetErrorText(buffer, sizeof buffer, c.code), c.result) << c.code;
        EXPECT_STREQ(buffer, c.text) << c.code;
    }
    // No fixture resets the type here, and a leftover one would change the texts in later tests.
    g_ControllerType = 0;
}

TEST(ErrorTexts, TextIsCutToTheBuffer) {
    char buffer[8];
    // "Timeout" has seven characters and fits eight bytes exactly with its terminating zero; with
    // five bytes four characters remain. The cut does not change the returned code.
    EXPECT_EQ(GetErrorText(buffer, 8, 4007), 4007);
    EXPECT_STREQ(buffer, "Timeout");
    char small[5];
    EXPECT_EQ(GetErrorText(small, 5, 4007), 4007);
    EXPECT_STREQ(small, "Time");
    // Without a buffer or with size 0 nothing is written and the result is 0, even for a known
    // code.
    EXPECT_EQ(GetErrorText(nullptr, 8, 4007), 0);
    char untouched[4] = "abc";
    EXPECT_EQ(GetErrorText(untouched, 0, 4007), 0);
    EXPECT_STREQ(untouched, "abc");
}

// The last internal error is a global that suppresses repeats, so a value left by another test
// would swallow the first line of this one. It is cleared both before and after.
class ProtocolLines : public testing::Test {
  protected:
    void SetUp() override { g_LastInternalError = 0; }
    void TearDown() override {
        g_LastInternalError = 0;
        g_ControllerType = 0;
    }

    std::vector<std::string> Lines() const { return window_.Lines(); }

    fake::Driver driver_;
    ErrorProtocolWindow window_{nullptr};
};

// Axes 0 to 3 add a letter from X to A, while -1 and 4 add none. An empty or null message drops
// the colon as well, and a null title leaves just the blank and the axis.
TEST_F(ProtocolLines, FormatsWithAndWithoutAxisAndMessage) {
    EXPECT_EQ(AddProtocolLine(&window_, 2, "Gear", "No Reply"), 1);
    EXPECT_EQ(AddProtocolLine(&window_, -1, "CalDir", "Insufficient Arguments"), 1);
    EXPECT_EQ(AddProtocolLine(&window_, 0, "Gear", ""), 1);
    EXPECT_EQ(AddProtocolLine(&window_, 4, "Motor Table", nullptr), 1);
    EXPECT_EQ(AddProtocolLine(&window_, 3, nullptr, "No Reply"), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Gear Z:  No Reply", "CalDir:  Insufficient Arguments",
                                                 "Gear X", "Motor Table", " A:  No Reply"}));
    // No window means nothing was recorded and gives 0. The unlisted target reports 1 as if a line
    // had been added, yet the window still holds five lines.
    EXPECT_EQ(AddProtocolLine(nullptr, 0, "Gear", "No Reply"), 0);
    EXPECT_EQ(AddProtocolLine(ProtocolTarget::Unlisted(), 0, "Gear", "No Reply"), 1);
    EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(ProtocolLines, LongLinesAreCut) {
    AddProtocolLine(&window_, -1, std::string(150, 'n').c_str(), std::string(100, 'm').c_str());
    ASSERT_EQ(Lines().size(), 1u);
    // The whole line is limited to 191 characters: 150 of the title, 3 for the colon and blanks,
    // and 38 of the 100 message characters.
    EXPECT_EQ(Lines()[0], std::string(150, 'n') + ":  " + std::string(38, 'm'));
}

TEST_F(ProtocolLines, ResultOfADriverCall) {
    EXPECT_EQ(LogTransferError(&window_, "SetGear", 4007, -1), 4007);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"SetGear:  Error 4007 (Timeout)"}));
}

TEST_F(ProtocolLines, NothingPendingAddsNothing) {
    EXPECT_EQ(LogTransferError(&window_, "Error", 0, -1), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(driver_.controller().Count("TVQ_"), 0);
}

// A result of 0 makes LogTransferError ask the controller for its pending error. If that equals
// the one remembered in g_LastInternalError, it adds no line and returns 0, so one lasting fault
// does not fill the list.
TEST_F(ProtocolLines, RepeatedInternalErrorsGiveOneLinePerRun) {
    driver_.controller().errors = {29, 29};
    EXPECT_EQ(LogTransferError(&window_, "Vel", 0, -1), 29);
    EXPECT_EQ(LogTransferError(&window_, "Accel", 0, -1), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Vel:  Internal Error 29 (motor amplifier off)"}));
    EXPECT_EQ(g_LastInternalError, 29);

    window_.Clear();
    g_LastInternalError = 0;
    // Only the latest code is remembered, so 29 is reported again once 27 has come in between.
    driver_.controller().errors = {29, 27, 29};
    EXPECT_EQ(LogTransferError(&window_, "A", 0, -1), 29);
    EXPECT_EQ(LogTransferError(&window_, "B", 0, -1), 27);
    EXPECT_EQ(LogTransferError(&window_, "C", 0, -1), 29);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"A:  Internal Error 29 (motor amplifier off)",
                                                 "B:  Internal Error 27 (STOP input active)",
                                                 "C:  Internal Error 29 (motor amplifier off)"}));
}

// The last argument names a code to pass over. It works alike for an error fetched from the
// controller and for one handed in as the result.
TEST_F(ProtocolLines, IgnoredCodeAddsNothing) {
    driver_.controller().errors = {71};
    EXPECT_EQ(LogTransferError(&window_, "Gear", 0, 71), 0);
    EXPECT_EQ(LogTransferError(&window_, "Gear", 71, 71), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ProtocolLines, WithoutWindowNothingIsRecorded) {
    driver_.controller().errors = {29};
    EXPECT_EQ(LogTransferError(nullptr, "Gear", 0, -1), 29);
    // Without a window the code is returned but not remembered, so that a later call with a window
    // can still list it.
    EXPECT_EQ(g_LastInternalError, 0);
    // An unlisted protocol still remembers the run of repeats.
    driver_.controller().errors = {29, 29};
    EXPECT_EQ(LogTransferError(ProtocolTarget::Unlisted(), "Gear", 0, -1), 29);
    EXPECT_EQ(g_LastInternalError, 29);
    EXPECT_EQ(LogTransferError(ProtocolTarget::Unlisted(), "Gear", 0, -1), 0);
}

TEST_F(ProtocolLines, AccessoryPrefixOnlyForErrorsTheControllerReported) {
    g_ControllerType = 0x1000010;
    driver_.controller().errors = {152};
    EXPECT_EQ(LogTransferError(&window_, "Load", 0, -1), 152);
    // The code is the same as just before, but it is handed in as a result. Such codes get neither
    // the accessory prefix nor the suppression of repeats.
    EXPECT_EQ(LogTransferError(&window_, "Load", 152, -1), 152);
    g_ControllerType = 0x5000004;
    // Under this controller type 199 gets the accessory prefix and 149 does not, so the prefix
    // depends on the code as well as on the type.
    driver_.controller().errors = {199, 149};
    LogTransferError(&window_, "Load", 0, -1);
    LogTransferError(&window_, "Load", 0, -1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Load:  Lindow Error 152 (ZR cal X)", "Load:  Error 152 (ZR cal X)",
                                        "Load:  Korvinel Error 199 (unknown error (199))",
                                        "Load:  Error 149 (unknown error (149))"}));
}

// When asking for the pending error fails, the failure of that call is logged as a plain error,
// with neither "Internal" nor the accessory prefix, though the type would allow one.
TEST_F(ProtocolLines, AFailingErrorQueryIsReportedItself) {
    driver_.controller().Get("GetError").result = 4007;
    g_ControllerType = 0x1000010;
    EXPECT_EQ(LogTransferError(&window_, "Error", 0, -1), 4007);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Error:  Error 4007 (Timeout)"}));
}

TEST_F(ProtocolLines, NegativeCodesHaveNoText) {
    // The ignore code is 0 here so that -1 gets through. It has no text, so the line ends after
    // the number without brackets.
    EXPECT_EQ(LogTransferError(&window_, "Move", -1, 0), -1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Move:  Error -1"}));
    // With the usual ignore code a missing export is not reported.
    EXPECT_EQ(LogTransferError(&window_, "Move", -1, -1), 0);
}

TEST(ProtocolCaption, PluralUnlessOne) {
    EXPECT_EQ(ProtocolCaption("Read Controller", 1), "Read Controller: 1 error");
    EXPECT_EQ(ProtocolCaption("Read Controller", 3), "Read Controller: 3 errors");
    EXPECT_EQ(ProtocolCaption("Read Controller", 0), "Read Controller: 0 errors");
}

TEST(ErrorProtocolWindow, IsAListWindowReusedUntilTheUserClosesIt) {
    QWidget owner;
    ErrorProtocol protocol;
    ErrorProtocolWindow* first = protocol.Open(&owner);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle().toStdString(), "List");
    EXPECT_FALSE(first->isVisible());
    // Although it has an owner, it is a window of its own and not a part drawn inside the owner.
    EXPECT_TRUE(first->isWindow());
    AddProtocolLine(first, 0, "Gear", "No Reply");
    // The window stays hidden while lines are collected; Finish shows it with the caption, and
    // only because the transfer had failures.
    protocol.Finish(first, true, "Read Controller", 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle().toStdString(), "Read Controller: 1 error");

    // The next transfer takes the same window, emptied and hidden.
    EXPECT_EQ(protocol.Open(&owner), first);
    EXPECT_TRUE(first->Lines().empty());
    EXPECT_FALSE(first->isVisible());

    protocol.Finish(first, true, "Read Controller", 2);
    // A QPointer turns null when its object is destroyed, so the test can ask about the old window
    // without touching a dangling pointer.
    QPointer<ErrorProtocolWindow> closed = first;
    first->close();
    ErrorProtocolWindow* second = protocol.Open(&owner);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(protocol.Current(), second);

    // A transfer without failures destroys it.
    QPointer<ErrorProtocolWindow> released = second;
    protocol.Finish(second, false, "Read Controller", 0);
    // No event loop runs between Finish and this check, so the window must be deleted at once and
    // not with deleteLater.
    EXPECT_TRUE(released.isNull());
    EXPECT_EQ(protocol.Current(), nullptr);

    // The window goes with its owner.
    auto mainWindow = std::make_unique<QWidget>();
    ASSERT_NE(protocol.Open(mainWindow.get()), nullptr);
    // Qt deletes the children of a widget along with it. The protocol must notice that, or Current
    // would hand out a pointer to a dead window.
    mainWindow.reset();
    EXPECT_EQ(protocol.Current(), nullptr);
}

}  // namespace
