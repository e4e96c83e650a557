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

TEST_P(DamagedJsonReadable, KeepsTheMembersBeforeTheDamage)
{
    const SalvageCase &c = GetParam();
    const QJsonObject kept = DamagedJson::readableMembers(c.text);
    EXPECT_EQ(QJsonDocument(kept).toJson(QJsonDocument::Compact), QByteArray(c.kept)) << c.name;
}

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
        SalvageCase{"not an object", "[1, 2, 3]", "{}"}),
    [](const auto &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DamagedJson, ACopyIsKeptBesideTheFileAndNeverReplacesAnother)
{
    const QString path = pelko::test::TestEnvironment::makeFolder("damaged") + "/settings.json";
    const QDateTime when(QDate(2026, 12, 28), QTime(5, 30, 9));
    const QString first = DamagedJson::keepCopy(path, "{\"a\": 1,", when);
    const QString second = DamagedJson::keepCopy(path, "{\"b\"", when);
    EXPECT_EQ(first, path + ".damaged-20261228-053009");
    EXPECT_EQ(second, path + ".damaged-20261228-053009-2");
    QFile copy(first);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("{\"a\": 1,"));
}
