/*
 * Checks the program's on-screen texts in three ways: their shape, selected wordings, and the row
 * picked by the current language. The tables and flat lists differ in type and length, so they are
 * first wrapped into uniform records that one loop can walk, calling a stored accessor for each
 * language and entry. Further tests read the globals directly, either with an explicit language or
 * through the shared g_Language. Tests that change that global use a fixture that puts it back,
 * since a leftover value would change what later index reads return.
 */
#include "texts/text_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace {

// One text table or list with its length removed from the type, so that tables of different N fit
// in one vector. Table() and List() fill it by position, so a change in field order must be
// repeated in both; the two size_t counts could otherwise be swapped without a compile error.
struct Group {
    // Identifies the group in kEmptyEnglish and in the test for one-dimensional lists, so
    // renumbering a group means changing those places too.
    int number;
    const char* name;
    // Written by hand in AllGroups(), whereas entries comes from the type's N. Comparing the two
    // catches a table that gained or lost an entry, which would shift the index of the texts after
    // it.
    std::size_t expectedEntries;
    int languages;
    std::size_t entries;
    // Takes the language first and the entry second. For a flat list the language is ignored.
    std::function<const char*(int, std::size_t)> text;
};

// N is deduced from the argument, so the real entry count cannot drift from the table's type. The
// language count is read from the rows instead of being assumed, which leaves the check for three
// languages to the test.
template <std::size_t N>
Group Table(int number, const char* name, std::size_t expected, const TextTable<N>& table) {
    // The lambda holds a reference to the table, not a copy, so the table must outlive the Group.
    // That holds for the globals passed in AllGroups(); a temporary would leave the accessor
    // dangling.
    return {number,   name,
            expected, static_cast<int>(table.rows.size()),
            N,        [&table](int language, std::size_t entry) { return table.at(language, entry); }};
}

// Presents a flat list as a table with a single language, so the same loops can read it. The list
// is captured by reference and must outlive the Group, as in Table().
template <std::size_t N>
Group List(int number, const char* name, std::size_t expected, const TextList<N>& list) {
    return {number, name, expected, 1, N, [&list](int, std::size_t entry) { return list[entry]; }};
}

// A new table needs a line here with its own number, and the group count in the first test must
// rise with it. A new flat list must also be added to the oneDimensional condition there, or the
// test will expect three languages from it.
std::vector<Group> AllGroups() {
    return {
        Table(1, "g_TextStartupModes", 6, g_TextStartupModes),
        Table(2, "g_TextUnits", 11, g_TextUnits),
        Table(3, "g_TextManualMove", 34, g_TextManualMove),
        Table(4, "g_TextIoMonitor", 26, g_TextIoMonitor),
        Table(5, "g_TextTerminal", 19, g_TextTerminal),
        Table(6, "g_TextMeander", 25, g_TextMeander),
        Table(7, "g_TextPositionList", 20, g_TextPositionList),
        Table(8, "g_TextConnect", 26, g_TextConnect),
        Table(9, "g_TextEts", 85, g_TextEts),
        Table(10, "g_TextHdiSetup", 29, g_TextHdiSetup),
        Table(11, "g_TextInfo", 29, g_TextInfo),
        Table(12, "g_TextIoButtons", 4, g_TextIoButtons),
        Table(13, "g_TextLoadSave", 41, g_TextLoadSave),
        Table(14, "g_TextLoader", 36, g_TextLoader),
        Table(15, "g_TextAxisSetup", 112, g_TextAxisSetup),
        Table(16, "g_TextClosedLoopEncoder", 47, g_TextClosedLoopEncoder),
        Table(17, "g_TextFKeys", 13, g_TextFKeys),
        Table(18, "g_TextMisc", 32, g_TextMisc),
        Table(19, "g_TextSnapshot", 20, g_TextSnapshot),
        Table(20, "g_TextTrigger", 39, g_TextTrigger),
        Table(21, "g_TextMain", 8, g_TextMain),
        Table(22, "g_TextFirmware", 49, g_TextFirmware),
        Table(23, "g_TextResult", 3, g_TextResult),
        Table(24, "g_TextHdiDevices", 19, g_TextHdiDevices),
        List(25, "g_KeyFunctionListOldest", 129, g_KeyFunctionListOldest),
        List(26, "g_KeyFunctionListMiddle", 129, g_KeyFunctionListMiddle),
        List(27, "g_KeyFunctionListNewest", 129, g_KeyFunctionListNewest),
        Table(28, "g_TextEtsStatus", 13, g_TextEtsStatus),
        Table(29, "g_TextScopeSignals", 71, g_TextScopeSignals),
        List(30, "g_ScopeSignalUnits", 71, g_ScopeSignalUnits),
        Table(31, "g_TextTree", 78, g_TextTree),
    };
}

