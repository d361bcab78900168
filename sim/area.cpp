/*
 * Looks a command's keyword up in an area's table and runs the handler stored there. Registrations
 * append to one shared list during static initialization. Callers get a copy sorted by rank and
 * name, which hides the unspecified order in which files initialize.
 */
#include "sim/area.h"

#include <algorithm>
#include <tuple>

namespace sim {
namespace {

unsigned formOf(const Command& cmd) {
    return cmd.kind == '?' ? kQuery : cmd.kind == '!' ? kSet : kBare;
}

// Filled while static objects are built, before main.
std::vector<AreaInfo>& registry() {
    // Created on the first call, so a registration in another file never meets an unbuilt list.
    static std::vector<AreaInfo> areas;
    return areas;
}

}  // namespace

bool Area::handle(const Command& cmd) {
    const auto it = table_.find(cmd.keyword);
    if (it == table_.end()) return false;
    // A kRead keyword (1 | 4 = 5) sent with "!" gives 5 & 2 = 0 and is refused.
    if ((it->second.forms & formOf(cmd)) == 0) {
        s_.fail(kErrUnknownKeyword);
        return true;
    }
    it->second.run(cmd);
    return true;
}

bool isScopedEncoderQuery(const Command& cmd) {
    if (cmd.keyword != "encamp" && cmd.keyword != "mrt" && cmd.keyword != "encrefstatusl") return false;
    return !cmd.args.empty() && parseAxisToken(cmd.args[0]).has_value();
}

std::vector<std::string> Area::keywords() const {
    std::vector<std::string> out;
    for (const auto& entry : table_) out.push_back(entry.first);
    return out;
}

AreaRegistration::AreaRegistration(const char* name, int rank, AreaFactory make) {
    registry().push_back({name, rank, make});
}

std::vector<AreaInfo> registeredAreas() {
    std::vector<AreaInfo> areas = registry();
    std::sort(areas.begin(), areas.end(), [](const AreaInfo& a, const AreaInfo& b) {
        return std::tie(a.rank, a.name) < std::tie(b.rank, b.name);
    });
    return areas;
}

}  // namespace sim
