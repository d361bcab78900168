#pragma once
// Shared plumbing of the export definitions.
#include "morva_exports.h"
#include "session.h"

namespace morva {

template <class F>
int withSession(int id, F&& f) {
    const auto session = findSession(id);
    return session ? f(*session) : MORVA_ERR_NOT_CONNECTED;
}

// Runs f(Exchange&) on the connection of the driver id.
template <class F>
int withExchange(int id, F&& f) {
    return withSession(id, [&](Session& s) { return s.exchange(f); });
}

}  // namespace morva
