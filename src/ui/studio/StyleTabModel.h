#pragma once

#include "model/SubtitleStyle.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pelko {

class LibraryService;

// The editor of the library's subtitle style, for the player's sidebar and the studio. It keeps
// no copy of the style: every value is read from the library's current style, and every action
// writes one changed copy of the style as it is at that moment. Its one state is `editing`, the
// line the per-line controls address. Languages and arrangements are their raw values. Main
// thread only.
class StyleTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("library/LibraryService.h")
    Q_PROPERTY(pelko::LibraryService *library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(bool inPlayer READ inPlayer WRITE setInPlayer NOTIFY inPlayerChanged)
    Q_PROPERTY(QString editing READ editing WRITE setEditing NOTIFY editingChanged)

    Q_PROPERTY(QVariantList presetCards READ presetCards NOTIFY styleChanged)
    Q_PROPERTY(QString sampleText READ sampleText CONSTANT)
    Q_PROPERTY(QString textNote READ textNote NOTIFY styleChanged)
    Q_PROPERTY(QStringList lineOptions READ lineOptions CONSTANT)
    Q_PROPERTY(QStringList lineTitles READ lineTitles CONSTANT)
    Q_PROPERTY(QStringList disabledLines READ disabledLines NOTIFY styleChanged)
    Q_PROPERTY(QString activeLanguage READ activeLanguage NOTIFY styleChanged)
    // [{name, title}]: the offered fonts, then the active line's own font when it is none of them.
    Q_PROPERTY(QVariantList fontEntries READ fontEntries NOTIFY styleChanged)
    Q_PROPERTY(QString fontName READ fontName NOTIFY styleChanged)
    Q_PROPERTY(int size READ size NOTIFY styleChanged)
    Q_PROPERTY(bool canShrink READ canShrink NOTIFY styleChanged)
    Q_PROPERTY(bool canGrow READ canGrow NOTIFY styleChanged)
    Q_PROPERTY(QStringList swatches READ swatches CONSTANT)
    Q_PROPERTY(QVariantList swatchColors READ swatchColors CONSTANT)
    Q_PROPERTY(int selectedSwatch READ selectedSwatch NOTIFY styleChanged) // -1: none
    Q_PROPERTY(bool bold READ bold NOTIFY styleChanged)
    Q_PROPERTY(bool showsCopy READ showsCopy NOTIFY styleChanged)
    Q_PROPERTY(QString copyTitle READ copyTitle NOTIFY styleChanged)
    Q_PROPERTY(bool copyEnabled READ copyEnabled NOTIFY styleChanged)
    Q_PROPERTY(QStringList arrangementOptions READ arrangementOptions CONSTANT)
    Q_PROPERTY(QStringList arrangementTitles READ arrangementTitles CONSTANT)
    Q_PROPERTY(QString arrangement READ arrangement NOTIFY styleChanged)
    Q_PROPERTY(QString positionNote READ positionNote NOTIFY inPlayerChanged)
    Q_PROPERTY(int margin READ margin NOTIFY styleChanged)
    Q_PROPERTY(int marginMaximum READ marginMaximum NOTIFY styleChanged)
    Q_PROPERTY(bool canLower READ canLower NOTIFY styleChanged)
    Q_PROPERTY(bool canRaise READ canRaise NOTIFY styleChanged)
    Q_PROPERTY(bool resetEnabled READ resetEnabled NOTIFY styleChanged)
    Q_PROPERTY(QString resetCaption READ resetCaption NOTIFY inPlayerChanged)

public:
    using Language = SubtitleStyle::Language;
    static constexpr int sizeStep = 4;
    static constexpr int marginStep = 8;
    // The preset cards' sample area: its height and the sample's distance from its bottom.
    static constexpr double sampleHeight = 52;
    static constexpr double sampleBottomInset = 14;

    explicit StyleTabModel(QObject *parent = nullptr);

    LibraryService *library() const;
    void setLibrary(LibraryService *library);
    bool inPlayer() const { return m_inPlayer; }
    void setInPlayer(bool inPlayer);
    QString editing() const;
    void setEditing(const QString &language);

    QVariantList presetCards() const;
    static QString sampleText();
    QString textNote() const;
    static QStringList lineOptions();
    static QStringList lineTitles();
    QStringList disabledLines() const;
    QString activeLanguage() const;
    QVariantList fontEntries() const;
    QString fontName() const { return activeLine().fontName; }
    int size() const { return int(activeLine().size); }
    bool canShrink() const { return size() > SubtitleStyle::minimumSize; }
    bool canGrow() const { return size() < SubtitleStyle::maximumSize; }
    static QStringList swatches();
    static QVariantList swatchColors();
    int selectedSwatch() const;
    bool bold() const { return activeLine().isBold; }
    bool showsCopy() const { return !translationOnly(); }
    QString copyTitle() const;
    bool copyEnabled() const;
    static QStringList arrangementOptions();
    static QStringList arrangementTitles();
    QString arrangement() const;
    QString positionNote() const;
    int margin() const { return int(style().marginVertical); }
    int marginMaximum() const { return int(style().maxMarginVertical()); }
    bool canLower() const { return margin() > 0; }
    bool canRaise() const { return margin() < marginMaximum(); }
    bool resetEnabled() const { return style() != SubtitleStyle{}; }
    QString resetCaption() const;

    // The user's actions; each writes the library's style once.
    Q_INVOKABLE void choosePreset(int index);
    Q_INVOKABLE void chooseFont(const QString &name);
    Q_INVOKABLE void stepSize(int direction); // +1 larger, -1 smaller
    Q_INVOKABLE void chooseSwatch(int index);
    Q_INVOKABLE void setBold(bool bold);
    Q_INVOKABLE void copyOtherLine();
    Q_INVOKABLE void chooseArrangement(const QString &arrangement);
    Q_INVOKABLE void stepMargin(int direction); // +1 higher, -1 lower
    Q_INVOKABLE void resetStyle();

signals:
    void libraryChanged();
    void inPlayerChanged();
    void editingChanged();
    void styleChanged();

private:
    const SubtitleStyle &style() const;
    bool translationOnly() const { return style().arrangement == SubtitleStyle::Arrangement::TranslationOnly; }
    Language activeLanguageValue() const;
    const SubtitleStyle::Line &activeLine() const { return style().line(activeLanguageValue()); }
    void write(const std::function<void(SubtitleStyle &)> &change);

    QPointer<LibraryService> m_library;
    bool m_inPlayer = false;
    Language m_editing = Language::Translation;
};

} // namespace pelko
