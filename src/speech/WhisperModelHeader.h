#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace pelko {

// The hyper-parameters at the head of a whisper ggml model file, read and checked with the rest
// of the file's layout before the speech library sees it: the library aborts or crashes on a
// file that has the ggml magic but is no whisper model (a voice-activity model, random bytes,
// an unknown quantisation, states of two widths), on a tensor record it cannot hold, and reads
// past the end of a truncated one.
struct WhisperModelHeader {
    int32_t vocabularySize = 0;
    int32_t audioContext = 0;
    int32_t audioState = 0;
    int32_t audioHeads = 0;
    int32_t audioLayers = 0;
    int32_t textContext = 0;
    int32_t textState = 0;
    int32_t textHeads = 0;
    int32_t textLayers = 0;
    int32_t melBands = 0;
    int32_t fileType = 0; // the quantisation version × 1000 + the weight type

    bool operator==(const WhisperModelHeader &) const = default;

    bool isMultilingual() const { return vocabularySize >= 51865; }
    // The library's alignment-heads preset for this shape of model (the word-timing heads),
    // none for a shape the presets do not describe.
    std::optional<int> alignmentHeadsPreset() const;

    // The header of a complete whisper model file: the magic, eleven plausible
    // hyper-parameters with a known weight type (a vocabulary size the library's special tokens
    // fit, no more layers than its graphs hold), the whole mel filter bank and vocabulary, then
    // tensor records (1–4 dimensions, a type whisper files use, data inside the file) that end
    // exactly at the file's end: each of the tensors the hyper-parameters imply
    // (WhisperTensorLayout), once, of its shape and size, or none at all (the library's test
    // model). None for anything else.
    static std::optional<WhisperModelHeader> read(const QString &path);
    // The same over the bytes of a whole file.
    static std::optional<WhisperModelHeader> parse(const uchar *data, qint64 size);
};

} // namespace pelko
