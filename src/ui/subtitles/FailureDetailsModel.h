#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The texts of the card under a failed track: its title and detail (shown with secrets masked),
// the button titles, the text "拷贝错误信息" puts on the clipboard and the context "反馈" hands to
// feedback. FailureDetails.qml lays it out; dismissing and retrying belong to the owner.
class FailureDetailsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY textsChanged)
    Q_PROPERTY(QString detail READ detail WRITE setDetail NOTIFY textsChanged)
    // The failed work recognised the original track; otherwise it translated.
    Q_PROPERTY(bool isOriginal READ isOriginal WRITE setIsOriginal NOTIFY textsChanged)

    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY textsChanged)
    Q_PROPERTY(QString shownDetail READ shownDetail NOTIFY textsChanged)
    Q_PROPERTY(bool showsDetail READ showsDetail NOTIFY textsChanged)
    Q_PROPERTY(int detailMaximumLines READ detailMaximumLines CONSTANT)
    Q_PROPERTY(QString clipboardText READ clipboardText NOTIFY textsChanged)
    Q_PROPERTY(QString feedbackSource READ feedbackSource NOTIFY textsChanged)
    Q_PROPERTY(QStringList feedbackLines READ feedbackLines NOTIFY textsChanged)
    Q_PROPERTY(QString feedbackTitle READ feedbackTitle CONSTANT)
    Q_PROPERTY(QString copyTitle READ copyTitle CONSTANT)
    Q_PROPERTY(QString dismissTitle READ dismissTitle CONSTANT)
    Q_PROPERTY(QString retryTitle READ retryTitle CONSTANT)

public:
    explicit FailureDetailsModel(QObject *parent = nullptr) : QObject(parent) {}

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString detail() const { return m_detail; }
    void setDetail(const QString &detail);
    bool isOriginal() const { return m_isOriginal; }
    void setIsOriginal(bool original);

    QString shownTitle() const;
    QString shownDetail() const;
    // A detail that is empty or repeats the title is not shown.
    bool showsDetail() const;
    static constexpr int detailMaximumLines() { return 6; }
    // The title, a line feed, then the detail (the line feed also when the detail is empty).
    QString clipboardText() const;
    // "transcribeFailed" or "translateFailed".
    QString feedbackSource() const;
    // "识别字幕 · <title>" or "翻译 · <title>", then the detail's first non-empty line, trimmed.
    QStringList feedbackLines() const;
    static QString feedbackTitle();
    static QString copyTitle();
    static QString dismissTitle();
    static QString retryTitle();

    // Replaces the clipboard's content with clipboardText().
    Q_INVOKABLE void copyError() const;

signals:
    void textsChanged();

private:
    QString m_title;
    QString m_detail;
    bool m_isOriginal = false;
};

} // namespace pelko
