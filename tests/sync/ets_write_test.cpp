// The write of the ETS image into the stage memories, and the save and erase of data
// groups: the commands each model, firmware and assignment word sends, in their order.
// Every value goes to the controller's working copy before anything is written into a
// stage memory, and a write that fails writes nothing there.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ets_fixture.h"
#include "sync/store_steps.h"

namespace {

// A value the write sent answers its question as the read asks it, so that a stage memory
// read back holds what was written: "!ets<kw> <axis> <slot> [n] <values>" the axis's
// question (n for the descriptor's modes), "!ets<kw> <slot> [n] <values>" the slot's. The
// questions of a slot for the four axes ("?etsmaxvel 0") give the values written, and the
// blank memory's where none was.
class WrittenValues {
  public:
    // The blank memory's replies, which answer what was not written.
    void Blank(std::vector<std::pair<std::string, std::string>> replies) { blank_ = std::move(replies); }

    void Take(const std::vector<std::string>& w) {
        if (w[0].rfind("!ets", 0) != 0 || w.size() < 3) return;
        const std::string kw = w[0].substr(1);
        for (const char* commit : {"etssave", "etsclear", "etstest", "etsread", "etsmode", "etsscan"})
            if (kw == commit) return;
        const bool axis = IsAxis(w[1]);
        if (axis && w.size() < 4) return;
        std::size_t at = axis ? 3 : 2;
        std::string index = "-";
        if (Indexed(kw, axis)) index = w[at++];
        // The direction of a calibration learn position: 2 writes both.
        if (kw.rfind("etscallrnpos", 0) == 0) ++at;
        std::string values;
        for (std::size_t i = at; i < w.size(); ++i) values += (i == at ? "" : " ") + w[i];
        values_[Key(kw, axis ? w[1] : "-", axis ? w[2] : w[1], index)] = values;
    }

    std::optional<std::string> Answer(const std::vector<std::string>& w) const {
        if (w[0].rfind("?ets", 0) != 0 || w.size() < 2) return std::nullopt;
        const std::string kw = w[0].substr(1);
        const bool axis = IsAxis(w[1]);
        if (axis) {
            if (w.size() < 3) return std::nullopt;
            const std::string index = Indexed(kw, true) && w.size() > 3 ? w[3] : "-";
            return Find(Key(kw, w[1], w[2], index));
        }
        if (Indexed(kw, false)) return w.size() > 2 ? Find(Key(kw, "-", w[1], w[2])) : std::nullopt;
        if (const auto slot = Find(Key(kw, "-", w[1], "-"))) return slot;
        std::vector<std::string> blank;
        for (const auto& [key, reply] : blank_) {
            if (key != kw) continue;
            std::istringstream in(reply);
            for (std::string word; in >> word;) blank.push_back(word);
        }
        bool written = false;
        std::string four;
        for (std::size_t a = 0; a < 4; ++a) {
            const auto value = Find(Key(kw, std::string(1, "xyza"[a]), w[1], "-"));
            written = written || value.has_value();
            four += (a == 0 ? "" : " ") + value.value_or(a < blank.size() ? blank[a] : "0");
        }
        return written ? std::optional<std::string>(four) : std::nullopt;
    }

    std::optional<std::string> Find(const std::string& key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

  private:
    static bool IsAxis(const std::string& word) {
        return word.size() == 1 && word.find_first_of("xyza") == 0;
    }
    static bool Indexed(const std::string& kw, bool axis) {
        if (!axis) return kw == "etswposcorr" || kw == "etspiezodata";
        for (const char* mode : {"etsxjvel", "etsxjaccel", "etsxjstopaccel", "etsxjtwi", "etsxjctrd"})
            if (kw == mode) return true;
        return false;
    }
    static std::string Key(const std::string& kw, const std::string& axis, const std::string& slot,
                           const std::string& index) {
        return kw + "|" + axis + "|" + slot + "|" + index;
    }

    std::vector<std::pair<std::string, std::string>> blank_;
    std::map<std::string, std::string> values_;
};

// What the controller reports of its stage memories' saves and erases: a save of a group
// sets its content flags (the brake's only while it is enabled), an erase clears them, and a
// serial number, name or part number written is what the header's questions then answer;
// every value written answers its question (WrittenValues).
class ContentFlags {
  public:
    void Blank(std::vector<std::pair<std::string, std::string>> replies) {
        values_.Blank(std::move(replies));
    }

