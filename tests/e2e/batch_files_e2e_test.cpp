// Kelvane started by a script with a file it must not take as it stands: a snippet whose
// section headers are damaged or whose keys stand twice in a section, one with lines the
// program does not take, and, in every format a batch run stores, a name that is no
// regular file (a pipe, /dev/zero), a folder, a name that does not exist or a link that leads
// in a circle, with a port map that is none, and files named by bytes that are no UTF-8. Each
// ends in time with its result line and one line on standard error per reason, and the
// controller, read back, holds nothing of a refused file and all of a taken one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "common/test_sim.h"

namespace {

using batch_test::BatchE2e;
using batch_test::RunResult;

// What the controller holds that a store could change: its working and stored parameters, the
// stage memory of slot 0 with its correction data.
std::string Held(TestSim& sim) {
    sim::Server& control = sim.Control();
    return control.control("params") + control.control("stored") + control.control("ets stored 0") +
           control.control("correction stored");
}

// Velocities away from the simulator's, which a snippet that lands on the wrong axis would change.
const std::vector<std::string> kVelocities = {"!vel x 3.25", "!vel y 4.25", "!save"};

// A snippet that sets X's velocity and then Y's, damaged as a hand edit or a flipped byte damages
// it: the header of Y or X lost or written otherwise, Y's key given under X. None of it is sent.
TEST_F(BatchE2e, ADamagedSnippetIsRefusedByItsLineAndSendsNothing) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    Prepare(*sim, kVelocities);
    const struct {
        const char* name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"flipped.ins", "[Morva\\X]\r\nVel=7.5\r\n{Morva\\Y]\r\nVel=6.5\r\n",
         "Line 3, \"{Morva\\Y]\", holds \"]\" but heads no section: Vel and the other keys after it would "
         "not "
         "be read into the section it names."},
        {"nothead.ins", "[Morva\\X]\r\nVel=7.5\r\nVel=6.5\r\n",
         "Line 3, \"Vel=6.5\", gives Vel a second time in the section [Morva\\X]: only the second value "
         "would be taken."},
        {"movva.ins", "[Movva\\X]\r\nVel=7.5\r\n[Morva\\Y]\r\nVel=6.5\r\n",
         "Line 1, \"[Movva\\X]\", heads no section the program reads: a line meant to head the section "
         "[Morva\\X] must read [Morva\\X]."},
        {"morfa.ins", "[Morva\\Y]\r\nVel=6.5\r\n[Morfa\\X]\r\nVel=7.5\r\n",
         "Line 3, \"[Morfa\\X]\", heads no section the program reads: a line meant to head the section "
         "[Morva\\X] must read [Morva\\X]."},
        {"bracket.ins", "[Morva\\Y]\r\nVel=6.5\r\n[Morva\\X\r\nVel=7.5\r\n",
         "Line 3, \"[Morva\\X\", holds \"[\" and is therefore read as a section header, but names no section "
         "of the file: Vel and the other keys after it would not be read."},
    };
    const std::string held = Held(*sim);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(workDir_ + c.name, c.text);
        sim->Control().clearJournal();
        const RunResult run = Run({"127.0.0.1", workDir_ + c.name}, sim->TcpPort());
        EXPECT_EQ(run.out,
                  "1, Store INS snippet in MORVA = ERROR: File error, INI file could not be read.\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: " + workDir_ + c.name +
                               " was refused; nothing of it was loaded or sent. " + c.reason + "\n");
        for (const sim::JournalEntry& e : sim->Control().journal()) EXPECT_NE(e.line.rfind("!vel", 0), 0u);
        EXPECT_TRUE(Held(*sim) == held) << "the controller holds other parameters or stage data";
    }
}