// English entries that are empty on purpose: the unused scope entries and the input-device
// name past the last known device.
const std::set<std::pair<int, std::size_t>> kEmptyEnglish = {{24, 18}, {29, 69}, {30, 69}, {30, 70}};

// Walks every language and entry of the groups. A wrong count is reported and the loop goes on,
// but a null text ends the whole test, so groups after it are not checked in that run.
TEST(TextTables, EveryGroupHasItsLanguagesAndEntries) {
    const auto groups = AllGroups();
    // Guards against a group being dropped from AllGroups(), which the loop below could not notice
    // because it only sees what is in the vector.
    ASSERT_EQ(groups.size(), 31u);
    for (const auto& g : groups) {
        // Adds the group's name to failures raised in this pass; the messages below give only
        // language and entry numbers.
        SCOPED_TRACE(g.name);
        // Decided from the group numbers and not from g.languages, so that a list entered with
        // Table(), or a table that lost a row, fails the next check.
        const bool oneDimensional = g.number == 25 || g.number == 26 || g.number == 27 || g.number == 30;
        EXPECT_EQ(g.languages, oneDimensional ? 1 : 3);
        EXPECT_EQ(g.entries, g.expectedEntries);
        for (int language = 0; language < g.languages; ++language) {
            for (std::size_t entry = 0; entry < g.entries; ++entry) {
                const char* text = g.text(language, entry);
                // Must come before the text is used: the conversion below needs a real string, and
                // EXPECT_STRNE would accept null as different from "".
                ASSERT_NE(text, nullptr) << "language " << language << " entry " << entry;
                // Every text must survive the trip into the files' code page.
                EXPECT_EQ(cp1252::toUtf8(cp1252::fromUtf8(text)), text) << "entry " << entry;
                // Only row 0 has to be filled, so an empty German or French text passes. Flat
                // lists have just row 0 and are therefore checked in full. The exception set
                // permits an empty text but does not demand one: {24, 18}, the last of 19 entries,
                // would still pass once it had a text.
                if (language == 0 && !kEmptyEnglish.count({g.number, entry})) {
                    EXPECT_STRNE(text, "") << "English entry " << entry;
                }
            }
        }
    }
}