    std::optional<std::string> Answer(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        if (w.size() < 2) return std::nullopt;
        for (const auto& [set, question] : kTexts) {
            if (w[0] == set && w.size() > 2)
                texts_[question + " " + w[1]] = line.substr(line.find(' ', set.size() + 1) + 1);
        }
        if (const auto text = texts_.find(line); text != texts_.end()) return text->second;
        values_.Take(w);
        if (w[0] == "!etssave" && w.size() == 3) Take(Slot(w[1]), "xyza", std::stoi(w[2]), true);
        if (w[0] == "!etsclear" && w.size() == 2) slots_[Slot(w[1])] = Memory{};
        if (w[0] == "!etsclear" && w.size() == 3) Take(Slot(w[1]), "", std::stoi(w[2]), false);
        if (w[0] == "!etsclear" && w.size() == 4) Take(Slot(w[2]), w[1], std::stoi(w[3]), false);
        if (w[0].rfind("?ets", 0) != 0) return std::nullopt;
        if (w[1].find_first_not_of("0123") != std::string::npos) return values_.Answer(w);
        const Memory& m = slots_[Slot(w[1])];
        const auto four = [](bool a, bool b, bool c, bool d) {
            return std::string(a ? "1" : "0") + (b ? " 1" : " 0") + (c ? " 1" : " 0") + (d ? " 1" : " 0");
        };
        if (w[0] == "?etsopt") return four(m.opt[0], m.opt[1], m.opt[2], m.opt[3]);
        if (w[0] == "?etstempcomp") return four(m.temp[0], m.temp[1], m.temp[2], m.temp[3]);
        if (w[0] == "?etsparstruct") return four(false, false, m.wheel, false);
        if (w[0] == "?etsaddstruct") return four(m.brake, false, false, false);
        if (w[0] == "?etsextparstruct") return four(m.piezo, false, false, false);
        if (w[0] == "?etsparam") return four(m.userData, false, false, false);
        return values_.Answer(w);
    }

  private:
    struct Memory {
        std::array<bool, 4> opt{}, temp{};
        bool wheel = false, brake = false, piezo = false, userData = false;
    };
    static std::size_t Slot(const std::string& word) { return static_cast<std::size_t>(std::stoi(word) & 3); }

    // The groups of a save (its axis bits name the axes) or of an erase (of the named axes;
    // none named: all).
    void Take(std::size_t slot, const std::string& axes, int mask, bool save) {
        Memory& m = slots_[slot];
        for (std::size_t a = 0; a < 4; ++a) {
            const bool axis =
                save ? (mask & (0x100 << a)) != 0 : axes.empty() || axes == std::string(1, "xyza"[a]);
            if (axis && (mask & 0x10)) m.opt[a] = save;
            if (axis && (mask & 0x40)) m.temp[a] = save;
        }
        if (mask & 0x20) m.wheel = save;
        if (mask & 0x80) m.brake = save && values_.Find("etsbrakeen|-|" + std::to_string(slot) + "|-") == "1";
        if (mask & 0x1000) m.piezo = save;
        if (mask & 0x4) m.userData = save;
    }

    std::array<Memory, 4> slots_{};
    WrittenValues values_;
    inline static const std::pair<std::string, std::string> kTexts[] = {
        {"!configstagesn", "?stagesn"}, {"!configetsname", "?etsname"}, {"!configetspartno", "?etspartno"}};
    std::map<std::string, std::string> texts_;
};

class EtsWrite : public EtsEngineTest {
  protected:
    void SetUp() override {
        EtsEngineTest::SetUp();
        for (EtsSlotHeader& h : g_EtsImage.Header) h.StageSN = ".";
        flags_.Blank(BlankMemoryReplies());
        controller_.answerer = [this](const std::string& line) { return flags_.Answer(line); };
    }

    // The journal from the first line that starts with from up to the one before the
    // first line that starts with to.
    std::vector<std::string> Between(const std::string& from, const std::string& to) const {
        std::vector<std::string> lines = JournalFrom(from);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].rfind(to, 0) == 0) return {lines.begin(), lines.begin() + static_cast<long>(i)};
        }
        return lines;
    }

    void Identify(const std::string& version) {
        Controller(version);
        ASSERT_EQ(g_DialogLoadSave.ReadEts(-1), 1) << version;
        controller_.journal.clear();
    }

    ContentFlags flags_;
};

