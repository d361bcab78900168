// The logging categories: off unless KELVANE_LOG names them.
#include "core/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A Qt message handler is a plain function with no user data of its own, so Record has to collect
// its lines in a global.
std::vector<std::string> g_Logged;

void Record(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_Logged.push_back(std::string(context.category) + ": " + message.toStdString());
}

class LogTest : public testing::Test {
  protected:
    // The variable, filter rules, message pattern and handler belong to the whole process and
    // would carry over into later tests. Passing nullptr puts Qt's default handler back.
    void TearDown() override {
        unsetenv("KELVANE_LOG");
        QLoggingCategory::setFilterRules(QString());
        qSetMessagePattern(QString());
        qInstallMessageHandler(nullptr);
        g_Logged.clear();
    }
};

TEST_F(LogTest, CategoriesAreOffByDefault) {
    unsetenv("KELVANE_LOG");
    EXPECT_EQ(SetUpLogging(), "");
    for (const QLoggingCategory* c : {&logLink(), &logWorker(), &logPages()})
        EXPECT_FALSE(c->isDebugEnabled());
}

TEST_F(LogTest, TheVariableSwitchesOnTheCategoriesItNames) {
    // Upper case and the blank after the comma don't matter, and the unknown name adds no rule.
    setenv("KELVANE_LOG", "Link, pages,nonsense", 1);
    EXPECT_EQ(SetUpLogging(), "kelvane.link.debug=true\nkelvane.pages.debug=true\n");
    EXPECT_TRUE(logLink().isDebugEnabled());
    EXPECT_FALSE(logWorker().isDebugEnabled());
    EXPECT_TRUE(logPages().isDebugEnabled());
    qInstallMessageHandler(Record);
    qCDebug(logLink) << "connect";
    qCDebug(logWorker) << "task";
    EXPECT_EQ(g_Logged, std::vector<std::string>{"kelvane.link: connect"});

    // A second call takes effect in the same process: logWorker, off above, is now on.
    setenv("KELVANE_LOG", "all", 1);
    SetUpLogging();
    EXPECT_TRUE(logWorker().isDebugEnabled());
}

}  // namespace
