#pragma once

// How a conversion fails, with the two texts users see.

#include <QString>
#include <variant>

namespace kbl {

class ConversionError {
public:
    struct CannotRead {
        QString detail;
        bool operator==(const CannotRead &) const = default;
    };
    struct CannotWrite {
        QString detail;
        bool operator==(const CannotWrite &) const = default;
    };
    struct Failed {
        QString detail;
        bool operator==(const Failed &) const = default;
    };
    struct Cancelled {
        bool operator==(const Cancelled &) const = default;
    };
    struct NoHardwareEncoder {
        bool operator==(const NoHardwareEncoder &) const = default;
    };
    // The picture's size is one no HEVC encoder takes (odd, or none at all).
    struct UnencodableSize {
        QString detail;
        bool operator==(const UnencodableSize &) const = default;
    };
    // The new file could not be written for lack of space (a full disk, a used-up quota); it
    // may go through once there is room.
    struct OutOfSpace {
        QString detail;
        bool operator==(const OutOfSpace &) const = default;
    };
    using Case =
        std::variant<CannotRead, CannotWrite, Failed, Cancelled, NoHardwareEncoder, UnencodableSize, OutOfSpace>;

    static ConversionError cannotRead(QString detail) { return ConversionError(CannotRead{std::move(detail)}); }
    static ConversionError cannotWrite(QString detail) { return ConversionError(CannotWrite{std::move(detail)}); }
    static ConversionError failed(QString detail) { return ConversionError(Failed{std::move(detail)}); }
    static ConversionError cancelled() { return ConversionError(Cancelled{}); }
    static ConversionError noHardwareEncoder() { return ConversionError(NoHardwareEncoder{}); }
    static ConversionError unencodableSize(QString detail) { return ConversionError(UnencodableSize{std::move(detail)}); }
    static ConversionError outOfSpace(QString detail) { return ConversionError(OutOfSpace{std::move(detail)}); }

    const Case &value() const { return m_case; }
    template <class T>
    bool is() const { return std::holds_alternative<T>(m_case); }
    bool isCancelled() const { return is<Cancelled>(); }

    // The full text, with the detail: "it couldn't be read (no picture track)".
    QString errorDescription() const;
    // The short phrase shown for a kept video: "it couldn't be read".
    QString reason() const;

    bool operator==(const ConversionError &) const = default;

private:
    explicit ConversionError(Case c) : m_case(std::move(c)) {}
    Case m_case;
};

} // namespace kbl