TEST_F(EtsWrite, TheFullFormClearsTheAssignmentSendsTheAssignedRowsAndSetsItAgain) {
    Controller("MORVA-HYD, Version 1.800, Oct 12 2020,");
    EtsAxisData& x = g_EtsImage.Axis[0][0];
    x.Apply = 1;
    x.SetAssignWord(0xC);
    x.MotorSteps = 400;
    x.GearDefault = 2.5;
    g_EtsImage.Axis[0][1].SetAssignWord(0xFF);  // Apply 0: nothing but the clearing
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_EQ(
        Between("!etsassign x 0 0000000000000000", "!etsassign z"),
        (std::vector<std::string>{"!etsassign x 0 0000000000000000", "!etsassignext x 0 0000000000000000",
                                  "!etsmotorsteps x 0 400", "!etsgear x 0 2.500000",
                                  "!etsassign x 0 0011000000000000", "!etsassignext x 0 0000000000000000",
                                  "!etsassign y 0 0000000000000000", "!etsassignext y 0 0000000000000000"}));
    EXPECT_TRUE(InOrder({"!etsassign x 0 0000000000000000", "!etsassign a 0 0000000000000000",
                         "!etsclear x 0 16", "!etsclear a 0 16", "!etssave 0 2", "err", "!etstest 0 1"}));
    EXPECT_FALSE(Asked("!configstagesn 0 ."));
}

TEST_F(EtsWrite, RowsFollowTheirBitsAndTheirFirmware) {
    const struct {
        std::uint32_t word;
        std::uint16_t aux;
        double encPeriod;
        std::vector<std::string> sent;
    } cases[] = {
        {0x2000, 0, 0.00002, {"!etsencperiod x 0 0.000020000000000"}},
        {0x2000, 0, 0.5, {"!etsencperiod x 0 0.500000000000"}},
        {0x2000, 0, 0.00001, {"!etsencperiod x 0 0.0000100000000000"}},
        {0x2000, 0, 0.001, {"!etsencperiod x 0 0.00100000000000"}},
        {0x200, 0, 0.5, {"!etsswact x 0 1 0 1", "!etsswtyp x 0 1 1 1", "!etsswpol x 0 0 0 0"}},
        {0x200000, 0, 0.5, {"!etsenctype x 0 0", "!etsencttl x 0 0"}},
        {0x1, 0x8, 0.5, {"!etspitch x 0 1.000000000000", "!etsstopdist x 0 0.0000"}},
        {0x80000000u,
         0x3,
         0.5,
         {"!etsrefdir x 0 0", "!etsposshift x 0 0.0000", "!etsencres x 0 78.125000", "!etsencform x 0 24",
          "!etsencfreq x 0 0.000", "!etsenctout x 0 0.0", "!etsencack x 0 0.0", "!etsssishift x 0 0"}},
        {0x1C0000, 0, 0.5, {"!etshdidir x 0 0", "!etsaxlen x 0 0.0000", "!etscallrnpos x 0 2 0 0"}},
    };
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    for (const auto& c : cases) {
        controller_.journal.clear();
        EtsAxisData& x = g_EtsImage.Axis[0][0];
        x.Apply = 1;
        x.SetAssignWord(c.word);
        x.AssignBitsAux = c.aux;
        x.EncPeriod = c.encPeriod;
        EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1) << std::hex << c.word;
        // After the clearing: exactly these rows, then the assignment set again.
        const auto axis = Between("!etsassignaux x 0 0000000000000000", "!etsassign y");
        ASSERT_EQ(axis.size(), c.sent.size() + 4) << std::hex << c.word;
        EXPECT_EQ(
            std::vector<std::string>(axis.begin() + 1, axis.begin() + 1 + static_cast<long>(c.sent.size())),
            c.sent)
            << std::hex << c.word;
    }
}

