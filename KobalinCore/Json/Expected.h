#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace kbl {

// Why a JSON value could not be read. `path` names where, e.g. "items[2].facts.width".
struct DecodingError {
    enum class Kind { dataCorrupted, typeMismatch, keyNotFound, valueNotFound };
    Kind kind = Kind::dataCorrupted;
    QString description;
    QString path;

    bool operator==(const DecodingError &) const = default;
};

// A value or the reason there is none; outcomes are values, never exceptions.
template <class T, class E = DecodingError>
class [[nodiscard]] Expected {
public:
    Expected(const T &value) : m_(std::in_place_index<0>, value) {}
    Expected(T &&value) : m_(std::in_place_index<0>, std::move(value)) {}
    Expected(const E &error) : m_(std::in_place_index<1>, error) {}
    Expected(E &&error) : m_(std::in_place_index<1>, std::move(error)) {}

    bool hasValue() const { return m_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    const T &value() const & { return std::get<0>(m_); }
    T &value() & { return std::get<0>(m_); }
    T &&value() && { return std::get<0>(std::move(m_)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const E &error() const { return std::get<1>(m_); }

private:
    std::variant<T, E> m_;
};

} // namespace kbl
