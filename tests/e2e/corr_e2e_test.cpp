// The correction page against the simulated controller through the real driver library:
// a slot's 1D tables, 2D table and temperature compensation exported to a .cor file and
// programmed back, the imports and exports that must fail, the temperature rows, rescan
// and erase.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "files/ini_format.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "pages/ets/corr_page.h"
#include "pages/ets/correction_page.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace {

// What the slot holds in the simulator before each test: 1D tables on X (four points)
// and Y (three points), a 2x2 table with Z values, and temperature compensation on X.
const char* const kSetup[] = {
    "!corrsn 24C0815",
    "!corrcount x 3",
    "!corrscal x 0.5",
    "!corrdist x 2.5",
    "!corrname x  XTable",
    "!corrdate x 2026-12-01",
    "!corrdata x 1 12",
    "!corrdata x 2 -35",
    "!corrdata x 3 7",
    "!corrsave x 2 0",
    "!corrcount y 2",
    "!corrscal y 1",
    "!corrdist y 0.0005",
    "!corrname y YTable",
    "!corrdate y 2026-12-02",
    "!corrdata y 0 -1",
    "!corrdata y 1 -100",
    "!corrdata y 2 12345",
    "!corrsave y 2 0",
    "!account x 1",
    "!account y 1",
    "!acstart x -10",
    "!acstart y -5.5",
    "!acscal 0.25",
    "!acdist x 20",
    "!acdist y 11",
    "!acsn AC77",
    "!acname Grid",
    "!acdate 2026-11-30",
    "!acinfo  v2 grid",
    "!acdata 0 0 1 2 3",
    "!acdata 1 0 4 5 6",
    "!acdata 0 1 -1 -2 -3",
    "!acdata 1 1 10 -20 30",
    "!acsave 0 0",
    "!etstempmode 0 1 0 0 0",
    "!etstempref 0 22.5 25 25 25",
    "!etstempco 0 11.5 0 0 0",
    "!etstemppos 0 12.34 0 0 0",
    "!etstempadr 0 4A 0 0 0",
    "!etssave 0 3904",
};

// The file the export must write, by hand from the layout: empty lines before each
// section, two before the 2D header and the temperature section.
const std::string kExpected =
    "\r\n[CorrHeader\\X]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\nCorrSN=24C0815\r\nCorrName=XTable\r\n"
    "CorrDate=2026-12-01\r\nCorrScal=0.5\r\nCorrDist=2.5\r\nCorrCount=3\r\n"
    "\r\n[CorrData\\X]\r\n    +0\r\n   +12\r\n   -35\r\n    +7\r\n"
    "\r\n[CorrHeader\\Y]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\nCorrSN=24C0815\r\nCorrName=YTable\r\n"
    "CorrDate=2026-12-02\r\nCorrScal=1\r\nCorrDist=0.0005\r\nCorrCount=2\r\n"
    "\r\n[CorrData\\Y]\r\n    -1\r\n  -100\r\n+12345\r\n"
    "\r\n\r\n[AcHeader]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\nAcSN=AC77\r\nAcName=Grid\r\n"
    "AcDate=2026-11-30\r\nAcInfo=v2 grid\r\nAcStartX=-10\r\nAcStartY=-5.5\r\nAcScal=0.25\r\nAcDistX=20\r\n"
    "AcDistY=11\r\nAcCountX=1\r\nAcCountY=1\r\n"
    "\r\n[AcData\\0]\r\n    +1     +2     +3\r\n    +4     +5     +6\r\n"
    "\r\n[AcData\\1]\r\n    -1     -2     -3\r\n   +10    -20    +30\r\n"
    "\r\n\r\n[TempCompHeader]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\n"
    "\r\nEtsTempModeX=1\r\nEtsTempRefX=22.50\r\nEtsTempCoX=11.50\r\nEtsTempPosX=12.3400\r\nEtsTempAdrX=4A\r\n"
    "EtsTempFractX=7\r\n"
    "\r\nEtsTempModeY=0\r\nEtsTempRefY=25.00\r\nEtsTempCoY=0.00\r\nEtsTempPosY=0.0000\r\nEtsTempAdrY=00\r\n"
    "EtsTempFractY=7\r\n"
    "\r\nEtsTempModeZ=0\r\nEtsTempRefZ=25.00\r\nEtsTempCoZ=0.00\r\nEtsTempPosZ=0.0000\r\nEtsTempAdrZ=00\r\n"
    "EtsTempFractZ=7\r\n"
    "\r\nEtsTempModeA=0\r\nEtsTempRefA=25.00\r\nEtsTempCoA=0.00\r\nEtsTempPosA=0.0000\r\nEtsTempAdrA=00\r\n"
    "EtsTempFractA=7\r\n";

