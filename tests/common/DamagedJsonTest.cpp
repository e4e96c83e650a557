/*
 * Checks the rescue of a JSON object whose text was cut off or damaged. readableMembers returns
 * the top-level members that still read whole, and an empty object when there are none; keepCopy
 * puts the broken text in a new file beside the original. The salvage cases run as one
 * parameterized test over a table, while the copy test works in a real folder.
 */
#include "common/DamagedJson.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct SalvageCase {
    const char *name;
    const char *text;
    const char *kept; // the object that stays, as compact JSON
};

class DamagedJsonReadable : public ::testing::TestWithParam<SalvageCase> {};

} // namespace

TEST_P(DamagedJsonReadable, KeepsEveryMemberThatReads)
{
    const SalvageCase &c = GetParam();
    const QJsonObject kept = DamagedJson::readableMembers(c.text);
    // Both sides are compared as compact JSON, so the layout of the damaged text does not matter,
    // only which members survive and their values.
    EXPECT_EQ(QJsonDocument(kept).toJson(QJsonDocument::Compact), QByteArray(c.kept)) << c.name;
}

// A member survives whole or not at all: when "b" is cut inside its object, its finished "x" is
// lost with it. A missing closing brace alone costs nothing. Members deeper down are not lifted to
// the top either, so in the nested case the clip's "id" of "X" must not stand in for the outer
// "Y".
INSTANTIATE_TEST_SUITE_P(
    CutTexts, DamagedJsonReadable,
    ::testing::Values(
        SalvageCase{"whole", R"({"a": 1, "b": "x"})", R"({"a":1,"b":"x"})"},
        SalvageCase{"cut after a whole value", "{\n  \"a\": 1,\n  \"b\": true", R"({"a":1,"b":true})"},
        SalvageCase{"cut after a comma", R"({"a": 1, "b": [1, 2],)", R"({"a":1,"b":[1,2]})"},
        SalvageCase{"cut inside a text", R"({"a": "one, two", "b": "thr)", R"({"a":"one, two"})"},
        SalvageCase{"cut inside a nested object", R"({"a": {"x": 1, "y": 2}, "b": {"x": 1, "y")", R"({"a":{"x":1,"y":2}})"},
        SalvageCase{"cut inside a key", R"({"currentLibraryPath": "/h/F.pelko", "hasComp)", R"({"currentLibraryPath":"/h/F.pelko"})"},
        SalvageCase{"escaped quotes", R"({"a": "say \"hi\", then", "b": 2, "c)", R"({"a":"say \"hi\", then","b":2})"},
        SalvageCase{"nothing whole", R"({"a": [1, 2)", "{}"},
        SalvageCase{"garbage", "\x01\x02garbage", "{}"},
        SalvageCase{"empty", "", "{}"},
        SalvageCase{"not an object", "[1, 2, 3]", "{}"},
        // Damage inside: reading picks up again at the next whole member.
        SalvageCase{"damage at the first member", "{\n    \"a\": True,\n    \"b\": 1,\n    \"c\": \"x\"\n}\n", R"({"b":1,"c":"x"})"},
        SalvageCase{"damage in the middle", "{\n  \"a\": 1,\n  \"b\" : [},\n  \"c\": [\n    2\n  ]\n}", R"({"a":1,"c":[2]})"},
        SalvageCase{"damage in one line", R"({"a": True, "b": [}, "c": {"x": 1}})", R"({"c":{"x":1}})"},
        SalvageCase{"a lost quote", "{\n  \"a\": \"one,\n  \"b\": 2\n}", R"({"b":2})"},
        SalvageCase{"nested members stay nested", "{\n  \"clips\": [\n    {\n      \"id\": \"X\",\n      \"start\": True\n    }\n  ],\n  \"id\": \"Y\"\n}",
                    R"({"id":"Y"})"},
        SalvageCase{"garbage after the end", R"({"a": 1, "b": 2}garbage)", R"({"a":1,"b":2})"},
        SalvageCase{"damage and a cut", "{\n  \"a\": tru,\n  \"b\": 2,\n  \"c\": \"cut", R"({"b":2})"}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in these names and requires them
        // to be unique, so a new case must be named with plain words and spaces.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DamagedJson, ACopyIsKeptBesideTheFileAndNeverReplacesAnother)
{
    const QString path = pelko::test::TestEnvironment::makeFolder("damaged") + "/settings.json";
    const QDateTime when(QDate(2026, 12, 28), QTime(5, 30, 9));
    const QString first = DamagedJson::keepCopy(path, "{\"a\": 1,", when);
    // Same path and same second as the first call, so the stamped name is already taken and "-2"
    // is added. The time parts are padded to two digits: 5:30:09 becomes 053009.
    const QString second = DamagedJson::keepCopy(path, "{\"b\"", when);
    EXPECT_EQ(first, path + ".damaged-20261228-053009");
    EXPECT_EQ(second, path + ".damaged-20261228-053009-2");
    QFile copy(first);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("{\"a\": 1,"));
}