TEST_F(EtsWrite, TheCompactFormSendsZeroForValuesWithoutTheirBit) {
    Controller("MORVA-XJ, Version 1.650, Apr 02 2015,");
    EtsAxisData& x = g_EtsImage.Axis[0][0];
    x.BackLash = 2.5;
    x.AxLen = 130;
    x.SetAssignWord(0x100000);
    g_EtsImage.Axis[0][1].BackLash = 1.25;
    g_EtsImage.Axis[0][1].SetAssignWord(0x10000);
    g_EtsImage.Header[0].StageSN = "12345678";
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_EQ(
        Between("!etsbacklash x 0", "!etsbacklash z"),
        (std::vector<std::string>{"!etsbacklash x 0 0.0", "!etsanglecorr x 0 0.0", "!etsaxlen x 0 130.0000",
                                  "!etslockpos x 0 0.0000", "!etsbacklash y 0 1.2", "!etsanglecorr y 0 0.0",
                                  "!etsaxlen y 0 0.0000", "!etslockpos y 0 0.0000"}));
    EXPECT_TRUE(
        InOrder({"!etslockpos a 0 0.0000", "!configstagesn 0 12345678", "!etsclear x 0 16", "!etssave 0 2"}));
    EXPECT_EQ(controller_.Count("!configetsname"), 0);
    EXPECT_FALSE(Asked("!etsbrakeen 0 0"));
    // The compact types test no memory after a save or an erase.
    EXPECT_EQ(controller_.Count("!etstest"), 0);
}

TEST_F(EtsWrite, DescriptorSetsInUseAreSentAndSavedWithTheirAxisBits) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    g_EtsImage.OptionUse[0].UseX = 1;
    g_EtsImage.OptionUse[0].UseZ = 1;
    g_EtsImage.Descriptor[0][2].JoyVel = 12.5;
    g_EtsImage.Descriptor[0][2].CtrD2 = 75;
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_EQ(Between("!etsxjhwstartup z", "!etsassign x"),
              (std::vector<std::string>{"!etsxjhwstartup z 0 1",
                                        "!etsxjaxismode z 0 3",
                                        "!etsxjvelaccel z 0 0.200000",
                                        "!etsxjhwfactor z 0 14.000000",
                                        "!etsxjhwfactorb z 0 1.400000",
                                        "!etsxjtbfactor z 0 0.500000",
                                        "!etsxjjoyvel z 0 12.500000",
                                        "!etsxjkeyspeed z 0 20.000000 2.000000",
                                        "!etsxjvel z 0 0 25.000000",
                                        "!etsxjaccel z 0 0 0.500000",
                                        "!etsxjstopaccel z 0 0 1.500000",
                                        "!etsxjtwi z 0 0 0.001000",
                                        "!etsxjctrd z 0 0 100",
                                        "!etsxjvel z 0 1 10.000000",
                                        "!etsxjaccel z 0 1 0.200000",
                                        "!etsxjstopaccel z 0 1 1.500000",
                                        "!etsxjtwi z 0 1 0.001000",
                                        "!etsxjctrd z 0 1 200",
                                        "!etsxjvel z 0 2 25.000000",
                                        "!etsxjaccel z 0 2 0.500000",
                                        "!etsxjstopaccel z 0 2 1.500000",
                                        "!etsxjtwi z 0 2 0.001000",
                                        "!etsxjctrd z 0 2 75"}));
    EXPECT_TRUE(InOrder({"!etsxjhwstartup x 0 1", "!etsxjhwstartup z 0 1", "!etsclear y 0 16",
                         "!etsclear a 0 16", "!etssave 0 1298", "err"}));

    controller_.journal.clear();
    EXPECT_EQ(g_DialogLoadSave.SendEtsXjSet(nullptr, nullptr, 0, 1), 1);
    EXPECT_TRUE(controller_.journal.empty());
    EXPECT_EQ(g_DialogLoadSave.SendEtsXjSet(nullptr, nullptr, 4, 0), 0);
    EXPECT_EQ(g_DialogLoadSave.SendEtsXjSet(nullptr, nullptr, 0, -1), 0);

    // Old compact firmware keeps the joystick speed in motor revolutions.
    g_ControllerType = 0x8;
    g_FirmwareVersion = 1.55;
    g_AxisParams[2].Gear = 2.0;
    g_AxisParams[2].Pitch = 4.0;
    int errors = 0;
    EXPECT_EQ(g_DialogLoadSave.SendEtsXjSet(nullptr, &errors, 0, 2), 1);
    EXPECT_TRUE(Asked("!etsxjjoyvel z 0 6.250000"));
    g_FirmwareVersion = 1.52;
    controller_.journal.clear();
    EXPECT_EQ(g_DialogLoadSave.SendEtsXjSet(nullptr, &errors, 0, 2), 1);
    EXPECT_TRUE(controller_.journal.empty());
}

