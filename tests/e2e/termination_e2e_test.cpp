// Kelvane run as a process of its own, connected to a simulated controller and asked to
// end by a signal, as a desktop session, a terminal or a service manager does, also in
// the middle of a long parameter read and while the stage jogs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/event_pump.h"
#include "common/name_kinds.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "kelvane_process.h"
#include "link/morva_driver.h"
#include "platform/clock.h"
#include "sim/server.h"

namespace {

class TerminationE2e : public ProgramTest, public testing::WithParamInterface<int> {};
class TerminationE2eSlowController : public ProgramTest {};
class TerminationE2eSettings : public ProgramTest {};
class TerminationE2eDuringAJog : public ProgramTest {};

TEST_P(TerminationE2e, ASignalClosesTheConnectedProgramLikeItsCloseButton) {
    const std::string settings = settingsDir_.path().toStdString();
    // The protocol tells the test when the program polls.
    WriteFile(SettingsPath("Kelvane.ini"), "[Connect]\r\nShowProt=1\r\n");
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);

    KelvaneProcess kelvane(settings, sim->Port());
    ASSERT_TRUE(kelvane.started());
    const std::string log = settings + "/Morva_DLL.log";
    ASSERT_TRUE(
        pumpUntil([&] { return ReadFile(log).find("> ?pos x") != std::string::npos; }, waits::Scaled(30000)))
        << ReadFile(log);
    kelvane.signal(GetParam());
    EXPECT_EQ(kelvane.waitForExit(waits::Scaled(30000)), 0);

    const std::string ini = ReadFile(SettingsPath("Kelvane.ini"));
    EXPECT_NE(ini.find("[Common]\r\nFileVersion=2.24\r\nReadFromMorvaSN=2412C0457\r\n"), std::string::npos)
        << ini.substr(0, 200);
    EXPECT_NE(ini.find("\r\nShowProt=1\r\n"), std::string::npos);
    // The program disconnected itself before it ended.
    EXPECT_NE(ReadFile(log).find("disconnected"), std::string::npos);
    // The simulator is free for the next client.
    CMorvaDriver next;
    EXPECT_EQ(sim->ConnectDriver(next, 0), 0);
    next.TVQ_Disconnect();
}

// The parameter read at connect asks one parameter after another; with every reply
// 100 ms late it would take most of a minute. A signal in the middle of it aborts the
// read and closes the program at once, the settings written.
TEST_F(TerminationE2eSlowController, ASignalDuringTheReadAtConnectEndsTheProgramAtOnce) {
    WriteFile(SettingsPath("Kelvane.ini"), "[Connect]\r\nShowProt=1\r\n");
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp().Fault("*:late=100"));
    ASSERT_TRUE(sim);

    KelvaneProcess kelvane(settingsDir_.path().toStdString(), sim->Port());
    ASSERT_TRUE(kelvane.started());
    const std::string log = settingsDir_.path().toStdString() + "/Morva_DLL.log";
    // The read at connect has begun once the axis parameters are asked.
    ASSERT_TRUE(pumpUntil([&] { return ReadFile(log).find("> ?swpol x") != std::string::npos; },
                          waits::Scaled(30000)))
        << ReadFile(log);
    kelvane.signal(SIGTERM);
    EXPECT_EQ(kelvane.waitForExit(waits::Scaled(2000)), 0);

    const std::string ini = ReadFile(SettingsPath("Kelvane.ini"));
    EXPECT_NE(ini.find("[Common]\r\nFileVersion=2.24\r\n"), std::string::npos) << ini.substr(0, 200);
    EXPECT_NE(ini.find("\r\nShowProt=1\r\n"), std::string::npos);
}

// Settings that cannot be written are said as Close says them, on standard error since no
// one sees a box: here a file has taken the settings folder's place by the time the program
// ends.
TEST_F(TerminationE2eSettings, ASignalWhoseSettingsCannotBeWrittenSaysSoOnStandardError) {
    const std::string settings = settingsDir_.path().toStdString();
    const std::string moved = settings + ".moved";
    WriteFile(SettingsPath("Kelvane.ini"), "[Connect]\r\nShowProt=1\r\n");
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);

    KelvaneProcess kelvane(settings, sim->Port(), settings + "/stderr.txt");
    ASSERT_TRUE(kelvane.started());
    const std::string log = settings + "/Morva_DLL.log";
    ASSERT_TRUE(
        pumpUntil([&] { return ReadFile(log).find("> ?pos x") != std::string::npos; }, waits::Scaled(30000)))
        << ReadFile(log);
    // The file takes the folder's place in one step, as the driver makes the folder again
    // when it logs a line and finds none (two steps where the file system has no exchange).
    WriteFile(moved, "no folder");
    if (renameat2(AT_FDCWD, moved.c_str(), AT_FDCWD, settings.c_str(), RENAME_EXCHANGE) != 0) {
        ASSERT_TRUE(errno == EINVAL || errno == EXDEV) << std::strerror(errno);
        ASSERT_EQ(std::remove(moved.c_str()), 0);
        ASSERT_EQ(std::rename(settings.c_str(), moved.c_str()), 0);
        WriteFile(settings, "no folder");
    }
    kelvane.signal(SIGTERM);
    const int exit = kelvane.waitForExit(waits::Scaled(30000));
    ASSERT_EQ(std::remove(settings.c_str()), 0);
    ASSERT_EQ(std::rename(moved.c_str(), settings.c_str()), 0);
    EXPECT_EQ(exit, 0);
    const std::string errors = ReadFile(settings + "/stderr.txt");
    const std::size_t at = errors.find("kelvane: ");
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.substr(at, errors.find('\n', at) + 1 - at),
              "kelvane: Error: the file could not be saved! " + settings + "/Kelvane.ini\n");
    EXPECT_EQ(ReadFile(SettingsPath("Kelvane.ini")), "[Connect]\r\nShowProt=1\r\n");
}

