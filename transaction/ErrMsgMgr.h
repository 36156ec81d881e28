#pragma once
// The response-code table: the host's ISO 8583 response codes (field 39) and
// the few codes of the system's own, each with the text shown to the merchant.
#include <QHash>
#include <QString>

class ErrMsgMgr {
public:
    // The process-wide instance, made on the first call (main thread).
    static ErrMsgMgr* sharedErrMsgMgr();
    // Code -> text, filled on the first call.
    const QHash<QString, QString>& transErrDictionary();

    // The code of a sale that got no usable answer from the host.
    static inline const QString kNoAnswerCode = QStringLiteral("1000");

private:
    ErrMsgMgr() = default;
    QHash<QString, QString> m_transErrDict;
};
