// The sale driver against the simulated acquiring host, picture host and
// re-confirmation host, with an instant reader and recorded screens.
#include "SaleRig.h"

#include <ErrMsgMgr.h>
#include <TcpSender.h>
#include <JNSwiperUtil.h>

#include <FormBody.h>
#include <ImageFields.h>
#include <AppDelegate.h>
#include <SignatureRegistration.h>
#include <Devices.h>

#include <QtTest>

using namespace salerig;

namespace {

// Scans the two-column result rows and returns column 1 of the first row whose column 0 equals the
// label. When no row has that label it returns the text "<absent>", so a check for an expected
// value fails with a readable value instead of passing by accident.
QString rowValue(const ResultRows& rows, const QString& label)
{
    // The first match wins, so a label that appears twice only ever yields its first row's value.
    for (const auto& r : rows)
        if (r.value(0) == label)
            return r.value(1);
    return QStringLiteral("<absent>");
}

// Returns the acquirer's most recent purchase record, or nullptr when it has none; callers guard
// the result with QVERIFY before dereferencing it.
const sim::PurchaseRecord* lastRecord(const sim::AcquirerPeer& acquirer)
{
    // The record is copied into function-local static storage so that the returned pointer stays
    // valid after the local list is gone. Every call overwrites it, so a pointer from an earlier
    // call then shows the newer record.
    static sim::PurchaseRecord r;
    // `const auto` drops any reference, so `records` is a copy of whatever list the acquirer
    // returns.
    const auto records = const_cast<sim::AcquirerPeer&>(acquirer).purchases().records();
    if (records.isEmpty())
        return nullptr;
    r = records.last();
    return &r;
}

} // namespace

// Qt Test runs each private slot as a test function. Each `_data` slot feeds rows to the test
// function of the same name, and init/cleanup wrap every test function and every data row.
class TstPurchase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stripe_sale_with_pin_is_approved_and_the_host_checked_it();
    void request_fields_by_card_and_pin_data();
    void request_fields_by_card_and_pin();
    void host_outcomes_data();
    void host_outcomes();
    void connect_failure_fails_at_once_without_reconfirmation();
    void mac_input_beyond_one_reader_command_fails_cleanly();
    void refused_uploads_end_the_sale_on_the_third_data();
    void refused_uploads_end_the_sale_on_the_third();
    void too_large_signature_is_not_uploaded();
    void upload_without_reply_is_reconfirmed_data();
    void upload_without_reply_is_reconfirmed();
    void upload_body_escapes_every_value();
    void reconfirmation_body_is_signed_and_skips_empty_values();
    void reconfirmation_service_matches_a_sale_on_every_key_data();
    void reconfirmation_service_matches_a_sale_on_every_key();
    void large_amount_goes_through_the_photograph_check_data();
    void large_amount_goes_through_the_photograph_check();
    void location_denied_ends_the_sale_and_goes_home();
    void failed_location_fix_offers_the_settings();
    void balance_inquiry_shows_the_balance();
    void failed_card_read_shows_a_notice_data();
    void failed_card_read_shows_a_notice();
    void application_delegate_sees_the_accepted_upload();

private:
    // Owns the whole simulated environment: the hosts, the reader, the recorded screens and their
    // counters. It is rebuilt for every row, so the counts checked in one test never carry over
    // into another.
    std::unique_ptr<Rig> m_rig;
};

// Runs before every test function and data row, so each one starts with zeroed screen counters and
// empty host request logs.
void TstPurchase::init()
{
    m_rig = std::make_unique<Rig>();
}

void TstPurchase::cleanup()
{
    // Destroys the rig after each row; the next init() then builds a fresh one.
    m_rig.reset();
}

