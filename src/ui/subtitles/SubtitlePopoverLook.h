/*
 * Hands layout numbers to QML as properties. studio is the one input: width, topInset and
 * bottomInset are computed from it at each read and share its studioChanged signal, so bindings to
 * them follow when the form flips. The other figures are MEMBER properties marked CONSTANT, which
 * QML reads straight from the fields without a change signal; they must keep their initial values
 * for the object's lifetime, because a binding would not notice a later write.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The figures of the subtitle popover, its entries and group headers and the toolbar button,
// in points; the player's form is wider and has more room below than the studio's.
class SubtitlePopoverLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(double width READ width NOTIFY studioChanged)
    Q_PROPERTY(double topInset READ topInset NOTIFY studioChanged)
    Q_PROPERTY(double bottomInset READ bottomInset NOTIFY studioChanged)
    // Title and groups.
    Q_PROPERTY(double titleHeight MEMBER m_titleHeight CONSTANT)
    Q_PROPERTY(double titleFontSize MEMBER m_titleFontSize CONSTANT)
    Q_PROPERTY(double sideInset MEMBER m_sideInset CONSTANT)
    Q_PROPERTY(double groupInset MEMBER m_groupInset CONSTANT)
    Q_PROPERTY(double rowSpacing MEMBER m_rowSpacing CONSTANT)
    Q_PROPERTY(double headerFontSize MEMBER m_headerFontSize CONSTANT)
    Q_PROPERTY(double headerTop MEMBER m_headerTop CONSTANT)
    Q_PROPERTY(double headerBottom MEMBER m_headerBottom CONSTANT)
    Q_PROPERTY(double headerSpacing MEMBER m_headerSpacing CONSTANT)
    Q_PROPERTY(double headerTitleOpacity MEMBER m_headerTitleOpacity CONSTANT)
    Q_PROPERTY(double headerCaptionOpacity MEMBER m_headerCaptionOpacity CONSTANT)
    // Entry rows ("识别原文", "添加译文", "新的译文").
    Q_PROPERTY(double entryHeight MEMBER m_entryHeight CONSTANT)
    Q_PROPERTY(double entryInset MEMBER m_entryInset CONSTANT)
    Q_PROPERTY(double entrySpacing MEMBER m_entrySpacing CONSTANT)
    Q_PROPERTY(double entryIconSize MEMBER m_entryIconSize CONSTANT)
    Q_PROPERTY(double entryIconRadius MEMBER m_entryIconRadius CONSTANT)
    Q_PROPERTY(double entryIconFill MEMBER m_entryIconFill CONSTANT)
    Q_PROPERTY(double entryTitleSize MEMBER m_entryTitleSize CONSTANT)
    Q_PROPERTY(double entryHoverFill MEMBER m_entryHoverFill CONSTANT)
    Q_PROPERTY(double entryRadius MEMBER m_entryRadius CONSTANT)
    Q_PROPERTY(double chevronSize MEMBER m_chevronSize CONSTANT)
    // Footer.
    Q_PROPERTY(double dividerTop MEMBER m_dividerTop CONSTANT)
    Q_PROPERTY(double footerFontSize MEMBER m_footerFontSize CONSTANT)
    Q_PROPERTY(double footerLabelOpacity MEMBER m_footerLabelOpacity CONSTANT)
    Q_PROPERTY(double sizeRowTop MEMBER m_sizeRowTop CONSTANT)
    Q_PROPERTY(double speakerRowHeight MEMBER m_speakerRowHeight CONSTANT)
    Q_PROPERTY(double speakerCountOpacity MEMBER m_speakerCountOpacity CONSTANT)
    Q_PROPERTY(double speakerSpacing MEMBER m_speakerSpacing CONSTANT)
    // Panels open and close on a short spring.
    Q_PROPERTY(int springMilliseconds MEMBER m_springMilliseconds CONSTANT)
    // The studio's "识别字幕" popover.
    Q_PROPERTY(double recognizeWidth MEMBER m_recognizeWidth CONSTANT)
    Q_PROPERTY(double recognizeHorizontalPadding MEMBER m_recognizeHorizontalPadding CONSTANT)
    Q_PROPERTY(double recognizeVerticalPadding MEMBER m_recognizeVerticalPadding CONSTANT)
    Q_PROPERTY(double recognizeSpacing MEMBER m_recognizeSpacing CONSTANT)
    // The toolbar button.
    Q_PROPERTY(double buttonSpacing MEMBER m_buttonSpacing CONSTANT)
    Q_PROPERTY(double buttonFontSize MEMBER m_buttonFontSize CONSTANT)
    Q_PROPERTY(double buttonHeight MEMBER m_buttonHeight CONSTANT)
public:
    explicit SubtitlePopoverLook(QObject *parent = nullptr) : QObject(parent) {}

    bool studio() const { return m_studio; }
    void setStudio(bool studio);
    // The same pair as SubtitlePopover::popoverWidth(), 284 for the studio and 300 for the player;
    // change both places together, or the two sources disagree about one popover.
    double width() const { return m_studio ? 284 : 300; }
    // Together with bottomInset this takes 12 points in either form: 4 + 8 in the studio, 0 + 12
    // in the player.
    double topInset() const { return m_studio ? 4 : 0; }
    double bottomInset() const { return m_studio ? 8 : 12; }

signals:
    void studioChanged();

private:
    // The player's form is the default, so width reads 300 until a view sets studio.
    bool m_studio = false;
    double m_titleHeight = 40;
    double m_titleFontSize = 13;
    // Equals m_groupInset plus m_entryInset, 6 + 8 = 14. Keep that sum when changing one of the
    // three if entries inside a group are to line up with content at the side inset.
    double m_sideInset = 14;
    double m_groupInset = 6;
    double m_rowSpacing = 2;
    double m_headerFontSize = 11;
    double m_headerTop = 8;
    double m_headerBottom = 2;
    double m_headerSpacing = 6;
    // Opacities here are fractions from 0 to 1, not points.
    double m_headerTitleOpacity = 0.5;
    double m_headerCaptionOpacity = 0.3;
    double m_entryHeight = 36;
    double m_entryInset = 8;
    double m_entrySpacing = 10;
    // Centred in the 36-point entry height, a 26-point icon leaves 5 points above and below; a
    // larger icon needs a taller entry.
    double m_entryIconSize = 26;
    double m_entryIconRadius = 7;
    double m_entryIconFill = 0.10;
    double m_entryTitleSize = 13;
    double m_entryHoverFill = 0.07;
    double m_entryRadius = 9;
    double m_chevronSize = 10;
    double m_dividerTop = 10;
    double m_footerFontSize = 12;
    double m_footerLabelOpacity = 0.75;
    double m_sizeRowTop = 8;
    double m_speakerRowHeight = 34;
    double m_speakerCountOpacity = 0.35;
    double m_speakerSpacing = 6;
    // A duration and therefore an int, unlike the double figures around it.
    int m_springMilliseconds = 200;
    double m_recognizeWidth = 260;
    // Applied on both sides, this leaves 260 - 2 × 14 = 232 points of the recognition popover's
    // width for its content.
    double m_recognizeHorizontalPadding = 14;
    double m_recognizeVerticalPadding = 12;
    double m_recognizeSpacing = 6;
    double m_buttonSpacing = 5;
    double m_buttonFontSize = 12;
    double m_buttonHeight = 30;
};

} // namespace pelko