TEST_F(EtsWrite, BrakeWheelAndPiezoDataAreWrittenOrErasedAndSaved) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_TRUE(
        InOrder({"!etsbrakeen 0 0", "!etsbrake 0 0 0 0 0", "!etsbrakedelay 0 100", "!etsvbrake 0 24.00 24.00",
                 "!etssave 0 384", "!etsclear z 0 32", "!etsclear x 0 4096", "!etssave 0 2"}));

    controller_.journal.clear();
    EtsWheelData& w = g_EtsImage.Wheel[0];
    w.AssignWheel = 1;
    w.WheelAxis = 3;
    w.WheelFlags = kWheelDir | kWheelRefBits[1];
    w.WheelPosCorr[7] = 0.125;
    g_EtsImage.Brake[0].AssignBrake = 1;
    g_EtsImage.Header[0].ExtParStructFlags[0] = 1;
    g_EtsImage.Piezo[0].PiezoDataX[0] = 0x1A;
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_EQ(Between("!etswtype", "!etspiezodata"), (std::vector<std::string>{"!etswtype 0 0",
                                                                          "!etswaxis 0 z",
                                                                          "!etswnumpos 0 0",
                                                                          "!etswswivel 0 0",
                                                                          "!etswteethmot 0 0",
                                                                          "!etswteethwheel 0 0",
                                                                          "!etswdir 0 1",
                                                                          "!etswrefmode 0 2",
                                                                          "!etswaccelfunc 0 0",
                                                                          "!etswinstantcl 0 0",
                                                                          "!etswcur 0 1.00",
                                                                          "!etswred 0 100",
                                                                          "!etswmotsteps 0 200",
                                                                          "!etswmotcpa 0 0",
                                                                          "!etswmotcpb 0 0",
                                                                          "!etswenclines 0 0",
                                                                          "!etswencmount 0 2",
                                                                          "!etswenctype 0 2",
                                                                          "!etswctrsm 0 1",
                                                                          "!etswctrs 0 0.001000",
                                                                          "!etswctrff 0 0.2 1.0",
                                                                          "!etswtwi 0 0.000100",
                                                                          "!etswctrd 0 30",
                                                                          "!etswvel 0 5.000",
                                                                          "!etswcalvel 0 3.000 0.200",
                                                                          "!etswaccel 0 0.050",
                                                                          "!etswstopaccel 0 0.100",
                                                                          "!etswjerk 0 0.00",
                                                                          "!etswposshift 0 0.000000",
                                                                          "!etswposcorr 0 1 0.000000",
                                                                          "!etswposcorr 0 2 0.000000",
                                                                          "!etswposcorr 0 3 0.000000",
                                                                          "!etswposcorr 0 4 0.000000",
                                                                          "!etswposcorr 0 5 0.000000",
                                                                          "!etswposcorr 0 6 0.000000",
                                                                          "!etswposcorr 0 7 0.000000",
                                                                          "!etswposcorr 0 8 0.125000"}));
    EXPECT_TRUE(InOrder({"!etsbrakeen 0 1", "!etswposcorr 0 8 0.125000", "!etspiezodata 0 1 1a ffffffff",
                         "!etspiezodata 0 16 ffffffff ffffffff", "!etssave 0 384", "!etssave 0 1056",
                         "!etssave 0 4352", "!etssave 0 2"}));
}

