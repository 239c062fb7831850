#pragma once

// One running application per state folder: a lock file in the state folder, and a local server
// in the per-user runtime folder through which a second launch asks the first to show its window.

#include <QHash>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace kbl::shell {

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First,         // this process runs the application
        AskedFirst,    // another one does, and was asked to show its window
        Unreachable,   // another one holds the lock but did not answer
        Refused,       // the state folder cannot be used: refusal() says why
    };

    explicit SingleInstance(const QString &stateFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Makes the state folder when it is missing (0700) and takes it; a folder that is there is
    // used only when it is the user's alone, and its mode is never changed.
    Claim claim();
    QString refusal() const { return m_refusal; }

    // The server's path: the user's runtime folder (private), named after the state folder.
    static QString serverName(const QString &stateFolder);

Q_SIGNALS:
    // A later launch asked for the window.
    void showRequested();

private:
    void onConnection();

    QString m_stateFolder;
    QString m_refusal;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    QHash<QObject *, QByteArray> m_received; // what each connection sent so far
};

} // namespace kbl::shell
