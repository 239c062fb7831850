/*
 * Lays out and paints text whose runs have different fonts, first shrinking it and then eliding it
 * when it does not fit the item. Setters, size changes and the end of QML construction all lead to
 * relayout(), which repeats doLayout() until the size settles. doLayout() joins the runs into one
 * Source, measures it in passes of QTextLayout, searches for a scale that fits and puts the placed
 * lines into a new Laid. paint() computes no layout; it draws the lines that m_laid holds.
 */
#include "Theme/RunText.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kbl {

namespace {

// Line width used when nothing limits it; the real extent is then read from naturalTextWidth().
constexpr qreal unlimitedWidth = 1e7;
constexpr qreal slack = 0.5; // sub-pixel tolerance when comparing widths and heights
const QChar ellipsis(0x2026);

// The runs as one string with one format range per run.
struct Source {
    QString text; // newlines become line separators, which QTextLayout breaks at
    QList<QTextLayout::FormatRange> formats;
    QFont baseFont;

    // The ranges follow one another from 0 without gaps, so the first one ending past the position
    // contains it. With runs of 3 and 2 characters, position 3 belongs to the second. A position
    // at or past the end gets the last format; there must be at least one range.
    const QTextCharFormat &formatAt(qsizetype position) const
    {
        for (const QTextLayout::FormatRange &range : formats) {
            if (position < range.start + range.length)
                return range.format;
        }
        return formats.constLast().format;
    }
};

// Needs at least one run, because of constFirst() below; doLayout() returns early when there are
// none. The colour becomes part of the formats, so a new colour needs a new Source. Tracking is in
// absolute pixels and does not shrink with the scale.
Source makeSource(const StyledText &runs, qreal scale, const QColor &color, qreal tracking)
{
    Source source;
    int position = 0;
    for (const StyledRun &run : runs) {
        QTextLayout::FormatRange range;
        range.start = position;
        range.length = int(run.text.size());
        QFont font = run.font.scaled(scale).toQFont();
        if (tracking != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
        range.format.setFont(font, QTextCharFormat::FontPropertiesAll);
        range.format.setForeground(color);
        source.formats.append(range);
        source.text += run.text;
        position += range.length;
    }
    // Swaps one character for one character, so the ranges computed above still match the text.
    source.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    source.baseFont = source.formats.constFirst().format.font();
    return source;
}

// One run of QTextLayout over the source, keeping the lines that fit the limits.
struct Pass {
    std::unique_ptr<QTextLayout> layout;
    std::vector<int> kept;   // line numbers, in order
    qreal height = 0;        // of the kept lines
    qreal width = 0;         // widest kept line
    bool remaining = false;  // text left after the kept lines
    bool tooWide = false;    // a kept line is wider than the width
    bool overflow() const { return remaining || tooWide; }
};

// A width or heightLimit of 0 means no limit. Without a width the text breaks only at its line
// separators. Lines are created until the text runs out or a limit is passed, and the caller
// learns from `remaining` which of the two it was.
Pass runPass(const Source &source, QTextOption::WrapMode wrap, qreal width, qreal heightLimit, int maxLines,
             qreal lineSpacing)
{
    Pass pass;
    pass.layout = std::make_unique<QTextLayout>(source.text, source.baseFont);
    pass.layout->setFormats(source.formats);
    const bool wrapping = width > 0 && wrap != QTextOption::NoWrap;
    QTextOption option;
    option.setWrapMode(wrapping ? wrap : QTextOption::NoWrap);
    pass.layout->setTextOption(option);
    // QTextLayout normally drops most of its layout data at endLayout(); these lines are still to
    // be drawn in paint().
    pass.layout->setCacheEnabled(true);
    pass.layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = pass.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrapping ? width : unlimitedWidth);
        const bool overLines = int(pass.kept.size()) >= maxLines;
        const qreal top = pass.kept.empty() ? 0 : y + lineSpacing;
        const bool overHeight = heightLimit > 0 && !pass.kept.empty() && top + line.height() > heightLimit + slack;
        // The rejected line remains in the layout, so callers must go by `kept` and not by the
        // layout's own line count.
        if (overLines || overHeight) {
            pass.remaining = true;
            break;
        }
        line.setPosition(QPointF(0, top));
        y = top + line.height();
        pass.kept.push_back(line.lineNumber());
        pass.width = std::max(pass.width, line.naturalTextWidth());
        if (width > 0 && line.naturalTextWidth() > width + slack)
            pass.tooWide = true;
    }
    pass.layout->endLayout();
    pass.height = y;
    return pass;
}

