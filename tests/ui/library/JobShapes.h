#pragma once

#include "pipeline/PipelineJob.h"

#include <gtest/gtest.h>

#include <memory>

namespace pelko::test {

inline DownloadRequest downloadOf(const QString &url)
{
    DownloadRequest request;
    request.url = url;
    return request;
}

// Download (parse, video, audio, process), recognition, translation into zh-Hans.
inline QList<PipelineStep> roadSteps(const QString &url = QStringLiteral("https://www.youtube.com/watch?v=abcdefgh"))
{
    return {steps::Download{downloadOf(url)}, steps::Transcribe{QStringLiteral("en"), {}, {}},
            steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}}};
}

inline char stateLetter(JobStage::State state)
{
    switch (state) {
    case JobStage::State::Pending: return 'p';
    case JobStage::State::Active: return 'a';
    case JobStage::State::Done: return 'd';
    case JobStage::State::Skipped: return 's';
    case JobStage::State::Failed: return 'f';
    }
    return '?';
}

inline std::string stateLetters(const PipelineJob &job)
{
    std::string letters;
    for (const JobStage &stage : job.stages())
        letters += stateLetter(stage.state);
    return letters;
}

// Brings the job's stages into `letters`, one per stage: p pending, a active, d done,
// s skipped, f failed. Only shapes the pipeline itself makes: done stages before the working
// one, whole steps done.
inline void shapeStages(PipelineJob &job, const std::string &letters)
{
    ASSERT_EQ(letters.size(), size_t(job.stages().size())) << letters;
    for (size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == 's')
            job.skipStage(job.stages()[qsizetype(i)].id);
    }
    for (size_t i = 0; i < letters.size(); ++i) {
        if (letters[i] == 'a' || letters[i] == 'f') {
            job.beginStage(job.stages()[qsizetype(i)].id);
            if (letters[i] == 'f')
                job.failActiveStages();
        }
    }
    int first = 0;
    for (int step = 0; step < job.steps().size(); ++step) {
        const int count = int(stagesOf(job.steps()[step]).size());
        bool allDone = true;
        for (int i = first; i < first + count; ++i)
            allDone &= letters[size_t(i)] == 'd' || letters[size_t(i)] == 's';
        if (allDone)
            job.completeStages(step);
        first += count;
    }
    ASSERT_EQ(stateLetters(job), letters);
}

} // namespace pelko::test