class CorrE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp("workbay"));
        Start();
        g_ServiceFile = 1;
        g_ServiceRestricted = 0;
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        for (const char* line : kSetup) Send(std::string(line) + "\r");
        ASSERT_EQ(Ask("?err\r"), "0");
        ASSERT_EQ(g_DialogLoadSave.ScanEts(1, 0), 1);
        dlg_->RefreshAll(1, 0);
        dlg_->SelectNode(kNodeFirstEtsCorrData);
        ASSERT_EQ(g_CurrentPage, &g_CorrDlg);
        ASSERT_EQ(CurrentEtsSlot, 0);
        ui::setResultWordObserver([this](int id, const std::string& word) { words_.emplace_back(id, word); });
        Click(IDC_CORR_RESCAN);
    }
    void TearDown() override {
        ui::setResultWordObserver(nullptr);
        ProgramOnSim::TearDown();
        g_ServiceFile = 0;
    }

    static ui::Page& Page() { return *g_CorrDlg.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    std::string Path(const std::string& name) const {
        return (programDir_.path() + "/").toStdString() + name;
    }

    static std::string Ask(const std::string& command) {
        std::string reply;
        // A save keeps the controller busy before it answers; a loaded machine adds to that.
        EXPECT_EQ(SendQuery(command.c_str(), reply, 95, waits::Exchange()), 0) << command;
        return reply;
    }
    static std::string FileBytes(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadIniBytes(path, bytes)) << path;
        return bytes;
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    void Export(const std::string& path) {
        ui::prompter().scriptFile(path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_CORR_ETS_TO_FILE);
    }
    void Import(const std::string& path) {
        ui::prompter().scriptFile(path);
        Click(IDC_CORR_FILE_TO_ETS);
    }
    // An import that fails: ">ERROR!<" and the error box, which says what failed.
    void ImportFails(const std::string& path, const std::string& why) {
        ui::prompter().scriptFile(path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_CORR_FILE_TO_ETS);
        EXPECT_EQ(LastWord(IDC_CORR_FILE_TO_ETS), ">ERROR!<") << path;
        EXPECT_EQ(ui::prompter().messages().back().text,
                  "Error! File not sent or values not accepted.\n\n" + why);
    }

    // The tables the slot stores, as the controller loads them after a power cycle.
    std::vector<std::string> StoredTables() {
        Sim().powerCycle();
        std::vector<std::string> tables;
        for (const char* q : {"?corrdata x 1\r", "?corrdata x 3\r", "?corrcount x\r", "?corrdata y 2\r",
                              "?acdata 1 1\r", "?account\r", "?corrname x\r"})
            tables.push_back(Ask(q));
        return tables;
    }

    std::string LastWord(int id) const {
        for (auto it = words_.rbegin(); it != words_.rend(); ++it) {
            if (it->first == id) return it->second;
        }
        return "";
    }

    std::vector<std::pair<int, std::string>> words_;
};

