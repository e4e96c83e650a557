#include "library/DiskQueue.h"

#include "async/CancelToken.h"

#include <pthread.h>

namespace pelko {

DiskQueue &DiskQueue::library()
{
    // Never destroyed: blocks queued at exit are run by LibraryService's own final barrier.
    static DiskQueue *queue = new DiskQueue(QStringLiteral("Pelko.LibraryDisk"));
    return *queue;
}

DiskQueue::DiskQueue(QString label) : m_label(std::move(label))
{
    m_thread = std::thread([this] { run(); });
    // Thread names are at most 15 bytes.
    pthread_setname_np(m_thread.native_handle(), m_label.right(15).toUtf8().constData());
}

DiskQueue::~DiskQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void DiskQueue::enqueue(std::function<void()> block)
{
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_wake.notify_one();
}

void DiskQueue::runAndWait(std::function<void()> block)
{
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr error;
    enqueue([&] {
        try {
            block();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    if (error)
        std::rethrow_exception(error);
}

void DiskQueue::run()
{
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_blocks.empty(); });
            if (m_blocks.empty())
                return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        // A block hands its outcome, a cancellation too, to its caller itself; the worker only
        // outlives it.
        try {
            block();
        } catch (const CancelledError &) {
        } catch (...) {
        }
    }
}

} // namespace pelko