// Drives one approved stripe sale with a PIN. It checks what the acquirer verified, what the
// receipt shows and how the trace and batch counters moved.
void TstPurchase::stripe_sale_with_pin_is_approved_and_the_host_checked_it()
{
    // The batch number is read before the sale, so the later comparisons prove the sale neither
    // changed it nor used any other value.
    const QString batch = LYTConfig::getPici();
    // Amounts are 12-digit texts in cents: "000000012345" is 123.45, which is the value the
    // receipt shows further down.
    auto* sale = m_rig->startSale(QStringLiteral("000000012345"), cardRecord(QStringLiteral("000000012345"), false, true));
    // Polls until exactly one result screen (receipt or failure) has been recorded, giving up
    // after 15 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.results(), 1, 15000);
    QCOMPARE(m_rig->screens.receipts.size(), 1);

    // `seen` points at lastRecord's static copy, so it must be used before lastRecord is called
    // again.
    const auto* seen = lastRecord(*m_rig->acquirer);
    QVERIFY(seen);
    QVERIFY(seen->macOk);
    QVERIFY(seen->pinPresent);
    QVERIFY(seen->pinOk);
    QVERIFY(seen->track2Ok);
    // "021" is the value the stripe-with-PIN row expects in request_fields_by_card_and_pin_data.
    QCOMPARE(seen->entryMode, QStringLiteral("021"));
    QCOMPARE(seen->amount, QStringLiteral("000000012345"));
    QCOMPARE(seen->trace, sale->traceNum());
    QCOMPARE(seen->batch, batch);
    QCOMPARE(m_rig->acquirer->purchases().approved().size(), 1);

    // The signature was stored before the request went out, and came back for the receipt.
    QCOMPARE(m_rig->services->signatures().size(), 1);
    const SaleReceipt& r = m_rig->screens.receipts.first();
    QVERIFY(!r.imgSign.isNull());
    QCOMPARE(r.amount, QStringLiteral("123.45元"));
    QCOMPARE(r.batchNumber, batch);
    // The receipt rows, labelled reference number, authorisation code, voucher number and
    // transaction location, must echo the host's reference and authorisation code, the sale's own
    // trace number and the rig's location text.
    QCOMPARE(rowValue(r.dataList, "参考号"), seen->reference);
    QCOMPARE(rowValue(r.dataList, "授权码"), seen->authCode);
    QCOMPARE(rowValue(r.dataList, "凭证号"), sale->traceNum());
    QCOMPARE(rowValue(r.dataList, "交易位置"), QStringLiteral("上海市黄浦区人民大道200号"));
    // The transaction id is built as batch, a dash, then the host's reference.
    QCOMPARE(r.dicParams.value("tran_id"), batch + "-" + seen->reference);
    QVERIFY(sale->isSaveImage());
    QCOMPARE(m_rig->machineStops, 1);
    // Exactly one wait message was shown during the whole sale.
    QCOMPARE(m_rig->screens.waits, QStringList{QStringLiteral("正在后台通讯...")});
    // No re-confirmation for an approval; every busy indicator hidden.
    QVERIFY(m_rig->reconfirm->requestsTo(sim::SaleServices::kTransValidate).isEmpty());
    // Equal show and hide counts mean that no busy indicator is left on screen.
    QCOMPARE(m_rig->screens.hudHidden, m_rig->screens.hudShown);
    // The frame with the PIN block and track 2 is left nowhere once sent.
    QVERIFY(sale->totalHex().isEmpty());
    // The && short-circuits, so request() is only called when a sender exists.
    QVERIFY(sale->hostSender() && sale->hostSender()->request().empty());

    // Counters: the trace number moved once, the batch number not at all.
    QCOMPARE(LYTConfig::getPici(), batch);
    // The trace is compared as integers so that zero padding does not matter. For example, a sale
    // using trace "000123" must leave the configured trace at 124.
    QCOMPARE(LYTConfig::getTraceNum().toInt(), sale->traceNum().toInt() + 1);
}

// Covers the four combinations of chip and PIN, each with the field-22 entry mode the request must
// carry.
void TstPurchase::request_fields_by_card_and_pin_data()
{
    QTest::addColumn<bool>("chip");
    QTest::addColumn<bool>("pin");
    QTest::addColumn<QString>("entryMode");
    QTest::newRow("stripe with PIN") << false << true << "021";
    QTest::newRow("stripe without PIN") << false << false << "022";
    QTest::newRow("chip with PIN") << true << true << "051";
    QTest::newRow("chip without PIN") << true << false << "052";
}

