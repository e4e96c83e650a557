#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace pelko {

class KeychainStore;

// Writes secrets to the keychain on a thread of its own: a Secret Service call is a D-Bus round
// trip, and a locked keyring prompts, neither of which may hold up the window. A value given
// for a name replaces one still waiting for that name, so typing a key makes one write after
// the pause; flush() hands the waiting values over at once. Each name's state is observable:
// waiting (given, not yet confirmed), written, or refused with the store's message. The
// destructor writes what is waiting and waits for it, so nothing is lost at quit. Lives on the
// main thread; the store is touched only by the worker while the writer exists.
class SecretWriter : public QObject {
    Q_OBJECT
public:
    explicit SecretWriter(KeychainStore &store, std::chrono::milliseconds pause = std::chrono::milliseconds(400),
                          QObject *parent = nullptr);
    ~SecretWriter() override;

    // An absent or empty value deletes the item.
    void write(const QString &name, const std::optional<QString> &value);
    // Starts every waiting write now, without blocking.
    void flush();
    // Flushes and blocks until the worker has finished every write handed to it.
    void waitUntilWritten();

    enum class State { Idle, Waiting, Written, Refused };
    State state(const QString &name) const;
    // The store's message for a refused write; empty otherwise.
    QString failure(const QString &name) const;

signals:
    void stateChanged(const QString &name);

private:
    struct Job {
        std::optional<QString> value;
        quint64 generation = 0;
    };
    void run();
    void finished(const QString &name, quint64 generation, const QString &error);

    KeychainStore &m_store;
    QTimer m_pause;
    std::map<QString, Job> m_waiting;          // main thread: not yet handed over
    QHash<QString, quint64> m_generation;      // main thread: the latest value of each name
    QHash<QString, State> m_states;            // main thread
    QHash<QString, QString> m_failures;        // main thread

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<QString, Job> m_queue; // guarded: handed to the worker
    int m_busy = 0;                 // guarded: jobs taken but not finished
    bool m_stopping = false;        // guarded
    std::thread m_worker;
};

} // namespace pelko
