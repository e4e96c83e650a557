#pragma once

#include "export/ExportRequest.h"
#include "online/DownloadChoices.h"
#include "pipeline/JobStage.h"
#include "translation/LLMProviderID.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace pelko {

// A link to fetch, as the user gave it and with the choices made for it.
struct DownloadRequest {
    QString url;
    DownloadQuality quality = DownloadQuality::Compatible1080;
    bool platformSubtitles = false;
    QString subtitleLanguage;
    bool playsOnline = false;
    std::optional<QString> referer;
    // The page the browser found the medium on: a bare medium (a file the downloader knows no
    // page for) becomes that page's film, with its title and address, as the page's link would.
    std::optional<QString> pageURL;
    std::optional<QString> pageTitle;

    bool operator==(const DownloadRequest &) const = default;
};

struct TranslateOptions {
    std::optional<bool> fullContext; // absent: the setting's default
    std::optional<QString> model;    // absent: the provider's configured model
    std::optional<QString> variant;  // becomes part of the target track's id
    bool fresh = false;              // a new translation rather than an earlier result

    bool operator==(const TranslateOptions &) const = default;
};

namespace steps {
struct Download {
    DownloadRequest request;
    bool operator==(const Download &) const = default;
};
struct Transcribe {
    QString spokenLanguage;
    std::optional<QString> model;
    std::optional<bool> smartLineBreaks;
    bool operator==(const Transcribe &) const = default;
};
struct Translate {
    QString language;
    LLMProviderID provider = LLMProviderID::OpenAI;
    TranslateOptions options;
    bool operator==(const Translate &) const = default;
    // The subtitle track id of the target: code, or code "#" variant.
    QString targetTrackID() const;
};
struct Render {
    ExportRequest request;
    bool operator==(const Render &) const = default;
};
struct DownloadVideo {
    DownloadRequest request;
    bool operator==(const DownloadVideo &) const = default;
};
} // namespace steps

// One piece of a job's work, compared over its case and whole payload.
using PipelineStep = std::variant<steps::Download, steps::Transcribe, steps::Translate, steps::Render, steps::DownloadVideo>;

// The stage list of one step, every stage pending, titles localised.
QList<JobStage> stagesOf(const PipelineStep &step);

// "download", "transcribe", "translate", "render", "download_video".
QString stepName(const PipelineStep &step);

template <typename T>
const T *stepAs(const PipelineStep &step)
{
    return std::get_if<T>(&step);
}

} // namespace pelko
