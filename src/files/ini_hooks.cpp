/*
 * Holds the shared hooks and tells GUI-thread callers from others; without an application object
 * the answer is false.
 */
#include "files/ini_hooks.h"

#include <QCoreApplication>
#include <QThread>

IniHooks g_IniHooks;

bool IniOnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}
