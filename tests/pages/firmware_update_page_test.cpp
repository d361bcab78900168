// The Firmware Update page offscreen: the model's file filter, the checks on the chosen
// file name and content, the checks of Update!, and the numbers of the download.
#include "link/firmware_update_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "../common/hex_image.h"
#include "app/page_tree_plan.h"
#include "core/language.h"
#include "link/controller_identity.h"
#include "link/firmware_download.h"
#include "main_window_fixture.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

// Drives the firmware update page through its own methods and the dialog's drop handler, with no
// controller attached. The fixture starts the main window, then presets controller type 0x100 and
// version 1.85, so a test that needs another model must set it before the call. File choices and
// message answers are scripted on the prompter ahead of the call that asks for them, and the shown
// dialogs are read back from it afterwards. The chosen path, folder, name and loaded data live in
// globals, which the tests both set and inspect.
class FirmwareUpdatePageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        g_ControllerType = 0x100;
        g_FirmwareVersion = 1.85;
    }

    ui::Page& page() const { return *g_FirmwareUpdate.Window(); }
    std::string Text(int id) const { return page().itemText(id); }

    std::string WriteHex(const std::string& name, const std::string& content) {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        WriteFile(path, content);
        return path;
    }

    int Load(const std::string& content) {
        // LoadFirmwareFile takes its input from g_FirmwarePath, so the path is set first. Setting
        // it here skips the name checks of OpenFirmwareFile and leaves only the content to decide.
        g_FirmwarePath = WriteHex("MORVA-Workbay-Appl.hex", content);
        return g_FirmwareUpdate.LoadFirmwareFile();
    }

    // The message a refused content shows.
    std::string Refusal(const std::string& content) {
        // The answer has to be scripted before Load, because the refusal shows its message during
        // that call.
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        EXPECT_EQ(Load(content), 0);
        return ui::prompter().messages().empty() ? std::string() : ui::prompter().messages().back().text;
    }

    std::string Filter(unsigned type) {
        g_ControllerType = type;
        std::string filter;
        g_FirmwareUpdate.GetFirmwareFilter(filter);
        // Keeps only the description in front of the first bar; the file patterns follow behind
        // it.
        return filter.substr(0, filter.find('|'));
    }

    // Qt removes this directory with its files when the fixture object goes, so each test begins
    // with an empty one.
    QTemporaryDir dir_;
};

TEST_F(FirmwareUpdatePageTest, FilterFollowsTheModelInTheTestedOrder) {
    // Types with several bits set pin the order of the checks. 0x102 holds 0x100 and 2 and is
    // named after 0x100; 0x12 holds 0x10 and 2 and is named after 0x10; 0x22 holds 0x20 and 2 and
    // is named after 2. Moving a check in GetFirmwareFilter would change these names. 0 and 0x1
    // both get the general description.
    const std::pair<unsigned, const char*> cases[] = {
        {0, "MORVA Firmware hex File"},
        {2, "Firmware MORVA LM/QRN/QRN-H"},
        {0x102, "Firmware MORVA Workbay HE"},
        {0x100008, "Firmware MORVA ruba & MORVA B"},
        {0x8, "Firmware MORVA B"},
        {0x400004, "Firmware FPK1987 & LM-Y/QRN-Y"},
        {0x4, "Firmware MORVA LM-Y/QRN-Y"},
        {0x40, "Firmware MORVA Merant & Lindow"},
        {0x80, "Firmware MORVA HYD"},
        {0x12, "Firmware MORVA palvorine"},
        {0x22, "Firmware MORVA LM/QRN/QRN-H"},
        {0x20, "Firmware MORVA 3 ruba"},
        {0x200, "Firmware MORVA palvorine 2"},
        {0x400, "Firmware MORVA QRNY2"},
        {0x800, "Firmware MORVA 3 ruba 22"},
        {0x1000, "Firmware MORVA XJ osKelan"},
        {0x1, "MORVA Firmware hex File"},
    };
    for (const auto& [type, description] : cases) EXPECT_EQ(Filter(type), description) << std::hex << type;
    std::string filter;
    g_ControllerType = 0;
    EXPECT_EQ(g_FirmwareUpdate.GetFirmwareFilter(filter), 0);
    EXPECT_EQ(filter, "MORVA Firmware hex File|*Appl*.hex||");
}