TEST_F(CorrE2e, AnExportedSlotIsWrittenByteForByteAndItsImportRestoresTheStoredTables) {
    EXPECT_EQ(Text(IDC_CORR_OVERVIEW), "ETS Correction Data for: | X | Y | 2D |");
    EXPECT_EQ(Text(IDC_CORR_STATE_X), "X Axis:    4 Points");
    EXPECT_EQ(Text(IDC_CORR_STATE_Y), "Y Axis:    3 Points");
    EXPECT_EQ(Text(IDC_CORR_STATE_Z), "Z Axis:  No Points");
    EXPECT_EQ(Text(IDC_CORR_STATE_2D), "2D Area: 2 x 2 Data Points, including Z Data");

    const std::string path = Path("slot0.cor");
    Export(path);
    EXPECT_EQ(LastWord(IDC_CORR_ETS_TO_FILE), "OK.");
    EXPECT_EQ(FileBytes(path), kExpected);
    EXPECT_EQ(
        ui::prompter().messages().back().text,
        "1D Axis Correction Data successfully saved from ETS[0]:\n\nX Axis:    4 Data Points\n"
        "Y Axis:    3 Data Points\nZ Axis:  No Data Points\nA Axis:  No Data Points\n\n"
        "2D Area Correction Data successfully saved from ETS[0]:\n\n2D Area: 2 x 2 Data Points, including Z "
        "Data\n\nTemperature Compensation Data successfully saved from ETS[0]");
    EXPECT_EQ(Text(IDC_CORR_STATUS), "slot0.cor");
    const std::vector<std::string> original = StoredTables();

    for (const char* line :
         {"!corrdata x 1 99\r", "!corrcount x 5\r", "!corrname x Other\r", "!corrsave x 2 0\r",
          "!acdata 1 1 0 0 0\r", "!acsave 0 0\r", "!etstempco 0 3 0 0 0\r", "!etssave 0 3904\r"})
        Send(line);
    // One exchange behind them: every store is done before the power cycle.
    Ask("?err\r");
    ASSERT_NE(StoredTables(), original);

    Sim().clearJournal();
    Import(path);
    EXPECT_EQ(LastWord(IDC_CORR_FILE_TO_ETS), "OK.");
    EXPECT_EQ(Text(IDC_CORR_STATUS), "slot0.cor");
    EXPECT_EQ(Text(IDC_CORR_STATE_X), "X Axis:    4 Points programmed");
    EXPECT_EQ(Text(IDC_CORR_STATE_Y), "Y Axis:    3 Points programmed");
    EXPECT_EQ(Text(IDC_CORR_STATE_Z), "Z Axis:  No Points programmed");
    EXPECT_EQ(Text(IDC_CORR_STATE_A), "A Axis:  No Points programmed");
    EXPECT_EQ(Text(IDC_CORR_STATE_2D), "2D Area: 2 x 2 Data Points, including Z Data");
    const std::vector<std::string> journal = Journal();
    for (const char* line : {"!corrdata x 1 12", "!corrcount x 3", "!corrsave x 2 0", "!acdata 1 1 10 -20 30",
                             "!acsave 0 0", "!etstempco 0 11.50 0.00 0.00 0.00", "!etssave 0 3904"})
        EXPECT_NE(std::find(journal.begin(), journal.end(), line), journal.end()) << line;
    EXPECT_EQ(StoredTables(), original);
    EXPECT_EQ(Ask("?etstempco 0\r"), "11.5 0 0 0");
}

TEST_F(CorrE2e, BrokenFilesAndAMissingStoreReplyFailAndLeaveTheStoredTables) {
    const std::string path = Path("good.cor");
    Export(path);
    ASSERT_EQ(LastWord(IDC_CORR_ETS_TO_FILE), "OK.");
    const std::string good = FileBytes(path);
    const std::vector<std::string> original = StoredTables();
    Send("!corrdata x 1 55\r");

    const std::string cut = Path("cut.cor");
    WriteFile(cut, good.substr(0, good.find("   -35")));
    ImportFails(
        cut,
        "cut.cor was refused; nothing of it was loaded or sent. The section [CorrData\\X] holds 2 of its 4 "
        "lines.");
    EXPECT_EQ(Text(IDC_CORR_STATE_X), "");

    const std::string foreign = Path("foreign.cor");
    WriteFile(foreign, "[ETS]\r\nEtsNumber=0\r\nMotorStepsX=200\r\n");
    ImportFails(foreign,
                "foreign.cor was refused; nothing of it was loaded or sent. The section [TempCompHeader] is "
                "missing.");

    std::string injected = good;
    injected.replace(injected.find("CorrScal=0.5"), 12, "CorrScal=0.5\rreset");
    const std::string command = Path("command.cor");
    WriteFile(command, injected);
    Sim().clearJournal();
    // Refused before its first line goes out.
    ImportFails(command,
                "command.cor was refused; nothing of it was loaded or sent. Line 8 holds a carriage "
                "return that ends no line, while the file's lines end in line feeds.");
    for (const std::string& line : Journal()) EXPECT_NE(line.rfind("!corr", 0), 0u) << line;
    const std::vector<std::string> journal = Journal();
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "reset"), journal.end());
    EXPECT_EQ(StoredTables(), original);

    Sim().addFault("corrsave:error=71:once");
    ImportFails(path, "The controller did not store the data.");
    Sim().clearFaults();
}

