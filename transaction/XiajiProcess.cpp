/*
 * Sends one fixed request to the terminal management host through a TcpSender made for each run,
 * then judges the first parameter record of the reply and reports a single yes or no to a stored
 * completion. startWith stores the completion, splits the host setting, replaces any earlier
 * sender and starts it. The sender's callback leads either to finish with LinkFailed or to
 * handleReply. handleReply stores the reply and the first parsed record in the shared
 * LYTCertificate, then calls finish at once or finishLater, which shows a popup a second later
 * before finishing.
 */
#include "XiajiProcess.h"

#include "LYTConfig.h"
#include "ParseDataXiajiProcess.h"
#include "TcpSender.h"
#include "TransactionLog.h"
#include "TransactionUi.h"

#include <Clock.h>
#include <Settings.h>

namespace {
// The area must already hold its padding, since only the text's bytes are written. Text longer
// than size is cut: a 25-byte identifier keeps its first 20 bytes.
void putField(QByteArray& out, int offset, int size, const QByteArray& text)
{
    // Left-aligned; the area is already blank.
    const qsizetype n = std::min<qsizetype>(text.size(), size);
    std::copy_n(text.constData(), n, out.data() + offset);
}
} // namespace

XiajiProcess::XiajiProcess(QObject* parent)
    : QObject(parent)
{
}

XiajiProcess::~XiajiProcess()
{
    // m_sender is a QPointer, so data() is null once the sender has been destroyed elsewhere, and
    // deleting null does nothing.
    delete m_sender.data();
}

QString XiajiProcess::agreedText()
{
    // Twenty '0' characters are used while the setting is absent.
    return pos::Settings::shared().string(kAgreedTextKey, QStringLiteral("00000000000000000000"));
}

QByteArray XiajiProcess::requestData(const QString& merchantId, const QString& csn, const QString& agreedText)
{
    // Every byte starts as a blank, so the gap from 83 to 126 and the unused ends of short fields
    // stay spaces.
    QByteArray out(kRequestSize, ' ');
    out[0] = '\x02';
    out[1] = '\x00';
    out[2] = '\x80';
    // Cut to 20 bytes, then padded on the right with '0'. For example, "123" becomes "123"
    // followed by 17 zeros.
    QByteArray agreed = agreedText.toLatin1().left(20);
    agreed.append(QByteArray(20 - agreed.size(), '0'));
    putField(out, 3, 20, agreed);
    putField(out, 23, 20, merchantId.toUtf8());
    putField(out, 43, 38, csn.toUtf8());
    putField(out, 81, 2, "02");
    putField(out, 127, 4, "1002");
    // Bytes 131 to 150 are overwritten with zero bytes.
    std::fill_n(out.data() + 131, 20, '\0');
    out[151] = '1';
    out[152] = '\x03';
    return out;
}

void XiajiProcess::start(std::function<void(bool)> completion)
{
    const auto& ui = TransactionUi::shared();
    startWith(ui.merchantId(), ui.readerCsn(), std::move(completion));
}

void XiajiProcess::startWith(const QString& merchantId, const QString& csn, std::function<void(bool)> completion)
{
    // The completion is stored before any network work, so every later path reaches it through
    // finish.
    m_completion = std::move(completion);
    m_outcome = Outcome::Pending;
    const QString hostPort = pos::Settings::shared().hostAndPort(pos::HostRole::Tms);
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    const QString host = colon > 0 ? hostPort.left(colon) : hostPort;
    const QString port = colon > 0 ? hostPort.mid(colon + 1) : QString();

    // A sender left from an earlier start is destroyed before its replacement is made.
    delete m_sender.data();
    QPointer<XiajiProcess> self(this);
    // The callback holds a QPointer, so it does nothing once this process has been destroyed.
    m_sender = new TcpSender(requestData(merchantId, csn, agreedText()), [self](JNSwiperResultPtr result) {
        if (!self)
            return;
        if (!result || !result->isSuccess()) {
            auto& ui = TransactionUi::shared();
            ui.callDismissHUD();
            ui.callShowAlert(QStringLiteral("提示"), QStringLiteral("初始化应用失败"), QStringLiteral("确定"));
            self->finish(Outcome::LinkFailed, false);
            return;
        }
        self->handleReply(result->value().toByteArray());
    }, this);
    m_sender->setIp(host);
    m_sender->setPort(port);
    m_sender->setNoLenth(true);
    m_sender->setIsMoreThanOnce(true);
    const auto& settings = pos::Settings::shared();
    // The reply bounds come from settings, with TcpSender's defaults. A stored value that does not
    // convert to a number gives 0.
    m_sender->setMaxGatherBytes(settings.value(kMaxReplyBytesKey, TcpSender::kMaxGatherBytes).toLongLong());
    m_sender->setGatherDeadline(settings.value(kReplyDeadlineKey, TcpSender::kGatherDeadline).toDouble());
    // begin is called only after every setter, so the sender starts with the final host, port and
    // bounds.
    m_sender->begin();
}

