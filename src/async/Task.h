#pragma once

// The coroutine vocabulary of the program: QCoro's eager Task, awaited with co_await.
// A Task that nobody awaits runs on to its end; such fire-and-forget tasks catch everything
// themselves, or their error is lost.
#include <QCoroTask>

namespace pelko {
template <typename T = void>
using Task = QCoro::Task<T>;
}
