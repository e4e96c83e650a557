#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace pelko {

class PipelineJob;

// What one report is about: where it comes from and a few short lines describing the failure.
// A value; every builder gives a new id except generalContext().
struct FeedbackContext {
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString source READ sourceText)
    Q_PROPERTY(QStringList lines MEMBER lines)

public:
    enum class Source {
        DownloadFailed, TranscribeFailed, TranslateFailed, ExportFailed, ExportDone,
        ClipsFailed, ClipsEmpty, Alert, ComponentFailed, General,
    };

    QUuid id;
    Source source = Source::General;
    QStringList lines;

    bool operator==(const FeedbackContext &) const = default;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    QString sourceText() const { return rawValue(source); }

    static QString rawValue(Source source);
    static std::optional<Source> sourceFromRaw(const QString &raw);

    // A new context; its lines are redacted (see redactLine).
    static FeedbackContext make(Source source, const QStringList &lines);
    // The report of a job: a failed job's title, step and site, then the failure's first line;
    // any other job gives a general report without lines.
    static FeedbackContext fromJob(const PipelineJob &job);
    // A modal alert's report: its message (always, even empty), then at most the first four
    // non-empty lines of its informative text.
    static FeedbackContext fromAlert(const QString &message, const QString &informative);
    // The one general report of the run, the same id each time.
    static const FeedbackContext &generalContext();
};

// A line as a report may show and send it: keys, bearer tokens, "key=" values and the query
// of every link replaced, so that nothing secret leaves the machine.
QString redactFeedbackLine(const QString &line);

// The first line of a text that holds more than white space, trimmed; empty when none does.
// A line of spaces before the real first line would otherwise hide the failure's words.
QString firstLineTrimmed(const QString &text);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::FeedbackContext)