TEST_F(FirmwareUpdatePageTest, NamesMatchPiecesInOrderInAnyCase) {
    CFirmwareUpdate& p = g_FirmwareUpdate;
    const std::string qrn =
        "Firmware MORVA LM/QRN/QRN-H|*DRVO*Appl*.hex;*MorvaAppl*.hex;*Morva_Appl*.hex;*Morva-Appl*.hex||";
    EXPECT_EQ(p.MatchFileFilter("", qrn), 0);
    // An empty filter accepts a name, while an empty name fails even against a filled filter.
    EXPECT_EQ(p.MatchFileFilter("x.hex", ""), 1);
    // The first pattern fits because drvo, appl and .hex occur in this order, with other text
    // between them and in other case.
    EXPECT_EQ(p.MatchFileFilter("drvo_v2_appl_1.860.HEX", qrn), 1);
    EXPECT_EQ(p.MatchFileFilter("appl_drvo", qrn), 0) << "pieces must come in order";
    EXPECT_EQ(p.MatchFileFilter("MORVA-APPL-1.hex", qrn), 1) << "a later pattern matches";
    // The piece Morva-Appl is found, but the patterns of this filter end in .hex.
    EXPECT_EQ(p.MatchFileFilter("Morva-Appl.bin", qrn), 0);
    const std::string b = "Firmware MORVA B|*FPK-Appl*.hex;Morva-XJ_*.hex||";
    EXPECT_EQ(p.MatchFileFilter("morva-xj_1.hex", b), 1) << "a pattern without a leading star";
    EXPECT_EQ(p.MatchFileFilter("other.hex", b), 0);
}

TEST_F(FirmwareUpdatePageTest, ChosenFileIsCheckedByNameBeforeItIsTaken) {
    auto& prompter = ui::prompter();
    // The extension check is case-sensitive, unlike the pattern match, and it comes first: this
    // name would fit the Workbay filter, yet .HEX is refused with the extension message.
    prompter.scriptFile(std::string("/fw/MORVA-Workbay-Appl-1.860.HEX"));
    prompter.scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(g_FirmwareUpdate.OpenFirmwareFile(), 0);
    EXPECT_EQ(prompter.messages().back().text,
              "Selected File does not have the correct extension (.hex)!\n\nProgramming aborted.");
    EXPECT_EQ(prompter.fileDialogs().back().title, "Open Firmware File: ");
    EXPECT_EQ(prompter.fileDialogs().back().filter.substr(0, 26), "Firmware MORVA Workbay HE|");

    // The extension is right this time, so the refusal comes from comparing the name with the
    // filter for type 0x100.
    prompter.scriptFile(std::string("/fw/MORVA-U2-Appl-1.860.hex"));
    prompter.scriptAnswer(ui::Answer::Ok);
    EXPECT_EQ(g_FirmwareUpdate.OpenFirmwareFile(), 0);
    EXPECT_EQ(prompter.messages().back().text,
              "Selected Firmware does not match the controller type!\n\nProgramming aborted.");

    // For type 4 this name leads to a question instead of a plain refusal. Answering No makes the
    // call return 0, just as a refusal does.
    g_ControllerType = 4;
    prompter.scriptFile(std::string("/fw/FPK1987-App.hex"));
    prompter.scriptAnswer(ui::Answer::No);
    EXPECT_EQ(g_FirmwareUpdate.OpenFirmwareFile(), 0);
    EXPECT_EQ(prompter.messages().back().buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(prompter.messages().back().defaultButton, 1);

    g_ControllerType = 0x100;
    // Nothing in this test creates the file, so success here rests on the name alone. The content
    // is judged later by LoadFirmwareFile.
    prompter.scriptFile(std::string("/fw/new/MORVA-Workbay-Appl-1.860.hex"));
    EXPECT_EQ(g_FirmwareUpdate.OpenFirmwareFile(), 1);
    EXPECT_EQ(g_FirmwarePath, "/fw/new/MORVA-Workbay-Appl-1.860.hex");
    // The folder keeps its closing slash, so folder and file name joined give the path again.
    EXPECT_EQ(g_FirmwareFolder, "/fw/new/");
    EXPECT_EQ(g_FirmwareFileName, "MORVA-Workbay-Appl-1.860.hex");
    EXPECT_EQ(Text(IDC_FIRMWARE_FILE), "MORVA-Workbay-Appl-1.860.hex");
    EXPECT_EQ(Text(IDC_FIRMWARE_STATUS), "Firmware selected");

    // An empty optional stands for a cancelled file dialog. The path accepted just above must be
    // gone afterwards.
    prompter.scriptFile(std::nullopt);
    EXPECT_EQ(g_FirmwareUpdate.OpenFirmwareFile(), 0);
    EXPECT_TRUE(g_FirmwarePath.empty()) << "a cancelled choice forgets the file";
}

TEST_F(FirmwareUpdatePageTest, FaultyContentIsRefusedAndTheDataKept) {
    const std::string invalid = "Error: File content invalid.";
    const std::vector<std::string> good = hex_image::Lines({});
    ASSERT_EQ(Load(hex_image::Join(good)), 1);
    ASSERT_TRUE(g_FirmwareData);
    // The address of the accepted data is remembered so that the loop below can show that a
    // refused file neither replaces nor releases it.
    const std::string* kept = g_FirmwareData.get();
    EXPECT_EQ(page().pos(IDC_FIRMWARE_PROGRESS), 0);

    auto badSum = good;
    // Swaps the last checksum digit for one that is sure to differ: 0 becomes 1, and another digit
    // becomes 0.
    badSum[100].back() = badSum[100].back() == '0' ? '1' : '0';
    auto type7 = good;
    type7[100] = hex_image::Record(7, 0, {1, 2});
    auto gap = good;
    gap.insert(gap.begin() + 100, "");
    auto noEnd = good;
    noEnd.pop_back();
    // 4996 records make 4999 lines with what the builder adds. The assertion on the size guards
    // this, since the case is meant to sit just below 5000 lines.
    const auto short4999 = hex_image::Lines({.records = 4996});
    ASSERT_EQ(short4999.size(), 4999u);
    auto endInside = hex_image::Lines({.records = 6000});
    endInside.insert(endInside.begin() + 3000, hex_image::kEndRecord);
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"bad checksum", badSum}, {"type 07", type7},        {"empty line inside", gap},
        {"no end record", noEnd}, {"4999 lines", short4999}, {"end record inside", endInside},
    };
    for (const auto& [name, lines] : cases) {
        EXPECT_EQ(Refusal(hex_image::Join(lines)), invalid) << name;
        EXPECT_EQ(g_FirmwareData.get(), kept) << name;
    }

    const std::string generation = "Error: Selected file is for a different MORVA generation.";
    // Builds a file of 5000 ordinary records plus the given number of 32-byte ones. The second
    // image loses its first and last line and goes in before the end record of the first, so
    // exactly one end record remains, at the end. Otherwise the file would be refused as invalid
    // before the generation matters.
    auto mixed = [](int thirtyTwo) {
        auto lines = hex_image::Lines({.records = 5000});
        const auto big = hex_image::Lines({.records = thirtyTwo, .recordBytes = 32});
        lines.insert(lines.end() - 1, big.begin() + 1, big.end() - 1);
        return hex_image::Join(lines);
    };
    // The limit for type 0x100 lies between these two calls: 201 long records are refused, 200 are
    // still accepted.
    EXPECT_EQ(Refusal(mixed(201)), generation);
    EXPECT_EQ(Load(mixed(200)), 1);
    g_ControllerType = 0;
    EXPECT_EQ(Load(mixed(201)), 1) << "no generation check without a known type";
    // Type 2 asks for the opposite of type 0x100, so the default image that loaded at the start of
    // this test is refused now.
    g_ControllerType = 2;
    EXPECT_EQ(Refusal(hex_image::Text({})), generation) << "sixteen-byte records for a 32-byte family";
}

