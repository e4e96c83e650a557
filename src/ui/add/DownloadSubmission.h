#pragma once

#include "DownloadWorkflow.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

class PipelineCoordinator;

// Turns the links of a text into download jobs: one job per distinct link, with the download
// step and the recognition and translation steps that the step rail has switched on, and one
// "download_started" event per job. Main thread only; keeps no state.
namespace DownloadSubmission {

// The distinct links of the text (http or https with a host), in the order they first appear.
QStringList linksToSubmit(const QString &text);

// The page shown when the browser handed on its one video: its address and title.
struct FoundOnPage {
    std::optional<QString> address;
    std::optional<QString> title;
};

// True when the text held at least one link. `referer` is the page the links were picked on
// (absent for links the user pasted or typed); a link found on `page` becomes the page's film.
bool submitDownloads(const QString &text, const std::optional<QString> &referer,
                     const DownloadWorkflow::Context &context, PipelineCoordinator &pipeline,
                     const FoundOnPage &page = {});

} // namespace DownloadSubmission
} // namespace pelko
