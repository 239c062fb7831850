/*
 * Turns the raw argument list into one LaunchArguments value, using the lookup and integer parsing
 * of launch:: for flags that carry a value. A malformed number never stops the start: a bad byte
 * count ends up absent and a bad height falls back to the default. The path shortening at the end
 * is independent of the arguments.
 */
#include "Setup/LaunchArguments.h"

#include "Setup/LaunchOptions.h"

#include <QDir>

#include <cmath>

namespace kbl::shell {

LaunchArguments LaunchArguments::read(const QStringList &arguments, const QString &currentFolder)
{
    LaunchArguments out;
    out.raw = arguments;
    out.demo = arguments.contains(QStringLiteral("-KBLDemo"));
    out.noPhotos = arguments.contains(QStringLiteral("-KBLNoPhotos"));
    out.skipIntro = arguments.contains(QStringLiteral("-KBLSkipIntro"));
    out.phone = arguments.contains(QStringLiteral("-KBLPhone"));
    if (const auto value = launch::value(arguments, u"-KBLMinBytes"))
        out.minBytes = launch::decimalInteger(*value);
    // An absolute value passes through unchanged; "state" read in /work becomes "/work/state".
    if (const auto value = launch::value(arguments, u"-KBLState"))
        out.stateFolder = QDir(currentFolder).absoluteFilePath(*value);
    // "/a::/b" gives /a and /b. A value of just ":" gives a present but empty list, which differs
    // from the flag being absent.
    if (const auto value = launch::value(arguments, u"-KBLFolders")) {
        QList<FolderSource> folders;
        for (const QString &piece : value->split(QLatin1Char(':'), Qt::SkipEmptyParts))
            folders.append(FolderSource{piece, std::nullopt});
        out.folders = folders;
    }
    out.phoneHeight = phoneHeightFrom(arguments);
    return out;
}

double LaunchArguments::phoneHeightFrom(const QStringList &arguments)
{
    const auto value = launch::value(arguments, u"-KBLPhoneHeight");
    if (!value)
        return defaultPhoneHeight;
    bool ok = false;
    const double height = value->toDouble(&ok);
    if (!ok || *value != value->trimmed() || !std::isfinite(height) || height <= 0 || height > largestPhoneHeight)
        return defaultPhoneHeight;
    return height;
}

QString shortenedHome(const QString &path, const QString &home)
{
    QString root = home;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.isEmpty() || root == QLatin1String("/") || !path.startsWith(root))
        return path;
    // With home /home/me, /home/me/a becomes ~/a, but /home/media stays whole because "d" follows
    // the prefix rather than a slash.
    if (path.size() != root.size() && path.at(root.size()) != QLatin1Char('/'))
        return path;
    return QLatin1Char('~') + path.mid(root.size());
}

} // namespace kbl::shell