std::unique_ptr<QTextLayout> singleLine(const QString &text, const QList<QTextLayout::FormatRange> &formats,
                                        const QFont &font)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setLineWidth(unlimitedWidth);
    layout->endLayout();
    return layout;
}

// The characters [a, b) of the source, shortened with an ellipsis until they fit the width.
std::unique_ptr<QTextLayout> elidedLine(const Source &source, qsizetype a, qsizetype b, RunText::ElideMode mode,
                                        qreal width)
{
    // Cuts are made only between grapheme clusters, so an accent or a joined emoji is not torn
    // from its base. bounds[i] is where cluster i starts, and the last entry is b.
    QList<qsizetype> bounds{a};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, source.text);
    finder.setPosition(a);
    for (qsizetype p = finder.toNextBoundary(); p != -1 && p < b; p = finder.toNextBoundary())
        bounds.append(p);
    bounds.append(b);
    const qsizetype count = bounds.size() - 1;

    struct Piece {
        qsizetype start, end; // start < 0: the ellipsis, in the format of the character at end
    };
    auto trimmed = [&](Piece piece, bool trimEnd) {
        while (piece.start < piece.end && source.text.at(trimEnd ? piece.end - 1 : piece.start).isSpace())
            trimEnd ? --piece.end : ++piece.start;
        return piece;
    };
    // Builds the line with `keep` clusters left. Pieces are listed in display order, and the
    // ellipsis borrows the format of a neighbouring character, so it matches the number or word
    // beside it.
    auto candidate = [&](qsizetype keep) {
        std::vector<Piece> pieces;
        if (mode == RunText::ElideLeft) {
            const qsizetype from = bounds[count - keep];
            pieces = {{-1, std::min(from, b - 1)}, trimmed({from, b}, false)};
        } else if (mode == RunText::ElideMiddle) {
            // An odd count gives the extra cluster to the head: with 10 clusters and keep 5, the
            // head is clusters 0 to 2 and the tail 8 and 9.
            const qsizetype head = bounds[(keep + 1) / 2];
            const qsizetype tail = bounds[count - keep / 2];
            pieces = {{a, head}, {-1, std::max(a, head - 1)}, {tail, b}};
        } else {
            // Blanks before the ellipsis are dropped: "12 MB left" with keep 6 becomes "12 MB…".
            // The bound on the ellipsis position covers an empty head.
            const Piece head = trimmed({a, bounds[keep]}, true);
            pieces = {head, {-1, std::max(a, head.end - 1)}};
        }
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const Piece &piece : pieces) {
            if (piece.start < 0) {
                formats.append({int(text.size()), 1, source.formatAt(piece.end)});
                text += ellipsis;
                continue;
            }
            // A piece can span several runs, so it is copied range by range, and each format is
            // placed at its offset in the new text.
            for (const QTextLayout::FormatRange &range : source.formats) {
                const qsizetype from = std::max<qsizetype>(piece.start, range.start);
                const qsizetype to = std::min<qsizetype>(piece.end, range.start + range.length);
                if (from >= to)
                    continue;
                formats.append({int(text.size()), int(to - from), range.format});
                text += source.text.mid(from, to - from);
            }
        }
        text.replace(QChar::LineSeparator, QLatin1Char(' '));
        return singleLine(text, formats, source.baseFont);
    };

    // The most characters that still fit; the ellipsis alone when nothing does.
    qsizetype lo = 0;
    // At least one cluster is always given up, since this is called only when something has to go.
    qsizetype hi = count - 1;
    std::unique_ptr<QTextLayout> best = candidate(0);
    while (lo < hi) {
        // Rounds up so that the search ends: with lo 3 and hi 4, rounding down would try 3 again
        // and again.
        const qsizetype mid = (lo + hi + 1) / 2;
        std::unique_ptr<QTextLayout> attempt = candidate(mid);
        if (attempt->lineAt(0).naturalTextWidth() <= width + slack) {
            lo = mid;
            best = std::move(attempt);
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

} // namespace

// Turns each line break, tab and similar control into one blank, so that only wrapping uses up
// lines under a line limit. "a\r\nb" becomes "a b", while "a\n\nb" keeps two blanks.
QString lineLimitedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case '\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            Q_FALLTHROUGH();
        case '\n':
        case '\t':
        case '\v':
        case '\f':
        case 0x0085: // next line
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
            out += QLatin1Char(' ');
            break;
        default:
            out += text.at(i);
        }
    }
    return out;
}