TEST_F(CorrE2e, TheStoreWaitAcceptsItsErrorNumbersAndCountsNoReplyAsRefused) {
    for (const char* fault : {"acerase:error=27:once", "acerase:error=94:once"}) {
        Sim().addFault(fault);
        EXPECT_EQ(g_CorrDlg.SendAndWaitError("!acerase\r", 2), 1) << fault;
    }
    Sim().addFault("acerase:error=71:once");
    EXPECT_EQ(g_CorrDlg.SendAndWaitError("!acerase\r", 2), 0);
    Sim().addFault("err:none:once");
    EXPECT_EQ(g_CorrDlg.SendAndWaitError("!acerase\r", 1), 0);
    EXPECT_EQ(Ask("?err\r"), "0");
}

TEST_F(CorrE2e, AOneRowAreaTableRoundTripsAndARefusedPointFailsTheImport) {
    Send("!account y 0\r");
    Send("!acsave 0 0\r");
    const std::string path = Path("one_row.cor");
    Export(path);
    ASSERT_EQ(LastWord(IDC_CORR_ETS_TO_FILE), "OK.");
    EXPECT_NE(FileBytes(path).find(
                  "AcCountY=0\r\n\r\n[AcData\\0]\r\n    +1     +2     +3\r\n    +4     +5     +6\r\n"),
              std::string::npos);
    Send("!acdata 1 0 9 9 9\r");
    Import(path);
    EXPECT_EQ(LastWord(IDC_CORR_FILE_TO_ETS), "OK.");
    EXPECT_EQ(Text(IDC_CORR_STATE_2D), "2D Area: 2 x 1 Data Points, including Z Data");
    Sim().powerCycle();
    EXPECT_EQ(Ask("?acdata 1 0\r"), "4 5 6");

    Sim().addFault("!corrdata:error=5:once");
    ImportFails(path, "The controller refused a value.");
    Sim().clearFaults();
}

TEST_F(CorrE2e, AFailedExportKeepsThePreviousFile) {
    const std::string path = Path("keep.cor");
    WriteFile(path, "previous content\r\n");
    Sim().addFault("?corrdata@3:none");
    ui::prompter().scriptFile(path);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_CORR_ETS_TO_FILE);
    Sim().clearFaults();
    EXPECT_EQ(LastWord(IDC_CORR_ETS_TO_FILE), ">ERROR!<");
    EXPECT_EQ(ui::prompter().messages().back().text, "Error while transfering Correction data to file!");
    EXPECT_EQ(Text(IDC_CORR_STATUS), "");
    EXPECT_EQ(FileBytes(path), "previous content\r\n");
}

TEST_F(CorrE2e, TemperatureRowsReadAndWriteAndAModeZeroRowKeepsItsValues) {
    Click(IDC_CORR_TEMP_READ);
    EXPECT_EQ(LastWord(IDC_CORR_TEMP_READ), "< OK >");
    EXPECT_EQ(Text(IDC_CORR_REF), "22.5");
    EXPECT_EQ(Text(IDC_CORR_CO), "11.5");
    EXPECT_EQ(Text(IDC_CORR_POS), "12.34");
    EXPECT_EQ(Text(IDC_CORR_ADR), "4A");
    EXPECT_EQ(Text(IDC_CORR_ROW_LABEL), "1 (X)");
    EXPECT_TRUE(Page().isItemEnabled(IDC_CORR_REF));
    EXPECT_FALSE(Page().isItemEnabled(IDC_CORR_REF + 5));

    Page().setItemText(IDC_CORR_CO, "-2,25");
    Page().setItemText(IDC_CORR_ADR, "4f");
    Page().setItemText(IDC_CORR_CO + 5, "9");
    Click(IDC_CORR_TEMP_WRITE);
    EXPECT_EQ(LastWord(IDC_CORR_TEMP_WRITE), "< OK >");
    EXPECT_EQ(Ask("?etstempco 0\r"), "-2.25 0 0 0");
    EXPECT_EQ(Ask("?etstempadr 0\r"), "4f 00 00 00");

    Click(IDC_CORR_TEMP_READ);
    EXPECT_EQ(Text(IDC_CORR_CO), "-2.25");
    EXPECT_EQ(Text(IDC_CORR_CO + 5), "0");
    EXPECT_FALSE(Page().isChecked(IDC_CORR_TEMP_READ));
}