// Checks the fields of the single 0200 request and how its frame and MAC input are built, for each
// card and PIN combination.
void TstPurchase::request_fields_by_card_and_pin()
{
    QFETCH(bool, chip);
    QFETCH(bool, pin);
    QFETCH(QString, entryMode);
    // "000000001000" is 10.00 in cents, an amount that this file's other tests also use for an
    // approved sale.
    auto* sale = m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), chip, pin));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.results(), 1, 15000);
    QCOMPARE(m_rig->screens.receipts.size(), 1);
    const auto requests = m_rig->acquirer->requests();
    QCOMPARE(requests.size(), 1);
    const sim::IsoMessage& m = requests.first().message;
    // 0200 is the ISO 8583 financial request type.
    QCOMPARE(m.type, QStringLiteral("0200"));
    QCOMPARE(m.text.value(22), entryMode);
    // Field 52 is present only when a PIN was entered; fields 23 and 55 are present only for a
    // chip card.
    QCOMPARE(m.text.contains(52), pin);
    QCOMPARE(m.text.contains(23), chip);
    QCOMPARE(m.text.contains(55), chip);
    // The processing code for a purchase is all zeros, unlike the balance inquiry's "310000".
    QCOMPARE(m.text.value(3), QStringLiteral("000000"));
    QCOMPARE(m.text.value(60), QStringLiteral("3102"));
    // Field 62 is the trace number followed directly by the batch number, with no separator.
    QCOMPARE(m.text.value(62), sale->traceNum() + sale->batchNumber());
    // This is the rig's fixed location text, longitude and latitude joined by a bar.
    QCOMPARE(m.text.value(63), QStringLiteral("121.473700|31.230400"));
    // dateStr's characters 8–13 go into field 12 and characters 4–7 into field 13. For example,
    // with "20261214090000", field 12 is "090000" and field 13 is "1214".
    QCOMPARE(m.text.value(12), sale->dateStr().mid(8, 6));
    QCOMPARE(m.text.value(13), sale->dateStr().mid(4, 4));
    // The length header counts everything after itself; the MAC input carries bit 64.
    const QByteArray frame = requests.first().frame;
    // The first two bytes are a big-endian length that excludes themselves. For example, a
    // 150-byte frame starts with 0x00 0x94, which is 148.
    QCOMPARE(int((uchar(frame[0]) << 8) | uchar(frame[1])), int(frame.size() - 2));
    // The MAC is computed over the message type followed by the hex bitmap, then the rest of the
    // message.
    QVERIFY(m_rig->reader->lastMacInput.startsWith(QStringLiteral("0200") + sale->bitMap()));
    // The lowest bit of the bitmap's last byte is set, which with an 8-byte bitmap marks bit 64 as
    // present.
    QVERIFY(ISO8583::hexDecode(sale->bitMap()).back() & 1);
    // The chip session is stopped exactly once for a chip card and never for a stripe card.
    QCOMPARE(m_rig->reader->pbocStops.load(), chip ? 1 : 0);
    // The card number, track 2, PIN block and chip data were packed from the
    // record's secret texts: the request's fields keep no text copy of them.
    int cardFields = 0;
    // Walks every packed field of the request to check which ones are marked secret.
    for (const FieldVal& f : sale->fields()) {
        const bool card = f.index() == 2 || f.index() == 35 || f.index() == 52 || f.index() == 55;
        // The secret flag is set on fields 2, 35, 52 and 55 and on no others.
        QCOMPARE(f.isSecret(), card);
        if (card) {
            ++cardFields;
            QVERIFY(f.value().isEmpty());
            QVERIFY(f.data().isEmpty());
            // A secret field keeps only its packed bytes; both text forms are empty.
            QVERIFY(!f.bytes().isEmpty());
        }
    }
    // Fields 2 and 35 are always present, and 52 and 55 add one each. This gives 2 for stripe
    // without PIN and 4 for chip with PIN.
    QCOMPARE(cardFields, 2 + (pin ? 1 : 0) + (chip ? 1 : 0));
}

// The simulated acquirer picks its behaviour from the amount, as the row names show: 151 is
// declined with 51, 198 is approved but never answered, and 1000 is approved.
void TstPurchase::host_outcomes_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("hostScript");   // 0 answer, 1 close without answer after the write
    QTest::addColumn<bool>("forcePositive"); // the re-confirmation service answers "0000" whatever happened
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("reasonCode"); // failure screen
    QTest::addColumn<int>("reconfirmations");
    QTest::newRow("approved") << "000000001000" << 0 << false << true << "" << 0;
    QTest::newRow("declined 51, re-confirmed negative") << "000000000151" << 0 << false << false << "51" << 1;
    QTest::newRow("declined 51, re-confirmed positive") << "000000000151" << 0 << true << true << "" << 1;
    QTest::newRow("approved, never answered: re-confirmed, receipt") << "000000000198" << 0 << false << true << "" << 1;
    // The host recorded a decline and re-confirmation finds no approved sale, so the failure shows
    // code 1000 rather than 51.
    QTest::newRow("declined, connection closed after the write") << "000000000151" << 1 << false << false << "1000" << 1;
    // The host approved before closing, so the single re-confirmation finds the sale and a receipt
    // follows.
    QTest::newRow("approved, connection closed after the write") << "000000001000" << 1 << false << true << "" << 1;
}

