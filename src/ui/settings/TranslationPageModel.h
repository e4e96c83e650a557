#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace pelko {

class AppSettings;
class StoredTranslationCache;

// The translation pane: the default target language, smart translation, the prompt (shown as
// the built-in one while the stored prompt is empty) and the stored translations' summary with
// its clear action. Every control writes its setting at once. Main thread.
class TranslationPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *settings READ settingsObject WRITE setSettingsObject NOTIFY changed)
    Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
    // -1 when the stored code is none of the built-in languages.
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY changed)
    Q_PROPERTY(bool usesFullContext READ usesFullContext WRITE setUsesFullContext NOTIFY changed)
    Q_PROPERTY(QString shownPrompt READ shownPrompt WRITE setShownPrompt NOTIFY changed)
    Q_PROPERTY(QString promptStatus READ promptStatus NOTIFY changed)
    Q_PROPERTY(bool canRestorePrompt READ canRestorePrompt NOTIFY changed)
    Q_PROPERTY(QString promptFooter READ promptFooter CONSTANT)
    Q_PROPERTY(QString cacheSummary READ cacheSummary NOTIFY cacheChanged)
    Q_PROPERTY(QString cacheError READ cacheError NOTIFY cacheChanged)

public:
    explicit TranslationPageModel(QObject *parent = nullptr);

    void setSettings(AppSettings *settings);
    // The store the page summarises; the program's shared one unless a test gives another.
    void setCache(std::shared_ptr<StoredTranslationCache> cache);

    QObject *settingsObject() const;
    void setSettingsObject(QObject *settings);
    QStringList languageNames() const;
    int languageIndex() const;
    void setLanguageIndex(int index);
    bool usesFullContext() const;
    void setUsesFullContext(bool on);
    // The stored prompt when it holds any character, else the built-in one; writing the
    // built-in prompt back stores the empty text.
    QString shownPrompt() const;
    void setShownPrompt(const QString &text);
    // A prompt of only white space is the built-in one to the translator, so it reads so here.
    QString promptStatus() const;
    bool canRestorePrompt() const;
    QString promptFooter() const;
    QString cacheSummary() const { return m_cacheSummary; }
    QString cacheError() const { return m_cacheError; }
    Q_INVOKABLE QString label(const QString &name) const;

    Q_INVOKABLE void restorePrompt();
    Q_INVOKABLE void refreshCacheSummary();
    Q_INVOKABLE void clearCache();

    // "12 句 · 3 kB", or "暂无" without entries or without a store.
    static QString summaryText(bool hasStore, qint64 entries, qint64 bytes);

signals:
    void changed();
    void cacheChanged();

private:
    QPointer<AppSettings> m_settings;
    std::shared_ptr<StoredTranslationCache> m_cache;
    QString m_cacheSummary;
    QString m_cacheError;
};

} // namespace pelko
