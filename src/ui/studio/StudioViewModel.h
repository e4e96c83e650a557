#pragma once

#include "PlayerStudioPlayback.h"
#include "model/MediaItem.h"
#include "player/SubtitleLayout.h"
#include "platform/UsageEvents.h"
#include "studio/StudioModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace pelko {

class AppSettings;
class ClipFinderBarModel;
class LibraryService;
class PipelineCoordinator;
class PlayerModel;
class StudioOnlineNotice;
class TimelinePanelModel;

// The studio of one player window, as its views see it: the film's studio model with the
// timeline panel and the clip finder over it, the viewer's picture and subtitle, and the
// transport bar. Made with the window's player and gone with it. Main thread only.
class StudioViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
    Q_MOC_INCLUDE("ClipFinderBarModel.h")
    Q_MOC_INCLUDE("studio/TimelinePanelModel.h")
    Q_MOC_INCLUDE("player/PlayerModel.h")
    Q_MOC_INCLUDE("StudioOnlineNotice.h")
    Q_PROPERTY(pelko::StudioModel *model READ modelObject CONSTANT)
    Q_PROPERTY(pelko::PlayerModel *player READ player CONSTANT)
    Q_PROPERTY(pelko::TimelinePanelModel *timeline READ timeline CONSTANT)
    // Null without the settings.
    Q_PROPERTY(pelko::ClipFinderBarModel *finder READ finder CONSTANT)
    Q_PROPERTY(bool isAudioOnly READ isAudioOnly NOTIFY filmChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY filmChanged)
    Q_PROPERTY(pelko::StudioOnlineNotice *onlineNotice READ onlineNotice CONSTANT)
    Q_PROPERTY(int clipCount READ clipCount NOTIFY clipsChanged)
    // Ctrl+B: a marked range of half a second or more, or a selected suggestion.
    Q_PROPERTY(bool canMakeClip READ canMakeClip NOTIFY marksChanged)
    Q_PROPERTY(QString makeClipTitle READ makeClipTitle CONSTANT)
    Q_PROPERTY(bool showsStyle READ showsStyle NOTIFY inspectorTabChanged)
    // The transport bar.
    Q_PROPERTY(QString timecode READ timecode NOTIFY timeChanged)
    Q_PROPERTY(bool hasInPoint READ hasInPoint NOTIFY marksChanged)
    Q_PROPERTY(bool hasOutPoint READ hasOutPoint NOTIFY marksChanged)
    Q_PROPERTY(QString inPointText READ inPointText NOTIFY marksChanged)
    Q_PROPERTY(QString outPointText READ outPointText NOTIFY marksChanged)
    Q_PROPERTY(QString inBadge READ inBadge CONSTANT)
    Q_PROPERTY(QString outBadge READ outBadge CONSTANT)
    Q_PROPERTY(QString backSymbol READ backSymbol NOTIFY filmChanged)
    Q_PROPERTY(QString backTooltip READ backTooltip NOTIFY filmChanged)
    Q_PROPERTY(QString forwardSymbol READ forwardSymbol NOTIFY filmChanged)
    Q_PROPERTY(QString forwardTooltip READ forwardTooltip NOTIFY filmChanged)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY playingChanged)
    Q_PROPERTY(QString playTooltip READ playTooltip CONSTANT)
    // The film window's smallest size while it shows the studio.
    Q_PROPERTY(int minimumWindowWidth READ minimumWindowWidth CONSTANT)
    Q_PROPERTY(int minimumWindowHeight READ minimumWindowHeight CONSTANT)
    // The viewer: the picture fitted into the area the view reports, and its subtitle.
    Q_PROPERTY(double pictureWidth READ pictureWidth NOTIFY pictureChanged)
    Q_PROPERTY(double pictureHeight READ pictureHeight NOTIFY pictureChanged)
    Q_PROPERTY(QString cueFirst READ cueFirst NOTIFY cueChanged)
    // The first line as styled text that shows the line verbatim.
    Q_PROPERTY(QString cueFirstRich READ cueFirstRich NOTIFY cueChanged)
    Q_PROPERTY(QString cueSecond READ cueSecond NOTIFY cueChanged)
    Q_PROPERTY(double cueFirstSize READ cueFirstSize NOTIFY cueChanged)
    Q_PROPERTY(double cueSecondSize READ cueSecondSize NOTIFY cueChanged)
    Q_PROPERTY(int cueFirstWeight READ cueFirstWeight NOTIFY cueChanged)
    Q_PROPERTY(int cueSecondWeight READ cueSecondWeight NOTIFY cueChanged)
    Q_PROPERTY(QString cueFirstColor READ cueFirstColor NOTIFY cueChanged)
    Q_PROPERTY(QString cueSecondColor READ cueSecondColor NOTIFY cueChanged)
    Q_PROPERTY(QString cueFirstFamily READ cueFirstFamily NOTIFY cueChanged)
    Q_PROPERTY(QString cueSecondFamily READ cueSecondFamily NOTIFY cueChanged)
    Q_PROPERTY(double cueSpacing READ cueSpacing NOTIFY cueChanged)
    Q_PROPERTY(double cueBottom READ cueBottom NOTIFY cueChanged)
    Q_PROPERTY(double cueMaxWidth READ cueMaxWidth NOTIFY cueChanged)
    Q_PROPERTY(bool cueBox READ cueBox NOTIFY cueChanged)

