/*
 * Writes arbitrary bytes to a settings file, loads it with UserDefaults and reads each key through
 * the typed getters. No values are compared, so a run fails only by crashing or by an escaping
 * exception.
 */
#include "FuzzSupport.h"

#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonArray>
#include <QSaveFile>

#include <unistd.h>

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    return {QJsonDocument(QJsonObject{{QStringLiteral("translationProvider"), QStringLiteral("openai")},
                                      {QStringLiteral("downloadQuality"), 1080},
                                      {QStringLiteral("autoTranslate"), QStringLiteral("YES")},
                                      {QStringLiteral("recentURLs"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}},
                                      {QStringLiteral("modelListCache"), QJsonObject{{QStringLiteral("x"), 1.5}}}})
                .toJson(),
            QByteArrayLiteral("[1,2]"), QByteArrayLiteral("{\"a\":1e400,\"b\":-0.0,\"c\":9007199254740993}")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The process id in the name keeps fuzzers running side by side from overwriting each other's
    // file.
    static const QString path = QStringLiteral("/tmp/pelko-fuzz-settings-%1.json").arg(getpid());
    {
        // The inner scope closes and flushes the file before UserDefaults gets the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzz::bytes(data, size));
    }
    UserDefaults defaults(path);
    // The getters ignore the stored type on purpose: a text such as "YES" is also asked for as an
    // integer, a list and a number.
    for (const QString &key : defaults.snapshot().keys()) {
        defaults.string(key);
        defaults.stringList(key);
        defaults.boolean(key);
        defaults.integer(key);
        defaults.number(key);
        defaults.data(key);
        defaults.boolReading(key);
    }
    // The copy a damaged file leaves beside it, so that a run leaves no thousands of them.
    if (!defaults.damagedCopyPath().isEmpty())
        QFile::remove(defaults.damagedCopyPath());
    return 0;
}
