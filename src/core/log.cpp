/*
 * Defines the log categories, silent below info level by default, and turns the names in
 * KELVANE_LOG into Qt filter rules that enable their debug output.
 */
#include "core/log.h"

#include <QStringList>
#include <cstdlib>

Q_LOGGING_CATEGORY(logLink, "kelvane.link", QtInfoMsg)
Q_LOGGING_CATEGORY(logWorker, "kelvane.worker", QtInfoMsg)
Q_LOGGING_CATEGORY(logPages, "kelvane.pages", QtInfoMsg)

std::string SetUpLogging() {
    const char* wanted = std::getenv("KELVANE_LOG");
    if (wanted == nullptr) return {};
    QString rules;
    for (const QString& raw : QString::fromUtf8(wanted).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed().toLower();
        for (const char* category : {"link", "worker", "pages"}) {
            // "all" matches on each pass and so yields three rules.
            if (name == QLatin1String(category) || name == QLatin1String("all"))
                rules += QStringLiteral("kelvane.%1.debug=true\n").arg(QLatin1String(category));
        }
    }
    // Leaves before the message pattern and filter rules are touched.
    if (rules.isEmpty()) return {};
    qSetMessagePattern(
        QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} [%{threadid}] %{category}: %{message}"));
    QLoggingCategory::setFilterRules(rules);
    return rules.toStdString();
}
