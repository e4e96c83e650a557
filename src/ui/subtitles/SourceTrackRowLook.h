#pragma once

#include "SourceTrackStatus.h"
#include "TrackRowLook.h"

#include <QString>

namespace pelko {

// The look of a subtitle track's row: besides badge and title, the status line, the thin bar
// while work runs, and which trailing controls show (stop, action pill, redo and "更多" while
// hovered, check mark, bilingual chip). SourceTrackRow.qml lays it out and turns clicks into
// its signals; the owner keeps what each signal does.
class SourceTrackRowLook : public pelko::TrackRowLook {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StatusKind statusKind READ statusKind WRITE setStatusKind NOTIFY lookChanged)
    Q_PROPERTY(QString statusText READ statusText WRITE setStatusText NOTIFY lookChanged)
    Q_PROPERTY(bool hasStatusAction READ hasStatusAction WRITE setHasStatusAction NOTIFY lookChanged)
    Q_PROPERTY(bool canRedo READ canRedo WRITE setCanRedo NOTIFY lookChanged)
    Q_PROPERTY(bool hasBilingual READ hasBilingual WRITE setHasBilingual NOTIFY lookChanged)
    Q_PROPERTY(bool canReveal READ canReveal WRITE setCanReveal NOTIFY lookChanged)
    Q_PROPERTY(bool canDelete READ canDelete WRITE setCanDelete NOTIFY lookChanged)
    // The work redoes a track that stays if it is stopped.
    Q_PROPERTY(bool hasTrack READ hasTrack WRITE setHasTrack NOTIFY lookChanged)

    Q_PROPERTY(bool showsStatusLine READ showsStatusLine NOTIFY lookChanged)
    Q_PROPERTY(int statusLineCount READ statusLineCount NOTIFY lookChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY lookChanged)
    Q_PROPERTY(bool showsProgressBar READ showsProgressBar NOTIFY lookChanged)
    Q_PROPERTY(bool showsStop READ showsStop NOTIFY lookChanged)
    Q_PROPERTY(bool showsActionPill READ showsActionPill NOTIFY lookChanged)
    Q_PROPERTY(bool showsRedoControls READ showsRedoControls NOTIFY lookChanged)
    Q_PROPERTY(bool showsChip READ showsChip NOTIFY lookChanged)
    Q_PROPERTY(bool showsRevealItem READ canReveal NOTIFY lookChanged)
    Q_PROPERTY(bool showsDeleteItem READ canDelete NOTIFY lookChanged)
    Q_PROPERTY(QColor controlFill READ controlFill CONSTANT)
    Q_PROPERTY(QColor stopInk READ stopInk CONSTANT)
    Q_PROPERTY(QColor pillFill READ pillFill CONSTANT)
    Q_PROPERTY(QColor pillInk READ pillInk CONSTANT)
    Q_PROPERTY(qreal controlSize READ controlSize CONSTANT)
    Q_PROPERTY(qreal pillHeight READ pillHeight CONSTANT)
    Q_PROPERTY(qreal statusFontSize READ statusFontSize CONSTANT)
    Q_PROPERTY(qreal stopSymbolSize READ stopSymbolSize CONSTANT)
    Q_PROPERTY(qreal redoSymbolSize READ redoSymbolSize CONSTANT)
    Q_PROPERTY(qreal pillFontSize READ pillFontSize CONSTANT)
    Q_PROPERTY(qreal pillSymbolSize READ pillSymbolSize CONSTANT)
    Q_PROPERTY(QString stopTooltip READ stopTooltip NOTIFY lookChanged)
    Q_PROPERTY(QString redoTooltip READ redoTooltip CONSTANT)
    Q_PROPERTY(QString moreTooltip READ moreTooltip CONSTANT)
    Q_PROPERTY(QString revealTitle READ revealTitle CONSTANT)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)

public:
    // The order of SourceTrackStatus::Kind, so a status converts with statusKindOf.
    enum class StatusKind { Source, Progress, Note, Warning, Failure };
    Q_ENUM(StatusKind)

    explicit SourceTrackRowLook(QObject *parent = nullptr) : TrackRowLook(parent) {}

    static StatusKind statusKindOf(SourceTrackStatus::Kind kind) { return StatusKind(int(kind)); }

    StatusKind statusKind() const { return m_statusKind; }
    void setStatusKind(StatusKind kind);
    QString statusText() const { return m_statusText; }
    void setStatusText(const QString &text);
    bool hasStatusAction() const { return m_hasStatusAction; }
    void setHasStatusAction(bool has);
    bool canRedo() const { return m_canRedo; }
    void setCanRedo(bool can);
    bool hasBilingual() const { return m_hasBilingual; }
    void setHasBilingual(bool has);
    bool canReveal() const { return m_canReveal; }
    void setCanReveal(bool can);
    bool canDelete() const { return m_canDelete; }
    bool hasTrack() const { return m_hasTrack; }
    void setHasTrack(bool has);
    void setCanDelete(bool can);

    // A failure's line wraps once, so its reason shows beside what failed.
    qreal rowHeight() const override
    {
        return m_statusKind == StatusKind::Progress ? 50 : m_statusKind == StatusKind::Failure ? 58 : 44;
    }
    int statusLineCount() const { return m_statusKind == StatusKind::Failure ? 2 : 1; }
    qreal trailingPadding() const override { return 6; }
    QColor titleColor() const override;
    bool showsStatusLine() const { return !m_statusText.isEmpty(); }
    QColor statusColor() const;
    bool showsProgressBar() const { return m_statusKind == StatusKind::Progress; }
    bool showsStop() const { return m_statusKind == StatusKind::Progress; }
    bool showsActionPill() const;
    // Redo and "更多" replace the check mark while hovered, on a finished track that may be redone.
    bool showsRedoControls() const;
    bool showsCheckmark() const override;
    bool showsChip() const { return m_statusKind == StatusKind::Source && m_hasBilingual; }
    static QColor controlFill();
    static QColor stopInk();
    static QColor pillFill();
    static QColor pillInk();
    static constexpr qreal controlSize() { return 24; }
    static constexpr qreal pillHeight() { return 22; }
    static constexpr qreal statusFontSize() { return 11; }
    static constexpr qreal stopSymbolSize() { return 8; }
    static constexpr qreal redoSymbolSize() { return 11; }
    static constexpr qreal pillFontSize() { return 11; }
    static constexpr qreal pillSymbolSize() { return 9; }
    // Pill padding: 8 beside a symbol, 9 around a title alone.
    Q_INVOKABLE static qreal pillPadding(bool withSymbol) { return withSymbol ? 8 : 9; }
    // "停止，保留旧版本" where a track exists, else "停止".
    QString stopTooltip() const;
    static QString redoTooltip();
    static QString moreTooltip();
    static QString revealTitle();
    static QString deleteTitle();
    // The warning line's orange (no Darkroom colour is orange).
    static QColor warningOrange();

private:
    StatusKind m_statusKind = StatusKind::Source;
    QString m_statusText;
    bool m_hasStatusAction = false;
    bool m_canRedo = false;
    bool m_hasBilingual = false;
    bool m_canReveal = false;
    bool m_canDelete = false;
    bool m_hasTrack = false;
};

static_assert(int(SourceTrackStatus::Kind::failure) == int(SourceTrackRowLook::StatusKind::Failure));

} // namespace pelko
