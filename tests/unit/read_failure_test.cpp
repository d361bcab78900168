#include "link/read_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../driver/morva_exports.h"
#include "core/language.h"
#include "texts/text_tables.h"

namespace {

class ReadFailureWords : public testing::Test {
  protected:
    void SetUp() override { savedLanguage_ = g_Language; }
    void TearDown() override { g_Language = savedLanguage_; }

  private:
    int savedLanguage_ = 0;
};

// Every kind names its question, and the line that came where there is one, in each
// language: a translation that lost a placeholder would name nothing, or the wrong thing.
TEST_F(ReadFailureWords, EveryReasonNamesTheQuestionAndWhatCameInEachLanguage) {
    ReadFailure brokeOff = ReadFailure::Of("?mac 3", 0, "!moa 1 2");
    brokeOff.kind = ReadFailure::Kind::BrokeOff;
    ReadFailure noMemory = ReadFailure::Of("?etsscan", 0, "1000");
    noMemory.kind = ReadFailure::Kind::NoMemory;
    noMemory.slot = 2;
    ReadFailure outOfStep = ReadFailure::Of("?etsophours 0", 0);
    outOfStep.kind = ReadFailure::Kind::OutOfStep;
    const struct {
        ReadFailure failure;
        const char* came;  // what the reason quotes besides the question
    } cases[] = {
        {ReadFailure::Of("?etsname 0", MORVA_ERR_TIMEOUT), ""},
        {ReadFailure::Of("?etsparam 0", 0, "#%&~garbage~&%#"), "#%&~garbage~&%#"},
        {ReadFailure::Of("TVQ_GetVel", MORVA_ERR_COMM, "", false), ""},
        {brokeOff, "!moa 1 2"},
        {ReadFailure::Of("?etsfix 0", MORVA_ERR_SEND), ""},
        {ReadFailure::Of("?etsfix 0", MORVA_ERR_ABORTED), ""},
        {noMemory, "1000"},
        {outOfStep, ""},
    };
    for (int language = 0; language < kLanguageCount; ++language) {
        g_Language = language;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(language) + " " + c.failure.question);
            const std::string text = ReadFailureText(c.failure, "/data/slot.ets", false);
            EXPECT_EQ(text.rfind("/data/slot.ets ", 0), 0u) << text;
            EXPECT_NE(text.find(c.failure.question), std::string::npos) << text;
            EXPECT_NE(text.find(c.came), std::string::npos) << text;
            if (c.failure.kind == ReadFailure::Kind::NoMemory) {
                EXPECT_NE(text.find(" 2"), std::string::npos) << text;
            }
        }
    }
}

// A reply quoted in a reason shows its control characters ("\x1B"), as the text a terminal or a
// box shows rather than acts on, whichever kind quotes it, and the line stays one line.
TEST_F(ReadFailureWords, AQuotedReplyShowsItsControlCharacters) {
    const std::string reply = "00-24\x1B-579\a\t\x7F";
    const std::string shown = "00-24\\x1B-579\\x07\\x09\\x7F";
    std::vector<ReadFailure> failures(5, ReadFailure::Of("?pos x", 0, reply));
    failures[1].kind = ReadFailure::Kind::BrokeOff;
    failures[2].kind = ReadFailure::Kind::Unasked;
    failures[3].kind = ReadFailure::Kind::NoMemory;
    failures[4] = ReadFailure::Disagreement("?etsname 0", reply, "ok");
    for (const ReadFailure& failure : failures) {
        const std::string text = ReadFailureText(failure, "/data/params.ini", false);
        EXPECT_NE(text.find(shown), std::string::npos) << text;
        for (const char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << text;
    }
}

// A typed export's 4004 on a link that stays up is a reply it did not take; an abort stopped
// the read.
TEST_F(ReadFailureWords, ADriverResultGivesItsKind) {
    g_Language = 0;
    EXPECT_EQ(ReadFailureReason(ReadFailure::Of("TVQ_GetVel", MORVA_ERR_COMM, "", false)),
              "the reply to TVQ_GetVel does not fit it");
    EXPECT_EQ(ReadFailureReason(ReadFailure::Of("?etsfix 0", MORVA_ERR_ABORTED)),
              "the read was stopped at \"?etsfix 0\"");
}

// Only the innermost scope takes notes, and only the first; without a scope nothing is kept.
TEST_F(ReadFailureWords, TheInnermostScopeKeepsTheFirstFailure) {
    NoteReadFailure(ReadFailure::Of("?lost", MORVA_ERR_TIMEOUT));
    const ReadFailureScope outer;
    EXPECT_FALSE(outer.First());
    {
        const ReadFailureScope inner;
        NoteReadFailure(ReadFailure::Of("?first", MORVA_ERR_TIMEOUT));
        NoteReadFailure(ReadFailure::Of("?second", MORVA_ERR_TIMEOUT));
        EXPECT_EQ(inner.First().question, "?first");
        EXPECT_FALSE(outer.First());
    }
    NoteReadFailure(ReadFailure::Of("?after", 0, "x"));
    EXPECT_EQ(outer.First().question, "?after");
    EXPECT_EQ(NotedReadFailure().question, "?after");
}

}  // namespace