// The result of one layout, replaced as a whole by doLayout(). `lines` points into the objects
// owned by `layouts`; these live on the heap, so growing the vector does not move them.
struct RunText::Laid {
    struct Line {
        QTextLayout *layout;
        int number;
        QPointF topLeft;
    };
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<Line> lines;
    bool truncated = false;
    qreal scale = 1;
    // The runs at full size and their unwrapped measure, kept while only the size changes.
    std::optional<Source> natural;
    QSizeF unwrapped;
};

// m_laid is set from the start, so lineCount(), truncated() and fontScale() can be read before the
// first layout.
RunText::RunText(QQuickItem *parent) : QQuickPaintedItem(parent), m_laid(std::make_unique<Laid>())
{
    setAntialiasing(true);
}

// Defaulted here because destroying m_laid needs the complete Laid type.
RunText::~RunText() = default;

// Returns from the calling setter when nothing changes. The signal goes out before the layout, so
// its handlers still see the old line count and scale. The value expression is evaluated twice and
// must have no side effects.
#define KBL_SET(field, value, signal)                                                                              \
    do {                                                                                                           \
        if (field == value)                                                                                        \
            return;                                                                                                \
        field = value;                                                                                             \
        m_styleChanged = true;                                                                                     \
        emit signal();                                                                                             \
        relayout();                                                                                                \
    } while (false)

void RunText::setText(const QString &text) { KBL_SET(m_text, text, textChanged); }
void RunText::setSize(qreal size) { KBL_SET(m_size, size, sizeChanged); }
void RunText::setWeight(ThemeWeight weight) { KBL_SET(m_weight, weight, weightChanged); }
void RunText::setTextStyle(TextStyle style) { KBL_SET(m_style, style, textStyleChanged); }
void RunText::setColor(const QColor &color) { KBL_SET(m_color, std::optional<QColor>(color), colorChanged); }
void RunText::resetColor() { KBL_SET(m_color, std::optional<QColor>(), colorChanged); }
void RunText::setMuted(bool muted) { KBL_SET(m_muted, muted, mutedChanged); }
void RunText::setPlain(bool plain) { KBL_SET(m_plain, plain, plainChanged); }
void RunText::setNumberWeight(ThemeWeight weight)
{
    KBL_SET(m_numberWeight, std::optional<ThemeWeight>(weight), numberWeightChanged);
}
void RunText::resetNumberWeight() { KBL_SET(m_numberWeight, std::optional<ThemeWeight>(), numberWeightChanged); }
void RunText::setTheme(const AppTheme &theme) { KBL_SET(m_theme, theme, themeChanged); }
void RunText::setWrapMode(WrapMode mode) { KBL_SET(m_wrapMode, mode, wrapModeChanged); }
void RunText::setMaximumLineCount(int count)
{
    // Zero and negative counts act as 1, so a pass can always keep its first line.
    KBL_SET(m_maximumLineCount, std::max(1, count), maximumLineCountChanged);
}
void RunText::setElide(ElideMode mode) { KBL_SET(m_elide, mode, elideChanged); }
void RunText::setHorizontalAlignment(HAlignment alignment) { KBL_SET(m_hAlign, alignment, horizontalAlignmentChanged); }
void RunText::setVerticalAlignment(VAlignment alignment) { KBL_SET(m_vAlign, alignment, verticalAlignmentChanged); }
void RunText::setMinimumScaleFactor(qreal factor)
{
    // The lower bound keeps the font scale above zero.
    KBL_SET(m_minimumScale, std::clamp(factor, 0.01, 1.0), minimumScaleFactorChanged);
}
void RunText::setTracking(qreal tracking)
{
    // NaN never equals itself, so storing it would make each later call with NaN count as a
    // change.
    KBL_SET(m_tracking, std::isfinite(tracking) ? tracking : 0.0, trackingChanged);
}
void RunText::setLineSpacing(qreal spacing)
{
    KBL_SET(m_lineSpacing, std::isfinite(spacing) ? spacing : 0.0, lineSpacingChanged);
}

#undef KBL_SET

QColor RunText::resolvedColor() const
{
    // An explicit colour wins over `muted`; resetColor() returns the choice to the theme.
    if (m_color)
        return *m_color;
    return m_muted ? m_theme.muted() : m_theme.ink();
}

