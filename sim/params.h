#pragma once
// The controller's parameter store: every "!" keyword of the table stores what its
// "?" twin reports, per axis or controller-wide.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/lexer.h"

namespace sim {

enum class Scope { Axis, Global, Indexed };
enum class Type { Int, Real, Text, Bits };

struct ParamDef {
    const char* keyword;
    Scope scope;
    Type type;
    int count;        // values per axis, controller-wide or per index
    const char* def;  // default; per axis "x|y|z|a" when the axes differ
    double lo;
    double hi;
    bool readOnly = false;
    bool broadcast = false;         // one value without an axis letter sets every axis
    bool positionDecimals = false;  // printed with the decimals of positions
};

// The keyword's definition in any parameter table; nullptr when none has it.
const ParamDef* findParam(const std::string& keyword);

// Registers a table of parameter keywords from the file of the area they belong to:
//   const ParamTable registeredParams{kEtsParams};
struct ParamTable {
    explicit ParamTable(std::span<const ParamDef> defs);
};

// Every registered table, sim/params.cpp's own first.
const std::vector<std::span<const ParamDef>>& paramTables();

// Result of a command: an error number for the register, and the reply line if any.
struct Outcome {
    int error = 0;
    std::optional<std::string> reply;
};

class ParamStore {
  public:
    ParamStore(int axisCount, std::function<int(int)> positionDecimals);

    Outcome query(const ParamDef& def, const Command& cmd) const;
    Outcome set(const ParamDef& def, const Command& cmd);

    double axisNumber(const std::string& keyword, int axis, std::size_t index = 0) const;
    void setAxisValues(const std::string& keyword, int axis, std::vector<std::string> values);
    double globalNumber(const std::string& keyword, std::size_t index = 0) const;
    std::string globalText(const std::string& keyword) const;
    void setGlobalValues(const std::string& keyword, std::vector<std::string> values);

    bool operator==(const ParamStore& other) const { return values_ == other.values_; }

    // Every stored value, one line each: "keyword axis values" per axis (x to a, also
    // for absent axes), "keyword index values" per index, "keyword values" otherwise.
    std::vector<std::string> dump() const;

  private:
    using Values = std::vector<std::string>;
    const Values& values(const std::string& key) const;
    Values& mutableValues(const std::string& key);
    static std::string axisKey(const std::string& keyword, int axis);
    std::string format(const ParamDef& def, const Values& v, int decimals) const;
    Outcome setAxis(const ParamDef& def, const Command& cmd);
    Outcome setGlobal(const ParamDef& def, const Command& cmd);
    Outcome setIndexed(const ParamDef& def, const Command& cmd);
    Outcome setBit(const ParamDef& def, const Command& cmd);

    int axisCount_;
    std::function<int(int)> positionDecimals_;
    std::map<std::string, Values> values_;
};

// Checks one value against its definition; the stored form on success.
std::optional<std::string> normalizeValue(const ParamDef& def, const std::string& token);

}  // namespace sim
