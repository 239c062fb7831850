#pragma once

// What the person chose that outlives the process: the look, the size limit and the conversion
// defaults. Read from the settings store once, when made (a value that is missing or of the wrong
// kind leaves the built-in one), and written to it on every assignment, changed or not; only a
// changed value notifies. Main thread only.

#include "Models/ConversionSettings.h"
#include "Settings/SettingsStore.h"
#include "Theme/ThemeTypes.h"

#include <QObject>

namespace kbl {

class Preferences final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 defaultLimit = 200'000'000;

    // Writes nothing to the store.
    explicit Preferences(settings::SettingsStore *store, QObject *parent = nullptr);

    ThemeKind theme() const { return m_theme; }
    void setTheme(ThemeKind theme);
    qint64 limitBytes() const { return m_limitBytes; }
    void setLimitBytes(qint64 limit);
    const ConversionSettings &defaults() const { return m_defaults; }
    // Settings that do not encode are kept but not stored.
    void setDefaults(const ConversionSettings &defaults);

Q_SIGNALS:
    void themeChanged();
    void limitBytesChanged();
    void defaultsChanged();

private:
    settings::SettingsStore *const m_store;
    ThemeKind m_theme = ThemeKind::Minimal;
    qint64 m_limitBytes = defaultLimit;
    ConversionSettings m_defaults = ConversionSettings::defaults();
};

} // namespace kbl