// A dropped file that does not load leaves the file dropped before selected: its folder,
// name and path with its data.
TEST_F(FirmwareUpdatePageTest, ADroppedFileThatDoesNotLoadKeepsThePreviousFile) {
    dlg_->ShowPage(&g_FirmwareUpdate, 0);
    ASSERT_EQ(g_CurrentPage, &g_FirmwareUpdate);
    const std::string good = WriteHex("MORVA-Workbay-Appl.hex", hex_image::Text({}));
    dlg_->OnDropFiles({good});
    ASSERT_EQ(g_FirmwarePath, good);
    ASSERT_TRUE(g_FirmwareData);
    const std::string* kept = g_FirmwareData.get();
    const std::string folder = g_FirmwareFolder;

    ASSERT_TRUE(QDir(dir_.path()).mkdir("other"));
    auto endInside = hex_image::Lines({.records = 6000});
    endInside.insert(endInside.begin() + 3000, hex_image::kEndRecord);
    // The name fits the filter, so only the end record inside can cause the refusal. Folder and
    // name both differ from the first file, so a global overwritten too early would show in the
    // checks below.
    const std::string bad = WriteHex("other/MORVA-Workbay-Appl-2.hex", hex_image::Join(endInside));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dlg_->OnDropFiles({bad});
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "Error: File content invalid.");
    EXPECT_EQ(g_FirmwarePath, good);
    EXPECT_EQ(g_FirmwareFolder, folder);
    EXPECT_EQ(g_FirmwareFileName, "MORVA-Workbay-Appl.hex");
    EXPECT_EQ(g_FirmwareData.get(), kept);
    EXPECT_EQ(Text(IDC_FIRMWARE_FILE), "MORVA-Workbay-Appl.hex");
}

