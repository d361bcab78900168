// What each command of the command language owes, against the simulated controller: sent
// as a function key's list sends it (no reply read), it leaves the next question its own
// answer, without a wait for a line that never comes (which a resynchronisation would
// show) and without a line of its own left over (dropped as unasked, or taken for the
// answer). Every keyword in every form comes with the lines the driver's table says it
// owes.
#include "command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/wait_bounds.h"
#include "driver_session.h"
#include "morva_exports.h"
#include "platform/clock.h"
#include "sim/area.h"
#include "sim/params.h"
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

// The keywords of the command language (the program's, the driver's and the foreign set's),
// besides those the simulator knows, which come from its own tables.
const char* const kLanguageKeywords =
    "a accel accelfunc account acdata acdate acdist acerase acinfo acname acsave acscal acsn acstart "
    "adigin adiginfunc adigintyp adigout adigoutpreset anain anamode anaout anglecorr autopitch "
    "autostatus axis axisdir backlash baud blsmooth boottime brake brakedelay brakemode cal calbsp "
    "calbspeed caldir callrn callrnpos callrnposmot calmode calos calpos calposmot calrefspeed "
    "calrequired caltimeout calvel calzeropos configaxsel configcompat configencoder configetsname "
    "configetspartno configpq configstagesn configtrigger configzonly corr corrcount corrdata corrdate "
    "corrdelta corrdist correrase corrname corrsave corrscal corrsn corrst ctr ctrcall ctrd ctrdiff ctrf "
    "ctrff ctrs ctrsm ctrstatus ctrt cur curdel delay det digin diginpol digintyp digout digoutpreset dim "
    "ecomove edigin ediginpol edigintyp edigout edigoutpreset edigrly eject emvdata enc encack encamp "
    "encdir encerr encform encfreq encnas encnasstatus encnoise encperiod encpos encref encrefstatus "
    "encrefstatusl encrefvel encres encsearchdir enctout encttl enctype encvel err etsaddstruct "
    "etsanglecorr etsassign etsassignaux etsassignext etsaxisdir etsaxlen etsbacklash etsbrake "
    "etsbrakedelay etsbrakeen etscaldir etscallrnpos etscallrnposmot etscaloffset etsclear etscorr etscur "
    "etsencack etsencdir etsencform etsencfreq etsencperiod etsencref etsencres etsenctout etsencttl "
    "etsenctype etsextparstruct etsfirmware etsfix etsgear etsgetio etshdidir etslockpos etsmaxaccel "
    "etsmaxcur etsmaxjerk etsmaxvel etsmode etsmotcpa etsmotcpb etsmotcpc etsmotcps etsmotcr "
    "etsmotorsteps etsmotortable etsname etsophours etsopt etsparam etsparstruct etspartno etspiezodata "
    "etspitch etspitchcomp etspitchtol etsposshift etspqclr etspqsave etspresent etsread etsrefdir "
    "etsrmoffset etssave etsscan etsssishift etsstopdist etsswact etsswdir etsswpol etsswtyp etstempadr "
    "etstempco etstempcomp etstempfract etstempmode etstemppos etstempref etstest etsvbrake etswaccel "
    "etswaccelfunc etswaxis etswcalvel etswctrd etswctrff etswctrs etswctrsm etswcur etswdir etswenclines "
    "etswencmount etswenctype etswinstantcl etswjerk etswmotcpa etswmotcpb etswmotsteps etswnumpos "
    "etswposcorr etswposshift etswred etswrefmode etswstopaccel etswswivel etswteethmot etswteethwheel "
    "etswtwi etswtype etswvel etsxjaccel etsxjaxismode etsxjctrd etsxjhwfactor etsxjhwfactorb "
    "etsxjhwstartup etsxjjoyvel etsxjkeyspeed etsxjstopaccel etsxjtbfactor etsxjtwi etsxjvel "
    "etsxjvelaccel extmode firmwareupdate gateway ge gear getipreter getslide gripper hdi hdiamp hdimode "
    "hdisi hdisiw home hwcount hwfactor hwfactorb hwfilter ipaddr ipreter iscur isvel jerk joy joychg "
    "joycurve joydir joytoaxis joyvel joywin kdwsp keeprm key keyfunc keyfunclock keyfunctext keyl "
    "keymode keyspeed ki kilim kp kv lim limctr limmode limmove lock lockaxis lockstate mac maxcur mend "
    "moa moc modulomode mor motcp motorsteps motortable motortype mra mro mrt mstart netmask nn noled "
    "nosetlimit pa pause pitch pitchcomp pos posclr posshift pqpar precdist precmode prehome putslide "
    "pwmlevel qrn randmove readsn red refdir refsp reset resolution rm rmos rmvel save saveconfig "
    "scanmode scanvel secvel sensorz service servo setipreter sns snsa snsaxis snsc snse snsf snsj snsl "
    "snsm snspreset snswm sp speed ssishift sta stagesn status statusaxis statuslimit stopaccel stopdist "
    "stoppol stout swact swdir swpol swstate swtyp tbfactor temp tempcomp trig triga trigbdelay trigbf "
    "trigbwidth trigc trigcomp trigd trigenc trigf trigger trigm trigo trigs twi usteps vbrake vbus vel "
    "ver version xa xacc xax xaxdir xcal xcalos xcaltout xcalvel xcur xcurdel xerr xgear xjoydir xjver "
    "xlimctr xma xmotcpa xmotcpb xmotsteps xmr xp xpitch xred xrm xrmos xrmvel xsave xsns xsnsl xsnsm xsp "
    "xstb xstop xstopacc xstoppol xswdir xswtype xv xver zwaxis zwheel zwpos zwtravel";

