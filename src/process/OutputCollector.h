#pragma once

#include "process/ProcessStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace pelko {

using LineHandler = std::function<void(ProcessStream, const QString &)>;

// Cuts a child's two output streams into lines as bytes arrive. A line ends at a carriage
// return or a line feed (so "\r\n" is one end and progress lines rewritten with "\r" come one
// by one); blank lines are dropped; invalid UTF-8 becomes U+FFFD. Keeps the whole standard
// output only when asked, and always the last 20 lines of standard error.
// Thread-safe: the two streams may be fed from two threads; `onLine` is called outside the
// lock, in order within one stream.
class OutputCollector {
public:
    static constexpr int errorTailLines = 20;

    OutputCollector(bool collectStandardOutput, LineHandler onLine);

    void receive(const QByteArray &bytes, ProcessStream stream);
    // Delivers what is left of each stream as a last line. Called once, at the end.
    void flush();

    QString outputText() const;
    QString errorTail() const;

private:
    const bool m_collectStandardOutput;
    const LineHandler m_onLine;
    mutable std::mutex m_mutex;
    QByteArray m_outBuffer;
    QByteArray m_errBuffer;
    QByteArray m_collected;
    QStringList m_errorLines;
};

} // namespace pelko
