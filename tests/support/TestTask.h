#pragma once

#include "async/BlockingWait.h"

namespace pelko::test {

// Runs a coroutine to its end on a nested event loop and returns its value or rethrows.
template <typename T>
T await(QCoro::Task<T> &&task)
{
    return blockingWait(std::move(task));
}

} // namespace pelko::test
