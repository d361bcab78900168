// The worker's read-outs against replies that hold their values and something else: text
// behind them, text in front, a value cut short. Each read-out treats such a reply as one it
// cannot read (the value is not shown, not reported, not taken), whatever part of it looks
// like a value.
#include <functional>

#include "app/page_state.h"
#include "core/settings.h"
#include "link/info_page.h"
#include "pages/axis/encoder_info_page.h"
#include "pages/axis/encoder_readout.h"
#include "pages/axis/scope_page.h"
#include "pages/io/hdi_readout.h"
#include "sim_worker_fixture.h"

namespace {

// Fixture that points the simulated controller at a model with the module and gives the two info
// windows the text fields their read-outs write to. The helpers below it are public because the
// table's lambdas are not members: they get the fixture as a reference and could not reach
// protected names.
class SpoiltReplyTest : public SimWorkerTest {
  protected:
    // A controller with the module, so that its positions can be asked too.
    void configure(SimSetup& setup) override {
        // The assignment replaces the whole setup, so the test's clock has to be put in after it.
        setup = SimSetup::Tcp("workbay-ovra");
        setup.Clock(time.fn());
    }

    void SetUp() override {
        SimWorkerTest::SetUp();
        // One static text for each id from 1567 to 1623. The test blanks the same range before
        // each round, so both loops must keep the same bounds.
        std::vector<ui::Control> hdiFields;
        for (int id = 1567; id <= 1623; ++id)
            hdiFields.push_back({id, ui::ControlKind::Static, "", {0, 0, 40, 8}, 0});
        windows.AddControls(WorkerTarget::HdiInfoPage, hdiFields);
        std::vector<ui::Control> infoFields;
        for (int id : kInfoValueFields)
            infoFields.push_back({id, ui::ControlKind::Static, "", {0, 0, 40, 8}, 0});
        // These four are outside the blanking loop of the test, which covers kInfoValueFields
        // only; no case judges its result by them.
        for (int id : {IDC_INFO_MOTOR_CURRENT, IDC_INFO_MOTOR_POWER, IDC_INFO_AUX, IDC_INFO_IO2})
            infoFields.push_back({id, ui::ControlKind::Static, "", {0, 0, 40, 8}, 0});
        windows.AddControls(WorkerTarget::InfoPage, infoFields);
    }

    void TearDown() override {
        // The check boxes live in a global that outlasts the fixture, so a box left ticked would
        // carry over into the next test.
        for (auto& box : g_EncoderInfo.m_bNoiseChecked) box = 0;
        g_EncoderInfo.m_bFastOscChecked = 0;
        SimWorkerTest::TearDown();
    }

  public:
    using SimWorkerTest::query;
    // A failed assertion leaves only this helper; the caller goes on with its next statement.
    void Send(const char* line) { ASSERT_EQ(g_Driver->TVQ_SendString(line, nullptr, 0, 0, 150), 0) << line; }

    // Runs one request to its end.
    void Run(unsigned id, int wParam, int lParam) {
        g_WorkerThread->PostThreadMessage(id, wParam, lParam);
        // Counted after the post, so n includes this request. Should something else be posted in
        // between, n only grows and the wait lasts longer; it cannot end before this request is
        // handled.
        const std::uint64_t n = g_WorkerThread->PostedCount();
        ASSERT_TRUE(pumpUntil([n] { return g_WorkerThread->HandledThrough(n); }, waits::Exchange()));
        // Reports may still be on their way to the windows when the worker is done. Without this
        // pump a round that expects no report could pass merely because it looked too early.
        pumpFor(30);
    }