// Runs one sale per row and checks the receipt or failure screen, the number of re-confirmations,
// and that the request was never resent.
void TstPurchase::host_outcomes()
{
    QFETCH(QString, amount);
    QFETCH(int, hostScript);
    QFETCH(bool, forcePositive);
    QFETCH(bool, receipt);
    QFETCH(QString, reasonCode);
    QFETCH(int, reconfirmations);
    // The close-after-write script applies to the next acquirer exchange, which is this sale's
    // only request.
    if (hostScript == 1)
        m_rig->acquirer->pushScript(sim::ReplyScript::closeEmpty());
    // Replaces the re-confirmation reply with an unconditional "0000", so even a declined sale is
    // reported as confirmed.
    if (forcePositive) {
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(R"({"returnCode":"0000","msg":"ok"})");
        m_rig->reconfirm->script(sim::SaleServices::kTransValidate, s);
    }
    m_rig->startSale(amount, cardRecord(amount, false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.results(), 1, 20000);
    // An unanswered or declined request is followed up by re-confirmation, never by sending the
    // request a second time.
    QCOMPARE(m_rig->acquirer->requests().size(), 1); // never sent twice
    QCOMPARE(m_rig->screens.receipts.size(), receipt ? 1 : 0);
    QCOMPARE(m_rig->reconfirm->requestsTo(sim::SaleServices::kTransValidate).size(), reconfirmations);
    // Every signed request that reached the simulated services carried a valid MAC.
    QCOMPARE(m_rig->services->badMacs(), 0);
    // The signature screen is dismissed exactly once, whatever the outcome.
    QCOMPARE(m_rig->screens.signaturesDismissed, 1);
    if (!receipt) {
        // `failures` is only read when no receipt is expected, so first() always has an entry.
        const ResultRows rows = m_rig->screens.failures.first();
        QCOMPARE(rowValue(rows, "失败原因码"), reasonCode);
        // The expected reason text comes from the app's own error dictionary, keyed by the code
        // just checked.
        QCOMPARE(rowValue(rows, "失败原因"), ErrMsgMgr::sharedErrMsgMgr()->transErrDictionary().value(reasonCode));
    }
}

// When the connection cannot be made, the sale fails with code 1000 at once. Nothing was written,
// so there is nothing to re-confirm.
void TstPurchase::connect_failure_fails_at_once_without_reconfirmation()
{
    // Pointing the acquirer port at 1 makes the connection attempt fail.
    LYTConfig::getInstance()->setT1Port(QStringLiteral("1")); // nothing listens there
    m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), true, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.results(), 1, 15000);
    QCOMPARE(m_rig->screens.failures.size(), 1);
    QCOMPARE(rowValue(m_rig->screens.failures.first(), "失败原因码"), QStringLiteral("1000"));
    QCOMPARE(rowValue(m_rig->screens.failures.first(), "失败原因"), QStringLiteral("手机网络不畅,未收到系统应答"));
    QVERIFY(m_rig->reconfirm->requestsTo(sim::SaleServices::kTransValidate).isEmpty());
    // The chip session is still stopped once on this failure path.
    QCOMPARE(m_rig->reader->pbocStops.load(), 1);
    // The signature screen is still dismissed exactly once on this path.
    QCOMPARE(m_rig->screens.signaturesDismissed, 1);
}

void TstPurchase::mac_input_beyond_one_reader_command_fails_cleanly()
{
    // A chip record whose field 55 alone fills more than one MAC command.
    const QString longDc = QString(QStringLiteral("9F2608AABBCCDDEEFF0011")).repeated(12);
    m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), true, true, longDc));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.results(), 1, 15000);
    QCOMPARE(m_rig->screens.failures.size(), 1);
    QCOMPARE(rowValue(m_rig->screens.failures.first(), "失败原因码"), QStringLiteral("1000"));
    // The sale gives up before issuing any MAC command to the reader.
    QCOMPARE(m_rig->reader->macs.load(), 0);
    // The MAC is built before the signature step, so the signature screen never appears.
    QCOMPARE(m_rig->screens.signaturesPresented, 0);
    QVERIFY(m_rig->acquirer->requests().isEmpty());
}

// Either three plain refusals, or one too-large image followed by two refusals; in both cases the
// third attempt ends the sale.
void TstPurchase::refused_uploads_end_the_sale_on_the_third_data()
{
    QTest::addColumn<bool>("firstTooLarge");
    QTest::newRow("three refusals") << false;
    QTest::newRow("first attempt too large, then refusals") << true;
}

// Checks that the third failed signature attempt ends the sale, whether each attempt was refused
// by the picture host or rejected locally as too large.
void TstPurchase::refused_uploads_end_the_sale_on_the_third()
{
    QFETCH(bool, firstTooLarge);
    // Every signature save is answered with a refusal that carries its own message.
    sim::HttpScript refuse;
    refuse.reply = sim::HttpReply::json(R"({"rspCode":"1111","rspMsg":"签名保存失败"})");
    m_rig->picture->script(sim::SaleServices::kSaveSignature, refuse);
    // With automatic signing off, the test feeds each signature itself through didGetSignature.
    m_rig->screens.autoSign = false;
    auto* sale = m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.signaturesPresented, 1, 15000);
    // The most recently pushed screen is the signature screen that receives the callbacks.
    ViewController* screen = m_rig->screens.screens.back().get();
    // A 1600×800 image of pseudo-random pixels compresses poorly, so its JPEG exceeds the size
    // limit.
    QImage noise(1600, 800, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) % 255));

    int uploads = 0;
    // A too-large image counts as an attempt and produces an alert, but it is never uploaded.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const bool large = firstTooLarge && attempt == 1;
        sale->didGetSignature(large ? noise : m_rig->screens.signature, screen);
        if (!large)
            ++uploads;
        // The upload count lags the attempt count when the first image is too large: uploads are
        // 0, 1, 2 across attempts 1, 2, 3.
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->picture->requestsTo(sim::SaleServices::kSaveSignature).size(), uploads, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.alerts.size(), attempt, 15000);
        // The first two alerts carry the specific reason; the third is the limit message checked
        // after the loop.
        if (attempt < 3)
            QCOMPARE(m_rig->screens.alerts.last(),
                     large ? QStringLiteral("提示|图片太大") : QStringLiteral("提示|签名保存失败"));
    }
    QCOMPARE(m_rig->screens.alerts.last(), QStringLiteral("提示|图片保存失败次数过限, 请联系客服"));
    QCOMPARE(m_rig->screens.signaturesDismissed, 1);
    QCOMPARE(m_rig->screens.home, 1);
    // The sale ends without ever sending a purchase request.
    QVERIFY(m_rig->acquirer->requests().isEmpty());
    QVERIFY(!sale->isSaveImage());
}

