#pragma once
// The simulator's own reading and writing of the payment host's frames, kept
// apart from the app's codec so that a mistake shared by both cannot hide.
//   [2] length (big-endian) [5] TPDU [2] type (BCD) [8] bitmap [fields...]
#include <QByteArray>
#include <QMap>
#include <QString>

namespace sim {

struct IsoMessage {
    bool ok = false;
    QString error;           // where the reading stopped
    QByteArray tpdu;         // 5 bytes
    QString type;            // "0800", "0200" ...
    QByteArray bitmap;       // 8 bytes
    QMap<int, QString> text; // per field: digits, ASCII text, or upper-case hex for binary fields
    QMap<int, QByteArray> raw; // per field: its bytes in the message, prefix included
};

class IsoFrame {
public:
    // Reads a message body (no length header).
    static IsoMessage read(const QByteArray& body);
    // Builds a message body (no length header) from field texts as read() gives them.
    static QByteArray write(const QByteArray& tpdu, const QString& type, const QMap<int, QString>& fields);
    // Prepends the two-byte length.
    static QByteArray framed(const QByteArray& body);
};

} // namespace sim
