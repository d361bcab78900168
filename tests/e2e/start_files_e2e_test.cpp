// Kelvane started as a user starts it, from a folder of its own, with a service marker beside
// it that is no file (a pipe, a link to /dev/zero): a pipe would have the start wait for a
// writer for ever, /dev/zero be read until memory runs out. Either is no marker: the window
// comes up, connects and polls, and a signal ends it as ever. A marker that is a file is read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "kelvane_process.h"
#include "sim/server.h"

namespace {

class StartFilesE2e : public ProgramTest {};

TEST_F(StartFilesE2e, AServiceMarkerThatIsNoFileIsNoneAndTheProgramStarts) {
    namespace fs = std::filesystem;
    QTemporaryDir folder;
    const std::string program = ProgramIn(folder);
    ASSERT_FALSE(program.empty());
    const std::string marker = folder.path().toStdString() + "/Service.ser";
    const std::string settings = settingsDir_.path().toStdString();
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const auto polled = [&sim] { return sim->WasSent("?pos"); };
    const struct {
        const char* name;
        std::function<void()> make;
    } markers[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", marker); }},
        {"file", [&] { WriteFile(marker, "QZ\r\n"); }},
    };
    for (const auto& m : markers) {
        SCOPED_TRACE(m.name);
        m.make();
        sim->Control().clearJournal();
        KelvaneProcess kelvane(settings, sim->Port(), {}, program);
        ASSERT_TRUE(kelvane.started());
        EXPECT_TRUE(pumpUntil(polled, waits::Scaled(30000))) << "the window did not come up and poll";
        kelvane.signal(SIGTERM);
        EXPECT_EQ(kelvane.waitForExit(waits::Scaled(30000)), 0);
        fs::remove(marker);
    }
}

}  // namespace