TEST_F(FirmwareUpdatePageTest, UpdateIsRefusedWithoutItsInputs) {
    auto& prompter = ui::prompter();
    // Puts the button into its pressed state before each call, since OnUpdate releases it again
    // when it refuses. The message is returned as a copy.
    const auto press = [this, &prompter] {
        page().enableItem(IDC_FIRMWARE_UPDATE, true);
        page().check(IDC_FIRMWARE_UPDATE, true);
        prompter.scriptAnswer(ui::Answer::Ok);
        g_FirmwareUpdate.OnUpdate();
        return prompter.messages().back();
    };
    // Neither an INI file nor a firmware file is set at this point, and the INI message appears,
    // so that check comes before the one on the firmware path.
    page().check(IDC_FIRMWARE_ASSIGN_INI, true);
    EXPECT_EQ(press().text, "Error:\n\nNo INI File specified!\n\nUpdate canceled.");
    EXPECT_EQ(prompter.messages().back().icon, ui::Icon::Warning);
    page().check(IDC_FIRMWARE_ASSIGN_INI, false);
    EXPECT_EQ(press().text, "Error:\n\nNo Firmware File specified!\n\nUpdate canceled.");
    // A path without loaded data must not be enough, so the data is dropped explicitly to reach
    // the third refusal.
    g_FirmwarePath = "/fw/a.hex";
    g_FirmwareData.reset();
    EXPECT_EQ(
        press().text,
        "Error:\n\nNo Firmware Data available.\n\nUpdate canceled.\n\nPlease Load/Reload Firmware File.");
    // After a refusal the page has to be ready for another try: button released and enabled,
    // progress bar hidden.
    EXPECT_EQ(Text(IDC_FIRMWARE_STATUS), "Update not processed!");
    EXPECT_FALSE(page().isChecked(IDC_FIRMWARE_UPDATE));
    EXPECT_TRUE(page().isItemEnabled(IDC_FIRMWARE_UPDATE));
    EXPECT_TRUE(page().isItemEnabled(IDC_FIRMWARE_MULTI));
    EXPECT_FALSE(page().isItemShown(IDC_FIRMWARE_PROGRESS));
}

TEST_F(FirmwareUpdatePageTest, IniChoiceFollowsItsBoxes) {
    page().check(IDC_FIRMWARE_ASSIGN_INI, true);
    g_FirmwareUpdate.OnAssignIniClicked();
    EXPECT_TRUE(page().isItemEnabled(IDC_FIRMWARE_SELECT_INI));
    // The chosen name has no extension. The stored path gains .ini, while the page shows the bare
    // name.
    ui::prompter().scriptFile(std::string("/setups/stage"));
    page().check(IDC_FIRMWARE_SELECT_INI, true);
    g_FirmwareUpdate.OnSelectIniFile();
    EXPECT_EQ(g_IniFilePath, "/setups/stage.ini");
    EXPECT_EQ(Text(IDC_FIRMWARE_INI_FILE), "stage");
    EXPECT_EQ(Text(IDC_FIRMWARE_STATUS), "INI File selected.");
    EXPECT_EQ(ui::prompter().fileDialogs().back().filter, "INI files (*.ini) |*.ini||");
    EXPECT_FALSE(page().isChecked(IDC_FIRMWARE_SELECT_INI));

    // Finding and assigning an INI file exclude each other. Ticking the find box clears and
    // disables the assign box and its select button; clearing it makes the assign box available
    // again.
    page().check(IDC_FIRMWARE_FIND_INI, true);
    g_FirmwareUpdate.OnFindIniClicked();
    EXPECT_FALSE(page().isChecked(IDC_FIRMWARE_ASSIGN_INI));
    EXPECT_FALSE(page().isItemEnabled(IDC_FIRMWARE_ASSIGN_INI));
    EXPECT_FALSE(page().isItemEnabled(IDC_FIRMWARE_SELECT_INI));
    page().check(IDC_FIRMWARE_FIND_INI, false);
    g_FirmwareUpdate.OnFindIniClicked();
    EXPECT_TRUE(page().isItemEnabled(IDC_FIRMWARE_ASSIGN_INI));
}