int RunText::lineCount() const { return int(m_laid->lines.size()); }
bool RunText::truncated() const { return m_laid->truncated; }
qreal RunText::fontScale() const { return m_laid->scale; }

StyledText RunText::styledText() const
{
    if (m_text.isEmpty())
        return {};
    // INT_MAX stands for no line limit, and only then do the text's own line breaks survive.
    const QString shown = m_maximumLineCount < INT_MAX ? lineLimitedText(m_text) : m_text;
    if (m_plain)
        return {{shown, m_theme.fontSpec(m_size, m_weight, m_style), false}};
    return m_theme.text(shown, m_size, m_weight, m_style, m_numberWeight);
}

// Reports the runs with the scale of the last layout applied. The text is complete even where the
// painted line is elided.
QVariantList RunText::runs() const
{
    QVariantList list;
    for (const StyledRun &run : styledText()) {
        const ThemeFont font = run.font.scaled(m_laid->scale);
        list.append(QVariantMap{{QStringLiteral("text"), run.text},
                                {QStringLiteral("face"), font.face},
                                {QStringLiteral("size"), font.size},
                                {QStringLiteral("family"), font.family()},
                                {QStringLiteral("tabularDigits"), font.tabularDigits},
                                {QStringLiteral("isNumber"), run.isNumber}});
    }
    return list;
}

void RunText::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item leaves the layout as it is; only a new size can change the wrapping, scale
    // or elision.
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void RunText::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    relayout();
}

void RunText::relayout()
{
    // QML sets the properties one by one while it builds the item: lay out once, when it is done.
    if (!isComponentComplete())
        return;
    // Setting the implicit size can resize the item, which asks for a layout again.
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    // Usually one or two rounds are enough; the cap stops a size binding that never settles from
    // looping forever.
    for (int round = 0; round < 4; ++round) {
        m_layoutAgain = false;
        doLayout();
        if (!m_layoutAgain)
            break;
    }
    m_inLayout = false;
    emit layoutChanged();
    update();
}

