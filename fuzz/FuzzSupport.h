#pragma once

// Shared by every fuzz target: the seed writer and a check that stops the run on a broken
// invariant. A target defines pelko::fuzz::seeds() and LLVMFuzzerTestOneInput.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace pelko::fuzz {

// The target's own seed inputs, made with the encoders of the code under test where there is one.
QList<QByteArray> seeds();

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

} // namespace pelko::fuzz

#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) \
            ::pelko::fuzz::fail(#condition, __FILE__, __LINE__); \
    } while (false)

// With PELKO_FUZZ_SEEDS=<folder> the target writes its seeds there and exits.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray folder = qgetenv("PELKO_FUZZ_SEEDS");
    if (folder.isEmpty())
        return 0;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    int number = 0;
    for (const QByteArray &seed : pelko::fuzz::seeds()) {
        QFile file(QString::fromLocal8Bit(folder) + QStringLiteral("/seed-%1").arg(++number));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed) != seed.size())
            std::exit(1);
    }
    std::exit(0);
}