// The lines of a snippet the program does not take are named, and the result says that some
// were not accepted; the rest of the snippet is stored: keys before the first section header or
// under the header of a section no reader of the program knows, a key its section does not hold
// (a typo), a line that is no key. Beside them good snippets, stored whole with nothing named: a
// comment holding "]", the serial number a saved file holds, a key the reader takes that the
// writer no longer writes, a line of a tab.
TEST_F(BatchE2e, LinesOfASnippetTheProgramDoesNotTakeAreNamedAndTheRestIsStored) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const struct {
        const char* name;
        std::string text;
        std::string named;  // the line on standard error behind the file's name; empty: none
        const char* velX;   // X's stored velocity
    } cases[] = {
        {"first.ins", "Vel=7.5\r\n[Morva\\Y]\r\nVel=6.5\r\n",
         "Vel: line 1 stands in no section the program reads: not taken", "3.25"},
        {"notes.ins", "; bench 2\r\n[Notes]\r\nVel=7.5\r\n[Morva\\Y]\r\nVel=6.5\r\n",
         "[Notes] Vel: line 3 stands in no section the program reads: not taken", "3.25"},
        {"vell.ins", "[Morva\\X]\r\nVell=7.5\r\n[Morva\\Y]\r\nVel=6.5\r\n",
         "[Morva\\X] Vell: line 2 holds no key of its section: not taken", "3.25"},
        {"acel.ins", "[Morva\\X]\r\nAcel=0.35\r\n[Morva\\Y]\r\nVel=6.5\r\n",
         "[Morva\\X] Acel: line 2 holds no key of its section: not taken", "3.25"},
        {"blank.ins", "[Morva\\X]\r\nVel 7.5\r\n[Morva\\Y]\r\nVel=6.5\r\n",
         "[Morva\\X] Vel 7.5: line 2 is no key, no comment and no section header: not taken", "3.25"},
        {"comment.ins", "[Morva\\X]\r\n; speeds below are in mm/s]\r\nVel=7.5\r\n[Morva\\Y]\r\nVel=6.5\r\n", "",
         "7.5"},
        {"saved.ins",
         "[Common]\r\nReadFromMorvaSN=SN4711\r\n\r\n[Morva\\X]\r\n# bench 2]\r\n\t\r\nVel=7.5\r\nJoySpeed1=10\r\n"
         "[Morva\\Y]\r\nVel=6.5\r\n",
         "", "7.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(*sim, kVelocities);
        WriteFile(workDir_ + c.name, c.text);
        const RunResult run = Run({"127.0.0.1", workDir_ + c.name}, sim->TcpPort());
        if (c.named.empty()) {
            EXPECT_EQ(run.out, "0, Store INS snippet in MORVA = Successful\n");
            EXPECT_EQ(run.exit, 0);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "2, Store INS snippet in MORVA = Successful, some parameters not accepted\n");
            EXPECT_EQ(run.exit, 2);
            EXPECT_EQ(run.err, "kelvane: " + workDir_ + c.name + ": " + c.named + "\n");
        }
        const std::string stored = sim->Control().control("stored");
        EXPECT_NE(stored.find("\nvel x " + std::string(c.velX) + "\n"), std::string::npos) << stored;
        EXPECT_NE(stored.find("\nvel y 6.5\n"), std::string::npos) << stored;
    }
}

// What keeps a file given on the command line from being read, and the reason every reader
// gives for it.
struct Unreadable {
    const char* name;
    // Makes it at path, beside which lies other, a name the case may use.
    void (*make)(const std::string& path, const std::string& other);
    const char* reason;
};

class UnreadableInBatch : public BatchE2e, public testing::WithParamInterface<Unreadable> {};

