/*
 * Checks how a model's reply text becomes a map from line ID to translation. The replies in the
 * table must parse to the expected map, while the loops feed in faulty replies and catch the
 * Failure that parse() throws, reading its kind and its user message. The last test builds a
 * Failure directly, without parsing.
 */
#include "translation/TranslationResponseParser.h"

#include <gtest/gtest.h>

using namespace pelko;
using TranslationResponseParser::Failure;

namespace {

struct ReplyCase {
    const char *name;
    const char *reply;
    QMap<qint64, QString> expected;
};

class TranslationReplyParse : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(TranslationReplyParse, FindsTheItems)
{
    const ReplyCase &c = GetParam();
    EXPECT_EQ(TranslationResponseParser::parse(QString::fromUtf8(c.reply)), c.expected) << c.name;
}

const QMap<qint64, QString> oneTwo = {{1, QStringLiteral("一")}, {2, QStringLiteral("二")}};

// The texts come back trimmed: the 二 with blanks and a line break around it gives plain 二, and a
// text of blanks alone keeps its ID with an empty string. An extra key in an item, such as note,
// is ignored.
INSTANTIATE_TEST_SUITE_P(Shapes, TranslationReplyParse, ::testing::Values(
    ReplyCase{"bare object", R"({"translations":[{"id":1,"text":"一"},{"id":2,"text":"二"}]})", oneTwo},
    ReplyCase{"prose and fence", "Sure! Here it is:\n```json\n{\"translations\": [{\"id\": 1, \"text\": \"一\"}, {\"id\": 2, \"text\": \" 二\\n\"}]}\n```\nEnjoy.", oneTwo},
    ReplyCase{"bare array in prose", R"(Result: [{"id":1,"text":"一"},{"id":2,"text":"二","note":"x"}] done)", oneTwo},
    ReplyCase{"other single key", R"({"lines":[{"id":1,"text":"一"},{"id":2,"text":"二"}]})", oneTwo},
    ReplyCase{"string note beside the array falls back to the array", R"({"note":"ok","translations":[{"id":1,"text":"一"},{"id":2,"text":"二"}]})", oneTwo},
    ReplyCase{"blank text becomes empty", R"({"translations":[{"id":7,"text":" \n "}]})", {{7, QString()}}},
    ReplyCase{"empty translations", R"({"translations":[]})", {}},
    ReplyCase{"brace before the first brace is skipped", R"(} then [{"id":1,"text":"一"},{"id":2,"text":"二"}])", oneTwo}));

TEST(TranslationReplyParseFailure, ReplyWithoutUsableJsonIsInvalidFormat)
{
    // An ID must be a whole JSON number and an item needs its text, so "1", 1.5 and a missing text
    // fail the whole reply. An object without an array fails as well, unlike the empty
    // translations array above, which parses to an empty map.
    const char *replies[] = {
        "I cannot translate this.",
        R"({"translations":[{"id":"1","text":"一"}]})",
        R"({"translations":[{"id":1}]})",
        R"({"translations":[{"id":1.5,"text":"x"}]})",
        "{ not json [ either ]",
        "{}",
    };
    for (const char *reply : replies) {
        try {
            TranslationResponseParser::parse(QString::fromUtf8(reply));
            // Reached only if parse() returned, which means that the faulty reply was accepted.
            ADD_FAILURE() << reply;
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.kind(), Failure::Kind::InvalidFormat) << reply;
            EXPECT_EQ(failure.userMessage(), QStringLiteral("模型返回的内容不是有效的 JSON"));
        }
    }
}

// A model that gives a line twice has lost track of its lines: the reply is faulty, whichever
// form it came in.
TEST(TranslationReplyParseFailure, ARepeatedIDMakesTheReplyFaulty)
{
    // The repeat counts with a different text (ID 1) as well as with the same text and another
    // line in between (IDs 2, 3, 2).
    const char *replies[] = {
        R"({"translations":[{"id":1,"text":"一 二"},{"id":1,"text":"二"}]})",
        R"(Here: [{"id":2,"text":"二"},{"id":3,"text":"三"},{"id":2,"text":"二"}])",
    };
    for (const char *reply : replies) {
        try {
            TranslationResponseParser::parse(QString::fromUtf8(reply));
            ADD_FAILURE() << reply;
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.kind(), Failure::Kind::RepeatedID) << reply;
            EXPECT_TRUE(failure.userMessage().startsWith(QStringLiteral("模型把第 "))) << reply;
        }
    }
}

TEST(TranslationReplyParseFailure, IncompleteNamesTheMissingCount)
{
    EXPECT_EQ(Failure::incomplete(4).userMessage(), QStringLiteral("模型漏翻了 4 行"));
    EXPECT_EQ(Failure::incomplete(4).reasonCode(), QStringLiteral("llm_incomplete"));
}

} // namespace