void RunText::doLayout()
{
    auto laid = std::make_unique<Laid>();
    // Cleared at the start, so that a property set by a handler during this layout raises the flag
    // again for the next round.
    const bool styleChanged = std::exchange(m_styleChanged, false);
    const StyledText runs = styledText();
    // Written as a negation so that a NaN size counts as empty too.
    if (runs.isEmpty() || !(m_size > 0)) {
        m_laid = std::move(laid);
        setImplicitSize(0, 0);
        return;
    }
    const QColor color = resolvedColor();
    const auto wrap = QTextOption::WrapMode(m_wrapMode);
    const qreal boxWidth = width() > 0 ? width() : 0;    // 0: no limit
    const qreal boxHeight = height() > 0 ? height() : 0;

    // A pass depends only on the scale and the box it is given: each distinct one runs once.
    struct Run {
        qreal scale, width, height;
        Pass pass;
    };
    std::vector<Run> runsDone;
    auto sourceAt = [&](qreal scale) { return scale == 1.0 ? *laid->natural : makeSource(runs, scale, color, m_tracking); };
    // The returned reference holds only until the next call that adds a pass, because push_back
    // may move the elements. At scale 1.0 this reads laid->natural, which must be set before the
    // first call.
    auto passAt = [&](qreal scale, qreal width, qreal height) -> Pass & {
        // Without a width a pass neither wraps nor is too wide.
        const QTextOption::WrapMode mode = width > 0 ? wrap : QTextOption::NoWrap;
        for (Run &done : runsDone) {
            if (done.scale == scale && done.width == width && done.height == height)
                return done.pass;
        }
        runsDone.push_back({scale, width, height, runPass(sourceAt(scale), mode, width, height, m_maximumLineCount, m_lineSpacing)});
        return runsDone.back().pass;
    };

    // After a mere resize the full-size source and its unwrapped measure are still right, so they
    // are moved over. m_laid keeps its old lines until the swap at the end.
    if (!styleChanged && m_laid->natural) {
        laid->natural = std::move(m_laid->natural);
        laid->unwrapped = m_laid->unwrapped;
    } else {
        laid->natural = makeSource(runs, 1.0, color, m_tracking);
        const Pass &unwrapped = passAt(1.0, 0, 0);
        laid->unwrapped = QSizeF(unwrapped.width, unwrapped.height);
    }
    // The implicit width is that of the unwrapped text, the implicit height that of the text
    // wrapped to the current width. Both are taken at full size and without the height limit, so
    // shrinking does not feed back into them.
    setImplicitSize(std::ceil(laid->unwrapped.width()), std::ceil(passAt(1.0, boxWidth, 0).height));

    auto fits = [&](qreal scale) { return !passAt(scale, boxWidth, boxHeight).overflow(); };
    qreal scale = 1.0;
    if (m_minimumScale < 1.0 && !fits(1.0)) {
        qreal lo = m_minimumScale;
        qreal hi = 1.0;
        // Halving keeps lo at a scale that fits. From 0.5 to 1.0 the first try is 0.75, and after
        // 12 steps the gap is about 0.0001. If even the minimum does not fit, it is used anyway
        // and the rest is left to eliding.
        if (fits(lo)) {
            for (int step = 0; step < 12; ++step) {
                const qreal mid = (lo + hi) / 2;
                (fits(mid) ? lo : hi) = mid;
            }
        }
        scale = lo;
    }
    laid->scale = scale;

    const Source source = sourceAt(scale);
    // Reuses the pass from the search when there was one. Moving it out lets its layout outlive
    // runsDone.
    Pass pass = std::move(passAt(scale, boxWidth, boxHeight));
    // Also true with ElideNone, when lines are dropped or run over without an ellipsis.
    laid->truncated = pass.overflow();

    struct Placed {
        QTextLayout *layout;
        int number;
    };
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < pass.kept.size(); ++i) {
        const QTextLine line = pass.layout->lineAt(pass.kept[i]);
        // Only the last kept line can stand before dropped text; earlier lines are elided just for
        // being too wide.
        const bool cutAfter = i + 1 == pass.kept.size() && pass.remaining;
        const bool needsElide = m_elide != ElideNone && boxWidth > 0 &&
                                (cutAfter || line.naturalTextWidth() > boxWidth + slack);
        if (!needsElide) {
            placed.push_back({pass.layout.get(), pass.kept[i]});
            continue;
        }
        // A cut line is elided from its start to the end of the whole text, so ElideLeft and
        // ElideMiddle show the true ending and not that of the line.
        const qsizetype end = cutAfter ? source.text.size() : line.textStart() + line.textLength();
        laid->layouts.push_back(elidedLine(source, line.textStart(), end, m_elide, boxWidth));
        placed.push_back({laid->layouts.back().get(), 0});
    }

    // Measured again from the placed lines, because an elided line can differ in height and width
    // from the one it replaces.
    qreal contentHeight = placed.empty() ? 0 : m_lineSpacing * qreal(placed.size() - 1);
    qreal contentWidth = 0;
    for (const Placed &p : placed) {
        contentHeight += p.layout->lineAt(p.number).height();
        contentWidth = std::max(contentWidth, p.layout->lineAt(p.number).naturalTextWidth());
    }
    // Without a width, lines are aligned within the widest of them.
    const qreal areaWidth = boxWidth > 0 ? boxWidth : contentWidth;
    const qreal hFactor = m_hAlign == AlignHCenter ? 0.5 : m_hAlign == AlignRight ? 1.0 : 0.0;
    const qreal vFactor = m_vAlign == AlignVCenter ? 0.5 : m_vAlign == AlignBottom ? 1.0 : 0.0;
    // A box of 100 with content of 44 starts at 28 when centred. Content taller than the box gives
    // a negative offset and spills over both edges.
    qreal y = boxHeight > 0 ? (boxHeight - contentHeight) * vFactor : 0;
    for (const Placed &p : placed) {
        const QTextLine line = p.layout->lineAt(p.number);
        laid->lines.push_back({p.layout, p.number, QPointF((areaWidth - line.naturalTextWidth()) * hFactor, y)});
        y += line.height() + m_lineSpacing;
    }
    // Kept alive here because the lines that were not elided point into this layout.
    laid->layouts.push_back(std::move(pass.layout));
    m_laid = std::move(laid);
}

void RunText::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::TextAntialiasing);
    for (const Laid::Line &entry : m_laid->lines) {
        const QTextLine line = entry.layout->lineAt(entry.number);
        // draw() adds the line's own position from the pass, so it is subtracted to land exactly
        // on topLeft.
        line.draw(painter, entry.topLeft - line.position());
    }
}

} // namespace kbl
