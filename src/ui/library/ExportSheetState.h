#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace pelko {

// What the export sheet exports: some clips or the whole film, as video or as subtitle files.
namespace ExportChoice {
Q_NAMESPACE
enum class Content { clips, film };
Q_ENUM_NS(Content)
enum class Kind { video, subtitles };
Q_ENUM_NS(Kind)
} // namespace ExportChoice

// The export sheet's inputs as plain values, and everything it shows derived from them.
struct ExportSheetInput {
    ExportChoice::Content content = ExportChoice::Content::film;
    ExportChoice::Kind kind = ExportChoice::Kind::video;
    int clipCount = 0;           // all the film's clips
    int chosenCount = 0;         // ticked clips that belong to the film
    double chosenLength = 0;     // their lengths summed, seconds
    double filmLength = 0;
    bool hasSubtitles = false;   // a primary transcript track
    bool isAudioOnly = false;
};

struct ExportSheetState {
    // Segment titles, in the order of their options.
    QStringList contentTitles;   // clips, film
    QStringList kindTitles;      // video, subtitles
    bool clipsDisabled = false;
    bool subtitlesDisabled = false;
    // Option rows.
    bool showsFormat = false;
    bool showsClipHint = false;
    bool showsDelivery = false;
    bool showsQuality = false;
    bool showsWatermark = false;
    bool showsTimeline = false;
    // Footer.
    QString summary;
    QString exportTitle;
    bool canExport = false;

    static ExportSheetState derive(const ExportSheetInput &input);

    // The choice a sheet opens with: clips fall back to the film when there are none, subtitle
    // files to video when there are no subtitles.
    static std::pair<ExportChoice::Content, ExportChoice::Kind> opening(ExportChoice::Content content,
                                                                       ExportChoice::Kind kind, int clipCount,
                                                                       bool hasSubtitles);
};

} // namespace pelko
