// The image service's and the SMS service's reply readers over arbitrary
// bytes. The first byte chooses what the rest is:
//   0 upload, 1 signature download, 2 card-photograph check, 3 SMS receipt:
//     the rest is the reply body;
//   4 a download reply whose "imageStream" is the rest as text (Base64 of any
//     quality);
//   5 a successful download reply whose "imageStream" is the Base64 of the
//     rest (any image decoder the bytes name).
#include "MobileMsgMgr.h"
#include "UploadImageMgr.h"
#include "WebErrProcessor.h"
#include "FuzzCheck.h"
#include "FuzzSelect.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <cstdint>
using fuzz::check;

// The sale's log category lives with its screens, which this target leaves out.
Q_LOGGING_CATEGORY(lcSale, "pos.sale")

namespace {

using Op = UploadImageWeb::Operation;

void checkAnswer(Op op, const QByteArray& body, const UploadImageWeb::Answer& a)
{
    if (body.isEmpty()) {
        check(a.status == WebErrNoBody);
        return;
    }
    // Only a known code succeeds, and only a successful download has a picture.
    check(a.status == 0 || a.status == WebErrServerCode);
    if (a.status != 0)
        check(!a.message.isEmpty());
    if (op != Op::Download || a.status != 0)
        check(a.image.isNull());
    if (op != Op::Check || a.status != 0)
        check(!a.required);
    if (!a.image.isNull())
        check(a.image.width() > 0 && a.image.height() > 0);
}

QByteArray downloadReply(const QString& stream)
{
    QJsonObject o;
    o.insert(QStringLiteral("rspCode"), QStringLiteral("0000"));
    o.insert(QStringLiteral("imageStream"), stream);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto in = fuzz::select(data, size, 6, 64 * 1024);
    if (!in)
        return 0;
    const QByteArray& rest = in->rest;
    switch (in->choice) {
    case 0:
    case 1:
    case 2: {
        const Op op = Op(in->choice);
        checkAnswer(op, rest, UploadImageWeb::readReply(op, rest));
        break;
    }
    case 3: {
        const auto [status, message] = MobileMsgWeb::readReply(rest);
        if (rest.isEmpty())
            check(status == WebErrNoBody);
        else
            check(status == 0 ? message.isEmpty() : status == WebErrServerCode && !message.isEmpty());
        break;
    }
    case 4: {
        const QByteArray body = downloadReply(QString::fromLatin1(rest));
        checkAnswer(Op::Download, body, UploadImageWeb::readReply(Op::Download, body));
        break;
    }
    default: {
        const QByteArray body = downloadReply(QString::fromLatin1(rest.toBase64()));
        const UploadImageWeb::Answer a = UploadImageWeb::readReply(Op::Download, body);
        checkAnswer(Op::Download, body, a);
        check(a.status == 0);
        break;
    }
    }
    return 0;
}
