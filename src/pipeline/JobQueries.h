#pragma once

#include "pipeline/PipelineJob.h"
#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>

namespace pelko {

// What the interface asks of a job list (the coordinator's jobs()), as plain functions.
using JobPointer = std::shared_ptr<PipelineJob>;
using JobList = QList<JobPointer>;

JobPointer findJob(const JobList &jobs, const QUuid &id);
// Newest first: by finishing time, else creation time.
bool jobOrder(const PipelineJob &a, const PipelineJob &b);

// The film's running or waiting job other than an export.
JobPointer activeJob(const JobList &jobs, const QUuid &mediaID);
// The film's running video download.
JobPointer videoDownloadJob(const JobList &jobs, const QUuid &mediaID);
// The film's job other than an export that has not completed.
JobPointer unfinishedJob(const JobList &jobs, const QUuid &mediaID);
// Jobs without a film yet (downloads being parsed) that have not completed.
QList<JobPointer> unattachedJobs(const JobList &jobs);
// Exports: the active ones oldest first, then the finished ones newest first.
QList<JobPointer> renderQueue(const JobList &jobs);
// A waiting export's place in the queue, counting the one rendering; none when not waiting.
std::optional<int> renderQueueProgress(const JobList &jobs, const PipelineJob &job);
// The film's recognition and translation work still to come, one entry a step.
QList<SubtitleWork> subtitleWork(const JobList &jobs, const QUuid &mediaID);

} // namespace pelko
