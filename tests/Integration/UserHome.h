#pragma once

// A private home for one test: HOME and the XDG data and cache folders point into a temporary
// folder, so the Trash, work folders and state land there.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kbl::testing {

class UserHome {
public:
    UserHome()
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString trashFiles() const { return path(QStringLiteral("data/Trash/files")); }

    // A folder inside the home, made on first use.
    QString folder(const QString &relative) const
    {
        const QString p = path(relative);
        QDir().mkpath(p);
        return p;
    }

private:
    QTemporaryDir m_dir;
};

inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kbl::testing