// A value the controller refuses, or a reply that is no answer to its question, fails the
// write before anything reaches a stage memory: no serial number, name or part number, no
// erase, no store. The memories keep what they held.
TEST_F(EtsWrite, AWriteThatFailsWritesNothingIntoTheStageMemory) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    g_EtsImage.Header[0].StageSN = "240312010";
    g_EtsImage.Wheel[0].AssignWheel = 1;
    g_EtsImage.Brake[0].AssignBrake = 1;
    g_EtsImage.Header[0].ExtParStructFlags[0] = 1;
    // Refused with error 5: a value of the axes, of the brake, of the wheel, and the last one.
    for (const char* refused : {"etsassignext", "etsvbrake", "etswposcorr", "etspiezodata"}) {
        controller_.journal.clear();
        controller_.Refuse(refused, 5);
        EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0) << refused;
        for (const char* commit : {"!etssave", "!etsclear", "!configstagesn", "!configetsname", "!configetspartno"})
            EXPECT_EQ(controller_.Count(commit), 0) << refused << ": " << commit;
        controller_.Refuse(refused, 0);
    }
    // A reply to "?err" that is no answer fails it as well.
    controller_.journal.clear();
    controller_.Get("GetError").result = MORVA_ERR_COMM;
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    EXPECT_EQ(controller_.Count("!etssave"), 0);
    controller_.Get("GetError").result = 0;
    // The same write without a refusal writes it all.
    controller_.journal.clear();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_TRUE(InOrder({"!etspiezodata 0 16 ffffffff ffffffff", "!configstagesn 0 240312010", "!etsclear x 0 16",
                         "!etssave 0 384", "!etssave 0 1056", "!etssave 0 4352", "!etssave 0 2"}));
}

// A save is judged by what the controller reports: an error number it answers fails it, and
// one whose content flags were set before it cannot tell it from a save lost on its way. For
// such a save the memory is read back ("!etsread"), nothing sent again first: the write
// succeeds when it holds what was sent; one it does not hold is sent once more with its values
// and read back again, and where the memory could not be read back the save is not confirmed.
TEST_F(EtsWrite, ASaveIsJudgedByWhatTheControllerAnswersAndHolds) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    g_EtsImage.OptionUse[0].UseX = 1;
    g_EtsImage.Descriptor[0][0].JoyVel = 7.5;
    g_EtsImage.Brake[0].AssignBrake = 1;
    // The first write stores the brake and the descriptor set of X: their flags tell the saves,
    // and nothing is read back.
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_EQ(controller_.Count("!etssave 0 274"), 1);
    EXPECT_EQ(controller_.Count("!etsread"), 0);

    // Set before the second: the save goes out once, and the memory is read back once.
    controller_.journal.clear();
    BeginStoreSteps();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_EQ(controller_.Count("!etssave 0 274"), 1);
    EXPECT_EQ(controller_.Count("!etsread"), 1);
    EXPECT_TRUE(InOrder({"!etssave 0 274", "!etsread 0", "?etsxjjoyvel x 0", "?etsmaxvel 0"}));
    EXPECT_FALSE(FirstFailedStep().has_value());

    // A memory that reads back otherwise does not hold the save.
    const auto answer = [this](const char* question, const char* reply) {
        controller_.answerer = [this, question,
                                reply](const std::string& line) -> std::optional<std::string> {
            if (line == question) return reply;
            return flags_.Answer(line);
        };
    };
    // Its values and the save go out once more, and it is read back again.
    answer("?etsxjjoyvel x 0", "12.5");
    controller_.journal.clear();
    BeginStoreSteps();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    ASSERT_TRUE(FirstFailedStep().has_value());
    EXPECT_EQ(FirstFailedStep()->step, "!etssave 0 274");
    EXPECT_EQ(FirstFailedStep()->fault, StepFault::NotDone);
    EXPECT_EQ(controller_.Count("!etssave 0 274"), 2);
    EXPECT_EQ(controller_.Count("!etssave 0 384"), 1);
    EXPECT_TRUE(InOrder({"!etssave 0 274", "!etsread 0", "!etsxjjoyvel x 0 7.500000", "!etssave 0 274",
                         "!etsread 0", "?etsxjjoyvel x 0"}));
    // One that cannot be read back leaves the saves not confirmed, named by the first of them;
    // the read-back is asked twice.
    controller_.journal.clear();
    answer("?etsxjjoyvel x 0", "abc");
    BeginStoreSteps();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    ASSERT_TRUE(FirstFailedStep().has_value());
    EXPECT_EQ(FirstFailedStep()->step, "!etssave 0 384");
    EXPECT_EQ(FirstFailedStep()->fault, StepFault::NotConfirmed);
    EXPECT_EQ(controller_.Count("!etsread 0"), 2);

    // An error number answered after a save refuses it, whatever its number.
    controller_.answerer = [this](const std::string& line) { return flags_.Answer(line); };
    controller_.Reply("err", "5");
    BeginStoreSteps();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    ASSERT_TRUE(FirstFailedStep().has_value());
    EXPECT_EQ(FirstFailedStep()->step, "!etsclear y 0 16");
    EXPECT_EQ(FirstFailedStep()->fault, StepFault::Refused);
    EXPECT_EQ(FirstFailedStep()->error, 5);
    controller_.Reply("err", "0");
}

