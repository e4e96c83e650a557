#pragma once

#include <QString>
#include <QStringList>

namespace pelko {

class PipelineJob;

// What a plate's feedback link sends about its job: the report's source (its raw value, as
// "download_failed" or "general") and its lines, as FeedbackContext::fromJob builds them.
struct JobFeedback {
    QString source;
    QStringList lines;
    bool operator==(const JobFeedback &) const = default;

    // A failed job: its title, the step's name (a download's with its host without "www.")
    // joined by " · ", then the failure's first non-empty line, trimmed; empty lines are left
    // out; secrets masked. Any other job: "general" without lines.
    static JobFeedback of(const PipelineJob &job);
};

} // namespace pelko
