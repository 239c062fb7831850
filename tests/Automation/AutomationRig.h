#pragma once

// An app model on the real engine (see ModelRig) behind a host that records what the commands ask
// of the window and the application.

#include "../AppModel/ModelRig.h"
#include "Automation/AutomationHost.h"

#include <QStringList>

namespace kbl::testing {

class RecordingHost final : public automation::AutomationHost {
public:
    explicit RecordingHost(AppModel &model) : m_model(model) {}

    AppModel &model() override { return m_model; }
    std::optional<quint64> visibleWindowNumber() override { return windowNumber; }
    void setDarkAppearance(bool dark) override { calls.append(dark ? QStringLiteral("dark") : QStringLiteral("light")); }
    void setContentSize(QSizeF points) override
    {
        calls.append(QStringLiteral("size %1x%2").arg(points.width()).arg(points.height()));
    }
    void snap(const QString &path) override { calls.append(QStringLiteral("snap ") + path); }
    void snap3x(const QString &path) override { calls.append(QStringLiteral("snap3x ") + path); }
    void quit() override { calls.append(QStringLiteral("quit")); }

    std::optional<quint64> windowNumber;
    QStringList calls;

private:
    AppModel &m_model;
};

} // namespace kbl::testing
