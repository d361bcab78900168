// Loading and binding the driver library, with libraries that lack exports.
#include "link/morva_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../driver/fake_controller.h"
#include "common/event_pump.h"
#include "platform/ui/held_work.h"

namespace {

// Checks how a CMorvaDriver binds the exports of its library and what its calls return when the
// library or a single export is absent. The environment has to be settled before a driver is
// constructed: KELVANE_DRIVER is either cleared for the default library or set to a prepared file.
// Results are read from the status, handle, session id and entry pointers, then from return codes.
// Tests that need a live link put a fake controller's port in MORVA_TCP_PORT before connecting.
// These variables and g_DllVersion are shared by the whole process, so tests reset them.
std::string library(const std::string& name) {
    return std::string(BINDING_LIBRARY_DIR) + "/" + name;
}

class Binding : public testing::Test {
  protected:
    void TearDown() override { unsetenv("KELVANE_DRIVER"); }

    // The variable stays set until TearDown, so another driver constructed in the same test would
    // get the same file.
    std::unique_ptr<CMorvaDriver> load(const std::string& file) {
        setenv("KELVANE_DRIVER", file.c_str(), 1);
        return std::make_unique<CMorvaDriver>();
    }

    // Adds the two pointers kept outside the export list to one check for each name in
    // MORVA_SESSION_EXPORTS. With nothing bound the total is 320, that is 2 plus 318 listed names.
    static int missingEntryPoints(const CMorvaDriver& d) {
        int missing = 0;
        missing += d.m_pTVQ_CreateVRXID == nullptr ? 1 : 0;
        missing += d.m_pTVQ_FreeVRXID == nullptr ? 1 : 0;
#define COUNT_MISSING(name) missing += d.name.entry == nullptr ? 1 : 0;
        MORVA_SESSION_EXPORTS(COUNT_MISSING)
#undef COUNT_MISSING
        return missing;
    }
};

TEST_F(Binding, LoadsTheLibraryBesideTheProgram) {
    unsetenv("KELVANE_DRIVER");
    CMorvaDriver d;
    EXPECT_EQ(d.m_nStatus, 0);
    EXPECT_NE(d.m_hDll, nullptr);
    EXPECT_NE(d.m_nSessionId, 0);
    EXPECT_EQ(missingEntryPoints(d), 0);
    // Cleared first, so that a version read by an earlier test cannot satisfy the check.
    g_DllVersion = 0;
    ReadDllVersion(d);
    EXPECT_GE(g_DllVersion, 1.5449);
    // Calls go through with the driver id: not connected yet, and never-called exports unsupported.
    char reply[16];
    EXPECT_EQ(d.TVQ_SendString("?err\r", reply, 15, 1, 100), 4006);
    EXPECT_EQ(d.TVQ_Connect(), 4010);
}

TEST_F(Binding, CallsCarryTheDriverIdFirst) {
    unsetenv("KELVANE_DRIVER");
    CMorvaDriver first;
    CMorvaDriver second;
    // Distinct ids are the premise of this test, so it stops here without them.
    ASSERT_NE(first.m_nSessionId, second.m_nSessionId);
    fake::Controller controller;
    setenv("MORVA_TCP_PORT", std::to_string(controller.port()).c_str(), 1);
    ASSERT_EQ(first.TVQ_ConnectSimple(6, "127.0.0.1", 0, 0), 0);
    char reply[16] = {};
    EXPECT_EQ(first.TVQ_SendString("?err\r", reply, 15, 1, 500), 0);
    // Only the first driver connected: the same command gives 0 there and 4006 here, which shows
    // that the id selects the session.
    EXPECT_EQ(second.TVQ_SendString("?err\r", reply, 15, 1, 500), 4006);
    // Null pointers may be written as the callers write them.
    EXPECT_EQ(first.TVQ_SendString("!pa 1\r", NULL, 0, 0, 150), 0);
    EXPECT_EQ(second.TVQ_GetAutoStatus(0), 4006);
    // Disconnects while the controller still exists; as the later local, it is destroyed before
    // both drivers.
    first.TVQ_Disconnect();
    unsetenv("MORVA_TCP_PORT");
}

TEST_F(Binding, OptionalExportsMayBeMissing) {
    for (const char* missing : {"TVQ_GetDLLVersionString", "TVQ_GetHdiKeys"}) {
        auto d = load(library(std::string("Morva_without_") + missing + ".so"));
        EXPECT_EQ(d->m_nStatus, 0) << missing;
        EXPECT_NE(d->m_nSessionId, 0) << missing;
        // Exactly one missing entry shows that the remaining exports were still bound.
        EXPECT_EQ(missingEntryPoints(*d), 1) << missing;
    }
}

TEST_F(Binding, WithoutTheVersionExportTheVersionStaysAndConnectionsWork) {
    auto d = load(library("Morva_without_TVQ_GetDLLVersionString.so"));
    char text[160] = {};
    EXPECT_EQ(d->TVQ_GetDLLVersionString(text, 159), -1);
    g_DllVersion = 0;
    ReadDllVersion(*d);
    EXPECT_EQ(g_DllVersion, 0.0);

    fake::Controller controller;
    setenv("MORVA_TCP_PORT", std::to_string(controller.port()).c_str(), 1);
    EXPECT_EQ(d->TVQ_ConnectSimple(6, "127.0.0.1", 0, 0), 0);
    char reply[16] = {};
    EXPECT_EQ(d->TVQ_SendString("?err\r", reply, 15, 1, 500), 0);
    EXPECT_STREQ(reply, "0");
    d->TVQ_Disconnect();
    unsetenv("MORVA_TCP_PORT");
}

// On the user-interface thread a call that asks the controller is held work; one that asks
// it nothing (the link's state, the abort flag, the protocol sink and settings, the version)
// runs at once, with no hand-off and no stretch of held work.
TEST_F(Binding, CallsThatAskTheControllerNothingRunAtOnce) {
    unsetenv("KELVANE_DRIVER");
    CMorvaDriver d;
    ASSERT_EQ(d.m_nStatus, 0);
    // The held work of the tests before has ended.
    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
    // The counter keeps running across tests, so only its change from here counts.
    const int before = ui::heldCallCount();
    // Starts at -1 so that the state written by the call can be told from an untouched variable.
    int state = -1;
    EXPECT_EQ(d.TVQ_GetLinkState(&state), 0);
    EXPECT_EQ(state, MORVA_LINK_CLOSED);
    EXPECT_EQ(d.TVQ_SetAbortFlag(), 0);
    EXPECT_EQ(d.TVQ_SetProtocolSink(nullptr, nullptr), 0);
    EXPECT_EQ(d.TVQ_SetShowProt(0), 0);
    char text[160] = {};
    EXPECT_EQ(d.TVQ_GetDLLVersionString(text, 159), 0);
    EXPECT_EQ(ui::heldCallCount(), before);
    EXPECT_FALSE(ui::heldStretchRunning());
    // A call that would ask the controller is held.
    EXPECT_EQ(d.TVQ_SendString("?err\r", text, 15, 1, 100), 4006);
    // The call counts as held even though it fails with 4006 for want of a connection.
    EXPECT_EQ(ui::heldCallCount(), before + 1);
}

// A missing required export gives status -2 and session id 0, yet the library stays loaded and
// binding covers the other names.
TEST_F(Binding, AMissingRequiredExportLeavesNoDriverId) {
    auto d = load(library("Morva_without_TVQ_Eject.so"));
    EXPECT_EQ(d->m_nStatus, -2);
    EXPECT_NE(d->m_hDll, nullptr);
    EXPECT_EQ(d->m_nSessionId, 0);
    EXPECT_EQ(missingEntryPoints(*d), 1);
    EXPECT_EQ(d->TVQ_Eject(), -1);
    // The other exports are bound and answer.
    char text[160] = {};
    EXPECT_EQ(d->TVQ_GetDLLVersionString(text, 159), 0);
    EXPECT_EQ(d->TVQ_GetStatus(text, 39), 4006);
    EXPECT_NE(d->TVQ_ConnectSimple(6, "127.0.0.1", 0, 0), 0);
}

TEST_F(Binding, WithoutTheLibraryEveryCallReturnsMinusOne) {
    auto d = load(library("Morva_missing.so"));
    EXPECT_EQ(d->m_nStatus, -1);
    EXPECT_EQ(d->m_hDll, nullptr);
    EXPECT_EQ(d->m_nSessionId, 0);
    EXPECT_EQ(missingEntryPoints(*d), 320);
    char buffer[160] = {};
    double x = 0;
    int n = 0;
    EXPECT_EQ(d->TVQ_ConnectSimple(2, "COM1", 57600, 0), -1);
    EXPECT_EQ(d->TVQ_SendString("?err\r", buffer, 127, 1, 100), -1);
    EXPECT_EQ(d->TVQ_GetDLLVersionString(buffer, 159), -1);
    // One variable can serve all four outputs, since only the return value is checked.
    EXPECT_EQ(d->TVQ_GetPos(&x, &x, &x, &x), -1);
    EXPECT_EQ(d->TVQ_GetError(&n), -1);
    EXPECT_EQ(d->TVQ_StopAxes(), -1);
    EXPECT_EQ(d->TVQ_SetAbortFlag(), -1);
    EXPECT_EQ(d->TVQ_Eject(), -1);
    g_DllVersion = 0;
    ReadDllVersion(*d);
    EXPECT_EQ(g_DllVersion, 0.0);
}

}  // namespace
