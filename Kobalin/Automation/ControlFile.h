#pragma once

// The control file under its safety rules: never reached through a link, a regular file with no
// other hard link, owned by the user the application runs as, and writable by nobody else. Every
// open checks them again.

#include "Json/Expected.h"

#include <QByteArray>
#include <QString>
#include <limits>
#include <sys/types.h>

namespace kbl::automation {

struct ControlFileError {
    enum class Kind {
        unreadable, // missing or failing to read: try again later
        refused,    // breaks the rules: leave it alone
    };
    Kind kind = Kind::unreadable;
    QString message;

    bool operator==(const ControlFileError &) const = default;
};

class ControlFile {
public:
    // `owner` is the user the file must belong to: the effective user unless a test asks otherwise.
    explicit ControlFile(QString path, uid_t owner);

    const QString &path() const { return m_path; }

    // Creates the file, or empties the one there, leaving it with mode 0600. A file that breaks the
    // rules is left untouched.
    std::optional<ControlFileError> createEmpty() const;

    // What follows the first `offset` bytes, as far as the file goes now: at most `limit` bytes.
    Expected<QByteArray, ControlFileError> readAfter(qint64 offset,
                                                     qint64 limit = std::numeric_limits<qint64>::max()) const;

private:
    std::optional<ControlFileError> check(int fd) const;
    ControlFileError openFailure(int error) const;

    QString m_path;
    uid_t m_owner;
};

} // namespace kbl::automation
