#pragma once

// Font faces, the felt kit's text roles and the registration of the bundle's font files.
//
// A face is named as the font files are ("Rubik-SemiBold"); Qt picks faces by family and weight,
// so ThemeFont maps the name onto both. Qt 6.4 cannot switch on tabular figures, so monospaced
// digits use the bundle's "Figtree Tabular" / "Rubik Tabular" copies of the faces.

#include "Theme/ThemeTypes.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kbl {

namespace FigtreeWeightEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(FigtreeWeight)
enum class Weight { Regular, Medium, Semibold, Bold, ExtraBold };
Q_ENUM_NS(Weight)
} // namespace FigtreeWeightEnum
using FigtreeWeight = FigtreeWeightEnum::Weight;

// The twelve fixed text roles of the felt kit.
namespace TextRoleEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(TextRole)
enum class Role { ScreenTitle, Hero, HeroUnit, Body, BodyStrong, Secondary, Label, Small, Button, Button2, RowTitle, Chip };
Q_ENUM_NS(Role)
} // namespace TextRoleEnum
using TextRole = TextRoleEnum::Role;

inline constexpr std::array<FigtreeWeight, 5> allFigtreeWeights{
    FigtreeWeight::Regular, FigtreeWeight::Medium, FigtreeWeight::Semibold, FigtreeWeight::Bold,
    FigtreeWeight::ExtraBold};

// "Figtree-Regular" … "Figtree-ExtraBold".
QString rawValue(FigtreeWeight weight);

// One font as the theme asks for it: a face at a size in logical pixels.
struct ThemeFont {
    QString face;         // "Figtree-Bold", "Rubik-SemiBold", "JetBrainsMono-Medium"
    double size = 0;      // logical pixels
    TextStyle style = TextStyle::Body;
    bool fixedSize = false;     // does not scale with the text style
    bool tabularDigits = false; // all digits take the same width

    ThemeFont withTabularDigits(bool on = true) const;
    ThemeFont scaled(double factor) const;

    // Family and weight Qt selects the face by; the tabular copy's family when asked for.
    QString family() const;
    int weight() const; // QFont::Weight
    // Qt's font engines work in whole pixels (it rounds any fractional request itself), so the
    // size is rounded to the nearest pixel: 13.8 is drawn at 14.
    QFont toQFont() const;

    friend bool operator==(const ThemeFont &, const ThemeFont &) = default;
};

// The same font with every digit as wide as the others: a bundled family becomes its tabular
// copy; other families are left as they are.
QFont withTabularDigits(QFont font);

ThemeFont figtree(double size, FigtreeWeight weight, TextStyle style);
ThemeFont figtreeFixed(double size, FigtreeWeight weight);
// The role's face, size and style; textRole applies it with monospaced digits.
ThemeFont textRoleFont(TextRole role);
inline ThemeFont textRole(TextRole role) { return textRoleFont(role).withTabularDigits(); }

// Registers font files once. The lookup and the registration are injected so tests can count them.
class FontRegistry {
public:
    using Locate = std::function<std::optional<QString>(const QString &name, const QString &ext)>;
    using Add = std::function<int(const QString &path)>; // an id, or -1 on failure

    FontRegistry(Locate locate, Add add);

    // First call only: every file found is handed to Add; missing or failing files are passed over.
    void registerAll();

    // The ten faces in order, then the tabular-digit copies.
    static QStringList fileNames();

private:
    Locate m_locate;
    Add m_add;
    bool m_registered = false;
};

namespace Fonts {
// Registers the bundle's faces with the application font database. Needs a QGuiApplication;
// later calls do nothing.
void registerFonts();
} // namespace Fonts

} // namespace kbl
