// Parameter files the program read from the simulated controller, loaded and stored back
// through the Synchronize Settings page and the file drop, whole on every controller
// profile and cut at every line; and the program run as a script with files it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "batch_fixture.h"
#include "common/event_pump.h"
#include "common/parameter_file.h"
#include "common/wait_bounds.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/file_values.h"
#include "files/ini_reader.h"
#include "files/ini_writer.h"
#include "link/connect_page.h"
#include "link/morva_thread.h"
#include "platform/ui/prompter.h"
#include "sync_page_on_sim.h"
#include "sim/profiles.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace {

class ParameterFileOnSim : public SyncPageOnSim {
  protected:
    // Connected with the setup read, as a READ in batch mode connects, and the Synchronize
    // Settings page shown.
    void ConnectAndShowPage(const std::string& profile) {
        ShowSyncPage(SimSetup::Tcp(profile).Faster(10), "127.0.0.1");
    }

    std::string Path(const std::string& name) const {
        return (settingsDir_.path() + "/").toStdString() + name;
    }

    // The image as a READ in batch mode writes it (the parameters alone), and its bytes.
    std::string WriteImage(const std::string& name) {
        EXPECT_NE(WriteIniFile(Path(name), 0), 0);
        return ReadFile(Path(name));
    }

    void LoadThroughButton(const std::string& path) {
        ui::prompter().scriptFile(path);
        Click(IDC_LOADSAVE_LOAD_INI);
    }
};

// ---- Round trip on every profile ------------------------------------------------------------

class ParameterFileRoundTrip : public ParameterFileOnSim, public testing::WithParamInterface<std::string> {};

// What the program reads from a controller it takes back: the file is loaded as it was
// written and stored in the controller, and read again it is the same.
TEST_P(ParameterFileRoundTrip, AReadFileIsTakenStoredAndReadBackTheSame) {
    const bool quira = GetParam() == "workbay-quira";
    // The switch away from the QUIRA set at connect, and its notice.
    if (quira) {
        ui::prompter().scriptAnswer(ui::Answer::Yes);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
    }
    ConnectAndShowPage(GetParam());
    ASSERT_EQ(g_DialogConnect.SetupTransferResult(), 1);
    const std::string read = WriteImage("read.ini");
    g_AxisParams[0].Vel += 1.0;

    LoadThroughButton(Path("read.ini"));
    ASSERT_EQ(Status(), "INI file loaded successfully.");
    EXPECT_EQ(WriteImage("loaded.ini"), read);
    // The store of a batch run.
    EXPECT_EQ(g_DialogLoadSave.StoreInController(0, 1), 0) << Status();
    Click(IDC_LOADSAVE_READ);
    EXPECT_EQ(Status(), "<OK> Parameters successfully read.");
    EXPECT_EQ(WriteImage("again.ini"), read);
    // Closing switches a QUIRA controller back, with its two notices.
    if (quira) {
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Close();
    }
}