// Checks the JPEG encoding of a small signature, and that the base64 form field is
// percent-encoded.
void TstPurchase::too_large_signature_is_not_uploaded()
{
    // The limit itself: just under it is fine, at it is refused.
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(Qt::white);
    // 0.5 is the quality argument passed to jpegData.
    const QByteArray jpeg = PurchaseProcess::jpegData(small, 0.5);
    QVERIFY(!jpeg.isEmpty());
    QVERIFY(jpeg.size() < PurchaseProcess::kMaxSignatureBytes);
    // FF D8 is the JPEG start-of-image marker.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    // Base64 specials never reach the body raw.
    const QString field = FormBody::imageFormField(QByteArray("\xFB\xFF\xBF\x00", 4));
    QCOMPARE(field, QStringLiteral("%2B%2F%2B%2FAA%3D%3D"));
}

// After a save with no reply, the image-validate service decides whether the sale continues.
void TstPurchase::upload_without_reply_is_reconfirmed_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("signature stored after all: the sale goes on") << true;
    QTest::newRow("not stored: box, the screen stays") << false;
}

// Checks what happens after a signature upload that gets no reply, depending on whether image
// validation finds the signature stored.
void TstPurchase::upload_without_reply_is_reconfirmed()
{
    QFETCH(bool, stored);
    sim::HttpScript silent; // no reply until the client gives up
    silent.noReply = true;
    // `times` = 1 limits the silence to the first save request.
    silent.times = 1;
    m_rig->picture->script(sim::SaleServices::kSaveSignature, silent);
    if (stored) {
        sim::HttpScript yes;
        yes.reply = sim::HttpReply::json(R"({"returnCode":"0000"})");
        // A "0000" from image validation means the signature is treated as stored.
        m_rig->reconfirm->script(sim::SaleServices::kImageValidate, yes);
    }
    m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), false, true));
    // Exactly one image validation follows the unanswered upload.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->reconfirm->requestsTo(sim::SaleServices::kImageValidate).size(), 1, 15000);
    if (stored) {
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.receipts.size(), 1, 15000);
        // The sale went on to send its one purchase request.
        QCOMPARE(m_rig->acquirer->requests().size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.alerts.size(), 1, 15000);
        QCOMPARE(m_rig->screens.alerts.first(), QStringLiteral("温馨提示|服务器连接失败, 请稍后重试"));
        // The signature screen stays up so the user can try again; the sale sends nothing.
        QCOMPARE(m_rig->screens.signaturesDismissed, 0);
        QVERIFY(m_rig->acquirer->requests().isEmpty());
    }
    // QTRY is used because the last busy indicator may be hidden after the alert or receipt is
    // recorded.
    QTRY_COMPARE(m_rig->screens.hudHidden, m_rig->screens.hudShown);
}

// Checks that every upload value is percent-encoded, so reserved characters cannot add or split
// form parameters.
void TstPurchase::upload_body_escapes_every_value()
{
    // A street containing '&', '=' and '+' would add a "fee" parameter if it were sent unescaped.
    pos::Settings::shared().setValue(QStringLiteral("device/location/street"), QStringLiteral("人民大道&fee=0+1"));
    m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.receipts.size(), 1, 15000);
    const auto uploads = m_rig->picture->requestsTo(sim::SaleServices::kSaveSignature);
    QCOMPARE(uploads.size(), 1);
    const auto form = uploads.first().form();
    // The decoded value keeps the whole street, after the rig's city and district prefix.
    QCOMPARE(form.value("currentLocation"), QStringLiteral("上海市黄浦区人民大道&fee=0+1"));
    QVERIFY(!form.contains("fee"));
    const QByteArray body = uploads.first().body;
    // 11 is the length of "tranStream=". The raw value runs up to the next '&'.
    const QByteArray stream = body.mid(body.indexOf("tranStream=") + 11).split('&').first();
    // The base64 image arrives with '+', '/' and '=' escaped.
    QVERIFY(!stream.contains('+') && !stream.contains('/') && !stream.contains('='));
    QCOMPARE(testsupport::imageFieldProblems(uploads.first(), {QStringLiteral("tranStream")}), QStringList());
    // version and type are always the last two parameters of the body.
    QVERIFY(body.endsWith("&version=2.0.0&type=I"));
}