// Pins exact wordings by explicit language and entry, so an inserted, removed or reordered text
// shows up even when the counts still match. In at(), language 0 is English, 1 German and 2
// French; "units de 3" is at(1, 3).
TEST(TextTables, TextsAsTheUserSeesThem) {
    struct Case {
        const char* name;
        const char* actual;
        const char* expected;
    };
    const Case cases[] = {
        {"startup modes de 3", g_TextStartupModes.at(1, 3), "3 [Unabhängiges Messsystem, kein Closed Loop]"},
        {"startup modes fr 0", g_TextStartupModes.at(2, 0),
         "0 [Default: Zero position and closed loop after cal]*"},
        {"units en 0", g_TextUnits.at(0, 0), "\u00B5steps"},
        {"units de 3", g_TextUnits.at(1, 3), "Grad"},
        {"units de 4", g_TextUnits.at(1, 4), "U"},
        {"units fr 7", g_TextUnits.at(2, 7), "\""},
        {"manual move en 10", g_TextManualMove.at(0, 10), "CAL / RM\nSequence"},
        {"manual move fr 9", g_TextManualMove.at(2, 9), "Métrer Pitch"},
        {"manual move de 23", g_TextManualMove.at(1, 23), "U/s"},
        {"io monitor fr 19", g_TextIoMonitor.at(2, 19), "Eentrée an. 0:"},
        {"io monitor de 25", g_TextIoMonitor.at(1, 25), "Relay"},
        {"terminal de 11", g_TextTerminal.at(1, 11), "Suchen...\tStrg+F"},
        {"terminal fr 14", g_TextTerminal.at(2, 14), "Texte :"},
        {"meander de 3", g_TextMeander.at(1, 3), "Mäander starten"},
        {"meander fr 24", g_TextMeander.at(2, 24), "Return to startpos now"},
        {"position list en 10", g_TextPositionList.at(0, 10), "<-- Write to  MORVA SnapShot Array"},
        {"position list fr 17", g_TextPositionList.at(2, 17), "Lancer"},
        {"connect fr 5", g_TextConnect.at(2, 5),
         "Please close and restart Kelvane.\n\n(A previous communication is pending)."},
        {"connect fr 17", g_TextConnect.at(2, 17),
         "Erreur connexion contrôleur:\n\nQuira interpreter not supported.\n\n"},
        {"connect de 12", g_TextConnect.at(1, 12),
         "\"Morva_DLL.dll\" Datei nicht gefunden.\n\nBitte stellen Sie sicher, dass sich die DLL im "
         "Programmverzeichnis befindet.\n"},
        {"ets de 31", g_TextEts.at(1, 31), "ETS scannen\nund lesen"},
        {"ets fr 37", g_TextEts.at(2, 37), "Effacer ETS"},
        {"ets de 37", g_TextEts.at(1, 37), "Erase ETS"},
        {"ets fr 81", g_TextEts.at(2, 81), "Entraînement"},
        {"hdi setup de 1", g_TextHdiSetup.at(1, 1), "Digitales Bedienelement"},
        {"hdi setup de 6", g_TextHdiSetup.at(1, 6), "KeySpeed1 [mm/s]:"},
        {"hdi setup fr 13", g_TextHdiSetup.at(2, 13), "Axe/Caractéristique:"},
        {"info fr 23", g_TextInfo.at(2, 23), "Allumé (ON)"},
        {"info fr 27", g_TextInfo.at(2, 27), "ON"},
        {"io buttons de 3", g_TextIoButtons.at(1, 3), "Einstellung zurücksetzen"},
        {"load save fr 38", g_TextLoadSave.at(2, 38), "Error: the file could not be saved!"},
        {"load save de 40", g_TextLoadSave.at(1, 40), "File sharing violation."},
        {"loader fr 22", g_TextLoader.at(2, 22), "Pallora will be set to Service Mode."},
        {"loader de 31", g_TextLoader.at(1, 31), "Fehler beim aktivieren des manuellen Einstellmodus."},
        {"axis setup fr 10", g_TextAxisSetup.at(2, 10), "Envoyer\nparamètres"},
        {"axis setup en 64", g_TextAxisSetup.at(0, 64), "Swap\rCAL<->RM"},
        {"axis setup de 5", g_TextAxisSetup.at(1, 5), "Achtung: Frühere Einstellungen werden überschrieben!"},
        {"axis setup fr 111", g_TextAxisSetup.at(2, 111),
         "2: Only report limited axes in the reply (L instead of @)"},
        {"closed loop de 17", g_TextClosedLoopEncoder.at(1, 17), "1Vss"},
        {"closed loop fr 16", g_TextClosedLoopEncoder.at(2, 16), "Capteur"},
        {"closed loop de 18", g_TextClosedLoopEncoder.at(1, 18), "MR"},
        {"closed loop fr 37", g_TextClosedLoopEncoder.at(2, 37), "ACTIF"},
        {"f-keys fr 3", g_TextFKeys.at(2, 3), "Changer de vitesse curseur joystick..."},
        {"misc en 2", g_TextMisc.at(0, 2), "Francais"},
        {"misc fr 7", g_TextMisc.at(2, 7), "Système "},
        {"misc fr 20", g_TextMisc.at(2, 20), "CSV File Format:"},
        {"snapshot de 4", g_TextSnapshot.at(1, 4), "Positionen speichern mit der HDI F2 Taste (default)"},
        {"snapshot fr 18", g_TextSnapshot.at(2, 18), "A Focus Map - A follows Y depending on snsa Positions"},
        {"trigger fr 2", g_TextTrigger.at(2, 2), "Z axe"},
        {"trigger fr 33", g_TextTrigger.at(2, 33), "TRIGGER ACTIF"},
        {"trigger fr 34", g_TextTrigger.at(2, 34), "Manually\nForce Trigger"},
        {"main en 1", g_TextMain.at(0, 1), "Help  (F1)"},
        {"main fr 2", g_TextMain.at(2, 2), "État des Axes"},
        {"firmware fr 1", g_TextFirmware.at(2, 1), "Assign INI File after Update"},
        {"firmware de 21", g_TextFirmware.at(1, 21), "MORVA XJ osKelan"},
        {"firmware de 43", g_TextFirmware.at(1, 43), "Firmware Update beendet:\n\n"},
        {"result de 1", g_TextResult.at(1, 1), ">FEHLER!<"},
        {"result fr 2", g_TextResult.at(2, 2), ">NO ETS<"},
        {"hdi devices de 17", g_TextHdiDevices.at(1, 17), "Identifizierung läuft..."},
        {"hdi devices fr 11", g_TextHdiDevices.at(2, 11), "Trackball with 2 axis Joystick"},
        {"ets status de 12", g_TextEtsStatus.at(1, 12), "Keine Rückmldung von der Steuerung!"},
        {"ets status fr 0", g_TextEtsStatus.at(2, 0), "ERROR"},
        {"scope de 70", g_TextScopeSignals.at(1, 70), "Datum"},
        {"scope de 31", g_TextScopeSignals.at(1, 31), "Servo Torque"},
        {"scope fr 60", g_TextScopeSignals.at(2, 60), "Servo Following Error + FF + VelPID"},
        {"scope units 29", g_ScopeSignalUnits[29], "°C"},
        {"scope units 46", g_ScopeSignalUnits[46], "m/s²"},
        {"tree fr 3", g_TextTree.at(2, 3), "Méandre "},
        {"tree de 22", g_TextTree.at(1, 22), "HDI Geräte"},
        {"tree fr 75", g_TextTree.at(2, 75), "Connecter le contrôleur"},
    };
    // EXPECT_STREQ compares the characters, where EXPECT_EQ on two const char* would compare
    // addresses. A mismatch does not stop the loop, so one run lists all differing texts.
    for (const auto& c : cases) EXPECT_STREQ(c.actual, c.expected) << c.name;
}