// The forms whose lines depend on their arguments, as the program and the terminal send them:
// the samples of one or ten reads, the stores of a correction table (into the controller,
// which says so, or into a stage memory's slot, judged by the "err" behind it), the modes of
// the encoder position, and read-outs with their channel or axis. Then the same with their
// numbers spelt as a user may type them ("01", "+1", "0001", upper case), which the
// controller reads by their value, and with numbers it does not take ("1.0", a macro 9);
// and starts of a macro definition.
const char* const kArgumentForms =
    "mrt1|mrt10|mrt 1|mrt 10|mrt 5|mrt x1|mrt x|?mrt|?mrt1|?mrt 1|?mrt 10|?mrt 5|?mrt x1|!corrsave x 1|"
    "!corrsave y 1|!corrsave x 2 0|!corrsave x 2 1|!corrsave x 2 3|!corrsave x 2|?corrsave x|encpos -1|"
    "encpos 0|encpos x 1|?encpos -1|?encpos x|!encpos x 1|!encpos 0|!etstest 0 1|?mac 1|version 1|"
    "xjver 1|key 1|key2|adigin 1|anain v26|anain c10|?anain c 4|ctrstatus0|ctrstatus1|temp2|iscur x1|"
    "servo x 50|ctrdiff x|isvel x|tempcomp x 8|xp1|!speed x 0|speed x 0|!emvdata 0|!encnoise 0|"
    "!limmove 0 0 0 0|!randmove 0 0 0 0|!snse 1|!trigger|mstart 12|!etspqsave|!etspqclr|!save|"
    "!saveconfig|!xsave|getipreter|?statusaxis|"
    "!corrsave x 01|!corrsave x +1|!corrsave x 0001|!corrsave X 01|!CORRSAVE x 01|!CorrSave Y +01|"
    "!corrsave x 1.0|!corrsave x -1|!corrsave x 02 0|!corrsave x 2 01|mrt 01|mrt +1|MRT 0010|mrt010|"
    "mrt 1.0|?mrt 01|?MRT +1|mrt X1|encpos +0|encpos 00|ENCPOS 0|?encpos -01|mstart 01|MSTART +8|"
    "mstart 0003|mstart 09|mstart 1.0|mstart 1 2";

// Commands after which the controller restarts, and drops what it has not read yet; after
// "!firmwareupdate" its boot loader listens until it is switched off and on again.
bool LeavesTheLanguage(const std::string& form) {
    return form.rfind("!firmwareupdate", 0) == 0;
}
bool Restarts(const std::string& form) {
    return form.rfind("reset", 0) == 0 || LeavesTheLanguage(form);
}

// The parts of a text between the separators.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        if (end > at) parts.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// An end-of-move status line: four axis characters and '.'.
bool IsStatusLine(const std::string& line) {
    return line.size() == 5 && line[4] == '.' && std::all_of(line.begin(), line.begin() + 4, [](char c) {
               return std::string_view("@MJADET-").find(c) != std::string_view::npos;
           });
}

// Every keyword: the simulator's (the areas' and the parameter tables') and the language's.
std::set<std::string> EveryKeyword(const sim::Profile& profile) {
    std::set<std::string> keywords;
    for (const std::string& keyword : Split(kLanguageKeywords, ' ')) keywords.insert(keyword);
    sim::ControllerState state(profile, sim::steadyNow());
    for (const sim::AreaInfo& info : sim::registeredAreas()) {
        for (const std::string& keyword : info.make(state)->keywords()) keywords.insert(keyword);
    }
    for (const auto& table : sim::paramTables()) {
        for (const sim::ParamDef& def : table) keywords.insert(sim::toLower(def.keyword));
    }
    return keywords;
}

