/*
 * Checks the JSON form in which records are stored and the strict reading of it. Encoding gives a
 * fixed layout with sorted keys, so equal records give equal text; dates, UUIDs and numbers each
 * have one written form. RecordReader sits on top and turns wrong types and missing keys into a
 * RecordJsonError, unless the optional accessors are used.
 */
#include "common/RecordJson.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;

TEST(RecordJson, WritesSortedPrettyJsonWithPlainSlashes)
{
    QJsonObject object{{"zeta", 1}, {"alpha", "a/b"}, {"mid", QJsonArray{1.5, true}}};
    const QByteArray text = RecordJson::encode(object);
    EXPECT_EQ(text, "{\n  \"alpha\" : \"a/b\",\n  \"mid\" : [\n    1.5,\n    true\n  ],\n  \"zeta\" : 1\n}");
    EXPECT_EQ(RecordJson::decode(text).toObject(), object);
}

TEST(RecordJson, NonFiniteNumbersCannotBeWritten)
{
    // JSON has no notation for infinity or NaN, so encoding throws instead of quietly writing
    // something else, inside arrays as well as objects.
    EXPECT_THROW(RecordJson::encode(QJsonObject{{"d", std::numeric_limits<double>::infinity()}}), RecordJsonError);
    EXPECT_THROW(RecordJson::encode(QJsonArray{std::numeric_limits<double>::quiet_NaN()}), RecordJsonError);
}

TEST(RecordJson, NumbersAreTheSameUnderAnyLocale)
{
    EXPECT_EQ(RecordJson::formatNumber(2.0), "2");
    EXPECT_EQ(RecordJson::formatNumber(0.1), "0.1");
    EXPECT_EQ(RecordJson::formatNumber(-12.25), "-12.25");
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // would print it ending in 992.
    EXPECT_EQ(RecordJson::encodeCompact(QJsonValue(qint64(9007199254740993LL))), "9007199254740993");
}

TEST(RecordJson, EscapesControlCharactersButNotUnicode)
{
    EXPECT_EQ(RecordJson::encodeCompact(QJsonValue(QString::fromUtf8("猫\"\n\x01"))), "\"猫\\\"\\n\\u0001\"");
}

TEST(RecordJson, DatesAreWholeSecondsInUtc)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    // The 123 milliseconds are cut off, so a date that is written and read back can be up to a
    // second earlier.
    EXPECT_EQ(RecordJson::formatDate(date), "2023-11-14T22:13:20Z");
    EXPECT_EQ(RecordJson::parseDate("2023-11-14T22:13:20Z")->toSecsSinceEpoch(), 1700000000);
    // An offset is accepted and converted: 23:13:20 at +01:00 is 22:13:20 UTC. Fractions, a
    // missing zone or a missing date are refused.
    EXPECT_EQ(RecordJson::parseDate("2023-11-14T23:13:20+01:00")->toSecsSinceEpoch(), 1700000000);
    for (const char *bad : {"2023-11-14T22:13:20.5Z", "2023-11-14", "2023-11-14T22:13:20", "22:13:20Z", "garbage",
                            "2023-13-14T22:13:20Z"})
        EXPECT_FALSE(RecordJson::parseDate(bad).has_value()) << bad;
}

TEST(RecordJson, UuidsAreWrittenUpperCaseAndReadInEitherCase)
{
    const auto uuid = RecordJson::parseUuid("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    ASSERT_TRUE(uuid.has_value());
    EXPECT_EQ(RecordJson::formatUuid(*uuid), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // Braces are refused although QUuid itself reads that form.
    EXPECT_FALSE(RecordJson::parseUuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}").has_value());
    EXPECT_FALSE(RecordJson::parseUuid("not-a-uuid").has_value());
}

TEST(RecordReader, TypedAccessFailsOnWrongTypesAndMissingKeys)
{
    RecordReader reader(QJsonObject{{"title", "x"}, {"duration", "12"}, {"count", 3}, {"gone", QJsonValue::Null}});
    EXPECT_EQ(reader.string("title"), "x");
    // The text "12" is not converted to a number. A null, by contrast, counts as absent for the
    // optional accessors.
    EXPECT_THROW(reader.number("duration"), RecordJsonError);
    EXPECT_EQ(reader.integer("count"), 3);
    EXPECT_FALSE(reader.optionalString("gone").has_value());
    EXPECT_THROW(reader.string("missing"), RecordJsonError);
    EXPECT_FALSE(reader.optionalNumber("missing").has_value());
}

TEST(RecordJson, NotJsonFails)
{
    EXPECT_THROW(RecordJson::decode("{"), RecordJsonError);
    // The text is valid JSON here; it fails because the top level is an array.
    EXPECT_THROW(RecordJson::decodeObject("[1]"), RecordJsonError);
}
