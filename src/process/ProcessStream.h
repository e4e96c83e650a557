#pragma once

#include <QHashFunctions>

namespace pelko {

// Which output stream of a child process a line came from.
enum class ProcessStream { StandardOutput, StandardError };

inline size_t qHash(ProcessStream stream, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(stream), seed);
}

} // namespace pelko
