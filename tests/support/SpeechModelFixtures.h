#pragma once

// Model files for tests of the speech models: a minimal whisper file that passes the header
// check, and the folder of real small speech files beside the clone ("../shared/speech-fixtures").
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace pelko::test::SpeechModelFixtures {

// One tensor record as whisper files hold them after the vocabulary: the count of dimensions,
// the name's length, the ggml type, each dimension's extent, the name, then `data`.
inline QByteArray tensorRecord(const QByteArray &name, const QList<int32_t> &extents, const QByteArray &data,
                               int32_t type = 0)
{
    QByteArray bytes;
    auto put = [&bytes](int32_t value) { bytes.append(reinterpret_cast<const char *>(&value), 4); };
    put(int32_t(extents.size()));
    put(int32_t(name.size()));
    put(type);
    for (int32_t extent : extents)
        put(extent);
    return bytes + name + data;
}

// The head of a whisper ggml file of the tiny shape with an empty filter bank and a one-word
// vocabulary: a whole model to the library, which takes a file without tensors for a test model.
inline QByteArray whisperVocabularyBytes()
{
    QByteArray bytes;
    auto put = [&bytes](int32_t value) { bytes.append(reinterpret_cast<const char *>(&value), 4); };
    put(0x67676d6c);
    for (int32_t value : {51865, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1})
        put(value);
    put(80);
    put(1);
    bytes.append(QByteArray(80 * 4, '\0'));
    put(1);
    put(1);
    bytes.append('a');
    return bytes;
}

// The same with one F32 tensor holding `weights` (padded to whole floats).
inline QByteArray whisperModelBytes(const QByteArray &weights = "weights")
{
    const QByteArray data = weights + QByteArray((4 - weights.size() % 4) % 4, '\0');
    return whisperVocabularyBytes() + tensorRecord("weights", {int32_t(std::max<qsizetype>(1, data.size() / 4))},
                                data.isEmpty() ? QByteArray(4, '\0') : data);
}

// The ggml magic followed by 4,096 bytes of noise: a file that only looks like a model.
inline QByteArray noiseAfterMagic()
{
    QByteArray bytes("lmgg");
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + 13) % 256));
    return bytes;
}

// The shared speech fixtures ($PELKO_SPEECH_FIXTURES overrides where they are), or empty when
// the folder is absent.
inline QString sharedFolder()
{
    const QByteArray configured = qgetenv("PELKO_SPEECH_FIXTURES");
    const QString folder = configured.isEmpty() ? QStringLiteral(PELKO_SOURCE_DIR "/../shared/speech-fixtures")
                                                : QString::fromLocal8Bit(configured);
    return QDir(folder).exists() ? QDir(folder).absolutePath() : QString();
}

} // namespace pelko::test::SpeechModelFixtures

#define PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder)                                                         \
    const QString folder = ::pelko::test::SpeechModelFixtures::sharedFolder();                            \
    if (folder.isEmpty())                                                                                 \
        GTEST_SKIP() << "../shared/speech-fixtures is absent beside the project's root: nothing to read"
