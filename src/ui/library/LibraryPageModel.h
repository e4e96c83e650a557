#pragma once

#include "FilmWallModel.h"
#include "WallServices.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace pelko {

// The library page for one scope: the link field's text and where a submitted, pasted or
// dropped text goes, the wall of cards, the empty states and the delete questions. Made by
// QML with the services of the window (or in C++ with them), one per page.
class LibraryPageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject *library MEMBER m_library)
    Q_PROPERTY(QObject *pipeline MEMBER m_pipeline)
    Q_PROPERTY(QObject *settings MEMBER m_settings)
    Q_PROPERTY(QObject *tools MEMBER m_tools)
    Q_PROPERTY(QObject *models MEMBER m_models)
    Q_PROPERTY(QObject *navigation MEMBER m_navigation)
    // The window router that opens a film's player window; none: the page only signals.
    Q_PROPERTY(QObject *router MEMBER m_router)
    // The library window's actions: the Trash, with its own question where a volume has none,
    // and relocating a lost original; without them the page moves to the Trash itself.
    Q_PROPERTY(QObject *actions MEMBER m_actions)
    // "" for every film, else a source's raw value ("youtube", "local" …).
    Q_PROPERTY(QString scope READ scopeName WRITE setScopeName NOTIFY scopeChanged)
    Q_PROPERTY(pelko::FilmWallModel *wall READ wall NOTIFY wallChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY scopeChanged)
    Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY linkTextChanged)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY linkTextChanged)
    Q_PROPERTY(bool showsEmptyPrompt READ showsEmptyPrompt NOTIFY emptyStateChanged)
    Q_PROPERTY(bool showsEmptyScopeText READ showsEmptyScopeText NOTIFY emptyStateChanged)
    Q_PROPERTY(QVariantList placeholderOpacities READ placeholderOpacities NOTIFY emptyStateChanged)
    Q_PROPERTY(QVariant texts READ texts CONSTANT)
    // The wall's grid until the view reports its width.
    Q_PROPERTY(QVariant defaultLayout READ defaultLayout CONSTANT)
public:
    explicit LibraryPageModel(QObject *parent = nullptr);
    LibraryPageModel(WallServices services, LibraryScope scope, QObject *parent = nullptr);
    ~LibraryPageModel() override;

    void classBegin() override {}
    void componentComplete() override;

    FilmWallModel *wall() const { return m_wall.get(); }
    QString scopeName() const;
    void setScopeName(const QString &name);
    QString windowTitle() const;
    QString linkText() const { return m_linkText; }
    void setLinkText(const QString &text);
    bool hasLink() const;
    bool showsEmptyPrompt() const;
    bool showsEmptyScopeText() const;
    QVariantList placeholderOpacities() const;
    QVariant texts() const;
    QVariant defaultLayout() const;

    // Return or the download button: sends the field's links on and empties the field.
    Q_INVOKABLE bool submit();
    // The paste command outside the field: the text goes on, the field is left alone.
    Q_INVOKABLE bool paste(const QString &text);
    Q_INVOKABLE bool pasteClipboard();
    // Dropped or chosen files: the audio and video files among them go to the import dialog.
    Q_INVOKABLE bool importFiles(const QList<QUrl> &urls);

    // The delete confirmation of a film: title, message and the two buttons' titles.
    Q_INVOKABLE QVariant deleteQuestion(const QString &filmID) const;
    // The link field: centred, at most 720 wide, 40 from either side and 12 clear of a control
    // that takes `reservedRight` at the page's top-right corner.
    Q_INVOKABLE static double linkFieldWidth(double pageWidth, double reservedRight);
    // Cancels the film's jobs, then moves it to the Trash or deletes it for good.
    Q_INVOKABLE void confirmDelete(const QString &filmID, bool permanently);

signals:
    void scopeChanged();
    void wallChanged();
    void linkTextChanged();
    void emptyStateChanged();
    // The card of a film asks for its player window.
    void playerRequested(const QString &filmID);
    // A card's "删除…": the view asks deleteQuestion and then confirmDelete.
    void deleteRequested(const QString &filmID);
    // The volume has no Trash: ask whether to delete the film for good.
    void permanentDeleteOffered(const QString &filmID, const QString &title, const QString &message);
    void alertRequested(const QString &title, const QString &message);
    // A plate's feedback link: the report's source and lines, for the feedback form.
    void feedbackRequested(const QString &source, const QStringList &lines);
    // A sign-in plate's "在 Pelko 里登录" (the page has moved to the browser already): the
    // built-in browser signs in for the job at the download's address.
    void signInRequested(const QString &jobID, const QString &address);

private:
    bool handleLinkText(const QString &text);
    void build();
    void updateEmptyState();
    std::optional<WallServices> servicesFromProperties() const;

    QPointer<QObject> m_library, m_pipeline, m_settings, m_tools, m_models, m_navigation, m_router, m_actions;
    std::optional<WallServices> m_services;
    LibraryScope m_scope;
    std::unique_ptr<FilmWallModel> m_wall;
    QString m_linkText;
    bool m_emptyPrompt = false;
    bool m_emptyScope = false;
    // A library being read for the first time has no films yet, but is not empty.
    bool m_awaitingLoad = false;
};

} // namespace pelko
