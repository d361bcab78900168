// Benchmarks run the program's code with settings of their own in a temporary folder.
#pragma once

#include <QTemporaryDir>
#include <cstdlib>

#include "core/program_folders.h"

inline void UseSettingsFolder(const QTemporaryDir& dir) {
    setenv("KELVANE_SETTINGS_DIR", dir.path().toUtf8().constData(), 1);
    setenv("KELVANE_PORT_MAP", (dir.path() + "/ports.map").toUtf8().constData(), 1);
    g_ProgramDirOverride = dir.path().toStdString();
}
