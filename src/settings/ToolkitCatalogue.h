#pragma once

#include <QString>
#include <QTranslator>

class QCoreApplication;

namespace pelko {

// The texts of Qt's own controls and dialogs (the file panels' "Open", "Save", "Cancel",
// "File name", "Filter") in the interface language: Qt's catalogue from the system's Qt
// translations, and the few texts of Qt's Quick dialogs that catalogue does not carry.
class ToolkitCatalogue : public QTranslator {
public:
    // `code` is an interface language code ("zh-Hans", "zh-Hant", "ja", …).
    explicit ToolkitCatalogue(QString code, QObject *parent = nullptr);

    // Qt's locale name for the code's catalogue ("zh_CN" for "zh-Hans"); empty for "en".
    static QString qtLocaleName(const QString &code);
    // Installs Qt's catalogue for the code and this translator; false when the system has no
    // Qt catalogue for it (the texts Qt lacks are still given).
    static bool install(QCoreApplication &application, const QString &code);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    QString m_code;
};

} // namespace pelko
