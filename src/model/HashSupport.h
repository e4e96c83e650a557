#pragma once

#include <QHashFunctions>

#include <optional>

namespace pelko {

// Hashing of the "may be absent" fields of the model's plain values: absent hashes apart
// from every present value.
template <class T>
size_t qHashOptional(const std::optional<T> &value, size_t seed = 0)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

} // namespace pelko
