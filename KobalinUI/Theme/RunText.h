#pragma once

// The item behind TT, the standard text view: the text laid out as runs, each in its own font
// (AppTheme::text), in one colour. Wraps, shrinks to fit down to minimumScaleFactor, elides,
// and reports an implicit size. Used through TT.qml, which binds theme to Theme.current and
// gives the text its accessible name. A text held to a number of lines (a title, a label) is
// laid out by its width alone: its line breaks and tabs show as spaces (lineLimitedText).

#include "Theme/AppTheme.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace kbl {

// The text with every line break (CR LF counting as one) and tab as one space.
QString lineLimitedText(const QString &text);

class RunText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged FINAL)
    Q_PROPERTY(kbl::ThemeWeightEnum::Weight weight READ weight WRITE setWeight NOTIFY weightChanged FINAL)
    Q_PROPERTY(kbl::TextStyleEnum::Style textStyle READ textStyle WRITE setTextStyle NOTIFY textStyleChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged FINAL)
    Q_PROPERTY(bool plain READ plain WRITE setPlain NOTIFY plainChanged FINAL)
    Q_PROPERTY(kbl::ThemeWeightEnum::Weight numberWeight READ numberWeight WRITE setNumberWeight
                   RESET resetNumberWeight NOTIFY numberWeightChanged FINAL)
    Q_PROPERTY(kbl::AppTheme theme READ theme WRITE setTheme NOTIFY themeChanged FINAL)
    Q_PROPERTY(WrapMode wrapMode READ wrapMode WRITE setWrapMode NOTIFY wrapModeChanged FINAL)
    Q_PROPERTY(int maximumLineCount READ maximumLineCount WRITE setMaximumLineCount NOTIFY maximumLineCountChanged FINAL)
    Q_PROPERTY(ElideMode elide READ elide WRITE setElide NOTIFY elideChanged FINAL)
    Q_PROPERTY(HAlignment horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment
                   NOTIFY horizontalAlignmentChanged FINAL)
    Q_PROPERTY(VAlignment verticalAlignment READ verticalAlignment WRITE setVerticalAlignment
                   NOTIFY verticalAlignmentChanged FINAL)
    Q_PROPERTY(qreal minimumScaleFactor READ minimumScaleFactor WRITE setMinimumScaleFactor
                   NOTIFY minimumScaleFactorChanged FINAL)
    Q_PROPERTY(qreal tracking READ tracking WRITE setTracking NOTIFY trackingChanged FINAL)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged FINAL)
    Q_PROPERTY(QColor resolvedColor READ resolvedColor NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool truncated READ truncated NOTIFY layoutChanged FINAL)
    Q_PROPERTY(qreal fontScale READ fontScale NOTIFY layoutChanged FINAL)

