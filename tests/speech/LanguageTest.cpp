/*
 * Checks how language tags are reduced to a primary code and how a transcript's language is
 * guessed from its text alone.
 */
#include "speech/LanguageCodes.h"
#include "speech/MossTranscriber.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(LanguageCodes, MapsThreeLetterCodesByTableNotByTheirFirstLetters)
{
    // Case and anything after '-' or '_' are dropped. Cutting "fil" to two letters would give
    // "fi", Finnish, so codes without a two-letter form stay whole.
    const std::pair<const char *, const char *> cases[] = {
        {"en", "en"}, {"zh-Hant", "zh"}, {"PT_br", "pt"}, {"eng", "en"}, {"fra", "fr"}, {"fre", "fr"},
        {"fil", "fil"}, {"yue", "yue"}, {"haw", "haw"}, {"zho", "zh"}, {"", ""}};
    for (const auto &[tag, primary] : cases)
        EXPECT_EQ(LanguageCodes::primaryLanguage(tag), QString(primary)) << tag;
}

TEST(MossLanguageDetection, GivesTwoLetterCodesAndZhForBothChineseScripts)
{
    EXPECT_EQ(MossTranscriber::detectLanguage("Today we are going to talk about something really interesting, "
                                              "which happened last week in the town where I grew up."),
              QString("en"));
    EXPECT_EQ(MossTranscriber::detectLanguage(QStringLiteral("我們今天聊一聊這個話題，這件事情發生在上個星期，真的很有意思。")),
              QString("zh"));
    EXPECT_EQ(MossTranscriber::detectLanguage(QStringLiteral("我们今天聊一聊这个话题，这件事情发生在上个星期，真的很有意思。")),
              QString("zh"));
    // Text without letters yields no value instead of a default language.
    EXPECT_FALSE(MossTranscriber::detectLanguage("12345 678 !!!"));
    EXPECT_FALSE(MossTranscriber::detectLanguage(""));
}
