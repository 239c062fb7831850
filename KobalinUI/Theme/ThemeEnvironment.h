#pragma once

// The theme environment: the current AppTheme that every view reads, as the QML singleton Theme.
//
// Components declare `property appTheme theme: Theme.current` and use their own `theme`, so a
// caller can hand a component another look. The root binds Theme.kind to the app model's look;
// the appearance comes from the AppearanceWatcher. Without either, views see minimal and light.

#include "Theme/AppTheme.h"
#include "Theme/AppearanceWatcher.h"
#include "Theme/Fonts.h"

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kbl {

class ThemeEnvironment : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(kbl::ThemeKindEnum::Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged FINAL)
    Q_PROPERTY(kbl::AppTheme current READ current NOTIFY currentChanged FINAL)
    Q_PROPERTY(QList<kbl::ThemeKindEnum::Kind> kinds READ kinds CONSTANT FINAL)

public:
    // Follows the given watcher (not owned; must outlive this object).
    explicit ThemeEnvironment(AppearanceWatcher *appearance, QObject *parent = nullptr);

    // The process-wide environment, made on first use with a watcher of the desktop (portal and
    // environment overrides). Needs the application object.
    static ThemeEnvironment *instance();
    static ThemeEnvironment *create(QQmlEngine *, QJSEngine *);

    AppearanceWatcher *appearanceWatcher() const { return m_appearance; }

    ThemeKind kind() const { return m_kind; }
    void setKind(ThemeKind kind);
    bool isDark() const { return m_appearance->appearance() == Appearance::Dark; }
    bool reduceMotion() const { return m_appearance->reduceMotion(); }
    AppTheme current() const { return AppTheme(m_kind, m_appearance->appearance()); }
    // Every look, in the order lists of looks show them.
    QList<ThemeKind> kinds() const;

    // Another look in the current appearance, or in an explicit one.
    Q_INVOKABLE kbl::AppTheme make(kbl::ThemeKindEnum::Kind kind) const;
    Q_INVOKABLE kbl::AppTheme make(kbl::ThemeKindEnum::Kind kind, bool dark) const;
    Q_INVOKABLE QString rawValue(kbl::ThemeKindEnum::Kind kind) const;
    Q_INVOKABLE QString title(kbl::ThemeKindEnum::Kind kind) const;

    // Fonts that do not depend on the look.
    Q_INVOKABLE QFont figtree(qreal size, kbl::FigtreeWeightEnum::Weight weight,
                              kbl::TextStyleEnum::Style style = kbl::TextStyleEnum::Style::Body,
                              bool monospacedDigits = false) const;
    Q_INVOKABLE QFont figtreeFixed(qreal size, kbl::FigtreeWeightEnum::Weight weight,
                                   bool monospacedDigits = false) const;
    // A felt-kit text role, with monospaced digits.
    Q_INVOKABLE QFont textRole(kbl::TextRoleEnum::Role role) const;

signals:
    void kindChanged();
    void darkChanged();
    void reduceMotionChanged();
    void currentChanged();

private:
    AppearanceWatcher *m_appearance;
    ThemeKind m_kind = ThemeKind::Minimal;
};

} // namespace kbl