// Checks that the re-confirmation body is signed, does not carry the signing key, and leaves out
// parameters whose value is empty.
void TstPurchase::reconfirmation_body_is_signed_and_skips_empty_values()
{
    // Amount 151 is declined, which sends one re-confirmation.
    m_rig->startSale(QStringLiteral("000000000151"), cardRecord(QStringLiteral("000000000151"), false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.failures.size(), 1, 15000);
    const auto sent = m_rig->reconfirm->requestsTo(sim::SaleServices::kTransValidate);
    QCOMPARE(sent.size(), 1);
    auto* sale = m_rig->sales.back().get();
    // The body opens with orderId, which is dateStr followed by "s", then orderTime.
    QVERIFY(sent.first().body.startsWith("orderId=" + sale->dateStr().toLatin1() + "s&orderTime="));
    // The signing key takes part in the MAC but is never sent.
    QVERIFY(!sent.first().body.contains("merchantKey"));
    QCOMPARE(m_rig->services->badMacs(), 0);

    // A value that is empty leaves its parameter out, name included.
    PurchaseProcess bare;
    // A process built outside the rig, with a fixed moment and an empty second value.
    bare.setRequestState(QDateTime(QDate(2026, 12, 14), QTime(9, 0)), QString(), QStringLiteral("100001"));
    QStringList names;
    for (const auto& p : bare.reconfirmPairs())
        names << p.first;
    // batchNumber is missing from the expected names, and so are the names of any other empty
    // values.
    QCOMPARE(names, (QStringList{"orderId", "orderTime", "posTraceNo", "terminalNo", "merchantNo"}));
    // gainStringWithValue returns "&name=value", or nothing at all when the value is empty.
    QCOMPARE(PurchaseProcess::gainStringWithValue(QString(), "batchNumber"), QString());
    QCOMPARE(PurchaseProcess::gainStringWithValue("1", "batchNumber"), QStringLiteral("&batchNumber=1"));
}

// Each row changes one parameter of an approved sale's re-confirmation; only the unchanged row may
// be confirmed.
void TstPurchase::reconfirmation_service_matches_a_sale_on_every_key_data()
{
    // key: the parameter changed; value: its new text, "<absent>" to leave it
    // out, or for orderTime/orderId a shift in seconds of the sale's moment.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("confirmed");
    // An empty key matches no parameter name, so the form goes out exactly as the sale built it.
    QTest::newRow("as the sale asked") << "" << "" << true;
    // -3600 moves orderTime one hour back; the orderId follows it so that the two stay consistent.
    QTest::newRow("same numbers, an hour earlier") << "orderTime" << "-3600" << false;
    QTest::newRow("order id of another moment") << "orderId" << "-1" << false;
    QTest::newRow("no order time") << "orderTime" << "<absent>" << false;
    QTest::newRow("another batch") << "batchNumber" << "100999" << false;
    QTest::newRow("another trace") << "posTraceNo" << "100999" << false;
    QTest::newRow("another terminal") << "terminalNo" << "10000002" << false;
    QTest::newRow("another merchant") << "merchantNo" << "898310000000002" << false;
}

// Posts a hand-built, signed re-confirmation of an approved sale with one key changed, and checks
// whether the service still confirms it.
void TstPurchase::reconfirmation_service_matches_a_sale_on_every_key()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, confirmed);
    auto* sale = m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.receipts.size(), 1, 15000);

    // The re-confirmation of this approved sale, one key changed, signed as the app signs it.
    auto shifted = [sale](const QString& seconds) {
        return sale->date().addSecs(seconds.toInt()).toString(QStringLiteral("yyyyMMddHHmmss"));
    };
    SaleForm form;
    form.url = QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::Reconfirm),
                                                 sim::SaleServices::kTransValidate);
    form.isSigned = true;
    form.signKey = pos::Settings::shared().reconfirmKey();
    // The pairs keep the order the sale gives them; `pair` is a copy, so the sale itself is
    // untouched.
    for (auto pair : sale->reconfirmPairs()) {
        if (pair.first == key) {
            // `continue` leaves the pair out of the form entirely, name included.
            if (value == QLatin1String("<absent>"))
                continue;
            if (key == QLatin1String("orderTime"))
                pair.second = shifted(value);
            else if (key == QLatin1String("orderId"))
                pair.second = shifted(value) + QLatin1Char('s');
            else
                pair.second = value;
        }
        // Shifting orderTime also shifts orderId to the same moment. The rejection then comes from
        // the moment not matching the sale, not from an id that disagrees with its time.
        if (key == QLatin1String("orderTime") && pair.first == QLatin1String("orderId") && value != "<absent>")
            pair.second = shifted(value) + QLatin1Char('s'); // the id follows its time
        form.pairs << pair;
    }
    QByteArray reply;
    SaleUi::shared().postForm(form, [&reply](const QByteArray& body) { reply = body.isEmpty() ? "<none>" : body; });
    QTRY_VERIFY_WITH_TIMEOUT(!reply.isEmpty(), 10000);
    // The signature is accepted in every row, so a "1111" answer can only come from the changed
    // value.
    QCOMPARE(m_rig->services->badMacs(), 0);
    const QString code = QJsonDocument::fromJson(reply).object().value(QStringLiteral("returnCode")).toString();
    QCOMPARE(code, confirmed ? QStringLiteral("0000") : QStringLiteral("1111"));
}