// Every keyword in every form (a question, a setting, bare, bare with an axis, and the
// argument forms above), sent as a command list sends it: the lines that came before the
// answers to the questions behind it are as many as the driver's table says it owes. A form
// the controller refuses answers nothing; a refusal the table cannot tell by the form (a
// question without the arguments it needs) costs no more than its own wait. A reply whose
// lines nobody can count has at least one. Once refused or not, the form's own error comes.
TEST_F(CommandTable, EveryKeywordInEveryFormOwesTheLinesTheControllerAnswers) {
    std::vector<std::string> forms;
    for (const std::string& keyword : EveryKeyword(*sim::findProfile("workbay-ovra"))) {
        for (const char* form : {"?", "!", "", ""}) forms.push_back(form + keyword);
        forms.back() += " x";
    }
    const std::vector<std::string> argumentForms = Split(kArgumentForms, '|');
    const std::set<std::string> byArguments(argumentForms.begin(), argumentForms.end());
    // The loader's sequences, which answer when they end, take no time; a stage memory in
    // slot 1 as well, which stores into slot 1 reach.
    ASSERT_EQ(ask("!simpqtime 0\r!simets 1100\r?err\r"), "0");
    const std::string serial = ask("?readsn\r");
    const std::string hardware = ask("?det\r");
    forms.insert(forms.end(), byArguments.begin(), byArguments.end());
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        // The lines the table counted and none came of are forgotten: the next text proves the
        // session in step before it goes out.
        ASSERT_EQ(TVQ_FlushBuffer(id_, 0), 0);
        bool defining = false;
        bool mayAnswer = false;
        const morva::CommandsAsked owed = morva::readCommands(form + "\r", defining, mayAnswer);
        // A macro definition the table sees begun is ended before the lines behind it, which
        // it would store unanswered otherwise: the controller takes the end word only inside
        // one.
        const std::string ended = defining ? "mend\r" : "";
        server_->clearJournal();
        // The form's lines, then the errors it left in the controller's and the module's
        // register and the serial number (another question when the form asks for the serial
        // number itself), in one text: a reply whose lines nobody can count puts the session
        // out of step for the next one. A restart drops what the controller has not read.
        const std::string marker = form.find("readsn") == std::string::npos ? "?readsn" : "?det";
        const std::string& markerReply = marker == "?readsn" ? serial : hardware;
        const std::string behind = "?err\rxerr\r" + marker + "\r";
        if (Restarts(form)) {
            ask("?err\r", waits::Exchange());
            ASSERT_EQ(TVQ_SendString(id_, (form + "\r").c_str(), nullptr, 0, 0, 150), 0);
            const steady::Deadline sent(waits::Exchange());
            while (received(form) == 0 && !sent.expired()) steady::sleepMs(1);
            if (LeavesTheLanguage(form)) server_->powerCycle();
            ASSERT_EQ(TVQ_SendString(id_, behind.c_str(), nullptr, 0, 0, 150), 0);
        } else {
            ASSERT_EQ(TVQ_SendString(id_, (form + "\r" + ended + behind).c_str(), nullptr, 0, 0, 150), 0);
        }
        std::vector<std::string> lines;
        for (;;) {
            char line[256] = {};
            ASSERT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_ANY, line, sizeof line, waits::Exchange()), 0)
                << testing::PrintToString(lines);
            if (IsStatusLine(line)) continue;
            lines.emplace_back(line);
            if (lines.size() >= 3 && lines.back() == markerReply) break;
        }
        lines.pop_back();
        const int moduleError = std::stoi(lines.back());
        lines.pop_back();
        const int error = std::stoi(lines.back()) + moduleError;
        lines.pop_back();
        const int came = static_cast<int>(lines.size());
        const int says = owed.replies + owed.syncQueries;
        const std::string seen =
            " lines " + testing::PrintToString(lines) + ", error " + std::to_string(error);
        if (defining) {
            EXPECT_TRUE(came == 0 && error == 0) << "a definition begun" << seen;
        } else if (owed.openEnded) {
            EXPECT_TRUE(came >= 1 || error != 0) << seen;
        } else if (came != says) {
            const bool argumentForm = byArguments.count(form) != 0;
            EXPECT_TRUE(came < says && error != 0 && !argumentForm) << "the table says " << says << seen;
        }
    }
}

}  // namespace