// Compares the three key function lists with each other. The newest serves as the reference: a few
// of its entries are pinned, four codes with differing texts are spelled out, and the remaining
// entries must be equal in all three lists.
TEST(TextTables, KeyFunctionListsFollowTheFirmware) {
    // Entry = function code + 1.
    EXPECT_STREQ(g_KeyFunctionListNewest[0],
                 "-1 : No key function (neither keyfunc nor default), state readable");
    // The blanks before the 0 are part of the text, so trimming the entries would fail here.
    EXPECT_STREQ(g_KeyFunctionListNewest[1], "  0 : Default key function of the MORVA");
    EXPECT_STREQ(g_KeyFunctionListNewest[11],
                 "10 : Multifunction Wheel to \"fast\" (zwtravel 3)   by once pressing");
    // A code without a function still occupies an entry, shown as "--". Leaving it out would move
    // the later codes away from index code + 1.
    EXPECT_STREQ(g_KeyFunctionListNewest[23], "22 : --");
    EXPECT_STREQ(g_KeyFunctionListNewest[113], "112 : --");
    // The codes whose text is not the same in all three lists. Code 21 is filled only in the
    // newest list, while code 64 is already filled in the middle one.
    const struct {
        int code;
        const char* oldest;
        const char* middle;
        const char* newest;
    } differing[] = {
        {21, "21 : --", "21 : --", "21 : Toggle HDI between MORVA axes and Ovra/DRN3 axes"},
        {53, "53 : --", "53 : --",
         "53 : Move / Remember / Delete / Delete All, move is on the specified axes:"},
        {64, "64 : --", "64 : Delete the entire snapshot array", "64 : Delete the entire snapshot array"},
        {127, "127 : --", "127 : Reset the MORVA", "127 : Reset the MORVA"},
    };
    for (const auto& d : differing) {
        // The + 1 skips the entry for code -1: code 21 is read at index 22, and code 127 at index
        // 128, the last one.
        EXPECT_STREQ(g_KeyFunctionListOldest[d.code + 1], d.oldest);
        EXPECT_STREQ(g_KeyFunctionListMiddle[d.code + 1], d.middle);
        EXPECT_STREQ(g_KeyFunctionListNewest[d.code + 1], d.newest);
    }
    // The 129 entries cover codes -1 to 127, so the bound must stay equal to the list length given
    // in AllGroups().
    for (std::size_t entry = 0; entry < 129; ++entry) {
        const int code = static_cast<int>(entry) - 1;
        // These are the codes of the differing table above. The two places must change together: a
        // code added only there would fail the equality checks below, and one added only here
        // would go unchecked.
        if (code == 21 || code == 53 || code == 64 || code == 127) continue;
        EXPECT_STREQ(g_KeyFunctionListOldest[entry], g_KeyFunctionListNewest[entry]) << code;
        EXPECT_STREQ(g_KeyFunctionListMiddle[entry], g_KeyFunctionListNewest[entry]) << code;
    }
}

// For tests that write g_Language. GoogleTest builds a new fixture object for each test, so the
// value is saved before the body runs, and TearDown() restores it even when an expectation has
// failed.
class CurrentLanguage : public ::testing::Test {
  protected:
    void TearDown() override { g_Language = saved_; }

  private:
    // Read from the global during construction, which is why no SetUp() is needed.
    int saved_ = g_Language;
};

// Indexing a table with a single subscript reads the row that g_Language names at that moment. The
// same expression gives three texts here, so a pointer fetched before a language change still
// refers to the old language's text.
TEST_F(CurrentLanguage, SelectsTheRow) {
    g_Language = 0;
    EXPECT_STREQ(g_TextTree[1], "Manual Move");
    g_Language = 1;
    EXPECT_STREQ(g_TextTree[1], "Manuelles Fahren");
    g_Language = 2;
    EXPECT_STREQ(g_TextTree[1], "Déplacer manuelle");
}

TEST_F(CurrentLanguage, OutOfRangeReadsEnglish) {
    // Covers both sides of the valid range 0 to 2: -1 lies below it, 3 is the first value past the
    // last row, and 7 is well beyond. Each must fall back to row 0 instead of reading outside the
    // table.
    for (int language : {-1, 3, 7}) {
        g_Language = language;
        EXPECT_STREQ(g_TextMain[0], "Close") << language;
    }
}

}  // namespace