public:
    struct Services {
        LibraryService *library = nullptr;
        AppSettings *settings = nullptr;
        UsageEvents *usage = nullptr; // none: nothing is recorded
        PipelineCoordinator *pipeline = nullptr; // none: no video download is offered
        StudioServices llm;
        std::function<void()> openProviderSettings;
    };
    StudioViewModel(MediaItem::Ptr item, PlayerModel &player, Services services, QObject *parent = nullptr);
    ~StudioViewModel() override;

    StudioModel &model() { return *m_model; }
    StudioModel *modelObject() const { return m_model.get(); }
    PlayerModel *player() const { return &m_player; }
    TimelinePanelModel *timeline() const { return m_timeline; }
    ClipFinderBarModel *finder() const { return m_finder; }
    StudioOnlineNotice *onlineNotice() const { return m_onlineNotice; }
    bool isAudioOnly() const { return m_item->isAudioOnly(); }
    bool isOnline() const { return m_item->isOnline(); }
    int clipCount() const { return int(m_item->clips().size()); }
    bool canMakeClip() const { return m_model->canMakeClip(); }
    static QString makeClipTitle();
    bool showsStyle() const { return m_model->inspectorTab() == StudioModel::InspectorTab::Style; }

    QString timecode() const;
    bool hasInPoint() const { return m_model->inPoint().has_value(); }
    bool hasOutPoint() const { return m_model->outPoint().has_value(); }
    QString inPointText() const;
    QString outPointText() const;
    static QString inBadge();
    static QString outBadge();
    QString backSymbol() const;
    QString backTooltip() const;
    QString forwardSymbol() const;
    QString forwardTooltip() const;
    QString playSymbol() const;
    static QString playTooltip();
    static int minimumWindowWidth();
    static int minimumWindowHeight();
    // Whether the transport's badges have room for their timecodes (see StudioViewerGeometry).
    Q_INVOKABLE static bool badgesShowTimecodes(double barWidth, double centreWidth, double groupWidth);

    double pictureWidth() const { return m_picture.width(); }
    double pictureHeight() const { return m_picture.height(); }
    QString cueFirst() const { return m_block.first ? m_block.first->text : QString(); }
    QString cueFirstRich() const { return cueFirst().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); }
    QString cueSecond() const { return m_block.second ? m_block.second->text : QString(); }
    double cueFirstSize() const { return m_block.first ? m_block.first->pointSize : 10; }
    double cueSecondSize() const { return m_block.second ? m_block.second->pointSize : 10; }
    int cueFirstWeight() const { return m_block.first ? int(m_block.first->weight) : 400; }
    int cueSecondWeight() const { return m_block.second ? int(m_block.second->weight) : 400; }
    QString cueFirstColor() const { return m_block.first ? m_block.first->color.name(QColor::HexArgb) : QString(); }
    QString cueSecondColor() const { return m_block.second ? m_block.second->color.name(QColor::HexArgb) : QString(); }
    QString cueFirstFamily() const { return m_block.first ? m_block.first->fontFamily : QString(); }
    QString cueSecondFamily() const { return m_block.second ? m_block.second->fontFamily : QString(); }
    double cueSpacing() const { return m_block.spacing; }
    double cueBottom() const { return m_block.bottomDistance; }
    double cueMaxWidth() const { return m_block.maxWidth; }
    bool cueBox() const { return m_block.boxBackground; }

    // Each time the studio shows: the film's frame rate and picture size, then its waveform.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void makeClipOrAcceptSuggestion();
    Q_INVOKABLE void markIn();
    Q_INVOKABLE void markOut();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void seekToIn();
    Q_INVOKABLE void seekToOut();
    Q_INVOKABLE void stepBack();
    Q_INVOKABLE void stepForward();
    Q_INVOKABLE void togglePlayPause();
    // The space the viewer offers the picture, in points.
    Q_INVOKABLE void setPictureArea(double width, double height);
    // The subtitle's bottom margin in pixels of a 1080-high picture, while the view drags it;
    // otherwise the library style's.
    Q_INVOKABLE void setSubtitleMargin(int margin);

signals:
    void filmChanged();
    void clipsChanged();
    void marksChanged();
    void inspectorTabChanged();
    void timeChanged();
    void playingChanged();
    void pictureChanged();
    void cueChanged();

private:
    void relayoutCue();
    void updatePicture();
    SubtitleStyle style() const;

    MediaItem::Ptr m_item;
    PlayerModel &m_player;
    Services m_services;
    UsageEvents m_noUsage;
    PlayerStudioPlayback m_playback;
    std::unique_ptr<StudioModel> m_model;
    TimelinePanelModel *m_timeline = nullptr;
    ClipFinderBarModel *m_finder = nullptr;
    StudioOnlineNotice *m_onlineNotice = nullptr;
    QSizeF m_area;
    QSizeF m_picture;
    SubtitleLayout::Block m_block;
    std::optional<qint64> m_margin;
};

} // namespace pelko
