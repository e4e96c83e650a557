/*
 * Derives from a model header the full list of tensors the file must contain, each with name,
 * extents and type. The file type is first reduced to one tensor type for the big weights, and the
 * tensors are then appended from the encoder's input to the decoder's final norm.
 * WhisperModelHeader::parse matches a file's records against this list, so a name, extent or type
 * changed here changes which models are accepted. Both lookups return none for a number outside
 * their tables.
 */
#include "speech/WhisperTensorLayout.h"

#include <algorithm>
#include <iterator>

namespace pelko::WhisperTensorLayout {
namespace {

// Each row is id, elements per block, bytes per block: {2, 32, 18} packs 32 elements into 18
// bytes. The ids have gaps, so a row is found by its id and not by its position.
constexpr TensorType tensorTypes[] = {
    {0, 1, 4},     {1, 1, 2},     {2, 32, 18},   {3, 32, 20},   {6, 32, 22},   {7, 32, 24},
    {8, 32, 34},   {10, 256, 84}, {11, 256, 110}, {12, 256, 144}, {13, 256, 176}, {14, 256, 210},
};

constexpr int32_t f32 = 0;
constexpr int32_t f16 = 1;
constexpr int32_t quantisationFactor = 1000;

// The tensor type of the big weights for the file's weight type (its ftype).
std::optional<int32_t> weightTypeOf(int32_t fileType)
{
    struct Pair {
        int32_t fileType, tensorType;
    };
    // F32, F16, Q4_0, Q4_1, Q8_0, Q5_0, Q5_1, Q2_K…Q6_K
    static constexpr Pair pairs[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 8}, {8, 6}, {9, 7},
                                     {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}};
    // The quantisation version is dropped first: 2008 leaves 8, which the table turns into tensor
    // type 6. The two numberings differ for 7, 8 and 9, so a file type must not be used as a
    // tensor type directly.
    const int32_t weightType = fileType % quantisationFactor;
    for (const Pair &p : pairs)
        if (p.fileType == weightType)
            return p.tensorType;
    return std::nullopt;
}

} // namespace

std::optional<TensorType> tensorType(int32_t id)
{
    const auto found = std::find_if(std::begin(tensorTypes), std::end(tensorTypes), [id](const TensorType &t) { return t.id == id; });
    return found == std::end(tensorTypes) ? std::nullopt : std::optional<TensorType>(*found);
}

// The type must be in the table, as the lookup is dereferenced unchecked. Dividing first is exact
// only for whole blocks, which tensorsOf ensures: 384 × 384 elements of type 6 are 4608 blocks of
// 22 bytes, 101376 in all.
int64_t Tensor::bytes() const
{
    const TensorType t = *tensorType(type);
    return elements() / t.blockElements * t.blockBytes;
}

std::optional<QList<Tensor>> tensorsOf(const WhisperModelHeader &h)
{
    const std::optional<int32_t> weight = weightTypeOf(h.fileType);
    if (!weight)
        return std::nullopt;
    // A convolution kernel's row has 3 elements, which no block of 32 or 256 divides, so every
    // file type but F32 keeps the kernels in F16.
    const int32_t conv = *weight == f32 ? f32 : f16;
    QList<Tensor> tensors;
    bool whole = true;
    auto add = [&](QByteArray name, std::array<int64_t, 4> extents, int32_t type) {
        // Blocks run along the first extent, so only that one is tested. A state of 384 fits
        // blocks of 32 but not of 256; the list is still built, then dropped at the end.
        if (extents[0] % tensorType(type)->blockElements != 0)
            whole = false;
        tensors.append({std::move(name), extents, type});
    };
    auto layer = [](const char *form, int index) { return QByteArray(form).replace("%d", QByteArray::number(index)); };
    // One attention block: query, key, value and out, with their biases but the key's.
    auto attention = [&](const QByteArray &prefix, int64_t state) {
        // The prefix comes without a final dot, because the norm's name continues it with an
        // underscore: "encoder.blocks.0.attn_ln.weight". The prefix of mlp does end in a dot.
        add(prefix + "_ln.weight", {state, 1, 1, 1}, f32);
        add(prefix + "_ln.bias", {state, 1, 1, 1}, f32);
        add(prefix + ".query.weight", {state, state, 1, 1}, *weight);
        add(prefix + ".query.bias", {state, 1, 1, 1}, f32);
        add(prefix + ".key.weight", {state, state, 1, 1}, *weight);
        add(prefix + ".value.weight", {state, state, 1, 1}, *weight);
        add(prefix + ".value.bias", {state, 1, 1, 1}, f32);
        add(prefix + ".out.weight", {state, state, 1, 1}, *weight);
        add(prefix + ".out.bias", {state, 1, 1, 1}, f32);
    };
    auto mlp = [&](const QByteArray &prefix, int64_t state) {
        add(prefix + "mlp_ln.weight", {state, 1, 1, 1}, f32);
        add(prefix + "mlp_ln.bias", {state, 1, 1, 1}, f32);
        // The first extent is the input width: this matrix widens the state fourfold and mlp.2
        // narrows it back.
        add(prefix + "mlp.0.weight", {state, 4 * state, 1, 1}, *weight);
        add(prefix + "mlp.0.bias", {4 * state, 1, 1, 1}, f32);
        add(prefix + "mlp.2.weight", {4 * state, state, 1, 1}, *weight);
        add(prefix + "mlp.2.bias", {state, 1, 1, 1}, f32);
    };

    const int64_t audio = h.audioState;
    add("encoder.positional_embedding", {audio, h.audioContext, 1, 1}, f32);
    add("encoder.conv1.weight", {3, h.melBands, audio, 1}, conv);
    // The bias has two dimensions, 1 × state. readTensor compares extents exactly, so a flat one
    // of the same byte size is refused.
    add("encoder.conv1.bias", {1, audio, 1, 1}, f32);
    add("encoder.conv2.weight", {3, audio, audio, 1}, conv);
    add("encoder.conv2.bias", {1, audio, 1, 1}, f32);
    for (int i = 0; i < h.audioLayers; ++i) {
        const QByteArray block = layer("encoder.blocks.%d.", i);
        attention(block + "attn", audio);
        mlp(block, audio);
    }
    add("encoder.ln_post.weight", {audio, 1, 1, 1}, f32);
    add("encoder.ln_post.bias", {audio, 1, 1, 1}, f32);

    const int64_t text = h.textState;
    add("decoder.positional_embedding", {text, h.textContext, 1, 1}, f32);
    add("decoder.token_embedding.weight", {text, h.vocabularySize, 1, 1}, *weight);
    for (int i = 0; i < h.textLayers; ++i) {
        const QByteArray block = layer("decoder.blocks.%d.", i);
        attention(block + "attn", text);
        // Cross-attention reads the encoder's output yet is sized by the text state alone, which
        // holds because plausible() demands equal widths.
        attention(block + "cross_attn", text);
        mlp(block, text);
    }
    add("decoder.ln.weight", {text, 1, 1, 1}, f32);
    add("decoder.ln.bias", {text, 1, 1, 1}, f32);
    if (!whole)
        return std::nullopt;
    return tensors;
}

} // namespace pelko::WhisperTensorLayout