// A pipe given as the file would have the store wait for a writer for ever, /dev/zero would be
// read until memory runs out: in every format a batch run stores, either is refused at once.
// A folder, a name that does not exist and a link that leads in a circle are refused too; in
// every format, the macro file's too, standard error gives the same reason.
TEST_P(UnreadableInBatch, IsRefusedAtOnceWithItsReasonInEveryFormat) {
    const Unreadable& kind = GetParam();
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    Prepare(*sim, kVelocities);
    const std::string held = Held(*sim);
    const struct {
        const char* extension;
        const char* word;  // before the address, "" for none
        const char* line;
        const char* prefix;  // of the line on standard error
    } formats[] = {
        {"ini", "", "1, Store INI file in MORVA = ERROR: File error, INI file could not be read.", ""},
        {"ins", "", "1, Store INS snippet in MORVA = ERROR: File error, INI file could not be read.", ""},
        {"vrx", "", "1, Store INI file in MORVA = ERROR: File error, INI file could not be read.", ""},
        {"ets", "ETS0", "1, Store ETS file in ETS0 = ERROR: File error.", ""},
        {"cor", "COR0", "1, Store COR file in ETS0 = ERROR: File error.", ""},
        {"mac", "MAC3", "1, Store MAC file in MORVA = ERROR: File error.", "--> Macro send error! "},
    };
    for (const auto& f : formats) {
        const std::string path = workDir_ + kind.name + "." + f.extension;
        SCOPED_TRACE(path);
        kind.make(path, workDir_ + kind.name + "_other." + f.extension);
        std::vector<std::string> words;
        if (*f.word != '\0') words.push_back(f.word);
        words.insert(words.end(), {"127.0.0.1", path});
        sim->Control().clearJournal();
        const RunResult run = Run(words, sim->TcpPort());
        EXPECT_EQ(run.out, std::string(f.line) + "\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: " + std::string(f.prefix) + path +
                               " was refused; nothing of it was loaded or sent. " + kind.reason + "\n");
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            EXPECT_NE(e.line.rfind("!vel", 0), 0u);
            EXPECT_EQ(e.line.find("mstart"), std::string::npos);
        }
        EXPECT_TRUE(Held(*sim) == held) << "the controller holds other parameters or stage data";
    }
}

constexpr const char* kNoRegularFile =
    "It is no regular file but a device, a pipe or a socket, which the program does not read.";