// A settings file that links to a pipe or a device (a device of the test's own: making one
// needs root) is kept at a signal as at Close, and standard error says why the settings were
// not saved; a link to a regular file is followed and the file written.
TEST_F(TerminationE2eSettings, ASettingsFileThatIsNoRegularFileIsKeptAndNamedOnStandardError) {
    namespace fs = std::filesystem;
    const std::string settings = settingsDir_.path().toStdString();
    const std::string path = SettingsPath("Kelvane.ini");
    const fs::path real = fs::path(settings) / "real";
    fs::create_directory(real);
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const auto polled = [&sim] { return sim->WasSent("?pos"); };
    using name_kinds::Type;
    for (const auto& kind : name_kinds::Makeable({Type::fifo, Type::character, Type::regular})) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (linked ? " through a link" : ""));
            const fs::path target = linked ? real / kind.name : fs::path(path);
            ASSERT_TRUE(name_kinds::Make(kind.type, target, "[Connect]\r\nShowProt=1\r\n"))
                << std::strerror(errno);
            if (linked) fs::create_symlink(target, path);
            sim->Control().clearJournal();
            {
                KelvaneProcess kelvane(settings, sim->Port(), settings + "/stderr.txt");
                ASSERT_TRUE(kelvane.started());
                ASSERT_TRUE(pumpUntil(polled, waits::Scaled(30000)));
                kelvane.signal(SIGTERM);
                EXPECT_EQ(kelvane.waitForExit(waits::Scaled(30000)), 0);
            }
            const std::string errors = ReadFile(settings + "/stderr.txt");
            EXPECT_EQ(fs::symlink_status(target).type(), kind.type);
            EXPECT_EQ(fs::symlink_status(path).type(), linked ? fs::file_type::symlink : kind.type);
            if (kind.type == fs::file_type::regular) {
                EXPECT_EQ(errors.find("kelvane:"), std::string::npos) << errors;
                const std::string ini = ReadFile(target.string());
                EXPECT_EQ(ini.rfind("[Common]\r\nFileVersion=2.24\r\n", 0), 0u) << ini.substr(0, 200);
                EXPECT_NE(ini.find("\r\nShowProt=1\r\n"), std::string::npos);
            } else {
                EXPECT_NE(errors.find("kelvane: Error: the file could not be saved! " + path +
                                      " It is no regular file but a device, a pipe or a socket, which the "
                                      "program does not replace.\n"),
                          std::string::npos)
                    << errors;
            }
            fs::remove(path);
            fs::remove(target);
        }
    }
}

// The stage jogs when the signal comes (left jogging by an earlier client, as a jog the
// program started would be): the program stops the axes before it ends.
TEST_F(TerminationE2eDuringAJog, ASignalStopsTheAxesBeforeTheProgramEnds) {
    WriteFile(SettingsPath("Kelvane.ini"), "[Connect]\r\nShowProt=1\r\n");
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    // What a client of its own reads of the controller.
    const auto ask = [&sim](const char* query) {
        CMorvaDriver reader;
        char reply[32] = {};
        if (sim->ConnectDriver(reader, 0) == 0) {
            reader.TVQ_SendString(query, reply, sizeof reply - 1, 1, 500);
            reader.TVQ_Disconnect();
        }
        return std::string(reply);
    };
    {
        CMorvaDriver jog;
        ASSERT_EQ(sim->ConnectDriver(jog, 0), 0);
        ASSERT_EQ(jog.TVQ_SendString("!joydir x 2\r!speed x 0.5\r", nullptr, 0, 0, 200), 0);
        jog.TVQ_Disconnect();
    }
    ASSERT_EQ(ask("?statusaxis\r").rfind('M', 0), 0u);

    KelvaneProcess kelvane(settingsDir_.path().toStdString(), sim->Port());
    ASSERT_TRUE(kelvane.started());
    const std::string log = settingsDir_.path().toStdString() + "/Morva_DLL.log";
    ASSERT_TRUE(
        pumpUntil([&] { return ReadFile(log).find("> ?pos x") != std::string::npos; }, waits::Scaled(30000)))
        << ReadFile(log);
    sim->Control().clearJournal();
    kelvane.signal(SIGTERM);
    EXPECT_EQ(kelvane.waitForExit(waits::Scaled(30000)), 0);

    bool stopSent = false;
    for (const sim::JournalEntry& e : sim->Control().journal()) stopSent = stopSent || e.line == "!a";
    EXPECT_TRUE(stopSent);
    // The stage comes to rest far from the end switch a jog left running would reach.
    EXPECT_TRUE(
        pumpUntil([&] { return ask("?statusaxis\r").find('M') == std::string::npos; }, waits::Motion()));
    EXPECT_LT(std::stod(ask("?pos x\r")), 40.0);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationE2e, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGINT ? "Int"
                                                                       : "Hup");
                         });

}  // namespace
