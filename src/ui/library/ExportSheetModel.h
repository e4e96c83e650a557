#pragma once

#include "ExportActions.h"
#include "ExportSheetState.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace pelko {

class FilePanels;

// The export sheet of one film: its choice, ticked clips and subtitle format, the settings its
// controls edit at once, and the export its button starts. Options travel to the view as the
// strings its segmented controls hold ("clips", "film", "video", …). Main thread only.
class ExportSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window for its film")
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY changed)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY changed)
    Q_PROPERTY(QString delivery READ delivery WRITE setDelivery NOTIFY changed)
    Q_PROPERTY(QString quality READ quality WRITE setQuality NOTIFY changed)
    Q_PROPERTY(bool watermark READ watermark WRITE setWatermark NOTIFY changed)
    Q_PROPERTY(bool exportsTimeline READ exportsTimeline WRITE setExportsTimeline NOTIFY changed)
    Q_PROPERTY(QStringList contentTitles READ contentTitles NOTIFY changed)
    Q_PROPERTY(QStringList kindTitles READ kindTitles NOTIFY changed)
    Q_PROPERTY(QStringList disabledContents READ disabledContents NOTIFY changed)
    Q_PROPERTY(QStringList disabledKinds READ disabledKinds NOTIFY changed)
    Q_PROPERTY(bool showsFormat READ showsFormat NOTIFY changed)
    Q_PROPERTY(bool showsClipHint READ showsClipHint NOTIFY changed)
    Q_PROPERTY(bool showsDelivery READ showsDelivery NOTIFY changed)
    Q_PROPERTY(bool showsQuality READ showsQuality NOTIFY changed)
    Q_PROPERTY(bool showsWatermark READ showsWatermark NOTIFY changed)
    Q_PROPERTY(bool showsTimeline READ showsTimeline NOTIFY changed)
    Q_PROPERTY(QString filmTitle READ filmTitle CONSTANT)
    Q_PROPERTY(QString filmLength READ filmLength CONSTANT)
    // One map per clip of the film, in its order: id, title, length (text), chosen.
    Q_PROPERTY(QVariantList clipRows READ clipRows NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString exportTitle READ exportTitle NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)

public:
    ExportSheetModel(ExportActions &actions, AppSettings &settings, FilePanels *panels, ExportFilm film,
                     ExportChoice::Content content, ExportChoice::Kind kind, QObject *parent = nullptr);

    QString content() const;
    void setContent(const QString &content);
    QString kind() const;
    void setKind(const QString &kind);
    QString format() const { return m_ass ? QStringLiteral("ass") : QStringLiteral("srt"); }
    void setFormat(const QString &format);
    QString delivery() const;
    void setDelivery(const QString &delivery);
    QString quality() const;
    void setQuality(const QString &quality);
    bool watermark() const;
    void setWatermark(bool on);
    bool exportsTimeline() const;
    void setExportsTimeline(bool on);

    QStringList contentTitles() const { return m_state.contentTitles; }
    QStringList kindTitles() const { return m_state.kindTitles; }
    QStringList disabledContents() const;
    QStringList disabledKinds() const;
    bool showsFormat() const { return m_state.showsFormat; }
    bool showsClipHint() const { return m_state.showsClipHint; }
    bool showsDelivery() const { return m_state.showsDelivery; }
    bool showsQuality() const { return m_state.showsQuality; }
    bool showsWatermark() const { return m_state.showsWatermark; }
    bool showsTimeline() const { return m_state.showsTimeline; }
    QString filmTitle() const;
    QString filmLength() const;
    QVariantList clipRows() const;
    QString summary() const { return m_state.summary; }
    QString exportTitle() const { return m_state.exportTitle; }
    bool canExport() const { return m_state.canExport && !m_busy; }
    bool isBusy() const { return m_busy; }

    // The film's clips that are ticked, in the film's order.
    QList<Clip> chosenClips() const;
    Q_INVOKABLE void setClipChosen(const QString &id, bool chosen);

    // Asks for the destination in a panel over `window` and hands the work to the pipeline; a
    // cancelled panel leaves the sheet as it was. The panel opens where the last export went and
    // refuses library folders.
    Q_INVOKABLE void startExport(QWindow *window = nullptr);
    Q_INVOKABLE void cancel() { emit closeRequested(); }

signals:
    void changed();
    void closeRequested();
    // The user picked another content or kind.
    void choiceMade(ExportChoice::Content content, ExportChoice::Kind kind);

private:
    void refresh();
    // Hands the export to the pipeline, into the place the panel answered.
    void launch(const QUrl &place);

    ExportActions &m_actions;
    AppSettings &m_settings;
    QPointer<FilePanels> m_panels;
    ExportFilm m_film;
    ExportChoice::Content m_content;
    ExportChoice::Kind m_kind;
    bool m_ass = false;
    bool m_busy = false;
    QSet<QUuid> m_chosen;
    ExportSheetState m_state;
};

} // namespace pelko
