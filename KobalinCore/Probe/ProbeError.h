#pragma once

// Why a video could not be probed, with the text users see.

#include <QString>
#include <variant>

namespace kbl {

class ProbeError {
public:
    struct Unreadable {
        QString message; // the media stack's short text
        bool operator==(const Unreadable &) const = default;
    };
    struct NoVideoTrack {
        bool operator==(const NoVideoTrack &) const = default;
    };
    using Case = std::variant<Unreadable, NoVideoTrack>;

    static ProbeError unreadable(QString message) { return ProbeError(Unreadable{std::move(message)}); }
    static ProbeError noVideoTrack() { return ProbeError(NoVideoTrack{}); }

    const Case &value() const { return m_case; }
    bool isUnreadable() const { return std::holds_alternative<Unreadable>(m_case); }
    bool isNoVideoTrack() const { return std::holds_alternative<NoVideoTrack>(m_case); }

    // "it can't be opened (…)" or "it has no picture track".
    QString errorDescription() const;

    bool operator==(const ProbeError &) const = default;

private:
    explicit ProbeError(Case c) : m_case(std::move(c)) {}
    Case m_case;
};

} // namespace kbl
