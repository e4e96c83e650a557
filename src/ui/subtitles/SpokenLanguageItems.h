#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The items of a menu that chooses the spoken language of a film: "自动识别语言" ("auto")
// first, then under "视频里说的是" every recognisable language in list order, never "auto"
// twice. SpokenLanguageMenu.qml builds the menu and emits the chosen code.
class SpokenLanguageItems : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString automaticTitle READ automaticTitle CONSTANT)
    Q_PROPERTY(QString automaticCode READ automaticCode CONSTANT)
    Q_PROPERTY(QString sectionTitle READ sectionTitle CONSTANT)
    Q_PROPERTY(QColor sectionColor READ sectionColor CONSTANT)
    Q_PROPERTY(QStringList codes READ codes CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    explicit SpokenLanguageItems(QObject *parent = nullptr) : QObject(parent) {}

    static QString automaticTitle();
    static QString automaticCode() { return QStringLiteral("auto"); }
    static QString sectionTitle();
    // The heading's colour: it names the section and cannot be chosen.
    static QColor sectionColor();
    // The section's languages, in the speech models' list order, and their names.
    static QStringList codes();
    static QStringList names();
};

} // namespace pelko
