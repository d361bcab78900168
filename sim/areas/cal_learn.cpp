// Cal Learn: where "!callrn" finds the calibration switch within one encoder period
// (0-65535, "?callrnpos") and one motor period (0-16383, "?callrnposmot"). Test inputs:
// the true positions per axis ("!simcallrnpos x 30000", "!simcallrnposmot x 4000") and
// the scatter of the runs around them ("!simcallrnscatter 40", counts).
#include "sim/params.h"

namespace sim {
namespace {

constexpr ParamDef kCalLearnParams[] = {
    {"simcallrnpos", Scope::Axis, Type::Int, 1, "12000", 0, 65535},
    {"simcallrnposmot", Scope::Axis, Type::Int, 1, "4000", 0, 16383},
    {"simcallrnscatter", Scope::Global, Type::Int, 1, "40", 0, 8000},
};

const ParamTable registeredParams{kCalLearnParams};

}  // namespace
}  // namespace sim
