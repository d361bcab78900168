/*
 * Starts other programs detached through Qt, or in Recorded mode only notes each request for the
 * caller to look at.
 */
#include "platform/launcher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

bool Launcher::installed(const std::string& program) const {
    if (mode_ == Mode::Recorded) return installed_.count(program) != 0;
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

bool Launcher::start(const LaunchRequest& request) {
    if (mode_ == Mode::Recorded) {
        // Noted before the check, so a start that returns false because the program is not in the
        // set still shows in launches().
        launches_.push_back(request);
        return installed(request.program);
    }
    QStringList arguments;
    for (const std::string& argument : request.arguments) arguments << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(request.program), arguments);
}

void Launcher::reset() {
    installed_.clear();
    launches_.clear();
}

Launcher& launcher() {
    static Launcher instance;
    return instance;
}
