#pragma once

#include "browser/BrowserDetection.h"
#include "common/RawValue.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace pelko {

// What the browser toolbar offers and shows, from the browser model's state.
namespace BrowserToolbarRules {

enum class Offer { One, Started, Several, Nothing, Searching, NoVideo, Protected, Failed, InLibrary };

// What the program already has of a found video: a download job on its way (queued, running
// or waiting), one that failed, or a film in the library from that address.
enum class DownloadMark { None, Started, Failed, InLibrary };

struct PageState {
    bool isShowingStart = true;
    bool hasFailed = false;
    bool isLoading = false;
    std::optional<QUrl> url;
    BrowserDetection detection;
};

// `mark` says what the program already has of a video. A page still loading offers what has
// been found so far and, until then, says that it is looking.
Offer offer(const PageState &state, const std::function<DownloadMark(const FoundVideo &)> &mark);
// The status notice beside the offer button; empty for none.
QString notice(Offer offer);
// The notice of a download the browser refused, naming the file; empty for none.
QString refusedDownloadNotice(const QString &fileName);
// The symbol before the notice: a warning for protected media and a failed download, a
// check mark once the download started; empty for none.
QString noticeSymbol(Offer offer);
// The offer button's title for a number of videos.
QString offerTitle(Offer offer, int videoCount);
// The address as the field shows it while not editing: without "https://", "http://",
// "www." and a lone trailing "/".
QString displayText(const std::optional<QUrl> &url);

// What the download dialog is handed for the chosen videos on a page: the addresses, and as
// referer the first video's own, else the page. Nothing without a page or a video.
struct DownloadHandOff {
    QStringList urls;
    QString referer;
    // One video goes with the page shown, whose film it becomes; several keep their own names.
    std::optional<QString> pageURL;
    std::optional<QString> pageTitle;
};
std::optional<DownloadHandOff> handOff(const std::optional<QUrl> &page, const QList<FoundVideo> &videos,
                                       const QString &pageTitle = {});

} // namespace BrowserToolbarRules

template <> struct RawValues<BrowserToolbarRules::Offer> {
    static constexpr std::array<std::string_view, 9> texts{"one",     "started",   "several", "nothing",  "searching",
                                                           "noVideo", "protected", "failed",  "inLibrary"};
};

} // namespace pelko
