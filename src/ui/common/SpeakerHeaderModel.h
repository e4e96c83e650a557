#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The name above a run of one speaker's cues and its inline rename: what SpeakerHeader shows
// and when a rename is confirmed. Return and the loss of focus confirm once (editing ends before
// `renameRequested` is emitted, so the focus loss that follows confirms nothing); Escape ends
// without renaming. The text is passed on untrimmed. Main thread.
class SpeakerHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int speaker READ speaker WRITE setSpeaker NOTIFY changed)
    // The user's name for the speaker ("" when none), as the speaker map holds it.
    Q_PROPERTY(QString customName READ customName WRITE setCustomName NOTIFY changed)
    Q_PROPERTY(bool large READ large WRITE setLarge NOTIFY changed)

    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString defaultName READ defaultName NOTIFY changed)
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY changed)
    Q_PROPERTY(QColor nameColor READ nameColor NOTIFY changed)
    Q_PROPERTY(qreal nameFontSize READ nameFontSize NOTIFY changed)
    Q_PROPERTY(qreal hintFontSize READ hintFontSize NOTIFY changed)
    Q_PROPERTY(qreal leadingInset READ leadingInset NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString renameHint READ renameHint CONSTANT)
    Q_PROPERTY(QString fieldHint READ fieldHint CONSTANT)
    Q_PROPERTY(QString toolTip READ toolTip CONSTANT)

public:
    explicit SpeakerHeaderModel(QObject *parent = nullptr) : QObject(parent) {}

    int speaker() const { return m_speaker; }
    void setSpeaker(int speaker);
    QString customName() const { return m_customName; }
    void setCustomName(const QString &name);
    bool large() const { return m_large; }
    void setLarge(bool large);

    QString displayName() const;
    QString defaultName() const;
    QColor dotColor() const;
    QColor nameColor() const;
    qreal nameFontSize() const { return m_large ? 12.5 : 11.5; }
    qreal hintFontSize() const { return m_large ? 12 : 11; }
    // A transcript row's padding (10) + time column (42) + spacing (10), so names sit above cue texts.
    qreal leadingInset() const { return m_large ? 72 : 62; }
    bool editing() const { return m_editing; }
    QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    static QString renameHint();
    static QString fieldHint();
    static QString toolTip();

    Q_INVOKABLE void beginRename();
    Q_INVOKABLE void submit();        // Return
    Q_INVOKABLE void focusLost();
    Q_INVOKABLE void cancel();        // Escape

signals:
    void changed();
    void editingChanged();
    void draftChanged();
    void renameRequested(const QString &name);

private:
    void setEditing(bool editing);

    int m_speaker = 0;
    QString m_customName;
    bool m_large = false;
    bool m_editing = false;
    QString m_draft;
};

} // namespace pelko
