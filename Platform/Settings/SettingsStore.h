#pragma once

// Typed user settings: a store of named values that keep their type across launches (QSettings'
// INI files read everything back as text). One JSON file per suite in the user's config folder;
// an in-memory store for tests.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace kbl::settings {

using Value = std::variant<bool, qint64, double, QString, QByteArray>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<Value> value(const QString &key) const = 0;
    // A double that is not finite is not stored; the previous value stays.
    virtual void setValue(const QString &key, const Value &value) = 0;
    virtual void remove(const QString &key) = 0;

    // Each answers only for a value stored with exactly that type.
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
};

class MemorySettings final : public SettingsStore {
public:
    std::optional<Value> value(const QString &key) const override;
    void setValue(const QString &key, const Value &value) override;
    void remove(const QString &key) override;

    int writes() const;

private:
    mutable QMutex m_lock;
    QHash<QString, Value> m_values; // guarded by m_lock
    int m_writes = 0;               // guarded by m_lock
};

// "<directory>/<suite>.json", mode 0600 in a folder of mode 0700, rewritten atomically after every
// change. A file that does not read is treated as empty and kept beside as "<suite>.json.unreadable"
// (or "….unreadable-2" and on, never replacing an earlier one) before the first write replaces it.
class FileSettings final : public SettingsStore {
public:
    static constexpr auto standardSuite = u"standard";
    static constexpr auto demoSuite = u"demo"; // demonstration mode keeps its settings apart

    // The config folder + "/Kobalin" (~/.config/Kobalin).
    static QString defaultDirectory();

    explicit FileSettings(const QString &suite, const QString &directory = defaultDirectory());

    QString path() const { return m_path; }

    std::optional<Value> value(const QString &key) const override;
    void setValue(const QString &key, const Value &value) override;
    void remove(const QString &key) override;

private:
    void load();
    void write(); // called with m_lock held

    QString m_directory;
    QString m_path;
    mutable QMutex m_lock;
    QHash<QString, Value> m_values; // guarded by m_lock
    bool m_setAside = false;        // guarded by m_lock: the file on disk did not read
};

// The standard suite, or the demonstration suite.
std::unique_ptr<SettingsStore> openUserDefaults(bool demonstration);

} // namespace kbl::settings
