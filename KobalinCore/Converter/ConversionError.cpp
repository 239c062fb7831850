/*
 * Turns the failure held in an error's variant into words, either with the detail in brackets or
 * as the bare phrase. Both functions visit the variant with one lambda for each alternative, so a
 * new kind of failure does not compile until both have a text for it. Nothing is cached or
 * changed; the text is made anew on each call.
 */
#include "Converter/ConversionError.h"

namespace kbl {

namespace {

// Inherits from several lambdas and joins their call operators into one overload set, from which
// std::visit picks by the type of the alternative.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the template arguments be deduced from the lambdas, whose types cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// "converting failed" with the detail "decode error" becomes "converting failed (decode error)".
QString withDetail(const QString &reason, const QString &detail)
{
    return reason + QStringLiteral(" (") + detail + QLatin1Char(')');
}

} // namespace

QString ConversionError::errorDescription() const
{
    return std::visit(Overloaded{
                          [](const CannotRead &e) { return withDetail(QStringLiteral("it couldn't be read"), e.detail); },
                          [](const CannotWrite &e) {
                              return withDetail(QStringLiteral("the new file couldn't be written"), e.detail);
                          },
                          [](const Failed &e) { return withDetail(QStringLiteral("converting failed"), e.detail); },
                          [](const Cancelled &) { return QStringLiteral("it was stopped"); },
                          [](const NoHardwareEncoder &) { return QStringLiteral("this device has no HEVC encoder"); },
                          [](const UnencodableSize &e) {
                              return withDetail(QStringLiteral("its picture size can't be encoded"), e.detail);
                          },
                          [](const OutOfSpace &e) {
                              return withDetail(QStringLiteral("there's no room for the new file"), e.detail);
                          },
                      },
                      m_case);
}

// Keep these phrases in step with errorDescription(): apart from the one for the missing encoder,
// they are the same words without the detail.
QString ConversionError::reason() const
{
    return std::visit(Overloaded{
                          [](const CannotRead &) { return QStringLiteral("it couldn't be read"); },
                          [](const CannotWrite &) { return QStringLiteral("the new file couldn't be written"); },
                          [](const Failed &) { return QStringLiteral("converting failed"); },
                          [](const Cancelled &) { return QStringLiteral("it was stopped"); },
                          [](const NoHardwareEncoder &) { return QStringLiteral("no HEVC encoder"); },
                          [](const UnencodableSize &) { return QStringLiteral("its picture size can't be encoded"); },
                          [](const OutOfSpace &) { return QStringLiteral("there's no room for the new file"); },
                      },
                      m_case);
}

} // namespace kbl
