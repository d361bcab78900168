#pragma once
// Diagnostic logging for a user who reports a problem: the categories link (connecting,
// identification, the worker pause), worker (every task with its duration) and pages
// (page switches and action buttons). All are off unless KELVANE_LOG names them
// ("link,worker", or "all"); the lines go to standard error with time and thread.
#include <QLoggingCategory>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(logLink)
Q_DECLARE_LOGGING_CATEGORY(logWorker)
Q_DECLARE_LOGGING_CATEGORY(logPages)

// Switches on the categories KELVANE_LOG names; unknown names are ignored. Returns the
// rules it set ("" when none).
std::string SetUpLogging();
