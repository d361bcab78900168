// The identification a transfer decides from: a hardware code ("?det") that did not
// come, or an identity other than the one the program had, is asked again; the transfer
// goes on when two agree and fails, keeping what the program knew, when they do not.
#include <string>
#include <vector>

#include "link/identification.h"
#include "read_fixture.h"

namespace {

// Four axes with the trigger output and the snapshot input.
constexpr const char* kKnownCode = "10304";

class TransferIdentity : public ReadEngineTest {
  protected:
    void SetUp() override {
        ReadEngineTest::SetUp();
        ForgetKnownIdentity();
    }
    void TearDown() override {
        ForgetKnownIdentity();
        g_CapTriggerOutput = g_CapSnapshotInput = 0;
        ReadEngineTest::TearDown();
    }
};

TEST_F(TransferIdentity, ASendGoesOnOnlyWithAnIdentityTwoIdentificationsAgreeOn) {
    const struct {
        std::vector<std::string> codes;  // the replies to "?det" in turn, the last for good
        int result;
        int axes;
        bool trigger;
    } cases[] = {
        // One reply that is no code, or a stray one: asked again, the identity stays.
        {{"abc", kKnownCode}, 0, 4, true},
        {{"32", kKnownCode}, 0, 4, true},
        // The controller answers otherwise twice: it has changed, and the send follows it.
        {{"32", "32"}, 0, 2, false},
        // Never the same twice: nothing is sent, and what the program knew stays.
        {{"abc", "abc"}, -1, 4, true},
        {{"32", "48"}, -1, 4, true},
        // The engine's own question after the identification: no code keeps the
        // confirmed count; another count is a reply out of step.
        {{kKnownCode, "abc"}, 0, 4, true},
        {{kKnownCode, "32"}, -1, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("?det gives " + c.codes.front() + ", then " + c.codes.back());
        controller_.Reply("det", kKnownCode);
        ASSERT_EQ(QueryControllerVersion(), 0);
        ASSERT_NE(g_CapTriggerOutput, 0);
        controller_.Reply("det", c.codes);
        controller_.journal.clear();

        EXPECT_EQ(g_DialogLoadSave.SendParameters(0), c.result);
        EXPECT_EQ(controller_.Asked("!vel x 10"), c.result == 0);
        EXPECT_EQ(g_AxisCount, c.axes);
        EXPECT_EQ(g_CapTriggerOutput != 0, c.trigger);
        g_DialogLoadSave.ReleaseErrorProtocol(g_DialogLoadSave.CurrentErrorProtocol());
    }
}

}  // namespace