void XiajiProcess::handleReply(const QByteArray& reply)
{
    TransactionUi::shared().callDismissHUD();
    if (reply.isEmpty()) {
        finish(Outcome::EmptyReply, false);
        return;
    }
    // The whole reply is stored even when it holds no full record.
    auto* cert = LYTCertificate::shareLYTCertificate();
    cert->setTotalData(reply);
    // Integer division counts only whole records. A trailing part shorter than one record is
    // ignored, so a reply shorter than kRecordSize counts 0 records.
    const int records = int(reply.size() / ParseDataXiajiProcess::kRecordSize);
    qCInfo(lcTransaction) << "parameter download:" << reply.size() << "bytes," << records << "records";
    if (records == 0) {
        finish(Outcome::NoRecord, false);
        return;
    }
    // Only the first record is parsed and judged; the others remain only in the stored reply.
    const TariffPtr first = ParseDataXiajiProcess::parseData(reply.left(ParseDataXiajiProcess::kRecordSize));
    cert->setTariff(first);
    if (first->isUsable()) {
        finish(Outcome::Usable, true);
        return;
    }
    if (first->src() == Tariff::SrcNotBound) {
        finishLater(Outcome::NotBound, QStringLiteral("此终端未被您绑定"));
        return;
    }
    // A record that has the usable status but failed isUsable is Malformed; every other status is
    // NotApproved.
    finishLater(first->src() == Tariff::SrcUsable ? Outcome::Malformed : Outcome::NotApproved,
                QStringLiteral("参数未审核!"));
}

void XiajiProcess::finishLater(Outcome outcome, const QString& message)
{
    // The reader dialog closes and the box shows a second later; until then
    // the terminal already counts as unusable.
    LYTCertificate::shareLYTCertificate()->setIsSuccessOfPrevious(QStringLiteral("no"));
    // Not a child timer: the completion may delete this process.
    QPointer<XiajiProcess> self(this);
    pos::afterSeconds(1.0, nullptr, [self, outcome, message] {
        if (!self)
            return;
        auto& ui = TransactionUi::shared();
        ui.callHideSwipe();
        ui.callPopup(QStringLiteral("温馨提示"), message, QStringLiteral("确定"));
        // The reader is disconnected only for an unbound terminal whose reader is connected and
        // reports a serial.
        if (outcome == Outcome::NotBound && ui.readerConnected() && !ui.readerCsn().isEmpty())
            ui.callDisconnectReader();
        self->finish(outcome, false);
    });
}

void XiajiProcess::finish(Outcome outcome, bool usable)
{
    m_outcome = outcome;
    if (!usable)
        LYTCertificate::shareLYTCertificate()->setIsSuccessOfPrevious(QStringLiteral("no"));
    // The completion is moved out and cleared before it is called. A completion that starts a new
    // run or deletes this process therefore cannot be called twice, and a later finish finds none.
    // A true result leaves isSuccessOfPrevious untouched.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(usable); // may delete this process
}

TcpSender* XiajiProcess::sender() const
{
    // This is null before the first start and after the sender has been destroyed.
    return m_sender.data();
}
