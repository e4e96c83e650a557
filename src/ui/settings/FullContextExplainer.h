#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class AppSettings;

// The smart-translation window: what the full-context mode does, three worked comparisons from
// fixed example data, and the buttons that set the mode. The buttons follow the setting live:
// on, "关闭此功能" (turns it off) and "完成"; off, "暂不开启" and "开启此功能" (turns it on).
// Return answers the second; the window closes after either. Main thread.
class FullContextExplainer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *settings READ settingsObject WRITE setSettingsObject NOTIFY changed)
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)
    Q_PROPERTY(QString firstButtonTitle READ firstButtonTitle NOTIFY changed)
    Q_PROPERTY(QString secondButtonTitle READ secondButtonTitle NOTIFY changed)
    // Rows {source, without, with}; the alignment's second row is the line being spoken.
    Q_PROPERTY(QVariantList alignmentRows READ alignmentRows CONSTANT)
    Q_PROPERTY(QVariantList mishearingRows READ mishearingRows CONSTANT)

public:
    explicit FullContextExplainer(QObject *parent = nullptr) : QObject(parent) {}

    void setSettings(AppSettings *settings);
    QObject *settingsObject() const;
    void setSettingsObject(QObject *settings);
    bool isOn() const;
    QString firstButtonTitle() const;
    QString secondButtonTitle() const;
    static QVariantList alignmentRows();
    static QVariantList mishearingRows();

    // The window's fixed texts by name ("title", "lead", "cost", …).
    Q_INVOKABLE QString text(const QString &name) const;
    // The term bar of one mode laid out in `width`: segments {label, x, width, stray}.
    Q_INVOKABLE QVariantList termSegments(bool withContext, double width) const;
    // Segment widths for these counts: (width − 2·(n − 1)) · count / total each, 2-point gaps.
    static QList<double> termWidths(const QList<int> &counts, double width);

    Q_INVOKABLE void chooseFirst();
    Q_INVOKABLE void chooseSecond();

signals:
    void changed();

private:
    QPointer<AppSettings> m_settings;
};

} // namespace pelko