public:
    // The same values as QML Text's, so Text.WordWrap, Text.ElideRight, Text.AlignHCenter work.
    enum WrapMode { NoWrap = 0, WordWrap = 1, WrapAnywhere = 3, Wrap = 4 };
    Q_ENUM(WrapMode)
    enum ElideMode { ElideLeft = Qt::ElideLeft, ElideRight = Qt::ElideRight, ElideMiddle = Qt::ElideMiddle,
                     // With ElideNone, lines past the limits are still dropped, but no ellipsis
                     // marks the cut.
                     ElideNone = Qt::ElideNone };
    Q_ENUM(ElideMode)
    enum HAlignment { AlignLeft = Qt::AlignLeft, AlignRight = Qt::AlignRight, AlignHCenter = Qt::AlignHCenter };
    Q_ENUM(HAlignment)
    enum VAlignment { AlignTop = Qt::AlignTop, AlignBottom = Qt::AlignBottom, AlignVCenter = Qt::AlignVCenter };
    Q_ENUM(VAlignment)

    explicit RunText(QQuickItem *parent = nullptr);
    // Out of line because Laid is incomplete here and unique_ptr needs the full type to delete it.
    ~RunText() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    ThemeWeight weight() const { return m_weight; }
    void setWeight(ThemeWeight weight);
    TextStyle textStyle() const { return m_style; }
    void setTextStyle(TextStyle style);
    // An invalid QColor when none was set; resolvedColor gives the one drawn.
    QColor color() const { return m_color.value_or(QColor()); }
    void setColor(const QColor &color);
    void resetColor();
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    bool plain() const { return m_plain; }
    void setPlain(bool plain);
    // Reports Medium when unset, but styledText hands the empty optional on to the theme, so the
    // weight drawn need not be Medium.
    ThemeWeight numberWeight() const { return m_numberWeight.value_or(ThemeWeight::Medium); }
    void setNumberWeight(ThemeWeight weight);
    void resetNumberWeight();
    AppTheme theme() const { return m_theme; }
    void setTheme(const AppTheme &theme);
    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode mode);
    int maximumLineCount() const { return m_maximumLineCount; }
    // Counts below 1 are taken as 1.
    void setMaximumLineCount(int count);
    ElideMode elide() const { return m_elide; }
    void setElide(ElideMode mode);
    HAlignment horizontalAlignment() const { return m_hAlign; }
    void setHorizontalAlignment(HAlignment alignment);
    VAlignment verticalAlignment() const { return m_vAlign; }
    void setVerticalAlignment(VAlignment alignment);
    qreal minimumScaleFactor() const { return m_minimumScale; }
    // Clamped to 0.01 to 1; at 1 the text is never shrunk.
    void setMinimumScaleFactor(qreal factor);
    // Letter spacing added after every character, in logical pixels (negative tightens).
    qreal tracking() const { return m_tracking; }
    // Values that are not finite become 0. The spacing stays the same when the text shrinks.
    void setTracking(qreal tracking);
    // Extra room between two lines, in logical pixels.
    qreal lineSpacing() const { return m_lineSpacing; }
    // Values that are not finite become 0. Counted between lines only: three lines have two gaps.
    void setLineSpacing(qreal spacing);

    // The colour given, else the look's muted colour when muted, else its ink.
    QColor resolvedColor() const;
    // Lines drawn, after the limits on count and height; 0 for an empty text or a size that is not
    // above 0.
    int lineCount() const;
    // True when text was left out or a line was wider than the item, whether or not an ellipsis
    // shows it.
    bool truncated() const;
    // 1 unless the text had to shrink; never below minimumScaleFactor.
    qreal fontScale() const;

    // The runs as drawn: [{text, face, size, family, tabularDigits, isNumber}], for checks and tools.
    Q_INVOKABLE QVariantList runs() const;
    // The runs before any shrinking: plain text in the word font, else the look's styled text.
    StyledText styledText() const;

    // Reads m_laid only, so a change to a member shows up after the next layout, not through
    // update() alone.
    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void sizeChanged();
    void weightChanged();
    void textStyleChanged();
    void colorChanged();
    void mutedChanged();
    void plainChanged();
    void numberWeightChanged();
    void themeChanged();
    void wrapModeChanged();
    void maximumLineCountChanged();
    void elideChanged();
    void horizontalAlignmentChanged();
    void verticalAlignmentChanged();
    void minimumScaleFactorChanged();
    void trackingChanged();
    void lineSpacingChanged();
    // Sent after every layout, even when line count, scale and the rest came out the same.
    void layoutChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Laid;
    // The entry point for any change: it guards against re-entry, repeats the layout if needed,
    // then signals and repaints. doLayout does none of that and should not be called directly.
    void relayout();
    void doLayout();

    QString m_text;
    qreal m_size = 15;
    ThemeWeight m_weight = ThemeWeight::Regular;
    TextStyle m_style = TextStyle::Body;
    // Empty means the theme decides, by way of m_muted.
    std::optional<QColor> m_color;
    bool m_muted = false;
    bool m_plain = false;
    std::optional<ThemeWeight> m_numberWeight;
    AppTheme m_theme;
    WrapMode m_wrapMode = WordWrap;
    // INT_MAX stands for no limit.
    int m_maximumLineCount = INT_MAX;
    ElideMode m_elide = ElideRight;
    HAlignment m_hAlign = AlignLeft;
    VAlignment m_vAlign = AlignTop;
    qreal m_minimumScale = 1.0;
    qreal m_tracking = 0;
    qreal m_lineSpacing = 0;

    std::unique_ptr<Laid> m_laid;
    // The text or its style changed since the last layout; a change of size alone keeps the
    // unwrapped measure.
    bool m_styleChanged = true;
    // Set while relayout runs its rounds; a nested call then only raises m_layoutAgain.
    bool m_inLayout = false;
    // Cleared before each round; if set afterwards, the size or a property changed during that
    // round and its result may be stale.
    bool m_layoutAgain = false;
};

} // namespace kbl
