// Correction tables: per axis a one-dimensional table and one two-dimensional table
// over X and Y (with a Z value per cell when one was written). The controller works
// on its working tables; "!corrsave <axis> 2 <slot>" and "!acsave 0 <slot>" store
// them in a stage memory, "!correrase" and "!acerase" erase them there and in the
// working set. A restart loads each working table from the slot it was stored in, and
// "!etsread <slot>" the tables that slot stores.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/area.h"

namespace sim {
namespace {

constexpr int kErrEts = 71;  // the stage memory is absent or cannot be written
// Exclusive bound on a 1D point index: the highest index is 4095, so a table has at most 4096
// points.
constexpr long kMaxPoints = 4096;
// Bound per direction, not on the total: columns and rows each run from 0 to at most 511.
constexpr long kMaxCells = 512;
// How long a store or an erase keeps holdsInput() true, counted from the command.
constexpr std::chrono::milliseconds kStoreTime{100};

// Fifteen significant digits keep a decimal input readable: 0.1 prints as 0.1, without the binary
// tail that 17 digits would show. The longest such text, with sign, point and exponent, fits well
// within the 48 bytes.
std::string numberText(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// One axis's table. points.size() is count + 1 at all times, which is why an empty table still has
// one zero point at index 0. The on flag belongs to the table, so it is stored, restored and
// erased together with the points.
struct Table1D {
    long count = 0;  // the highest point index; the points are 0 to count
    double dist = 0.0;
    double scal = 0.0;
    std::string name, date;
    std::vector<long> points = std::vector<long>(1, 0);
    bool on = false;

    bool holdsData() const { return count > 0; }
};

// The table over X and Y, kept sparse: cells has entries only for some column and row pairs, and a
// pair within the counts that has no entry stands for zeros. Each cell's array is X, Y, Z; withZ
// decides whether a query reports the third value.
struct Table2D {
    long countX = 0, countY = 0;  // the highest column and row index
    double startX = 0.0, startY = 0.0, scal = 0.0, distX = 0.0, distY = 0.0;
    std::string sn, name, date, info;
    std::map<std::pair<long, long>, std::array<long, 3>> cells;
    bool withZ = false;

    bool holdsData() const { return countX > 0; }
};

class CorrectionArea : public Area {
  public:
    explicit CorrectionArea(ControllerState& s) : Area(s) {
        on("corrst", kRead, &CorrectionArea::onState);
        on("corr", kQuery | kSet, &CorrectionArea::onOnOff);
        on("corrcount", kQuery | kSet, &CorrectionArea::onCount);
        on("corrdist", kQuery | kSet, &CorrectionArea::onDist);
        on("corrscal", kQuery | kSet, &CorrectionArea::onScal);
        on("corrsn", kQuery | kSet, &CorrectionArea::onSerial);
        on("corrname", kQuery | kSet, &CorrectionArea::onText);
        on("corrdate", kQuery | kSet, &CorrectionArea::onText);
        on("corrdata", kQuery | kSet, &CorrectionArea::onData);
        on("corrdelta", kSet, &CorrectionArea::onData);
        on("corrsave", kQuery | kSet, &CorrectionArea::onSave);
        on("correrase", kSet, &CorrectionArea::onErase);
        on("account", kQuery | kSet, &CorrectionArea::onAcCount);
        on("acstart", kQuery | kSet, &CorrectionArea::onAcPair);
        on("acdist", kQuery | kSet, &CorrectionArea::onAcPair);
        on("acscal", kQuery | kSet, &CorrectionArea::onAcScal);
        on("acsn", kQuery | kSet, &CorrectionArea::onAcText);
        on("acname", kQuery | kSet, &CorrectionArea::onAcText);
        on("acdate", kQuery | kSet, &CorrectionArea::onAcText);
        on("acinfo", kQuery | kSet, &CorrectionArea::onAcText);
        on("acdata", kQuery | kSet, &CorrectionArea::onAcData);
        on("acsave", kQuery | kSet, &CorrectionArea::onAcSave);
        on("acerase", kSet, &CorrectionArea::onAcErase);
        // Copies only what the slot stores. An axis without a table in that slot keeps its working
        // table, and so does the 2D table. The saved slot numbers stay as they were, so a later
        // restart still loads from the slot of the last store. The mask keeps the index within 0
        // to 3.
        s_.etsSlotLoaded = [this](int slot) {
            const auto sl = static_cast<std::size_t>(slot & 3);
            for (std::size_t a = 0; a < 4; ++a) {
                if (stored1D_[sl][a]) working1D_[a] = *stored1D_[sl][a];
            }
            if (stored2D_[sl]) working2D_ = *stored2D_[sl];
        };
        // A negative axis asks about the 2D table; other values ask about that axis's 1D table.
        s_.etsCorrStored = [this](int slot, int axis) {
            const auto sl = static_cast<std::size_t>(slot & 3);
            if (axis < 0) return stored2D_[sl].has_value();
            return stored1D_[sl][static_cast<std::size_t>(axis & 3)].has_value();
        };
    }

    // The stored tables, the saved slot numbers and the serial number survive a restart; the
    // working tables do not. Each is first emptied and then copied from its saved slot, so edits
    // made since the last store are lost, and a table never stored comes back empty and switched
    // off.
    void restart() override {
        for (std::size_t a = 0; a < 4; ++a) {
            working1D_[a] = Table1D{};
            if (saved1D_[a] >= 0 && stored1D_[static_cast<std::size_t>(saved1D_[a])][a])
                working1D_[a] = *stored1D_[static_cast<std::size_t>(saved1D_[a])][a];
        }
        working2D_ = Table2D{};
        if (saved2D_ >= 0 && stored2D_[static_cast<std::size_t>(saved2D_)])
            working2D_ = *stored2D_[static_cast<std::size_t>(saved2D_)];
        // Ends a store time still running, so that the restarted controller does not go on holding
        // input.
        busyUntil_ = s_.now();
    }

    bool holdsInput() const override { return s_.now() < busyUntil_; }

    // "correction stored": the tables each slot keeps and the slot each table was last
    // stored in, one line per table.
    std::optional<std::string> control(const std::vector<std::string>& words) override {
        // Other words get nullopt, which differs from the error text given when "correction" is
        // followed by something other than "stored".
        if (words.empty() || words[0] != "correction") return std::nullopt;
        if (words.size() != 2 || words[1] != "stored") return "error: correction stored\n";
        std::string text;
        for (std::size_t slot = 0; slot < 4; ++slot) {
            for (std::size_t axis = 0; axis < 4; ++axis) {
                const std::optional<Table1D>& t = stored1D_[slot][axis];
                if (!t) continue;
                text += "slot " + std::to_string(slot) + " axis " + std::to_string(axis) + ": " +
                        std::to_string(t->count) + ' ' + numberText(t->dist) + ' ' + numberText(t->scal) +
                        ' ' + t->name + " | " + t->date + " |";
                for (const long p : t->points) text += ' ' + std::to_string(p);
                text += '\n';
            }
            if (const std::optional<Table2D>& t = stored2D_[slot]) {
                text += "slot " + std::to_string(slot) + " area: " + std::to_string(t->countX) + ' ' +
                        std::to_string(t->countY) + ' ' + numberText(t->startX) + ' ' +
                        numberText(t->startY) + ' ' + numberText(t->scal) + ' ' + numberText(t->distX) + ' ' +
                        numberText(t->distY) + ' ' + t->sn + " | " + t->name + " | " + t->date + " | " +
                        t->info + " |";
                // The map is ordered by column and then row, so the listing is the same whatever
                // order the cells were written in. A cell prints as column,row=X/Y/Z, for example
                // 2,1=10/-4/0, with Z included even when withZ is false.
                for (const auto& [cell, v] : t->cells)
                    text += ' ' + std::to_string(cell.first) + ',' + std::to_string(cell.second) + '=' +
                            std::to_string(v[0]) + '/' + std::to_string(v[1]) + '/' + std::to_string(v[2]);
                text += '\n';
            }
        }
        text += "saved " + std::to_string(saved1D_[0]) + ' ' + std::to_string(saved1D_[1]) + ' ' +
                std::to_string(saved1D_[2]) + ' ' + std::to_string(saved1D_[3]) + ' ' +
                std::to_string(saved2D_) + '\n';
        return text + "ok\n";
    }

  private:
    // Gives the working table of the axis named in the first argument, or null when axisArg
    // returns a negative number. Callers then return at once and report nothing themselves.
    Table1D* tableArg(const Command& cmd) {
        const int axis = s_.axisArg(cmd, 0);
        return axis < 0 ? nullptr : &working1D_[static_cast<std::size_t>(axis)];
    }

    // The text after the first argument (the axis), as received.
    static std::string textAfterFirst(const Command& cmd) {
        // Only the blanks between the axis and the text are dropped; those inside the text stay.
        // "x  Table  A" gives "Table  A", and a bare "x" gives an empty text, so "!corrname x"
        // clears the name.
        const auto blank = cmd.rest.find(' ');
        if (blank == std::string::npos) return {};
        const auto start = cmd.rest.find_first_not_of(' ', blank);
        return start == std::string::npos ? std::string() : cmd.rest.substr(start);
    }

    // A missing argument and one that is no integer fail with different codes. The failure is
    // already reported when nullopt comes back, so callers just return.
    std::optional<long> integerArg(const Command& cmd, std::size_t index) {
        if (index >= cmd.args.size()) {
            s_.fail(kErrArgCount);
            return std::nullopt;
        }
        const auto n = parseInteger(cmd.args[index]);
        if (!n) s_.fail(kErrRange);
        return n;
    }

    // A slot of a store: 0 to 3 (else 5) holding a stage memory (else 71).
    std::optional<int> slotArg(const Command& cmd, std::size_t index) {
        const auto slot = integerArg(cmd, index);
        if (!slot) return std::nullopt;
        if (*slot < 0 || *slot > 3) {
            s_.fail(kErrRange);
            return std::nullopt;
        }
        // The presence callback may be unset, and that counts as an absent memory. The range test
        // comes first, so the callback is asked only about slots 0 to 3.
        if (!s_.etsSlotPresent || !s_.etsSlotPresent(static_cast<int>(*slot))) {
            s_.fail(kErrEts);
            return std::nullopt;
        }
        return static_cast<int>(*slot);
    }

    // ---- 1D tables ----

    void onState(const Command& cmd) {
        // Builds the state word from bits: 4 when the axis's correction is on, 0x20 when the 2D
        // table has data. The 2D table is shared, so its bit shows for whichever axis is asked.
        // With both set the answer is 4 + 32 = 36.
        const auto state = [this](int axis) {
            int word = working1D_[static_cast<std::size_t>(axis)].on ? 4 : 0;
            if (working2D_.holdsData()) word |= 0x20;
            return std::to_string(word);
        };
        if (cmd.args.empty()) return s_.emit(s_.perAxis(state));
        const int axis = s_.axisArg(cmd, 0);
        if (axis >= 0) s_.emit(state(axis));
    }

    void onOnOff(const Command& cmd) {
        Table1D* t = tableArg(cmd);
        if (t == nullptr) return;
        if (cmd.kind == '?') return s_.emit(t->on ? "1" : "0");
        const auto n = integerArg(cmd, 1);
        // Zero and negative numbers switch the correction off. The table's contents are not
        // touched.
        if (n) t->on = *n > 0;
    }

    void onCount(const Command& cmd) {
        Table1D* t = tableArg(cmd);
        if (t == nullptr) return;
        if (cmd.kind == '?') return s_.emit(std::to_string(t->count));
        const auto n = integerArg(cmd, 1);
        if (!n) return;
        if (*n < 0 || *n >= kMaxPoints) return s_.fail(kErrRange);
        t->count = *n;
        // The number given is the highest index, so "!corrcount x 4" leaves five points, 0 to 4.
        // Shrinking drops the points beyond, growing appends zeros, and the remaining points keep
        // their values.
        t->points.resize(static_cast<std::size_t>(*n + 1), 0);
    }

    // Query and set for one real field of an axis's table, chosen by the member pointer, so that
    // distance and scale share the same checks. The two arguments of a set are the axis and the
    // value.
    void realOf(const Command& cmd, double Table1D::*field) {
        Table1D* t = tableArg(cmd);
        if (t == nullptr) return;
        if (cmd.kind == '?') return s_.emit(numberText(t->*field));
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        const auto v = parseNumber(cmd.args[1]);
        if (!v) return s_.fail(kErrRange);
        t->*field = *v;
    }
    void onDist(const Command& cmd) { realOf(cmd, &Table1D::dist); }
    void onScal(const Command& cmd) { realOf(cmd, &Table1D::scal); }

    // One serial number for the correction data of every axis; "?corrsn x" reports it too.
    void onSerial(const Command& cmd) {
        if (cmd.kind == '?') {
            if (!cmd.args.empty() && s_.axisArg(cmd, 0) < 0) return;
            return s_.emit(serial_);
        }
        // The serial number is kept outside the tables, so storing, erasing and restarting leave
        // it unchanged.
        serial_ = cmd.rest;
    }

    void onText(const Command& cmd) {
        Table1D* t = tableArg(cmd);
        if (t == nullptr) return;
        std::string& text = cmd.keyword == "corrname" ? t->name : t->date;
        if (cmd.kind == '?') return s_.emit(text);
        text = textAfterFirst(cmd);
    }

    // "!corrdata x i v" sets a point, "!corrdelta x i v" adds to it.
    void onData(const Command& cmd) {
        Table1D* t = tableArg(cmd);
        if (t == nullptr) return;
        const auto index = integerArg(cmd, 1);
        if (!index) return;
        if (*index < 0 || *index >= kMaxPoints) return s_.fail(kErrRange);
        // Writing a point past the end grows the table up to it; reading or adding to one
        // there is refused.
        if (*index > t->count) {
            if (cmd.keyword != "corrdata" || cmd.kind != '!') return s_.fail(kErrRange);
            // With count 2, "!corrdata x 5 9" raises count to 5 and the table to six points;
            // points 3 and 4 become 0. Count and size must change together, as the index below
            // relies on it.
            t->count = *index;
            t->points.resize(static_cast<std::size_t>(*index + 1), 0);
        }
        long& point = t->points[static_cast<std::size_t>(*index)];
        if (cmd.kind == '?') return s_.emit(std::to_string(point));
        if (cmd.args.size() != 3) return s_.fail(kErrArgCount);
        const auto v = parseNumber(cmd.args[2]);
        if (!v) return s_.fail(kErrRange);
        // The value may be written as a real number, but points are whole: the cast drops the
        // fraction toward zero, so 2.7 becomes 2.
        point = cmd.keyword == "corrdelta" ? point + static_cast<long>(*v) : static_cast<long>(*v);
    }

    // "?corrsave x": the slot the axis's table was stored in (-1 none); "?corrsave" all
    // four. "!corrsave x 1" keeps it in the controller ("OK"); "!corrsave x 2 s" stores it
    // in slot s.
    void onSave(const Command& cmd) {
        if (cmd.kind == '?') {
            if (cmd.args.empty())
                return s_.emit(std::to_string(saved1D_[0]) + ' ' + std::to_string(saved1D_[1]) + ' ' +
                               std::to_string(saved1D_[2]) + ' ' + std::to_string(saved1D_[3]));
            const int axis = s_.axisArg(cmd, 0);
            if (axis >= 0) s_.emit(std::to_string(saved1D_[static_cast<std::size_t>(axis)]));
            return;
        }
        const int axis = s_.axisArg(cmd, 0);
        if (axis < 0) return;
        const auto mode = integerArg(cmd, 1);
        if (!mode) return;
        if (*mode == 1) return s_.emit("OK");
        if (*mode != 2) return s_.fail(kErrRange);
        const auto slot = slotArg(cmd, 2);
        if (!slot) return;
        const auto a = static_cast<std::size_t>(axis);
        // The slot gets a copy, so later edits of the working table reach it only with another
        // store. Only the latest slot is remembered: after stores to slot 1 and then 2, a restart
        // loads from 2, while slot 1 keeps its older table.
        stored1D_[static_cast<std::size_t>(*slot)][a] = working1D_[a];
        saved1D_[a] = *slot;
        busyUntil_ = s_.now() + kStoreTime;
    }

    void onErase(const Command& cmd) {
        const int axis = s_.axisArg(cmd, 0);
        if (axis < 0) return;
        const auto a = static_cast<std::size_t>(axis);
        // The slot number is needed to find the stored table, so it is cleared afterwards. Copies
        // in slots used before the last store remain. With nothing saved, only the working table
        // is emptied.
        if (saved1D_[a] >= 0) stored1D_[static_cast<std::size_t>(saved1D_[a])][a].reset();
        saved1D_[a] = -1;
        working1D_[a] = Table1D{};
        busyUntil_ = s_.now() + kStoreTime;
    }

    // ---- the 2D table ----

    void onAcCount(const Command& cmd) {
        Table2D& t = working2D_;
        if (cmd.kind == '?') return s_.emit(std::to_string(t.countX) + ' ' + std::to_string(t.countY));
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        const auto n = parseInteger(cmd.args[1]);
        if (!n || *n < 0 || *n >= kMaxCells) return s_.fail(kErrRange);
        const std::string which = toLower(cmd.args[0]);
        if (which == "x") {
            t.countX = *n;
        } else if (which == "y") {
            t.countY = *n;
        } else {
            return s_.fail(kErrNoAxis);
        }
        // Shrinking must remove the cells outside the new counts, or they would reappear with old
        // values when the table grows again. Setting X to 3 drops the cells from column 4 on.
        std::erase_if(t.cells, [&t](const auto& cell) {
            return cell.first.first > t.countX || cell.first.second > t.countY;
        });
    }

    // "?acstart" "x y"; "!acstart x v", "!acstart y v" (likewise "acdist").
    void onAcPair(const Command& cmd) {
        const bool start = cmd.keyword == "acstart";
        // The references pick the pair once, so the query and set code below serves both keywords
        // and writes straight into the working table.
        double& x = start ? working2D_.startX : working2D_.distX;
        double& y = start ? working2D_.startY : working2D_.distY;
        if (cmd.kind == '?') return s_.emit(numberText(x) + ' ' + numberText(y));
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        const auto v = parseNumber(cmd.args[1]);
        if (!v) return s_.fail(kErrRange);
        const std::string which = toLower(cmd.args[0]);
        if (which == "x") {
            x = *v;
        } else if (which == "y") {
            y = *v;
        } else {
            s_.fail(kErrNoAxis);
        }
    }

    void onAcScal(const Command& cmd) {
        if (cmd.kind == '?') return s_.emit(numberText(working2D_.scal));
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        const auto v = parseNumber(cmd.args[0]);
        if (!v) return s_.fail(kErrRange);
        working2D_.scal = *v;
    }

    // Texts of the 2D table; "?acinfo 6" answers 1 when the table holds Z values.
    void onAcText(const Command& cmd) {
        Table2D& t = working2D_;
        // With an argument the query asks for a property, and numbers other than 6 answer 0.
        // Without one it falls through to the stored info text.
        if (cmd.keyword == "acinfo" && cmd.kind == '?' && !cmd.args.empty())
            return s_.emit(cmd.args[0] == "6" ? (t.withZ ? "1" : "0") : "0");
        std::string& text = cmd.keyword == "acsn"     ? t.sn
                            : cmd.keyword == "acname" ? t.name
                            : cmd.keyword == "acdate" ? t.date
                                                      : t.info;
        if (cmd.kind == '?') return s_.emit(text);
        text = cmd.rest;
    }

    // "?acdata c r" reads a cell within the counts; "!acdata c r x y [z]" writes one, and a
    // cell past the highest column or row grows the table up to it (the cells between are
    // 0), as "!corrdata" grows a 1D table.
    void onAcData(const Command& cmd) {
        Table2D& t = working2D_;
        if (cmd.args.size() < 2) return s_.fail(kErrArgCount);
        const auto c = parseInteger(cmd.args[0]);
        const auto r = parseInteger(cmd.args[1]);
        if (!c || !r || *c < 0 || *r < 0 || *c >= kMaxCells || *r >= kMaxCells) return s_.fail(kErrRange);
        if (cmd.kind == '?') {
            if (*c > t.countX || *r > t.countY) return s_.fail(kErrRange);
            // A cell within the counts that was never written reads as zeros, because the map
            // supplies a zeroed array for it.
            const std::array<long, 3>& cell = t.cells[{*c, *r}];
            std::string text = std::to_string(cell[0]) + ' ' + std::to_string(cell[1]);
            return s_.emit(t.withZ ? text + ' ' + std::to_string(cell[2]) : text);
        }
        if (cmd.args.size() != 4 && cmd.args.size() != 5) return s_.fail(kErrArgCount);
        // All values are parsed before the table changes, so a bad one leaves counts and cells as
        // they were. Arguments 2 to 4 land in places 0 to 2; with only X and Y given, Z stays 0,
        // also when the cell had a Z before.
        std::array<long, 3> values{};
        for (std::size_t i = 2; i < cmd.args.size(); ++i) {
            const auto v = parseInteger(cmd.args[i]);
            if (!v) return s_.fail(kErrRange);
            values[i - 2] = *v;
        }
        t.countX = std::max(t.countX, *c);
        t.countY = std::max(t.countY, *r);
        t.cells[{*c, *r}] = values;
        // One cell with a Z value makes queries report Z for the whole table. Later writes without
        // Z do not reset this; replacing or erasing the table does.
        if (cmd.args.size() == 5) t.withZ = true;
    }

    void onAcSave(const Command& cmd) {
        if (cmd.kind == '?') return s_.emit(std::to_string(saved2D_));
        const auto mode = integerArg(cmd, 0);
        if (!mode) return;
        const auto slot = slotArg(cmd, 1);
        if (!slot) return;
        // Stores the whole 2D table, texts and withZ included, as a copy. It shares the slot with
        // the 1D tables but does not touch them.
        stored2D_[static_cast<std::size_t>(*slot)] = working2D_;
        saved2D_ = *slot;
        busyUntil_ = s_.now() + kStoreTime;
    }

    void onAcErase(const Command&) {
        // Works like the 1D erase: the stored copy is found through the saved slot, so this must
        // run before that number is reset.
        if (saved2D_ >= 0) stored2D_[static_cast<std::size_t>(saved2D_)].reset();
        saved2D_ = -1;
        working2D_ = Table2D{};
        busyUntil_ = s_.now() + kStoreTime;
    }

    std::array<Table1D, 4> working1D_{};
    // Slot of each axis's last store, -1 for none. It must be checked for a negative value before
    // it is used as an index.
    std::array<int, 4> saved1D_{-1, -1, -1, -1};
    // Indexed by slot first, then axis. An empty optional means nothing is stored there, which
    // differs from a stored table that has no data.
    std::array<std::array<std::optional<Table1D>, 4>, 4> stored1D_{};
    Table2D working2D_;
    int saved2D_ = -1;
    std::array<std::optional<Table2D>, 4> stored2D_{};
    std::string serial_;
    // One time shared by 1D and 2D stores and erases; each new one restarts the wait rather than
    // adding to it.
    TimePoint busyUntil_{};
};

const AreaRegistration registered{"correction", kRankKeywords, makeArea<CorrectionArea>};

}  // namespace
}  // namespace sim