// The slot reports the temperature compensation of every axis stored before the write: its
// store is sent again and read back from the stage memory. Lost on its way once, the write
// shows OK and the memory holds the new coefficient; lost every time, it shows the error and
// the memory keeps the old one. The lost store used to show OK.
TEST_F(CorrE2e, ATemperatureStoreTheFlagsCannotTellIsReadBack) {
    ASSERT_EQ(Ask("?etstempcomp 0\r"), "1 1 1 1");
    Click(IDC_CORR_TEMP_READ);
    ASSERT_EQ(Text(IDC_CORR_CO), "11.5");
    const struct {
        const char* fault;
        const char* word;
        const char* coefficient;
        const char* stored;  // the coefficient of X as the memory keeps it
    } cases[] = {
        {"etssave:none:once", "< OK >", "-2.25", "\netstempco 0 0 -2.25\n"},
        {"etssave:none", "< ERR! >", "7", "\netstempco 0 0 -2.25\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(Sim().addFault(c.fault));
        Page().setItemText(IDC_CORR_CO, c.coefficient);
        Click(IDC_CORR_TEMP_WRITE);
        EXPECT_EQ(LastWord(IDC_CORR_TEMP_WRITE), c.word);
        EXPECT_NE(Sim().control("ets stored 0").find(c.stored), std::string::npos);
        Sim().clearFaults();
    }
}

TEST_F(CorrE2e, EraseAnsweredYesClearsTheTablesAndNoLeavesThem) {
    ui::prompter().scriptAnswer(ui::Answer::No);
    Click(IDC_CORR_ERASE);
    EXPECT_EQ(Text(IDC_CORR_STATUS), "ETS correction data not erased.");
    EXPECT_EQ(LastWord(IDC_CORR_ERASE), "");
    EXPECT_EQ(Ask("?corrcount x\r"), "3");

    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Click(IDC_CORR_ERASE);
    EXPECT_EQ(Text(IDC_CORR_STATUS), "ETS position correction data erased.");
    EXPECT_EQ(LastWord(IDC_CORR_ERASE), "OK.");
    const std::vector<std::string> journal = Journal();
    for (const char* line : {"!acerase", "!correrase x", "!correrase y"})
        EXPECT_NE(std::find(journal.begin(), journal.end(), line), journal.end()) << line;
    EXPECT_EQ(Text(IDC_CORR_OVERVIEW), "ETS Correction Data for: [No correction data in ETS]");
    EXPECT_EQ(Ask("?corrsave\r"), "-1 -1 -1 -1");
    EXPECT_EQ(Ask("?acsave\r"), "-1");
}

}  // namespace

namespace {

// The acquisition page's "Save Correction" writes the current slot through the same export.
TEST_F(CorrE2e, TheAcquisitionPageSavesTheSlotAsACorFile) {
    const std::string bytesBefore = Path("acquired");
    ui::prompter().scriptFile(bytesBefore);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::Page& page = *g_DialogCorrection.Window();
    page.check(IDC_CORR_SAVE, true);
    g_DialogCorrection.OnSaveCorrection();
    EXPECT_EQ(FileBytes(Path("acquired.cor")), kExpected);
    EXPECT_EQ(ui::prompter().fileDialogs().back().title, "Save Correction Data: ");
    EXPECT_FALSE(page.isChecked(IDC_CORR_SAVE));
    EXPECT_TRUE(page.isItemEnabled(IDC_CORR_SAVE));
}

}  // namespace
