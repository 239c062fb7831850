#pragma once

// SIGTERM and SIGINT become a quit request on the main thread, so the application stops the
// engine and saves the batch before it ends.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace kbl::shell {

class QuitSignals final : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; one instance per process.
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void quitRequested(int signal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace kbl::shell
