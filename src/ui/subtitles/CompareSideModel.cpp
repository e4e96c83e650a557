/*
 * Presents one of the two fixed examples at a given time. The flag picks the example, the time
 * picks the active cue, and LineBreakComparison does the geometry for the strip's width. Values
 * are computed on each read, so the two signals decide when QML sees a change.
 */
#include "CompareSideModel.h"

#include "common/Darkroom.h"

#include <QCoreApplication>

namespace pelko {

namespace {

QColor white(double opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

void CompareSideModel::setIsOn(bool on)
{
    if (m_isOn == on)
        return;
    m_isOn = on;
    // The subtitle, source and active index depend on the flag as well but notify through
    // timeChanged, so switching sides has to emit both signals.
    emit sideChanged();
    emit timeChanged();
}

void CompareSideModel::setTime(double time)
{
    if (m_time == time)
        return;
    m_time = time;
    emit timeChanged();
}

QString CompareSideModel::tagText() const
{
    return QCoreApplication::translate("Downloads", m_isOn ? "开启智能断句" : "关闭");
}

QColor CompareSideModel::tagInk() const
{
    return m_isOn ? Darkroom::amber() : white(0.55);
}

QColor CompareSideModel::tagFill() const
{
    return m_isOn ? colorFromHex(Darkroom::amberRgb, 0.14) : QColor(Qt::transparent);
}

QColor CompareSideModel::tagRing() const
{
    return m_isOn ? QColor(Qt::transparent) : Darkroom::hairline();
}

QString CompareSideModel::caption() const
{
    return example().caption;
}

QColor CompareSideModel::captionColor() const
{
    return white(m_isOn ? 0.85 : 0.55);
}

QString CompareSideModel::subtitle() const
{
    const int active = activeIndex();
    // The index must be checked first: between cues it is −1, which is no valid list position.
    return active < 0 ? QString() : example().cues[active].subtitle;
}

QString CompareSideModel::source() const
{
    const int active = activeIndex();
    return active < 0 ? QString() : example().cues[active].source;
}

int CompareSideModel::activeIndex() const
{
    // An empty optional turns into −1, which matches no block index, so blockOpacity() then dims
    // every block.
    return int(LineBreakComparison::activeCue(example(), m_time).value_or(-1));
}

int CompareSideModel::blockCount() const
{
    return int(example().cues.size());
}

std::optional<CueBlock> CompareSideModel::block(int index) const
{
    // The time affects only the blocks' active flag, not their position or width, so blockX() and
    // blockWidth() stay valid as the demo plays.
    const QList<CueBlock> blocks = LineBreakComparison::cueBlocks(example(), m_time, sideWidth());
    // An index outside the list, such as one left from the side with more cues, yields no block,
    // and the callers return 0.
    if (index < 0 || index >= blocks.size())
        return std::nullopt;
    return blocks[index];
}

double CompareSideModel::blockX(int index) const
{
    return block(index) ? block(index)->x : 0;
}

double CompareSideModel::blockWidth(int index) const
{
    return block(index) ? block(index)->width : 0;
}

double CompareSideModel::blockOpacity(int index, int activeIndex)
{
    return index == activeIndex ? 1.0 : 0.35;
}

double CompareSideModel::playheadX() const
{
    // Uses the same mapping as the blocks, so the playhead lines up with them: at 38.5 it stands
    // at 268 × 8.5 ÷ 17 = 134.
    return LineBreakComparison::trackX(m_time, sideWidth());
}

QColor CompareSideModel::playheadColor()
{
    return white(0.9);
}

QColor CompareSideModel::blockColor()
{
    return Darkroom::amber();
}

QColor CompareSideModel::trackColor()
{
    return Darkroom::raised();
}

QColor CompareSideModel::scaleColor()
{
    return Darkroom::textTertiary();
}

} // namespace pelko
