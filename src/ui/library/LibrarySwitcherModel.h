#pragma once

#include "LibrarySwitcherState.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class AppSettings;
class LibraryActions;
class LibraryService;

// The library switcher of the sidebar: the face (name, film count, tooltip) and the menu's
// libraries and commands. Choosing is left to the library actions. Main thread.
class LibrarySwitcherModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the library window model")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString filmCount READ filmCount NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    // Each: name, path (URL), isOpen.
    Q_PROPERTY(QVariantList libraries READ libraries NOTIFY changed)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString newTitle READ newTitle CONSTANT)
    Q_PROPERTY(QString openTitle READ openTitle CONSTANT)
    Q_PROPERTY(QString revealTitle READ revealTitle CONSTANT)

public:
    LibrarySwitcherModel(LibraryService &library, AppSettings &settings, LibraryActions &actions,
                         QObject *parent = nullptr);

    QString name() const;
    QString filmCount() const;
    QString tooltip() const;
    QVariantList libraries() const;
    QList<SwitcherLibrary> libraryList() const;
    QString heading() const;
    QString newTitle() const;
    QString openTitle() const;
    QString revealTitle() const;

    // The open library does nothing; another one is switched to, asking while jobs run.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void newLibrary();
    Q_INVOKABLE void openLibrary();
    Q_INVOKABLE void reveal();

signals:
    void changed();

private:
    LibraryService &m_library;
    AppSettings &m_settings;
    LibraryActions &m_actions;
};

} // namespace pelko