const Unreadable kUnreadable[] = {
    {"pipe", [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
     kNoRegularFile},
    {"zero",
     [](const std::string& path, const std::string&) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
     kNoRegularFile},
    {"folder", [](const std::string& path, const std::string&) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
     "It is a folder, not a file."},
    {"missing", [](const std::string&, const std::string&) {}, "It does not exist."},
    {"loop",
     [](const std::string& path, const std::string& other) {
         ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
         ASSERT_EQ(::symlink(path.c_str(), other.c_str()), 0);
     },
     "It cannot be read."},
};

INSTANTIATE_TEST_SUITE_P(Files, UnreadableInBatch, testing::ValuesIn(kUnreadable),
                         [](const testing::TestParamInfo<Unreadable>& info) {
                             return std::string(info.param.name);
                         });

// A READ into a name that is a pipe, itself or through a link, would have removed it and
// written a file in its place: in every format it is kept, and standard error says why.
TEST_F(BatchE2e, AReadIntoANameThatIsNoRegularFileKeepsItInEveryFormat) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string why =
        " It is no regular file but a device, a pipe or a socket, which the program does not replace.\n";
    const struct {
        const char* word;
        const char* extension;
        const char* out;
    } formats[] = {
        {"", "ini", "1, Read INI file from MORVA = ERROR: File error.\n\n"},
        {"ETS0", "ets", "1, Read ETS0 file from MORVA = ERROR: File error.\n\n"},
        {"COR0", "cor", "1, Read COR0 file from MORVA = ERROR: File error.\n\n"},
        {"MAC3", "mac", "1, Read macro 3 from MORVA = ERROR: File error.\n\n"},
    };
    for (const auto& f : formats) {
        const std::string extension = f.extension;
        const std::string pipe = workDir_ + "pipe." + extension;
        const std::string link = workDir_ + "link." + extension;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        ASSERT_EQ(::symlink(pipe.c_str(), link.c_str()), 0);
        for (const std::string& name : {pipe, link}) {
            SCOPED_TRACE(name);
            std::vector<std::string> words{"READ"};
            if (*f.word != '\0') words.push_back(f.word);
            words.insert(words.end(), {"127.0.0.1", name});
            const RunResult run = Run(words, sim->TcpPort());
            EXPECT_EQ(run.out, f.out);
            EXPECT_EQ(run.exit, 1);
            if (extension == "mac") {
                EXPECT_EQ(run.err,
                          "kelvane: --> Macro read error! " + name + ": could not create the .mac file\n");
            } else {
                EXPECT_EQ(run.err, "kelvane: Error: the file could not be saved! " + name + why);
            }
            struct stat st {};
            ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            ASSERT_EQ(::lstat(link.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
    }
}

// A port map that is a pipe would have every batch run wait for a writer for ever, over TCP
// too, and one linked to /dev/zero be read until memory runs out: either is taken as no map,
// and the run reads the controller as ever; the map stays as it is. A map that is a file
// names the simulator's pseudo-terminal, which the run then reads through.
TEST_F(BatchE2e, APortMapThatIsNoFileIsNoneAndEveryRunGoesOn) {
    const std::string map = settingsDir_.path().toStdString() + "/ports.map";
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::vector<std::pair<const char*, std::filesystem::file_type>> kinds = {
        {"pipe", std::filesystem::file_type::fifo},
        {"link to /dev/zero", std::filesystem::file_type::symlink},
    };
    for (const auto& [name, type] : kinds) {
        SCOPED_TRACE(name);
        std::filesystem::remove(map);
        if (type == std::filesystem::file_type::fifo)
            ASSERT_EQ(::mkfifo(map.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink("/dev/zero", map);
        const RunResult run = Run({"READ", "127.0.0.1", "read.ini"}, sim->TcpPort());
        EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
        EXPECT_EQ(run.exit, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(Slurp(workDir_ + "read.ini").find("\r\n[Morva\\X]\r\n"), std::string::npos);
        EXPECT_EQ(std::filesystem::symlink_status(map).type(), type);
    }
    std::filesystem::remove(map);
    const std::unique_ptr<TestSim> onPort = TestSim::Start(SimSetup::Pty("COM7"));
    ASSERT_TRUE(onPort);
    ASSERT_EQ(std::filesystem::symlink_status(map).type(), std::filesystem::file_type::regular);
    const RunResult run = Run({"READ", "COM7", "com.ini"}, -1);
    EXPECT_EQ(run.out, "0, Read INI file from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
}

// A file named in Latin-1 ("\xFC" for "ü", as names from old Windows shares and USB sticks come)
// is opened by the bytes given, in every format a batch run reads into and stores from: read
// from the controller, changed there, stored back and read again, it comes back the same. A
// name shown on standard error has such bytes escaped, so that it is told and typed again.
TEST_F(BatchE2e, AFileNamedByBytesThatAreNoUtf8IsOpenedByThemAndShownEscaped) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    Prepare(*sim, kVelocities);
    const struct {
        const char* extension;
        const char* word;     // before the address, "" for none
        const char* read;     // the READ's result line
        const char* store;    // the store's result line
        const char* refused;  // the store's line for a name that does not exist
        const char* says;     // what standard error says behind the name of one that does not exist
    } formats[] = {
        {"ini", "", "0, Read INI file from MORVA = Successful", "0, Store INI file in MORVA = Successful",
         "1, Store INI file in MORVA = ERROR: File error, INI file could not be read.",
         " was refused; nothing of it was loaded or sent. It does not exist.\n"},
        {"ets", "ETS0", "0, Read ETS0 file from MORVA = Successful", "0, Store ETS file in ETS0 = Successful",
         "1, Store ETS file in ETS0 = ERROR: File error.",
         " was refused; nothing of it was loaded or sent. It does not exist.\n"},
        {"cor", "COR0", "0, Read COR0 file from MORVA = Successful", "0, Store COR file in ETS0 = Successful",
         "1, Store COR file in ETS0 = ERROR: File error.",
         " was refused; nothing of it was loaded or sent. It does not exist.\n"},
        // The macro road's own words for a file it cannot open are not looked at here.
        {"mac", "MAC3", "0, Read macro 3 from MORVA = Successful", "0, Store MAC file in MORVA = Successful",
         "1, Store MAC file in MORVA = ERROR: File error.", nullptr},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.extension);
        const std::string extension = f.extension;
        const std::string name = "tisch_\xFC." + extension;
        const auto words = [&f](std::vector<std::string> around) {
            if (*f.word != '\0') around.insert(around.end() - 2, f.word);
            return around;
        };
        RunResult run = Run(words({"READ", "127.0.0.1", name}), sim->TcpPort());
        EXPECT_EQ(run.out, std::string(f.read) + "\n");
        EXPECT_EQ(run.exit, 0);
        const std::string read = Slurp(workDir_ + name);
        EXPECT_FALSE(read.empty()) << "written under the name given";
        // What the controller lists as macro 3 is no file to send back: one made for it is.
        if (extension == "mac") WriteFile(workDir_ + name, "mstart 3\r\n!vel z 5\r\nmend\r\n");
        // The parameters change on the controller, and the file puts them back.
        if (extension == "ini") Prepare(*sim, {"!vel x 9.5", "!vel y 9.5", "!save"});

        sim->Control().clearJournal();
        run = Run(words({"127.0.0.1", workDir_ + name}), sim->TcpPort());
        EXPECT_EQ(run.out, std::string(f.store) + "\n");
        EXPECT_EQ(run.exit, 0);
        EXPECT_EQ(run.err, "");
        if (extension == "mac") {
            EXPECT_TRUE(Journaled(sim->Control(), "mstart 3"));
        } else {
            run = Run(words({"READ", "127.0.0.1", "back." + extension}), sim->TcpPort());
            EXPECT_EQ(run.exit, 0);
            EXPECT_TRUE(Slurp(workDir_ + "back." + extension) == read)
                << "the controller holds what the file held";
        }

        sim->Control().clearJournal();
        run = Run(words({"127.0.0.1", workDir_ + "fehlt_\xFC." + extension}), sim->TcpPort());
        EXPECT_EQ(run.out, std::string(f.refused) + "\n\n");
        EXPECT_EQ(run.exit, 1);
        const std::string shown = workDir_ + "fehlt_\\xFC." + extension;
        if (f.says != nullptr) {
            EXPECT_EQ(run.err, "kelvane: " + shown + f.says);
        } else {
            EXPECT_EQ(run.err.rfind("kelvane: --> Macro send error! " + shown, 0), 0u) << run.err;
        }
        for (const sim::JournalEntry& e : sim->Control().journal()) {
            EXPECT_NE(e.line.rfind("!vel", 0), 0u) << e.line;
            EXPECT_EQ(e.line.find("mstart"), std::string::npos) << e.line;
        }
    }
    EXPECT_NE(sim->Control().control("stored").find("\nvel x 3.25\n"), std::string::npos);

    // A snippet and an older family's file, each named in Latin-1, are stored.
    WriteFile(workDir_ + "geschwindigkeit_\xFC.ins", "[Morva\\X]\r\nVel=7.5\r\n");
    RunResult run = Run({"127.0.0.1", workDir_ + "geschwindigkeit_\xFC.ins"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store INS snippet in MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(sim->Control().control("params").find("\nvel x 7.5\n"), std::string::npos);
    WriteFile(workDir_ + "alt_\xFC.vrx",
              Slurp(std::string(KELVANE_FIXTURES_DIR) + "/ini/export_expected.vrx"));
    run = Run({"127.0.0.1", workDir_ + "alt_\xFC.vrx"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store INI file in MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);

    // A READ into a name that is a folder says so, the name escaped.
    ASSERT_EQ(::mkdir((workDir_ + "ordner_\xFC.ini").c_str(), 0700), 0);
    run = Run({"READ", "127.0.0.1", "ordner_\xFC.ini"}, sim->TcpPort());
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, "kelvane: Error: the file could not be saved! " + workDir_ +
                           "ordner_\\xFC.ini It is a folder, not a file.\n");
    // No name of the run holds the replacement character the bytes would have been read as.
    for (const auto& entry : std::filesystem::directory_iterator(workDir_))
        EXPECT_EQ(entry.path().filename().string().find("\xEF\xBF\xBD"), std::string::npos);
    // Qt removes no name that is no UTF-8 with the test's folder: the test does.
    std::filesystem::remove_all(workDir_);
}

}  // namespace
