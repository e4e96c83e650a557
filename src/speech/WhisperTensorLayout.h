#pragma once

#include "speech/WhisperModelHeader.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <optional>

namespace pelko::WhisperTensorLayout {

// A ggml tensor type whisper files carry: the elements of one block and its bytes.
struct TensorType {
    int32_t id;
    int64_t blockElements;
    int64_t blockBytes;
};

// The type `id` among those whisper files carry, none for another.
std::optional<TensorType> tensorType(int32_t id);

// One tensor a whisper model must hold: its name, its four extents (1 past its dimensions)
// and the type the library gives it.
struct Tensor {
    QByteArray name;
    std::array<int64_t, 4> extents{1, 1, 1, 1};
    int32_t type = 0;

    int64_t elements() const { return extents[0] * extents[1] * extents[2] * extents[3]; }
    int64_t bytes() const;
};

// Every tensor the library makes for a model of `header`, in the order the converters write
// them; none where a weight row of that shape is no whole number of blocks of its type.
std::optional<QList<Tensor>> tensorsOf(const WhisperModelHeader &header);

} // namespace pelko::WhisperTensorLayout