std::vector<std::string> ProfileNames() {
    std::vector<std::string> names;
    for (const sim::Profile& profile : sim::profiles()) names.push_back(profile.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ParameterFileRoundTrip, testing::ValuesIn(ProfileNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- Cut files ------------------------------------------------------------------------------

// A file the program read, cut at the end of any of its lines or inside its last value,
// lacks what a store would send as defaults: it is refused, naming the section it lacks,
// the key its section lacks or the last line it ends inside, the image stays as it was, and
// nothing reaches the controller.
// Every cut goes through the batch run's read and store; cuts spread over the file through
// the Load INI button and the file drop too, which show the refusal in a box.
TEST_F(ParameterFileOnSim, AReadFileCutAtAnyLineIsRefusedAndNothingIsSent) {
    ConnectAndShowPage("workbay");
    const std::string read = WriteImage("read.ini");
    // The file ends with its last value's line and the empty line of its last section.
    ASSERT_EQ(read.substr(read.size() - 4), "\r\n\r\n");
    const std::size_t lastLine = read.rfind('\n', read.size() - 5) + 1;
    std::vector<std::size_t> cuts;
    for (std::size_t at = read.find('\n'); at < lastLine; at = read.find('\n', at + 1))
        cuts.push_back(at + 1);
    // Up to the carriage return that ends the last value: behind it the value is whole.
    for (std::size_t at = read.find('=', lastLine) + 1; at <= read.size() - 4; ++at) cuts.push_back(at);
    ASSERT_GT(cuts.size(), 500u);

    // A value the file does not hold: a file taken would change it.
    g_AxisParams[2].Vel = 12.345;
    const std::string image = WriteImage("image.ini");
    const std::string stored = Sim().control("stored");
    const std::string working = Sim().control("params");
    Sim().clearJournal();
    const std::string path = Path("cut.ini");
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE("cut at " + std::to_string(cuts[i]) + " of " + std::to_string(read.size()));
        WriteFile(path, read.substr(0, cuts[i]));
        // ReadBatchIniFile and BatchStoreIni.
        FileRefusal refusal;
        if (ReadCheckedIniFile(0, path, 1, 0, &refusal) != 0) {
            ADD_FAILURE() << "taken";
            g_DialogLoadSave.StoreInController(0, 1);
        }
        const std::string reason = FileRefusalReason(refusal);
        if (cuts[i] > lastLine) {
            EXPECT_NE(reason.find("has no line end"), std::string::npos) << reason;
        } else {
            EXPECT_EQ(reason.rfind("The section ", 0), 0u) << reason;
        }
        ASSERT_EQ(g_AxisParams[2].Vel, 12.345);
        if (i % 64 != 0 && i + 1 != cuts.size()) continue;
        for (const bool button : {true, false}) {
            ui::prompter().reset();
            if (button) {
                ui::prompter().scriptFile(path);
                ui::prompter().scriptAnswer(ui::Answer::Ok);
                Click(IDC_LOADSAVE_LOAD_INI);
                EXPECT_EQ(Status(), "Error while loading INI file.");
            } else {
                ui::prompter().scriptAnswer(ui::Answer::Ok);
                dlg_->OnDropFiles({path});
            }
            ASSERT_EQ(ui::prompter().messages().size(), 1u);
            EXPECT_EQ(
                ui::prompter().messages()[0].text,
                path + " was refused; nothing of it was loaded or sent.\n\n" + FileRefusalReason(refusal));
            ASSERT_EQ(g_AxisParams[2].Vel, 12.345);
        }
    }
    EXPECT_EQ(WriteImage("image_after.ini"), image);
    for (const std::string& line : Journal()) EXPECT_NE(line[0], '!') << line;
    EXPECT_EQ(Sim().control("stored"), stored);
    EXPECT_EQ(Sim().control("params"), working);
}

// ---- The program as a script ----------------------------------------------------------------

using batch_test::BatchE2e;
using batch_test::RunResult;

// A file that is no whole parameter file, or one whose value is beyond its field, is
// refused after the connect and before anything is sent: the result line says so, standard
// error says why in one line, and the controller keeps its parameters.
TEST_F(BatchE2e, ARefusedParameterFileSaysWhyAndSendsNothing) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string whole = parameter_file::Defaults();
    const auto with = [&whole](const char* section, const std::string& key, const std::string& value) {
        const std::size_t at = whole.find("\n" + key + "=", whole.find(section)) + 1;
        return whole.substr(0, at) + key + "=" + value + whole.substr(whole.find('\r', at));
    };
    std::string noAccel;
    for (std::size_t at = 0, end = 0; at < whole.size(); at = end) {
        end = whole.find('\n', at) + 1;
        if (whole.compare(at, 6, "Accel=") != 0) noAccel += whole.substr(at, end - at);
    }
    ASSERT_EQ(::mkdir((workDir_ + "folder.ini").c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::string bytes;  // none: the file is not written
        const char* reason;
    };
    const Case cases[] = {
        {"dim.ini", with("[Morva\\Y]", "Dimension", "99"),
         "The value of [Morva\\Y] Dimension, \"99\", lies outside 0 to 10."},
        {"accel.ini", noAccel, "The section [OvraSetup\\1] lacks Accel."},
        {"missing.ini", {}, "It does not exist."},
        {"folder.ini", {}, "It is a folder, not a file."},
        {"junk.ini", "junk\r\n", "It holds no parameters."},
    };
    const std::string stored = sim->Control().control("stored");
    const std::string working = sim->Control().control("params");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) WriteFile(workDir_ + c.name, c.bytes);
        sim->Control().clearJournal();
        const RunResult run = Run({"127.0.0.1", workDir_ + c.name}, sim->TcpPort());
        EXPECT_EQ(run.out, "1, Store INI file in MORVA = ERROR: File error, INI file could not be read.\n\n");
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.err, "kelvane: " + workDir_ + c.name +
                               " was refused; nothing of it was loaded or sent. " + c.reason + "\n");
        for (const sim::JournalEntry& e : sim->Control().journal()) EXPECT_NE(e.line[0], '!') << e.line;
        EXPECT_EQ(sim->Control().control("stored"), stored);
        EXPECT_EQ(sim->Control().control("params"), working);
    }
}

// A READ into a folder's name writes nothing and says why; the folder, empty or not, stays.
TEST_F(BatchE2e, AReadIntoAFolderSaysWhyAndKeepsTheFolder) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string folder = workDir_ + "stage.ini";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const RunResult run = Run({"READ", "127.0.0.1", folder}, sim->TcpPort());
    EXPECT_EQ(run.out, "1, Read INI file from MORVA = ERROR: File error.\n\n");
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err,
              "kelvane: Error: the file could not be saved! " + folder + " It is a folder, not a file.\n");
    struct stat info {};
    EXPECT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

}  // namespace
