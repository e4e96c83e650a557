/*
 * Carries each value from the main thread to the worker and its outcome back. write() parks the
 * value in m_waiting, flush() moves it under m_lock into m_queue, and run() takes the whole queue
 * as a batch and calls the store with the lock released. The outcome is posted to finished() on
 * the main thread, so the state and failure tables need no lock. Generation numbers tell an
 * outcome of the latest value from one that has been overtaken.
 */
#include "platform/SecretWriter.h"

#include "platform/KeychainStore.h"

#include <QLoggingCategory>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(secretLog, "pelko.platform.secrets")
}

SecretWriter::SecretWriter(KeychainStore &store, std::chrono::milliseconds pause, QObject *parent)
    : QObject(parent), m_store(store)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pause);
    connect(&m_pause, &QTimer::timeout, this, &SecretWriter::flush);
    m_worker = std::thread([this] { run(); });
}

SecretWriter::~SecretWriter()
{
    waitUntilWritten();
    {
        // Set under the lock so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep.
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void SecretWriter::write(const QString &name, const std::optional<QString> &value)
{
    // If values 1 and 2 are given in quick succession and the outcome of 1 arrives late, its
    // generation no longer matches and finished() drops it.
    const quint64 generation = ++m_generation[name];
    m_waiting[name] = Job{value, generation};
    m_failures.remove(name);
    if (m_states.value(name) != State::Waiting) {
        m_states.insert(name, State::Waiting);
        emit stateChanged(name);
    }
    // Restarts the pause: at 400 ms, writes at 0 and 300 ms lead to one flush at about 700 ms.
    m_pause.start();
}

void SecretWriter::flush()
{
    m_pause.stop();
    if (m_waiting.empty())
        return;
    {
        std::lock_guard guard(m_lock);
        // A job of the same name that the worker has not taken yet is replaced here.
        for (auto &[name, job] : m_waiting)
            m_queue[name] = std::move(job);
    }
    m_waiting.clear();
    m_wake.notify_one();
}

void SecretWriter::waitUntilWritten()
{
    flush();
    std::unique_lock guard(m_lock);
    // An empty queue is not enough, since the worker empties it before it starts storing; m_busy
    // covers that batch. The outcomes are queued events, so states may still read Waiting when
    // this returns.
    m_idle.wait(guard, [this] { return m_queue.empty() && m_busy == 0; });
}

SecretWriter::State SecretWriter::state(const QString &name) const
{
    return m_states.value(name, State::Idle);
}

QString SecretWriter::failure(const QString &name) const
{
    return m_failures.value(name);
}

void SecretWriter::run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty() && m_stopping)
            return;
        std::map<QString, Job> batch;
        batch.swap(m_queue);
        m_busy = int(batch.size());
        // The store may block on a prompt, and flush() on the main thread needs this lock
        // meanwhile.
        guard.unlock();
        for (const auto &entry : batch) {
            const QString name = entry.first;
            const Job &job = entry.second;
            QString error;
            try {
                m_store.set(job.value, name);
            } catch (const KeychainError &refused) {
                error = refused.userMessage();
                qCWarning(secretLog) << "keychain write of" << name << "refused:" << refused.detail();
            }
            // Dropped with the writer when it is gone by the time the main thread gets to it.
            QMetaObject::invokeMethod(this, [this, name, generation = job.generation, error] {
                finished(name, generation, error);
            }, Qt::QueuedConnection);
        }
        guard.lock();
        m_busy = 0;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void SecretWriter::finished(const QString &name, quint64 generation, const QString &error)
{
    // A newer value is on its way: this outcome is no longer the name's state.
    if (m_generation.value(name) != generation)
        return;
    if (error.isEmpty()) {
        m_failures.remove(name);
        m_states.insert(name, State::Written);
    } else {
        m_failures.insert(name, error);
        m_states.insert(name, State::Refused);
    }
    emit stateChanged(name);
}

} // namespace pelko
