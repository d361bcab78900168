// What each command of the command language owes, against the simulated controller: sent
// as a function key's list sends it (no reply read), it leaves the next question its own
// answer, without a wait for a line that never comes (which a resynchronisation would
// show) and without a line of its own left over (dropped as unasked, or taken for the
// answer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "driver_session.h"
#include "morva_exports.h"
#include "sim/server.h"

namespace {

class CommandTable : public drivertest::DriverSession {
  protected:
    void SetUp() override {
        DriverSession::SetUp();
        sim::ServerOptions options;
        options.profile = "workbay-ovra";
        options.port = 0;
        server_ = std::make_unique<sim::Server>(options);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        setenv("MORVA_TCP_PORT", std::to_string(server_->port()).c_str(), 1);
        ASSERT_EQ(TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 0), 0);
    }
    void TearDown() override {
        TVQ_Disconnect(id_);
        server_.reset();
        DriverSession::TearDown();
    }

    int unasked() {
        int count = -1;
        EXPECT_EQ(TVQ_GetUnaskedCount(id_, &count), 0);
        return count;
    }

    int received(const std::string& line) {
        const auto journal = server_->journal();
        return static_cast<int>(std::count_if(journal.begin(), journal.end(),
                                              [&](const sim::JournalEntry& entry) { return entry.line == line; }));
    }

    std::unique_ptr<sim::Server> server_;
};

// Commands in every form the command language and the simulator give them: the bare
// actions, which answer nothing, forms the controller refuses, replies of several lines or
// of a store, read-outs, and the question a resynchronisation asks.
const char* const kCommands[] = {
    // Bare actions.
    "moa x 0.5", "mor x-0.5", "moc x", "cal x", "a", "callrn x", "a", "rm x", "a", "speed x 0.1",
    "speed x 0", "sp 0 0 0 0", "a", "eject 1 0", "putslide", "getslide 0 0", "sensorz", "snse 1",
    "etspqclr", "etspqsave", "trigger", "nn", "encnoise 0", "emvdata 0", "limmove 0 0 0 0",
    "randmove 0 0 0 0", "encpos 0", "xma1 1", "xmr1 -1", "xa1", "xcal1", "xrm1", "xa", "xsp1 0",
    // Starts and ends of a macro definition the controller refuses.
    "mend", "mstart 12", "mstart",
    // Forms the controller refuses.
    "?moa", "?posclr x", "?mrt 10", "mrt",
    // Replies of several lines, and stores that say they are done.
    "?mrt", "mrt10", "mrt 10", "?mrt1", "mrt1", "!save", "save", "!saveconfig", "xsave", "!xsave",
    "!corrsave x 1", "!corrsave x 2 0", "!etstest 0 1",
    // Settings and read-outs.
    "!vel x 3", "?vel x", "pos x", "version", "err", "sta", "key", "?statusaxis", "statusaxis",
};

TEST_F(CommandTable, EveryCommandOwesWhatTheControllerAnswers) {
    const std::string dim = ask("?dim x\r");
    ASSERT_NE(dim.front(), '[');
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        const int before = unasked();
        server_->clearJournal();
        ASSERT_EQ(TVQ_SendString(id_, (std::string(command) + "\r").c_str(), nullptr, 0, 0, 150), 0);
        EXPECT_EQ(ask("?dim x\r", 3000), dim);
        EXPECT_EQ(unasked(), before);
        const bool sync = std::string(command) == "?statusaxis";
        EXPECT_EQ(received("?statusaxis"), sync ? 1 : 0);
    }
}

}  // namespace
