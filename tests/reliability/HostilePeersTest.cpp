// Hostile servers and hostile library folders, measured in a child process under a 4 GB
// address-space cap: a reply without end or of 1 GiB, for each kind of reply the program reads
// whole (LLM answers and model lists, covers, filter lists), met while the child's main thread
// is held up again and again, ends with an error and a peak resident size under 200 MB; a
// library holding a FIFO, a link to /dev/zero and a 300 MB file under the record's name lists
// its good films (within 5 s in the long form).
#include "ReliabilityRounds.h"

#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace pelko::test;

namespace {

constexpr qint64 addressSpaceCap = 4LL * 1024 * 1024 * 1024;
constexpr qint64 peakResidentLimitKiB = 200 * 1024;

QJsonObject meet(const QStringList &arguments)
{
    QProcess child;
    child.setProgram(QStringLiteral(PELKO_HOSTILE_PEERS));
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setChildProcessModifier([] {
        const rlimit cap{rlim_t(addressSpaceCap), rlim_t(addressSpaceCap)};
        ::setrlimit(RLIMIT_AS, &cap);
    });
    child.start();
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << arguments.join(' ').toStdString() << ": no end within four minutes";
        return {};
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << arguments.join(' ').toStdString() << " crashed";
    EXPECT_EQ(child.exitCode(), 0) << arguments.join(' ').toStdString();
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

struct PeerCase {
    const char *name;
    QStringList arguments;
    const char *outcomeStart;
};
class HostilePeer : public ::testing::TestWithParam<PeerCase> {};

} // namespace

TEST_P(HostilePeer, EndsAsItShouldWithinBoundedMemory)
{
    const QJsonObject result = meet(GetParam().arguments);
    const QString outcome = result.value(QStringLiteral("outcome")).toString();
    EXPECT_TRUE(outcome.startsWith(QString::fromUtf8(GetParam().outcomeStart))) << GetParam().name << ": " << outcome.toStdString();
    const qint64 peak = result.value(QStringLiteral("peakResidentKiB")).toInteger();
    EXPECT_GT(peak, 0) << GetParam().name;
    EXPECT_LT(peak, peakResidentLimitKiB) << GetParam().name << ": peak resident size " << peak / 1024 << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Peers, HostilePeer, ::testing::Values(
    PeerCase{"an LLM reply without end", {"llm-endless"}, "error: 接口返回的内容超过"},
    PeerCase{"an LLM reply of 1 GiB", {"llm-huge"}, "error: 接口返回的内容超过"},
    PeerCase{"a model list without end", {"llm-models-endless"}, "error: 模型列表太大"},
    PeerCase{"a cover without end", {"cover-endless"}, "no image"},
    PeerCase{"a filter list without end", {"filter-list-endless"}, "error: 下载的文件过大"},
    PeerCase{"a file download", {"download", QString::number(reliabilityRounds(256, 1024) * 1024LL * 1024)}, "ok"}));

TEST(HostileLibrary, ListsItsGoodFilmsBesideAFifoAZeroDeviceAndAHugeRecord)
{
    const QJsonObject result = meet({QStringLiteral("library")});
    EXPECT_EQ(result.value(QStringLiteral("outcome")).toString(), QStringLiteral("films: 3"));
    EXPECT_LT(result.value(QStringLiteral("peakResidentKiB")).toInteger(), peakResidentLimitKiB);
    if (reliabilityRounds(0, 1)) // the time target is measured by the long form only
        EXPECT_LT(result.value(QStringLiteral("elapsedMs")).toInteger(), 5000);
}
