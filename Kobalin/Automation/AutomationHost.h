#pragma once

// What the automation commands act on: the app model, and the application with its main window
// (the first of its windows titled "Kobalin").

#include <QSizeF>
#include <QString>
#include <optional>

namespace kbl {
class AppModel;
}

namespace kbl::automation {

inline constexpr char16_t mainWindowTitle[] = u"Kobalin";

class AutomationHost {
public:
    virtual ~AutomationHost() = default;

    virtual AppModel &model() = 0;

    // The number of the first visible main window for the window-number file: its native id where
    // the windowing system has one to share (X11), else 0. None while no main window is visible.
    virtual std::optional<quint64> visibleWindowNumber() = 0;

    // The application's appearance; nothing returns it to following the desktop.
    virtual void setDarkAppearance(bool dark) = 0;

    // Each of these does nothing without a main window; snapshot failures are silent.
    virtual void setContentSize(QSizeF points) = 0;
    // The window, or the sheet shown over it, at the screen's pixel ratio.
    virtual void snap(const QString &path) = 0;
    // The window's content at three pixels per point.
    virtual void snap3x(const QString &path) = 0;

    // Asks the application to quit through its usual quit handling.
    virtual void quit() = 0;
};

} // namespace kbl::automation
