/*
 * Exposes fixed measures, colours and texts to QML through static getters. The class has no state
 * and no signals, and its properties are all CONSTANT, so a binding reads a value without
 * expecting it to change later. The numbers are set here, while the colours and texts are defined
 * in the source file, which keeps the palette headers out of this one.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The measures and texts of the panels' option lines (OptionRow), the popover's smart
// translation switch (SmartTranslationRow), their info button and the pop-up field.
class OptionRowLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal labelSpacing READ labelSpacing CONSTANT)
    Q_PROPERTY(qreal labelFontSize READ labelFontSize CONSTANT)
    Q_PROPERTY(QColor labelColor READ labelColor CONSTANT)
    Q_PROPERTY(qreal infoSymbolSize READ infoSymbolSize CONSTANT)
    Q_PROPERTY(QColor infoColor READ infoColor CONSTANT)
    Q_PROPERTY(QString infoTooltip READ infoTooltip CONSTANT)
    Q_PROPERTY(qreal popupWidth READ popupWidth CONSTANT)
    Q_PROPERTY(qreal popupHeight READ popupHeight CONSTANT)
    Q_PROPERTY(QString smartTranslationTitle READ smartTranslationTitle CONSTANT)
    Q_PROPERTY(QString smartTranslationInfoLabel READ smartTranslationInfoLabel CONSTANT)
    Q_PROPERTY(QColor smartTranslationColor READ smartTranslationColor CONSTANT)
    Q_PROPERTY(qreal smartRowHeight READ smartRowHeight CONSTANT)
    Q_PROPERTY(qreal smartRowLeadingPadding READ smartRowLeadingPadding CONSTANT)
    Q_PROPERTY(qreal smartRowTrailingPadding READ smartRowTrailingPadding CONSTANT)

public:
    explicit OptionRowLook(QObject *parent = nullptr) : QObject(parent) {}

    // Has to stay at least as tall as the pop-up field: 26 against 22 leaves 4 to spare.
    static constexpr qreal rowHeight() { return 26; }
    static constexpr qreal spacing() { return 8; }
    // Between the label and its info button.
    static constexpr qreal labelSpacing() { return 5; }
    static constexpr qreal labelFontSize() { return 12; }
    static QColor labelColor();
    // Equal to the label's font size, so change the two together to keep symbol and text in
    // proportion.
    static constexpr qreal infoSymbolSize() { return 12; }
    static QColor infoColor();
    // Translated whenever it is read, but a CONSTANT property gives bindings no signal to read it
    // again.
    static QString infoTooltip();
    static constexpr qreal popupWidth() { return 130; }
    static constexpr qreal popupHeight() { return 22; }
    static QString smartTranslationTitle();
    static QString smartTranslationInfoLabel();
    // A separate colour from labelColor(), so changing one leaves the other row as it is.
    static QColor smartTranslationColor();
    static constexpr qreal smartRowHeight() { return 30; }
    // The switch row sits under the popover's track titles.
    static constexpr qreal smartRowLeadingPadding() { return 44; }
    // Together with the leading padding this takes 52 of the row's width, which leaves the rest
    // for the title, info button and switch.
    static constexpr qreal smartRowTrailingPadding() { return 8; }
};

} // namespace pelko
