#pragma once
// Reading the terminal management system's reply: 394-byte tariff parameter
// records back to back, no header.
//
// Record layout (offset, size, field, decoding):
//     0  22  -             not read
//    22  20  merchantID    UTF-8, blanks trimmed
//    42  20  terminalID    UTF-8, blanks trimmed
//    62 256  merchantName  GB18030, blanks trimmed
//   318  20  t1IP          UTF-8, blanks trimmed
//   338  10  t1Port        UTF-8, blanks trimmed
//   348  20  t0IP          UTF-8, blanks trimmed
//   368  10  t0Port        UTF-8, blanks trimmed
//   378  12  fee           UTF-8, every blank removed
//   390   2  src           UTF-8, as is
//   392   2  -             not read
// A field whose bytes do not decode in its encoding is null.
#include "Tariff.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ParseDataXiajiProcess {
public:
    static constexpr int kRecordSize = 394;

    // One record; null when fewer than 394 bytes are given.
    static TariffPtr parseData(const QByteArray& record);
    // Every whole record of a reply, in order; trailing bytes are ignored.
    static QList<TariffPtr> parseReply(const QByteArray& reply);
    // Fewer than 2 characters give null; otherwise leading, then trailing
    // blanks go one at a time while more than one character remains.
    static QString deleteBlankSpace(const QString& text);
};
