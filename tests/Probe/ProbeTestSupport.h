#pragma once

#include "../support/AwaitTask.h"

// Shared by the probe, media-file and thumbnail tests: a temporary folder of generated clips,
// byte patches of top-level boxes, and a watchdog so a hanging read fails instead of blocking.

#include "MediaFixtures.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace kbl::testing {

// Every test gets a fresh folder and at most `seconds` of real time.
class MediaTest : public ::testing::Test {
protected:
    static constexpr unsigned watchdogSeconds = 120;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        alarm(watchdogSeconds); // the default action of SIGALRM ends the process
    }
    void TearDown() override { alarm(0); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Makes a clip or fails the test.
    QString clip(const QString &name, const fixtures::ClipSpec &spec) const
    {
        const QString p = path(name);
        const auto error = fixtures::makeClip(p, spec);
        EXPECT_FALSE(error) << name.toStdString() << ": " << error.value_or(QString()).toStdString();
        return p;
    }

    QString writeBytes(const QString &name, const QByteArray &bytes) const
    {
        const QString p = path(name);
        QFile file(p);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return p;
    }

    static QByteArray readAll(const QString &p)
    {
        QFile file(p);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};


inline quint32 be32(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

inline void putBe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Offset of the first top-level box of the given type.
inline std::optional<qsizetype> topLevelBox(const QByteArray &bytes, const char type[4])
{
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        const quint32 size = be32(bytes, at);
        if (bytes.mid(at + 4, 4) == QByteArray(type, 4))
            return at;
        if (size < 8)
            return std::nullopt;
        at += size;
    }
    return std::nullopt;
}

} // namespace kbl::testing
