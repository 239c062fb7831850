/*
 * Maps face names such as Figtree-Bold to the family and weight Qt selects fonts by, and loads the
 * files behind them. The faces table drives both halves: ThemeFont looks its face up there on the
 * way to a QFont, and FontRegistry derives from it the names to load. Building a ThemeFont touches
 * no font database, but Qt finds a bundled family only once its file is loaded, so
 * Fonts::registerFonts() must run before text is drawn in it.
 */
#include "Theme/Fonts.h"

#include "Theme/Resources.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kbl {

namespace {

struct FaceInfo {
    const char *face;
    const char *family;
    const char *tabularFamily;
    QFont::Weight weight;
};

// The face string is both the lookup key and the file name without its extension, so a rename must
// also reach rawValue(), the names used by themes and the font file. An entry whose two families
// are equal has no separate tabular file.
constexpr FaceInfo faces[] = {
    {"Figtree-Regular", "Figtree", "Figtree Tabular", QFont::Normal},
    {"Figtree-Medium", "Figtree", "Figtree Tabular", QFont::Medium},
    {"Figtree-SemiBold", "Figtree", "Figtree Tabular", QFont::DemiBold},
    {"Figtree-Bold", "Figtree", "Figtree Tabular", QFont::Bold},
    {"Figtree-ExtraBold", "Figtree", "Figtree Tabular", QFont::ExtraBold},
    {"Rubik-Regular", "Rubik", "Rubik Tabular", QFont::Normal},
    {"Rubik-Medium", "Rubik", "Rubik Tabular", QFont::Medium},
    {"Rubik-SemiBold", "Rubik", "Rubik Tabular", QFont::DemiBold},
    // JetBrains Mono is monospaced already.
    {"JetBrainsMono-Medium", "JetBrains Mono", "JetBrains Mono", QFont::Medium},
    {"JetBrainsMono-SemiBold", "JetBrains Mono", "JetBrains Mono", QFont::DemiBold},
};

// Returns null for a name outside the table; callers must supply their own fallback.
const FaceInfo *faceInfo(const QString &face)
{
    for (const FaceInfo &info : faces) {
        if (face == QLatin1String(info.face))
            return &info;
    }
    return nullptr;
}

} // namespace

QString rawValue(FigtreeWeight weight)
{
    switch (weight) {
    case FigtreeWeight::Regular: return QStringLiteral("Figtree-Regular");
    case FigtreeWeight::Medium: return QStringLiteral("Figtree-Medium");
    case FigtreeWeight::Semibold: return QStringLiteral("Figtree-SemiBold");
    case FigtreeWeight::Bold: return QStringLiteral("Figtree-Bold");
    case FigtreeWeight::ExtraBold: break;
    }
    // ExtraBold breaks out of the switch to reach this return, so the function yields a face name
    // for every weight.
    return QStringLiteral("Figtree-ExtraBold");
}

ThemeFont ThemeFont::withTabularDigits(bool on) const
{
    ThemeFont copy = *this;
    copy.tabularDigits = on;
    return copy;
}

ThemeFont ThemeFont::scaled(double factor) const
{
    ThemeFont copy = *this;
    copy.size = size * factor;
    return copy;
}

QString ThemeFont::family() const
{
    if (const FaceInfo *info = faceInfo(face))
        return QLatin1String(tabularDigits ? info->tabularFamily : info->family);
    // The tabularDigits flag has no effect on this path, since only the table knows a tabular
    // family.
    return face; // unknown names fall back the way Qt treats any family it lacks
}

int ThemeFont::weight() const
{
    const FaceInfo *info = faceInfo(face);
    return info ? info->weight : QFont::Normal;
}

QFont ThemeFont::toQFont() const
{
    QFont font(family());
    font.setWeight(QFont::Weight(weight()));
    font.setStyle(QFont::StyleNormal);
    // Qt accepts only pixel sizes above zero, so zero, negative and NaN sizes leave the font's
    // default size in place. The cap at 10000 keeps the conversion to int in range, and the lower
    // bound lifts 0.3, which rounds to 0, to 1. A size of 18.4 becomes 18.
    if (size > 0)
        font.setPixelSize(std::max(1, int(std::lround(std::min(size, 10000.0)))));
    return font;
}