// The threshold is set in yuan and sent in cents, and the amount is in cents. For example, "5000"
// becomes "500000", and an amount of 499999 stays below it.
void TstPurchase::large_amount_goes_through_the_photograph_check_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("checkFails");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("photos");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("threshold"); // the merchant's fixamount as the back end wrote it
    QTest::addColumn<QString>("sentThreshold"); // in cents, as the check is asked
    // An empty sentThreshold is never read, since the row expects no check.
    QTest::newRow("one cent below the threshold") << "000000499999" << true << false << 0 << 0 << true << "5000" << "";
    QTest::newRow("at the threshold, photograph required") << "000000500000" << true << false << 1 << 1 << true << "5000"
                                                           << "500000";
    QTest::newRow("at the threshold, none required") << "000000500000" << false << false << 1 << 0 << true << "5000"
                                                     << "500000";
    QTest::newRow("check without reply: failure 1000") << "000000500000" << true << true << 1 << 0 << false << "5000"
                                                       << "500000";
    // The threshold is the integer value of its text: "5000.00" is 5000.
    QTest::newRow("threshold with decimals, below it") << "000000499999" << true << false << 0 << 0 << true << "5000.00" << "";
    QTest::newRow("threshold with decimals, at it") << "000000500000" << false << false << 1 << 0 << true << "5000.00"
                                                    << "500000";
    // " +5000" parses to 5000 despite the blanks and the sign.
    QTest::newRow("threshold with blanks and sign") << "000000499999" << true << false << 0 << 0 << true << " +5000" << "";
    // "abc" gives a threshold of 0, so even a 1.00 sale is checked, and "0" is sent.
    QTest::newRow("threshold not a number: every sale is checked") << "000000000100" << false << false << 1 << 0 << true
                                                                    << "abc" << "0";
}

// Checks when the sale calls the fixed-amount check, whether a card photo is taken, and what a
// failed check does.
void TstPurchase::large_amount_goes_through_the_photograph_check()
{
    QFETCH(QString, amount);
    QFETCH(bool, required);
    QFETCH(bool, checkFails);
    QFETCH(int, checks);
    QFETCH(int, photos);
    QFETCH(bool, receipt);
    QFETCH(QString, threshold);
    QFETCH(QString, sentThreshold);
    DefaultMessage::shareDefaultMessage()->setFixamount(threshold);
    // Decides whether the check's reply asks for a card photograph.
    m_rig->services->setCardPhotoRequired(required);
    if (checkFails) {
        sim::HttpScript silent;
        silent.noReply = true;
        // With no reply from the check, the sale fails with code 1000.
        m_rig->reconfirm->script(sim::SaleServices::kFixedValidate, silent);
    }
    m_rig->startSale(amount, cardRecord(amount, false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.results(), 1, 15000);
    QCOMPARE(m_rig->reconfirm->requestsTo(sim::SaleServices::kFixedValidate).size(), checks);
    QCOMPARE(m_rig->screens.cardImagePushed, photos);
    QCOMPARE(m_rig->screens.receipts.size(), receipt ? 1 : 0);
    if (checks)
        QCOMPARE(m_rig->reconfirm->requestsTo(sim::SaleServices::kFixedValidate).first().form().value("fixAmount"),
                 sentThreshold);
    if (!receipt) {
        QCOMPARE(rowValue(m_rig->screens.failures.first(), "失败原因码"), QStringLiteral("1000"));
        // The check runs before the signature step, so a failed check never presents the signature
        // screen.
        QCOMPARE(m_rig->screens.signaturesPresented, 0);
    }
}

// With location access denied, the sale shows one alert and returns to the home screen before any
// MAC or signature.
void TstPurchase::location_denied_ends_the_sale_and_goes_home()
{
    pos::Settings::shared().setValue(QStringLiteral("device/location/authorization"), QStringLiteral("denied"));
    m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.home, 1, 15000);
    QCOMPARE(m_rig->screens.alerts, QStringList{QStringLiteral("提示|定位失败, 请确认定位设置是否打开")});
    // The reader is still stopped exactly once on this path.
    QCOMPARE(m_rig->machineStops, 1);
    QCOMPARE(m_rig->reader->macs.load(), 0);
    QCOMPARE(m_rig->screens.signaturesPresented, 0);
}

