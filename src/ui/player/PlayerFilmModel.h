#pragma once

#include "FilmInfo.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pelko {

class PlayerWindowModel;

// The film information of one player window and the film's actions: the facts, revealing the
// file, opening its page, deleting tracks or the film, copying or relocating a linked
// original and making the subtitles anew. Main thread only.
class PlayerFilmModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
    Q_PROPERTY(QString infoMetaLine READ infoMetaLine NOTIFY filmChanged)
    Q_PROPERTY(QVariantList infoFacts READ infoFacts NOTIFY infoFactsChanged)
    // Deleting needs the coordinator, the alert presenter and the library actions.
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY servicesChanged)
    // [{id, label}] in the film's track order; empty disables the submenu.
    Q_PROPERTY(QVariantList deleteTrackItems READ deleteTrackItems NOTIFY filmChanged)
    Q_PROPERTY(bool showsCopyIntoLibrary READ showsCopyIntoLibrary NOTIFY filmChanged)
    Q_PROPERTY(QString copyIntoLibraryText READ copyIntoLibraryText NOTIFY filmChanged)
    Q_PROPERTY(bool canCopyIntoLibrary READ canCopyIntoLibrary NOTIFY filmChanged)
    Q_PROPERTY(bool showsRelocate READ showsRelocate NOTIFY filmChanged)
    Q_PROPERTY(QString relocateText READ relocateText CONSTANT)
    Q_PROPERTY(bool canUseLibraryActions READ canUseLibraryActions NOTIFY servicesChanged)
    Q_PROPERTY(QString regenerateTitle READ regenerateTitle CONSTANT)
    Q_PROPERTY(QString regenerateAutoText READ regenerateAutoText CONSTANT)
    Q_PROPERTY(QString regenerateSectionTitle READ regenerateSectionTitle CONSTANT)
    // [{code, label}]: the spoken languages besides automatic detection.
    Q_PROPERTY(QVariantList spokenLanguages READ spokenLanguages CONSTANT)
    Q_PROPERTY(bool canRegenerate READ canRegenerate NOTIFY regenerateChanged)
    Q_PROPERTY(QString regenerateUnavailableText READ regenerateUnavailableText NOTIFY regenerateChanged)

public:
    explicit PlayerFilmModel(PlayerWindowModel &window);

    QString infoMetaLine() const;
    QVariantList infoFacts() const;
    bool canDelete() const;
    QVariantList deleteTrackItems() const;
    bool showsCopyIntoLibrary() const;
    QString copyIntoLibraryText() const;
    bool canCopyIntoLibrary() const;
    bool showsRelocate() const;
    static QString relocateText();
    bool canUseLibraryActions() const;
    static QString regenerateTitle();
    static QString regenerateAutoText();
    static QString regenerateSectionTitle();
    static QVariantList spokenLanguages();
    // Not while any job of the film runs or waits, nor without a playable video.
    bool canRegenerate() const;
    // Why a regeneration cannot run in this build ("" when it can, or when nothing is open).
    QString regenerateUnavailableText() const;

    // Both ask first and run on by themselves.
    Q_INVOKABLE void deleteTrack(const QString &trackID);
    Q_INVOKABLE void deleteFilm();
    // These run on by themselves; failures end in the library actions' alerts.
    Q_INVOKABLE void copyIntoLibrary();
    Q_INVOKABLE void relocateOriginal();
    Q_INVOKABLE void regenerateSubtitles(const QString &spokenLanguage);
    Q_INVOKABLE void revealFilm() const;
    Q_INVOKABLE void openSource(const QUrl &url) const;

signals:
    void filmChanged();
    void infoFactsChanged();
    void servicesChanged();
    void regenerateChanged();

private:
    void countEmbeddedSubtitles();

    PlayerWindowModel &m_window;
    // The subtitle streams of the film's file, counted on a worker once per film and file.
    QString m_countedFile;
    std::optional<FilmInfo::EmbeddedCount> m_embedded;
};

} // namespace pelko