QFont withTabularDigits(QFont font)
{
    // Swaps the family on a finished QFont and leaves its size and weight alone. The first match
    // is enough, as all faces of a family name the same tabular one; a font that is already
    // tabular matches nothing and returns unchanged.
    for (const FaceInfo &info : faces) {
        if (font.family() == QLatin1String(info.family)) {
            font.setFamily(QLatin1String(info.tabularFamily));
            break;
        }
    }
    return font;
}

ThemeFont figtree(double size, FigtreeWeight weight, TextStyle style)
{
    return {rawValue(weight), size, style, false, false};
}

ThemeFont figtreeFixed(double size, FigtreeWeight weight)
{
    return {rawValue(weight), size, TextStyle::Body, true, false};
}

ThemeFont textRoleFont(TextRole role)
{
    using W = FigtreeWeight;
    using S = TextStyle;
    switch (role) {
    case TextRole::ScreenTitle: return figtree(22, W::Bold, S::Title2);
    case TextRole::Hero: return figtree(72, W::ExtraBold, S::LargeTitle);
    case TextRole::HeroUnit: return figtree(29, W::ExtraBold, S::Title);
    case TextRole::Body: return figtree(15, W::Regular, S::Body);
    case TextRole::BodyStrong: return figtree(15, W::Semibold, S::Body);
    case TextRole::Secondary: return figtree(14, W::Medium, S::Subheadline);
    case TextRole::Label: return figtree(14, W::Semibold, S::Subheadline);
    case TextRole::Small: return figtree(12, W::Semibold, S::Caption);
    case TextRole::Button: return figtree(16, W::Bold, S::Headline);
    case TextRole::Button2: return figtree(15, W::Semibold, S::Body);
    case TextRole::RowTitle: return figtree(15, W::Semibold, S::Body);
    case TextRole::Chip: break;
    }
    // Chip ends up here and gets the same font as Label.
    return figtree(14, W::Semibold, S::Subheadline);
}

FontRegistry::FontRegistry(Locate locate, Add add) : m_locate(std::move(locate)), m_add(std::move(add)) {}

QStringList FontRegistry::fileNames()
{
    QStringList names;
    for (const FaceInfo &info : faces)
        names << QLatin1String(info.face);
    // The tabular names follow the plain ones: Figtree-Bold gives FigtreeTabular-Bold. JetBrains
    // Mono is left out because its two families are equal, so ten plain names are followed by
    // eight tabular ones.
    for (const FaceInfo &info : faces) {
        const QString face = QLatin1String(info.face);
        if (QLatin1String(info.tabularFamily) != QLatin1String(info.family))
            names << QString(face).replace(QLatin1Char('-'), QLatin1String("Tabular-"));
    }
    return names;
}

void FontRegistry::registerAll()
{
    if (m_registered)
        return;
    m_registered = true; // set first: a failed registration is never retried
    for (const QString &name : fileNames()) {
        // A name that cannot be located is skipped, and the remaining fonts still load.
        if (const std::optional<QString> path = m_locate(name, QStringLiteral("ttf")))
            m_add(*path);
    }
}

namespace Fonts {

void registerFonts()
{
    // The static registry lives as long as the process, so repeated calls share one m_registered
    // flag and the files are loaded once.
    static FontRegistry registry(
        [](const QString &name, const QString &ext) -> std::optional<QString> {
            // addApplicationFont takes a file name, not a URL, hence the conversion.
            if (const std::optional<QUrl> url = Resources::url(name, ext))
                return url->toLocalFile();
            return std::nullopt;
        },
        [](const QString &path) { return QFontDatabase::addApplicationFont(path); });
    registry.registerAll();
}

} // namespace Fonts
} // namespace kbl
