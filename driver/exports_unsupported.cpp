// Exports the program binds but never calls.
#include "morva_exports.h"

#define MORVA_DEFINE_UNSUPPORTED(name) \
    int name(int) {                    \
        return MORVA_ERR_UNSUPPORTED;  \
    }

extern "C" {
MORVA_UNSUPPORTED_EXPORTS(MORVA_DEFINE_UNSUPPORTED)
}
