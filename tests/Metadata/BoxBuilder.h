#pragma once

// Builds ISO base media / QuickTime boxes byte by byte for the tests.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace kbl::test {

inline QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    b[0] = char(v >> 8);
    b[1] = char(v);
    return b;
}

inline QByteArray be32(quint32 v) { return be16(quint16(v >> 16)) + be16(quint16(v)); }
inline QByteArray be64(quint64 v) { return be32(quint32(v >> 32)) + be32(quint32(v)); }

// A box whose 32-bit size field says `declared`, whatever the body holds.
inline QByteArray boxWithSize(quint32 declared, const QByteArray &type, const QByteArray &body = {})
{
    Q_ASSERT(type.size() == 4);
    return be32(declared) + type + body;
}

inline QByteArray box(const QByteArray &type, const QByteArray &body = {})
{
    return boxWithSize(quint32(8 + body.size()), type, body);
}

// A box with size field 1 and a 64-bit size.
inline QByteArray largeBox(const QByteArray &type, const QByteArray &body = {})
{
    return be32(1) + type + be64(quint64(16 + body.size())) + body;
}

// Body of mvhd, tkhd or mdhd: version, flags, creation and modification time, then `rest`
// (time scale, duration and so on, which nothing here may touch).
inline QByteArray headerBody(int version, quint64 created, quint64 modified, const QByteArray &rest = QByteArray(20, '\xEE'))
{
    QByteArray body = QByteArray(1, char(version)) + QByteArray(3, '\0');
    body += version == 1 ? be64(created) + be64(modified) : be32(quint32(created)) + be32(quint32(modified));
    return body + rest;
}

// QuickTime metadata: hdlr, keys and ilst as the mdta handler lays them out.
inline QByteArray handler(const QByteArray &type)
{
    return box("hdlr", be32(0) + be32(0) + type + QByteArray(12, '\0') + QByteArray(1, '\0'));
}

inline QByteArray keys(const QList<QByteArray> &names, const QByteArray &space = "mdta")
{
    QByteArray body = be32(0) + be32(quint32(names.size()));
    for (const QByteArray &name : names)
        body += be32(quint32(8 + name.size())) + space + name;
    return box("keys", body);
}

inline QByteArray data(quint32 type, const QByteArray &value, quint32 locale = 0)
{
    return box("data", be32(type) + be32(locale) + value);
}

// An ilst entry for key number `index` (counting from 1).
inline QByteArray keyedItem(quint32 index, const QByteArray &children)
{
    return be32(quint32(8 + children.size())) + be32(index) + children;
}

// udta ©xxx international text: 16-bit length, 16-bit language, text.
inline QByteArray userText(const QByteArray &code, const QByteArray &text, quint16 language)
{
    return box("\xA9" + code, be16(quint16(text.size())) + be16(language) + text);
}

// Packed ISO 639-2/T language code.
inline quint16 packedLanguage(const char (&code)[4])
{
    return quint16(((code[0] - 0x60) << 10) | ((code[1] - 0x60) << 5) | (code[2] - 0x60));
}

inline quint32 localeOf(const char (&country)[3], const char (&language)[4])
{
    return (quint32(quint8(country[0])) << 24) | (quint32(quint8(country[1])) << 16) | packedLanguage(language);
}

} // namespace kbl::test
