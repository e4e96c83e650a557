#pragma once

// Model files for tests of the speech models: a minimal whisper file that passes the header
// check, and the folder of real small speech files beside the clone ("../shared/speech-fixtures").
#include "speech/WhisperModelHeader.h"
#include "speech/WhisperTensorLayout.h"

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

// The head of a whisper ggml file with the hyper-parameters `fields` (the tiny shape unless
// told), an empty filter bank and the one-word vocabulary `word`: a whole model to the library,
// which takes a file without tensors for a test model.
inline QByteArray whisperVocabularyBytes(const QList<int32_t> &fields = {51865, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1},
                                         const QByteArray &word = "a")
{
    QByteArray bytes;
    auto put = [&bytes](int32_t value) { bytes.append(reinterpret_cast<const char *>(&value), 4); };
    put(0x67676d6c);
    for (int32_t value : fields)
        put(value);
    put(fields.value(9));
    put(1);
    bytes.append(QByteArray(fields.value(9) * 4, '\0'));
    put(1);
    put(int32_t(word.size()));
    bytes.append(word);
    return bytes;
}

// The hyper-parameters of the smallest whole model: an English vocabulary, a 32-wide state of
// one head, one layer each side, Q4_0 weights (about 1.2 MB).
inline const QList<int32_t> smallModelFields{51864, 1500, 32, 1, 1, 448, 32, 1, 1, 80, 2};

// A model with every tensor its header implies, in the order the converters write them, all
// zero: the library loads it like any published model.
inline QByteArray wholeWhisperModelBytes(const QList<int32_t> &fields = smallModelFields)
{
    WhisperModelHeader header;
    int32_t *targets[] = {&header.vocabularySize, &header.audioContext, &header.audioState, &header.audioHeads,
                          &header.audioLayers, &header.textContext, &header.textState, &header.textHeads,
                          &header.textLayers, &header.melBands, &header.fileType};
    for (int i = 0; i < 11; ++i)
        *targets[i] = fields.value(i);
    QByteArray bytes = whisperVocabularyBytes(fields);
    const QList<WhisperTensorLayout::Tensor> tensors = WhisperTensorLayout::tensorsOf(header).value();
    for (const WhisperTensorLayout::Tensor &tensor : tensors) {
        QList<int32_t> extents(tensor.extents.begin(), tensor.extents.end());
        while (extents.size() > 1 && extents.last() == 1)
            extents.removeLast();
        bytes += tensorRecord(tensor.name, extents, QByteArray(tensor.bytes(), '\0'), tensor.type);
    }
    return bytes;
}

// A model the header check takes, the vocabulary-only tiny one, whose one word is `weights`:
// files of distinct bytes for distinct arguments.
inline QByteArray whisperModelBytes(const QByteArray &weights = "weights")
{
    return whisperVocabularyBytes({51865, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1}, weights.isEmpty() ? QByteArray("a") : weights);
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
