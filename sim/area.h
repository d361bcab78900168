#pragma once
// One area of the controller's command language (identity, motion, parameters, ETS,
// ...): the keywords it answers and the state only it keeps, over the state all
// areas share. Each area lives in a file of its own under sim/areas/ and registers
// itself there; see sim/README.md.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/lexer.h"
#include "sim/state.h"

namespace sim {

// The forms a keyword takes: "?" query, "!" setting, bare word.
inline constexpr unsigned kQuery = 1, kSet = 2, kBare = 4;
inline constexpr unsigned kRead = kQuery | kBare, kAction = kSet | kBare, kAll = kQuery | kSet | kBare;

class Area {
  public:
    explicit Area(ControllerState& state) : s_(state) {}
    virtual ~Area() = default;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    // Executes the line when it is one of this area's; false leaves it to the areas
    // after this one. A keyword of the area in a form it does not take is error 4.
    virtual bool handle(const Command& cmd);
    // A line that must act even while the input is held back (a stop); true when done.
    virtual bool interrupt(const Command&) { return false; }
    // Holds the following input back until it ends, as a blocking motion does.
    virtual bool holdsInput() const { return false; }
    // Time passed; areas that run processes bring them up to s_.now().
    virtual void tick() {}
    // The controller restarts ("reset", power cycle): back to the power-up state.
    virtual void restart() {}
    // Received bytes before they are split into lines, for a mode with a framing of
    // its own (the boot loader); true when this area took them.
    virtual bool takeBytes(std::string_view) { return false; }
    // A control-channel command meant for this area (its first word names it); the reply
    // lines ending in "ok" or "error: ...", nullopt when the command is not this area's.
    virtual std::optional<std::string> control(const std::vector<std::string>&) { return std::nullopt; }

    // The keywords of this area's table.
    std::vector<std::string> keywords() const;

  protected:
    // Registers a keyword of this area with the forms it takes.
    template <class Self>
    void on(const char* keyword, unsigned forms, void (Self::*handler)(const Command&)) {
        table_[keyword] = {
            forms, [this, handler](const Command& cmd) { (static_cast<Self*>(this)->*handler)(cmd); }};
    }

    ControllerState& s_;

  private:
    struct Entry {
        unsigned forms;
        std::function<void(const Command&)> run;
    };
    std::map<std::string, Entry> table_;
};

// "mrt x1", "?encamp x1", "?encrefstatusl x": an encoder keyword asked for one axis, as
// the oscilloscope samples it. The scope area answers these forms, the encoder area the
// forms for all axes ("mrt1", "?encamp").
bool isScopedEncoderQuery(const Command& cmd);

using AreaFactory = std::unique_ptr<Area> (*)(ControllerState&);

template <class A>
std::unique_ptr<Area> makeArea(ControllerState& state) {
    return std::make_unique<A>(state);
}

// Ranks: modes that take every line while they last (boot loader, QUIRA) below 10,
// identity 10, keyword areas 50, the parameter store (it takes every keyword of the
// parameter tables) 90.
inline constexpr int kRankMode = 5, kRankIdentity = 10, kRankKeywords = 50, kRankParameters = 90;

struct AreaInfo {
    std::string name;
    int rank;
    AreaFactory make;
};

// Registers an area from its own file:
//   const AreaRegistration registered{"ets", kRankKeywords, makeArea<EtsArea>};
struct AreaRegistration {
    AreaRegistration(const char* name, int rank, AreaFactory make);
};

// Every registered area, by rank and then name.
std::vector<AreaInfo> registeredAreas();

}  // namespace sim