TEST_F(FirmwareUpdatePageTest, ScanLinesAndResultWords) {
    EXPECT_EQ(TrimTrailingZeros("COM3: MORVA Workbay HE zul v1.500000"), "COM3: MORVA Workbay HE zul v1.5");
    // These results agree with a test for a shared bit: 4 and 0x400004 share 4, 0x100008 and 8
    // share 8, while 0x200 and 0x100 share none. Two zero types do not match, although they are
    // equal.
    EXPECT_TRUE(FirmwareCompatible(4, 0x400004));
    EXPECT_TRUE(FirmwareCompatible(0x100008, 8));
    EXPECT_TRUE(FirmwareCompatible(0x100, 0x100));
    EXPECT_FALSE(FirmwareCompatible(0, 0));
    EXPECT_FALSE(FirmwareCompatible(0x200, 0x100));
    EXPECT_STREQ(FirmwareResultWord(0, 1.86), "OK");
    EXPECT_STREQ(FirmwareResultWord(1, 1.86), "UPD.ERR!");
    EXPECT_STREQ(FirmwareResultWord(3, 1.86), "INI ERR!");
    EXPECT_STREQ(FirmwareResultWord(4, 1.86), "OK");
    // Code 5 depends on the version passed along: 1.86 counts as success, 1.0 as an error.
    EXPECT_STREQ(FirmwareResultWord(5, 1.86), "OK");
    EXPECT_STREQ(FirmwareResultWord(5, 1.0), "ERR!");
    g_FirmwareUpdate.SetScanResult(13, "last");
    // Index 13 is the last result line. Index 14 must be ignored rather than spill into another
    // item.
    g_FirmwareUpdate.SetScanResult(14, "beyond");
    EXPECT_EQ(Text(1672), "last");
}

TEST_F(FirmwareUpdatePageTest, BootTimeSetsReconnectAttemptsAndTheWait) {
    EXPECT_EQ(ParseBootTime("12.5"), 12.5);
    // The whole text has to be a number within range; trailing text, 60 or an empty string give 0.
    EXPECT_EQ(ParseBootTime("12.5 s"), 0.0) << "a unit behind the number";
    EXPECT_EQ(ParseBootTime("60"), 0.0);
    EXPECT_EQ(ParseBootTime(""), 0.0);
    // Both waits equal twice the boot time plus three: 12.5 gives 28 and 40 gives 83. The attempts
    // stay between 20 and 60 in these cases, so a boot time of 0 or 2 still gets 20 tries.
    EXPECT_EQ(RestartAttempts(12.5), 56);
    EXPECT_EQ(RestartWaitSeconds(12.5), 28);
    EXPECT_EQ(RestartAttempts(40), 60);
    EXPECT_EQ(RestartWaitSeconds(40), 83);
    EXPECT_EQ(RestartAttempts(0), 20);
    EXPECT_EQ(RestartAttempts(2), 20);
    // Line ends and blanks around the digits are ignored, but other characters disqualify the
    // reply, so a loader banner that contains digits is not taken for an error number.
    EXPECT_TRUE(IsErrorNumberReply("\r\n 0\r"));
    EXPECT_TRUE(IsErrorNumberReply("12"));
    EXPECT_FALSE(IsErrorNumberReply("0x"));
    EXPECT_FALSE(IsErrorNumberReply("MORVA-Workbay Loader [1.03]"));
}

TEST_F(FirmwareUpdatePageTest, ScreenshotsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    g_Connected = 1;
    g_FirmwareFileName = "MORVA-Workbay-Appl-1.860.hex";
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // The refresh follows the language switch and precedes the texts set below, so the picture
        // shows the new language and the sample values are not overwritten.
        dlg_->RefreshAll(0, 0);
        dlg_->ShowPage(&g_FirmwareUpdate, 0);
        page().setItemText(IDC_FIRMWARE_MODEL, g_TextFirmware[17]);
        page().setItemText(IDC_FIRMWARE_FILE, g_FirmwareFileName);
        page().setItemText(IDC_FIRMWARE_INI_FILE, "stage-setup.ini");
        page().setItemText(IDC_FIRMWARE_STATUS, g_TextFirmware[37]);
        page().showItem(IDC_FIRMWARE_PROGRESS, true);
        page().setRange(IDC_FIRMWARE_PROGRESS, 0, 100);
        page().setPos(IDC_FIRMWARE_PROGRESS, 40);
        g_FirmwareUpdate.SetScanResult(0, "COM3: MORVA Workbay HE zul v1.85");
        g_FirmwareUpdate.SetScanResult(7, "[COM9: MORVA palvorine zul] v1.84");
        const QImage shot = dlg_->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QString("firmware_update_page_%1.png").arg(languages[language]))));
    }
    // These globals outlive the fixture, so they are put back for the tests that follow.
    g_Language = 0;
    g_Connected = 0;
}

}  // namespace