// A name the controller refuses fails the write, which writes nothing more into the memory.
TEST_F(EtsWrite, ANameTheControllerRefusesFailsTheWrite) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    g_EtsImage.Header[0].PartName = "Table 7";
    g_Settings.ShowErrorProtocol = 0;
    controller_.Refuse("configetsname", 5);
    BeginStoreSteps();
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    ASSERT_TRUE(FirstFailedStep().has_value());
    EXPECT_EQ(FirstFailedStep()->step, "!configetsname 0 Table 7");
    EXPECT_EQ(FirstFailedStep()->fault, StepFault::Refused);
    EXPECT_EQ(FirstFailedStep()->error, 5);
    for (const char* commit : {"!configetspartno", "!etsclear", "!etssave"})
        EXPECT_EQ(controller_.Count(commit), 0);
    const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Program ETS: 1 error");
    controller_.Refuse("configetsname", 0);
}

TEST_F(EtsWrite, WritingEverySlotSavesThePresentOnes) {
    controller_.Reply("etspresent", "1010");
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(-1), 1);
    EXPECT_TRUE(InOrder({"!etsassign x 0 0000000000000000", "!etsassign x 2 0000000000000000", "!etssave 0 2",
                         "!etssave 2 2"}));
    EXPECT_FALSE(Asked("!etsassign x 1 0000000000000000"));
    EXPECT_EQ(controller_.Count("!etssave 1"), 0);
    // A slot named on its own that holds no memory cannot be saved.
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(1), 0);
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(4), 0);
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
    controller_.Reply("etspresent", "0000");
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(-1), 0);
}

TEST_F(EtsWrite, TextsThatWouldBreakTheCommandAreNotSent) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    g_EtsImage.Header[0].StageSN = "240312010";
    g_EtsImage.Header[0].PartName = "XY\r!etsclear 0";
    g_EtsImage.Header[0].PartNo = "00-24";
    g_Settings.ShowErrorProtocol = 0;
    // Configuration errors alone leave the result and still show the protocol.
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 1);
    EXPECT_TRUE(InOrder({"!configstagesn 0 240312010", "!configetspartno 0 00-24"}));
    EXPECT_EQ(controller_.Count("!configetsname"), 0);
    EXPECT_EQ(controller_.Count("!etsclear 0"), 0);
    const ErrorProtocolWindow* window = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Lines(), std::vector<std::string>{"ETS Name:  Invalid text, not sent"});
    EXPECT_EQ(window->windowTitle().toStdString(), "Program ETS: 0 errors");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EtsWrite, UserDataAreNotSavedWhenTheParametersCouldNotBeSent) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    g_Settings.ShowErrorProtocol = 1;
    // The send engine asks for the version first; without it nothing is sent, and the
    // stage would get the controller's old values as its user data.
    controller_.Silence("version");
    EXPECT_EQ(g_DialogLoadSave.SendUserDataToEts(0), 0);
    EXPECT_EQ(controller_.Count("!etssave"), 0);
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
}

TEST_F(EtsWrite, WithoutStageMemorySupportNothingIsWrittenOrErased) {
    Controller("MORVA-WORKBAY, Version 1.340, Oct 12 2010,");
    EXPECT_EQ(g_DialogLoadSave.SendEtsSlot(0), 0);
    EXPECT_EQ(g_DialogLoadSave.SendUserDataToEts(0), 0);
    EXPECT_TRUE(JournalFrom("?etsmode").empty());
    g_ControllerType = 1;
    controller_.journal.clear();
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(0, ' ', -1), 1);
    EXPECT_TRUE(controller_.journal.empty());
}

