/*
 * Turns raw byte chunks into lines. receive() appends a chunk to its stream's buffer, cuts off the
 * finished lines and leaves the unfinished rest for the next chunk; flush() hands out that rest.
 * One mutex guards the buffers, the collected bytes and the error tail, and it is released before
 * the handler runs, so a handler may call outputText() or errorTail() without deadlock.
 */
#include "process/OutputCollector.h"

#include <QStringDecoder>

namespace pelko {
namespace {

QString decode(const QByteArray &bytes)
{
    // QString::fromUtf8 replaces invalid sequences with U+FFFD.
    return QString::fromUtf8(bytes);
}

void keepTail(QStringList &lines)
{
    while (lines.size() > OutputCollector::errorTailLines)
        lines.removeFirst();
}

} // namespace

OutputCollector::OutputCollector(bool collectStandardOutput, LineHandler onLine)
    : m_collectStandardOutput(collectStandardOutput), m_onLine(std::move(onLine))
{
}

void OutputCollector::receive(const QByteArray &bytes, ProcessStream stream)
{
    QStringList lines;
    {
        std::lock_guard lock(m_mutex);
        const bool isOutput = stream == ProcessStream::StandardOutput;
        if (isOutput && m_collectStandardOutput)
            m_collected.append(bytes);
        QByteArray &buffer = isOutput ? m_outBuffer : m_errBuffer;
        // Cut as bytes and decoded per line: no multi-byte UTF-8 character contains either
        // line-end byte, and one split between two chunks is whole again here.
        buffer.append(bytes);
        qsizetype start = 0;
        for (qsizetype i = 0; i < buffer.size(); ++i) {
            const char c = buffer.at(i);
            if (c != '\n' && c != '\r')
                continue;
            // In "a\r\nb" the "\r" at 1 yields "a" and moves start to 2; the "\n" at 2 equals
            // start, so it yields nothing, and "b" stays buffered.
            if (i > start)
                lines.append(decode(buffer.mid(start, i - start)));
            start = i + 1;
        }
        buffer.remove(0, start);
        if (!isOutput) {
            m_errorLines.append(lines);
            keepTail(m_errorLines);
        }
    }
    if (m_onLine) {
        for (const QString &line : lines)
            m_onLine(stream, line);
    }
}

void OutputCollector::flush()
{
    QList<std::pair<ProcessStream, QString>> last;
    {
        std::lock_guard lock(m_mutex);
        if (!m_outBuffer.isEmpty())
            last.append({ProcessStream::StandardOutput, decode(m_outBuffer)});
        if (!m_errBuffer.isEmpty()) {
            const QString line = decode(m_errBuffer);
            last.append({ProcessStream::StandardError, line});
            // An unterminated last error line joins the tail only here, so errorTail() is complete
            // only after flush().
            m_errorLines.append(line);
            keepTail(m_errorLines);
        }
        m_outBuffer.clear();
        m_errBuffer.clear();
    }
    if (m_onLine) {
        for (const auto &[stream, line] : last)
            m_onLine(stream, line);
    }
}

QString OutputCollector::outputText() const
{
    std::lock_guard lock(m_mutex);
    return decode(m_collected);
}

QString OutputCollector::errorTail() const
{
    std::lock_guard lock(m_mutex);
    return m_errorLines.join(QLatin1Char('\n'));
}

} // namespace pelko