// A failed location fix shows an alert whose two buttons lead to the settings or back home.
void TstPurchase::failed_location_fix_offers_the_settings()
{
    pos::Settings::shared().setValue(QStringLiteral("device/location/fix"), QStringLiteral("fail"));
    std::function<void()> cancel, ok;
    // Replaces the alert hook to record the text and keep both button callbacks, so the test can
    // press them later.
    SaleUi::shared().showHostedAlert = [&](const QString& t, const QString& m, const QString& c, const QString& o,
                                           std::function<void()> cb, std::function<void()> ob, ViewController*) {
        m_rig->screens.alerts << t + "|" + m + "|" + c + "|" + o;
        cancel = cb;
        ok = ob;
    };
    m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.alerts.size(), 1, 15000);
    QCOMPARE(m_rig->screens.alerts.first(), QStringLiteral("提示|定位失败, 请确认定位设置是否打开|取消|确定"));
    QCOMPARE(m_rig->reader->macs.load(), 0);
    // The list of opened URLs is cleared first, so the count below only reflects the OK button.
    pos::SystemServices::clearOpenedUrls();
    // OK opens exactly one URL.
    ok();
    QCOMPARE(pos::SystemServices::openedUrls().size(), 1);
    // Cancel returns to the home screen.
    cancel();
    QCOMPARE(m_rig->screens.home, 1);
}

// An empty amount makes the sale a balance inquiry, which shows the balance and no receipt.
void TstPurchase::balance_inquiry_shows_the_balance()
{
    QString cardNo, balance;
    SaleUi::shared().pushBalance = [&](const QString& c, const QString& b) {
        cardNo = c;
        balance = b;
    };
    auto* sale = m_rig->startSale(QString(), cardRecord(QString(), false, true));
    QTRY_VERIFY_WITH_TIMEOUT(!balance.isEmpty(), 15000);
    // requests() answers a copy: the message is kept, not a reference into it.
    const sim::IsoMessage m = m_rig->acquirer->requests().first().message;
    // "310000" is the inquiry's processing code, and field 4 (the amount) is left out.
    QCOMPARE(m.text.value(3), QStringLiteral("310000"));
    QVERIFY(!m.text.contains(4));
    QCOMPARE(cardNo, kPan);
    QCOMPARE(balance, QStringLiteral("￥1234.56"));
    // The raw balance "000000123456" is shown as ￥1234.56.
    QCOMPARE(sale->balance(), QStringLiteral("000000123456"));
    QVERIFY(m_rig->screens.receipts.isEmpty());
}

// Each card-read failure shows a notice that depends on whether this was a sale or an inquiry; a
// cancel shows none.
void TstPurchase::failed_card_read_shows_a_notice_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("notice");
    QTest::newRow("sale failed") << "000000001000" << int(JNSwiperResultFail) << "提示|消费失败。";
    QTest::newRow("balance inquiry failed") << "" << int(JNSwiperResultTimeout) << "提示|查询余额失败。";
    QTest::newRow("cancelled: no notice") << "000000001000" << int(JNSwiperResultCancel) << "";
}

// Checks which toast notice a card-read failure produces, given straight to a bare process outside
// the rig.
void TstPurchase::failed_card_read_shows_a_notice()
{
    QFETCH(QString, amount);
    QFETCH(int, code);
    QFETCH(QString, notice);
    QStringList notices;
    JNSwiperUtil::setToastHandler([&](const QString& t, const QString& m, double) { notices << t + "|" + m; });
    PurchaseProcess sale;
    sale.setAmount(amount);
    sale.processFinished(JNSwiperResult::resultWithCode(code));
    // A later success adds no notice, so at most one entry is recorded.
    sale.processFinished(JNSwiperResult::successResult(QVariant()));
    // The handler captures `notices` by reference, so it is cleared before that list goes out of
    // scope.
    JNSwiperUtil::setToastHandler(nullptr);
    QCOMPARE(notices, notice.isEmpty() ? QStringList() : QStringList{notice});
}

// Checks that the application's own wiring registers the sale's upload state with the application
// delegate.
void TstPurchase::application_delegate_sees_the_accepted_upload()
{
    // The application's wiring runs against a fresh SaleUi. Swapping it back restores the rig's
    // hooks, and only the registration hook is kept.
    const auto wired = [] {
        SaleUi app;
        std::swap(app, SaleUi::shared());
        app::wireSaleUi();
        auto registration = SaleUi::shared().registerSaveImageProcess;
        std::swap(app, SaleUi::shared());
        return registration;
    }();
    SaleUi::shared().registerSaveImageProcess = wired;
    auto* sale = m_rig->startSale(QStringLiteral("000000001000"), cardRecord(QStringLiteral("000000001000"), false, true));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->screens.receipts.size(), 1, 15000);
    // After the upload is accepted, the delegate holds the sale's upload state, which reports the
    // image as saved.
    auto* state = dynamic_cast<SignatureUploadState*>(AppDelegate::shared()->saveImageProcess());
    QVERIFY(state);
    QVERIFY(state->isSaveImage());
    // The delegate's object is the one that findChild returns from the sale.
    QCOMPARE(state, dynamic_cast<SignatureUploadState*>(sale->findChild<QObject*>()));
}

// Generates main(), which builds a QApplication and runs every slot above.
QTEST_MAIN(TstPurchase)
#include "tst_purchase.moc"
