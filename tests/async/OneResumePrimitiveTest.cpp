// Coroutines are parked and resumed one way only: by waiting on a Latch. An awaiter written by
// hand elsewhere would bring its own thread policy back.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(OneResumePrimitive, NoAwaiterIsWrittenOutsideTheLatch)
{
    static const QRegularExpression awaiter(QStringLiteral(R"(\bawait_suspend\s*\()"));
    const QString root = QStringLiteral(PELKO_SOURCE_DIR "/");
    QStringList found;
    for (const char *folder : {"src", "app"}) {
        QDirIterator files(root + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.startsWith(root + QStringLiteral("src/async/Latch.")))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            if (QString::fromUtf8(file.readAll()).contains(awaiter))
                found << path.mid(root.size());
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