    std::vector<Received> Messages(WorkerTarget target, unsigned id) const {
        std::vector<Received> out;
        for (const Received& r : windows.ReportsTo(target))
            if (r.id == id) out.push_back(r);
        return out;
    }
    bool Posted(WorkerTarget target, unsigned id) const { return !Messages(target, id).empty(); }
    std::string Text(WorkerTarget target, int id) const { return windows.TextOf(target, id); }
};

// One row of the table. The request runs once with each of the two replies, and tookIt must tell
// them apart: the whole reply shows that the setup really leads to the value, so that a refusal of
// the spoilt one means something.
struct SpoiltReply {
    const char* readout;
    const char* asked;   // the line whose reply is replaced
    const char* whole;   // a reply the read-out takes
    const char* spoilt;  // the same spoilt
    unsigned request;
    int wParam;
    int lParam;
    // Called in both rounds, after the common reset, so what it sets wins: workbayModel turns the
    // 0x2 of the reset into 0x100.
    std::function<void(SpoiltReplyTest&)> prepare;
    // The read-out showed, reported or kept a value of the reply.
    std::function<bool(const SpoiltReplyTest&)> tookIt;
};

TEST_F(SpoiltReplyTest, EveryReadOutTreatsAReplyThatIsNotWholeAsOneItCannotRead) {
    using T = SpoiltReplyTest;
    using W = WorkerTarget;
    const auto none = [](T&) {};
    const auto encoderOnX = [](T& t) {
        g_EncoderKind = 1;
        g_Settings.ShowEncPos = 1;
        g_DisplayType = 1;
        t.Send("!enc x 1\r");
    };
    // The reset comes first so that nothing read from the device in an earlier round is still
    // held. The 3 and 100 are also the numbers in the whole reply of the identity row.
    const auto plugged = [](T& t) {
        ResetHdiReadoutState();
        t.Send("!simhdi 3 100 1\r");
    };
    const auto workbayModel = [](T&) { g_ControllerType = 0x100; };
    const auto module = [](T&) {
        g_CapOvraModule = 1;
        g_OvraVersion = 1.004;
    };
    const auto statusReported = [](const T& t) { return t.Posted(W::MainWindow, WM_AXIS_STATE); };
    const SpoiltReply cases[] = {
        {"status, axes", "?axis", "1 1 1 1", "1 1 1 1 junk", WM_TASK_READ_STATUS, 0, 0, none, statusReported},
        {"status, axes cut short", "?axis", "1 1 1", "1 1 -", WM_TASK_READ_STATUS, 0, 0, none,
         statusReported},
        {"status, closed loop", "ctrstatus", "1 9 1 9 1 9 1 9", "1 9 1 9 1 9 1 9 junk", WM_TASK_READ_STATUS,
         0, 0, none, statusReported},
        {"status, limits", "sta", "300 300 300 300", "300 300 300 300 junk", WM_TASK_READ_STATUS, 0, 0, none,
         [](const T& t) {
             // Looks into the last report instead of asking whether there was one: a report
             // without both low bits set counts as limits not taken.
             const auto reports = t.Messages(W::MainWindow, WM_AXIS_STATE);
             return !reports.empty() && (reports.back().lParam & 0x3) == 0x3;
         }},
        {"positions, encoder modes", "?encpos", "0 0 0 0", "0 0 0 0 junk", WM_TASK_READ_POSITIONS, 0, 0,
         encoderOnX, [](const T& t) { return t.Posted(W::MainWindow, WM_POS_MARKS); }},
        {"positions, encoder errors", "?encerr", "e 0 0 0", "#e 0 0 0", WM_TASK_READ_POSITIONS, 0, 0,
         encoderOnX, [](const T& t) { return t.Posted(W::MainWindow, WM_POS_MARKS); }},
        {"encoder monitor, amplitudes", "?encamp", "85 85 85 85", "85 85 85 85 junk",
         WM_TASK_READ_ENCODER_INFO, 0, 0, none,
         [](const T& t) { return t.Posted(W::EncoderInfoPage, WM_ENC_AMPLITUDE); }},
        {"encoder monitor, ratios cut short", "?mra", "1.000 1.0", "1.000 1.0e", WM_TASK_READ_ENCODER_INFO, 0,
         kEncoderInfoReadKinds, none,
         [](const T& t) { return t.Posted(W::EncoderInfoPage, WM_ENC_SINCOS_RATIO); }},
        {"encoder monitor, configuration", "?configencoder", "1", "1 junk", WM_TASK_READ_ENCODER_INFO, 0,
         kEncoderInfoReadKinds, [](T&) { g_EncoderConfig = 0; },
         [](const T&) { return g_EncoderConfig == 1; }},
        {"input device, identity", "hdi", "3 100", "3 100 junk", WM_TASK_READ_HDI_DIGITAL, 1, 0, plugged,
         [](const T& t) { return t.Posted(W::HdiInfoPage, WM_HDI_DEVICE); }},
        {"input device, keys", "key", "0 1 0 0", "0 1 0 0 junk", WM_TASK_READ_HDI_DIGITAL, 1, 0, plugged,
         [](const T& t) { return t.Posted(W::HdiInfoPage, WM_HDI_KEYS); }},
        {"input device, analog channel", "?anain", "512", "512 junk", WM_TASK_READ_HDI_ANALOG, 1, 0, plugged,
         [](const T& t) { return t.Text(W::HdiInfoPage, 1567) == "512"; }},
        {"info, supply in front", "anain", "5.01", "V 5.01", WM_TASK_READ_INFO, 1, 0, workbayModel,
         [](const T& t) { return t.Text(W::InfoPage, IDC_INFO_DIGITAL).find(" V") != std::string::npos; }},
        {"info, the older family's reference", "?anain", "512", "512 junk", WM_TASK_READ_INFO, 1, 0, none,
         [](const T& t) { return t.Text(W::InfoPage, IDC_INFO_DIGITAL).find(" V") != std::string::npos; }},
        {"info, temperatures", "temp", "34.5 51.0", "34.5 51.0 junk", WM_TASK_READ_INFO, 1, 0, workbayModel,
         [](const T& t) { return t.Text(W::InfoPage, IDC_INFO_TEMP).find("34.5") != std::string::npos; }},
        {"info, input device", "hdi", "13 100", "13 100 junk", WM_TASK_READ_INFO, 1, 0, workbayModel,
         [](const T& t) { return t.Text(W::InfoPage, IDC_INFO_HDI).find("ID:13") != std::string::npos; }},
        {"module positions", "xp", "1.5 2.5 3.5", "1.5 2.5 3.5 junk", WM_TASK_OVRA_POSITIONS, 0, 0, module,
         [](const T& t) { return t.Posted(W::OvraPage, WM_OVRA_POSITIONS); }},
        {"scope sample cut short", "ctrdiff", "0.5", "0.5e", WM_TASK_SCOPE, 3, 10,
         [](T&) { g_DialogScope.m_Buffer.SampleCount = 0; },
         [](const T&) { return g_DialogScope.m_Buffer.SampleCount.load() > 0; }},
    };
    for (const SpoiltReply& c : cases) {
        SCOPED_TRACE(std::string(c.readout) + ": \"" + c.spoilt + "\"");
        // The spoilt reply goes first, so a value the whole one leaves behind cannot be mistaken
        // for one taken from the spoilt.
        for (const char* reply : {c.spoilt, c.whole}) {
            g_ControllerType = 0x2;
            // Both rounds of a row start from the same remembered values, not from what the round
            // before reported.
            g_LastStatusWord = kReportSentinel;
            g_LastPosMarks = kReportSentinel;
            // Several checks search the shown text, and a value left from an earlier round would
            // count as taken.
            for (int id = 1567; id <= 1623; ++id) windows.window(W::HdiInfoPage)->setItemText(id, "");
            for (int id : kInfoValueFields) windows.window(W::InfoPage)->setItemText(id, "");
            c.prepare(*this);
            // The answer is not used. This exchange lines up behind whatever prepare sent without
            // asking for a reply, and it runs before the fault is in place.
            query("?err\r");
            // For the first row this gives "?axis:reply=1 1 1 1 junk".
            sim->Control().addFault(std::string(c.asked) + ":reply=" + reply);
            // Cleared last before the run, so that the messages tookIt finds come from this
            // request and not from the preparation.
            windows.log.clear();
            Run(c.request, c.wParam, c.lParam);
            // Removed before the next round, whose prepare and query need the controller's real
            // replies.
            sim->Control().clearFaults();
            g_Driver->TVQ_FlushBuffer(0);
            // Compares pointers, not text: reply is a copy of one of the row's own two pointers,
            // so equality means this is the whole round. A failure does not stop the loop, and the
            // resets below still run.
            EXPECT_EQ(c.tookIt(*this), reply == c.whole) << reply;
            // Undoes what encoderOnX and module switched on, so the next row starts without it;
            // the controller type is set anew at the top of each round.
            g_EncoderKind = 0;
            g_Settings.ShowEncPos = 0;
            g_CapOvraModule = 0;
        }
    }
}

}  // namespace