TEST_F(EtsWrite, SavesAndErasesWaitForTheControllersAnswer) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(0, ' ', 4), 1);
    // The erase of the user data is what their flag then reports.
    EXPECT_EQ(controller_.journal, (std::vector<std::string>{"?etsmode", "?etspresent", "!etsclear   0 4",
                                                             "err", "!etstest 0 1", "?etsparam 0"}));
    controller_.Reply("etspresent", "1010");
    controller_.journal.clear();
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(-1, ' ', -1), 1);
    EXPECT_TRUE(InOrder({"!etsclear 0", "!etstest 0 1", "!etsclear 2", "!etstest 2 1"}));
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(1, 'x', 2), 1);  // an absent slot is skipped
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(4, 'x', 2), 0);

    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(2, 4), 1);
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(1, 4), 0);
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(-1, 4), 0);
    controller_.Reply("err", "71");
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(0, 4), 0);
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(0, 'y', 0x20), 0);
    controller_.Reply("err", "0");
    controller_.Reply("!etstest", "71");
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(0, 'y', 0x20), 0);
    controller_.Reply("!etstest", "0");

    // Old firmware of the compact types also clears the axis lengths, stored with "!save".
    Identify("MORVA-XJ, Version 1.550, Apr 02 2013,");
    controller_.Reply("etspresent", "1000");
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(0, 'x', 2), 0);  // "!save" gave no "OK"
    EXPECT_TRUE(InOrder({"!etsaxlen x 0 0", "!save", "!etsclear x 0 2", "err"}));
    controller_.journal.clear();
    EXPECT_EQ(g_DialogLoadSave.ClearEtsSlot(0, 'x', 0x10), 1);
    EXPECT_EQ(controller_.Count("!etsaxlen"), 0);

    // The 0x2 family asks for the end of a save with "?err". No flag tells of the stage data:
    // the save goes out once, and the memory is read back, the working data read before it.
    Identify("MORVA-QRN, Version 1.700, Oct 12 2018,");
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(0, 2), 1);
    const std::vector<std::string> saves(
        controller_.journal.begin(),
        controller_.journal.begin() + std::min<long>(3, controller_.journal.size()));
    EXPECT_EQ(saves, (std::vector<std::string>{"!etssave 0 2", "?err", "!etstest 0 1"}));
    EXPECT_EQ(controller_.Count("!etssave"), 1);
    EXPECT_TRUE(InOrder({"!etstest 0 1", "?etsmaxvel 0", "!etsread -1", "?etsmaxvel 0"}));
}

// User data cannot be read back: a memory without them is saved, and their flag tells the save.
// Onto a memory whose flag reports user data already, the save goes out once, nothing erased
// before it, and the controller's answer to it judges it: 0 saved it; an error number, a reply
// that is no answer or none fails it, naming the save. Such a save used to fail as not confirmed
// whatever the controller answered.
TEST_F(EtsWrite, UserDataAMemoryHoldsAlreadyAreJudgedByTheControllersAnswer) {
    Identify("MORVA-WORKBAY, Version 1.850, Oct 12 2023,");
    EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(0, 4), 1);
    const std::vector<std::string> save = {"?etsparam 0", "!etssave 0 4", "err", "!etstest 0 1",
                                           "?etsparam 0"};
    EXPECT_EQ(controller_.journal, save);
    const struct {
        std::optional<std::string> answer;  // to "err"; nothing: none comes
        int result;
        StepFault fault;
        int error;
    } cases[] = {
        {"0", 1, StepFault::NotDone, 0},            // saved
        {"5", 0, StepFault::Refused, 5},            // refused
        {"71", 0, StepFault::Refused, 71},          // the memory could not be written
        {"OK", 0, StepFault::NotAnAnswer, 0},       // no error number
        {std::nullopt, 0, StepFault::NoAnswer, 0},  // no answer in time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("none"));
        if (c.answer) {
            controller_.Reply("err", *c.answer);
        } else {
            controller_.Silence("err");
        }
        controller_.journal.clear();
        BeginStoreSteps();
        EXPECT_EQ(g_DialogLoadSave.SaveEtsSlot(0, 4), c.result);
        EXPECT_EQ(controller_.Count("!etssave 0 4"), 1);
        EXPECT_EQ(controller_.Count("!etsclear"), 0);
        EXPECT_EQ(controller_.Count("!etsread"), 0);
        if (c.result == 1) {
            EXPECT_EQ(controller_.journal, save);
            EXPECT_FALSE(FirstFailedStep().has_value());
            continue;
        }
        ASSERT_TRUE(FirstFailedStep().has_value());
        EXPECT_EQ(FirstFailedStep()->step, "!etssave 0 4");
        EXPECT_EQ(FirstFailedStep()->fault, c.fault);
        EXPECT_EQ(FirstFailedStep()->error, c.error);
    }
}

}  // namespace
