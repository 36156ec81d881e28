/*
 * Runs one card sale or balance inquiry from card read to receipt. The card-read step supplies a
 * SwipeInfo, and a location fix then triggers genData. genData builds an ISO 8583 0200 message,
 * has the reader compute its MAC, and assembles the frame. The signature and sometimes a card
 * photo are uploaded before sendData hands the frame to TcpSender. The host answer, or a
 * re-confirmation with the back end when the answer is lost or declined, decides between receipt
 * and failure. Screen work goes through SaleUi hooks that are checked before each call.
 * Asynchronous callbacks hold a QPointer so they stop once the sale is destroyed. The frame, the
 * MAC input and the serialized fields are wiped after use.
 */
#include "PurchaseProcess.h"

#include "AdditionalAmounts.h"
#include "ErrMsgMgr.h"
#include "LYTConfig.h"
#include "TcpSender.h"
#include "TransactionLog.h"
#include "TransactionUi.h"

#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <JNSwiperUtil.h>
#include <SaleScreenHooks.h>

#include <Clock.h>
#include <Devices.h>
#include <Dispatch.h>
#include <JpegEncode.h>
#include <Log.h>
#include <PeerValue.h>
#include <SecureBuffer.h>
#include <Settings.h>
#include <ViewController.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

// A function-local static that starts empty, so start() falls back to readerCardRead until
// setCardReadFactory installs one.
PurchaseProcess::CardReadFactory& cardReadFactory()
{
    static PurchaseProcess::CardReadFactory f;
    return f;
}

const QString kFailTitle = QStringLiteral("交易失败");
const QString kLocationFailed = QStringLiteral("定位失败, 请确认定位设置是否打开");
const QString kSettingsUrl = QStringLiteral("app-settings:");
const QString kNoBalanceText = QStringLiteral("余额信息无法识别");

// A body that is not a JSON object gives an empty object, so every later peer::value lookup finds
// nothing.
QJsonObject jsonObject(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

void addField(FieldList& list, int index, const QString& value)
{
    // When createWithIndex refuses the value, the field is left out of the list without any error.
    if (auto f = FieldVal::createWithIndex(index, value))
        list.push_back(std::move(*f));
}

// Card data, track data and the PIN block go from the record into the field's
// wiped buffer without a text copy.
void addField(FieldList& list, int index, const pos::SecretText& value)
{
    if (auto f = FieldVal::createWithIndex(index, value))
        list.push_back(std::move(*f));
}

const FieldVal* fieldFromList(const FieldList& list, int index)
{
    // Returns the first field with that index, or null when none has it.
    for (const auto& f : list)
        if (f.index() == index)
            return &f;
    return nullptr;
}

QString fieldValue(const FieldList& list, int index)
{
    const FieldVal* f = fieldFromList(list, index);
    return f ? f->value() : QString();
}

LYTConfig* config()
{
    return LYTConfig::getInstance();
}

QString merchantNo()
{
    return config() ? config()->merchantID() : QString();
}

QString terminalNo()
{
    return config() ? config()->terminalID() : QString();
}

QString urlOf(pos::HostRole role, const char* path)
{
    return QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(role), QLatin1String(path));
}

} // namespace

SaleUi& SaleUi::shared()
{
    static SaleUi ui;
    return ui;
}

void PurchaseProcess::setCardReadFactory(CardReadFactory factory)
{
    cardReadFactory() = std::move(factory);
}

PurchaseProcess::PurchaseProcess(QObject* parent)
    : QObject(parent)
{
}

PurchaseProcess::~PurchaseProcess()
{
    // The frame carries the PIN block and track 2.
    pos::secureWipe(m_totalHex);
}

void PurchaseProcess::start()
{
    m_swiper = JNSwiperService::sharedInstance()->currentSwiper();
    // An installed factory takes precedence over the reader-backed default. m_swiper is read first
    // so that the delegate hooks can use it.
    m_process = cardReadFactory() ? cardReadFactory()(*this) : readerCardRead(*this);
    if (m_process)
        m_process->start();
}

void PurchaseProcess::setRequestState(const QDateTime& date, const QString& batch, const QString& trace)
{
    m_date = date;
    // m_dateStr is 14 digits, yyyyMMddHHmmss, and later steps cut it by position. m_f11 repeats
    // the trace number for field 11.
    m_dateStr = QLocale(QStringLiteral("zh_CN")).toString(date, QStringLiteral("yyyyMMddHHmmss"));
    m_batchNumber = batch;
    m_traceNum = trace;
    m_f11 = trace;
}

// ---- the step machine's delegate -------------------------------------------

bool PurchaseProcess::processDidGetSwipeInfo(const SwipeInfoPtr& info)
{
    m_swipeInfo = info;
    return true;
}

// Every path returns false. The sale moves on through getLocation, directly or after the reader
// has encrypted the PIN.
bool PurchaseProcess::processWillBeginEncrypt(const SwipeInfoPtr& info)
{
    if (!m_swipeInfo)
        m_swipeInfo = info;
    if (!m_swipeInfo)
        return false; // nothing was read: nothing to sell
    // A PIN typed in clear with no encrypted form is encrypted first. Location is requested only
    // from the success callback.
    if (info && !info->plainPin().isEmpty() && info->encPin().isEmpty() && m_swiper) {
        // A PIN typed in clear is encrypted by the reader before anything else.
        QPointer<PurchaseProcess> self(this);
        const SwipeInfoPtr record = info;
        m_swiper->encryptPin(info->plainPin(), [self, record](JNSwiperResultPtr r) {
            if (!self || !r || !r->isSuccess())
                return;
            // The clear PIN is replaced with an empty secret, and genData builds field 52 from the
            // encrypted one.
            record->setEncPin(pos::SecretText::fromString(r->value().toString()));
            record->setPlainPin(pos::SecretText());
            self->getLocation();
        });
        return false;
    }
    getLocation();
    return false;
}

void PurchaseProcess::processFinished(const JNSwiperResultPtr& result)
{
    // A null, successful or cancelled result shows nothing. A failure shows a 2-second toast whose
    // text depends on whether this is a balance inquiry.
    if (!result || result->isSuccess() || result->isCanceled())
        return;
    JNSwiperUtil::showToast(QStringLiteral("提示"),
                            isBalanceInquiry() ? QStringLiteral("查询余额失败。") : QStringLiteral("消费失败。"), 2.0);
}

// ---- location ----------------------------------------------------------------

void PurchaseProcess::getLocation()
{
    // Restarts the upload-attempt count that uploadAnswered compares with kMaxUploadAttempts.
    m_numberOfSavePicture = 0;
    auto& source = pos::LocationSource::shared();
    if (source.authorization() == pos::LocationSource::Authorization::Denied) {
        locationDenied();
        return;
    }
    m_gpsIsSuccess = false;
    m_locating = true;
    // Each request gets a new generation. A fix that answers an older request, or arrives after
    // m_locating was cleared, is ignored.
    const quint64 generation = ++m_fixGeneration;
    QPointer<PurchaseProcess> self(this);
    source.requestFix([self, generation](bool ok, pos::GeoFix fix) {
        if (!self || generation != self->m_fixGeneration || !self->m_locating)
            return;
        if (ok)
            self->locationUpdated(fix.latitude, fix.longitude);
        else
            self->locationFailed();
    });
}

void PurchaseProcess::locationUpdated(double latitude, double longitude)
{
    m_locating = false;
    // "%f" gives six decimals, so 121.5 becomes "121.500000".
    m_longitude = QString::asprintf("%f", longitude);
    m_latitude = QString::asprintf("%f", latitude);
    QPointer<PurchaseProcess> self(this);
    // Reverse geocoding is asynchronous. The address may arrive after genData, and the upload uses
    // whatever m_strAddress holds at that moment.
    pos::LocationSource::shared().reverseGeocodeParts(
        pos::GeoFix{latitude, longitude}, [self](bool ok, const QVariantMap& parts) {
            if (!self || !ok)
                return;
            // A missing part is left out.
            QString address;
            // Parts are joined without separators. With State "A", no SubLocality and Street "C",
            // the address is "AC".
            for (const char* key : {"State", "SubLocality", "Street"})
                address += parts.value(QLatin1String(key)).toString();
            self->m_strAddress = address;
        });
    // genData sets m_gpsIsSuccess, so a second fix for the same sale does not build the request
    // again.
    if (!m_longitude.isEmpty() && !m_latitude.isEmpty() && !m_gpsIsSuccess)
        genData();
}

void PurchaseProcess::locationFailed()
{
    m_locating = false;
    auto& ui = SaleUi::shared();
    // Touches are resumed before the alert. The first handler cancels the reader and returns to
    // the main tab; the second opens the app settings.
    if (ui.resumeTouches)
        ui.resumeTouches();
    QPointer<PurchaseProcess> self(this);
    if (ui.showHostedAlert)
        ui.showHostedAlert(
            QStringLiteral("提示"), kLocationFailed, QStringLiteral("取消"), QStringLiteral("确定"),
            [self] {
                if (self && self->m_swiper)
                    self->m_swiper->cancelOperation();
                if (SaleUi::shared().goToMainTab)
                    SaleUi::shared().goToMainTab();
            },
            [] { pos::SystemServices::openUrl(kSettingsUrl); }, m_holdVC);
}

void PurchaseProcess::locationDenied()
{
    // Without the location the sale cannot go on: the reader is released, the
    // merchant returns home and is told why, with a way to the settings.
    qCInfo(lcTransaction) << "sale: location use denied";
    if (m_swiper)
        m_swiper->cancelOperation();
    if (m_process)
        m_process->stop();
    TransactionUi::shared().callHideSwipe();
    auto& ui = SaleUi::shared();
    if (ui.goToMainTab)
        ui.goToMainTab();
    if (ui.showHostedAlert)
        ui.showHostedAlert(QStringLiteral("提示"), kLocationFailed, QStringLiteral("取消"), QStringLiteral("确定"),
                           nullptr, [] { pos::SystemServices::openUrl(kSettingsUrl); }, nullptr);
}

// ---- the request -------------------------------------------------------------

void PurchaseProcess::genData()
{
    // Set first, so a later location update cannot start a second build of the request.
    m_gpsIsSuccess = true;
    m_batchNumber = LYTConfig::getPici();
    setRequestState(pos::Clock::instance().now(), m_batchNumber, LYTConfig::getTraceNum());
    const SwipeInfo& info = *m_swipeInfo;
    const bool chip = info.isICMode();
    const bool pin = !info.encPin().isEmpty();

    m_fields.clear();
    addField(m_fields, 2, info.plainAccount());
    // Field 3 holds 310000 for an inquiry and 000000 for a sale. Field 4, the amount, is sent only
    // for a sale.
    addField(m_fields, 3, isBalanceInquiry() ? QStringLiteral("310000") : QStringLiteral("000000"));
    if (!isBalanceInquiry())
        addField(m_fields, 4, info.plainAmount());
    addField(m_fields, 11, m_f11);
    // From yyyyMMddHHmmss, characters 8 to 13 are HHmmss for field 12 and characters 4 to 7 are
    // MMdd for field 13.
    addField(m_fields, 12, m_dateStr.mid(8, 6));
    addField(m_fields, 13, m_dateStr.mid(4, 4));
    // Field 22: 05x for a chip read and 02x for a magnetic one; the last digit is 1 with a PIN and
    // 2 without.
    addField(m_fields, 22, chip ? (pin ? QStringLiteral("051") : QStringLiteral("052"))
                                : (pin ? QStringLiteral("021") : QStringLiteral("022")));
    if (chip)
        addField(m_fields, 23, info.icNumber());
    addField(m_fields, 35, info.encTrack2());
    addField(m_fields, 41, terminalNo());
    addField(m_fields, 42, merchantNo());
    if (pin)
        addField(m_fields, 52, info.encPin());
    if (chip)
        addField(m_fields, 55, info.dcData());
    addField(m_fields, 60, QStringLiteral("3102"));
    // Field 62 is the trace number followed by the batch number.
    addField(m_fields, 62, m_f11 + m_batchNumber);
    addField(m_fields, 63, QStringLiteral("%1|%2").arg(m_longitude, m_latitude));

    // The data is serialized before field 64 exists, so the MAC covers fields 2 to 63. A
    // placeholder 64 is added only so the bitmap marks it, then removed again.
    QByteArray data = ISO8583::dataWithFields(m_fields);
    addField(m_fields, 64, QStringLiteral("00000000"));
    m_bitMap = ISO8583::bitMapFromFields(m_fields);
    m_fields.pop_back();
    // Sized once and filled in place: no intermediate text of fields 35 and 52
    // is left behind unwiped.
    QString hexData = ISO8583::hexEncode(data);
    pos::secureWipe(data); // fields 35 and 52
    QString macInput;
    // Reserved once, so the appends never reallocate and leave copies of the secret fields behind.
    macInput.reserve(4 + m_bitMap.size() + hexData.size());
    macInput += QLatin1String("0200");
    macInput += m_bitMap;
    macInput += hexData;
    pos::secureWipe(hexData);

    // The text is hex, two characters per byte, so 600 characters count as 300 bytes against
    // kMaxMacInputBytes.
    if (!m_swiper || macInput.size() / 2 > kMaxMacInputBytes) {
        // More than one reader command can carry: refused, never cut.
        qCInfo(lcTransaction) << "sale: MAC input of" << macInput.size() / 2 << "bytes not sent to the reader";
        pos::secureWipe(macInput);
        failWithReason(ErrMsgMgr::kNoAnswerCode);
        return;
    }
    QPointer<PurchaseProcess> self(this);
    m_swiper->encryptMac(macInput, [self](JNSwiperResultPtr r) {
        if (!self)
            return;
        // Only the first 8 characters of the reader's answer are used. A failure, a shorter value
        // or a refused field ends the sale.
        const QString mac = r && r->isSuccess() ? r->value().toString().left(8) : QString();
        auto field = FieldVal::createWithIndex(64, mac);
        if (mac.size() != 8 || !field) {
            self->failWithReason(ErrMsgMgr::kNoAnswerCode);
            return;
        }
        // m_fields now carries the real field 64 at the end. genData2 serializes the complete
        // list.
        self->m_fields.push_back(std::move(*field));
        self->m_swipeInfo->setMac(mac);
        self->genData2();
    });
    pos::secureWipe(macInput); // the reader keeps its own copy
}

void PurchaseProcess::genData2()
{
    QByteArray data = ISO8583::dataWithFields(m_fields);
    // The frame is the TPDU, then message type 0200 and the bitmap converted from hex to bytes,
    // then the field data. lenDataWithLength prefixes it with a length built from the message
    // size.
    QByteArray message = ISO8583::tpdu() + ISO8583::hexDecode(QStringLiteral("0200") + m_bitMap) + data;
    m_totalHex = ISO8583::lenDataWithLength(quint64(message.size()), 2) + message;
    // Only the frame stays, until it is handed to the sender.
    pos::secureWipe(data);
    pos::secureWipe(message);
    uploadSignData();
}

// ---- photograph check and signature -----------------------------------------

void PurchaseProcess::uploadSignData()
{
    auto& ui = SaleUi::shared();
    // The threshold is whole yuan as the back end wrote it ("5000" or "5000.00").
    const qint64 threshold = peer::integerValue(ui.fixAmount ? ui.fixAmount() : QString());
    // m_amount is in cents and the division truncates, so "123456" gives 1234. Below the
    // threshold, no photo check is made.
    const qint64 yuan = peer::integerValue(m_amount) / 100;
    if (yuan < threshold) {
        presentSignature();
        return;
    }
    const SaleImageKey key{m_batchNumber, m_traceNum, merchantNo(), terminalNo()};
    const QString cardNo = SwipDataCache::sharedSwipData()->strCurCardNo();
    QPointer<PurchaseProcess> self(this);
    // A non-zero status fails the sale on the main thread. When a photo is required and the hook
    // exists, the signature follows only a successful upload; otherwise the signature comes next.
    auto answered = [self, key, cardNo](int status, bool required, const QString&) {
        if (!self)
            return;
        if (status != 0) {
            pos::dispatchMain([self] {
                if (self)
                    self->failWithReason(ErrMsgMgr::kNoAnswerCode);
            });
            return;
        }
        auto& ui = SaleUi::shared();
        if (required && ui.pushCardImage) {
            ui.pushCardImage(key, cardNo, [self](bool uploaded) {
                if (self && uploaded)
                    self->presentSignature();
            });
            return;
        }
        self->presentSignature();
    };
    // Without the check hook, the answer is status -1 and the sale fails.
    if (!ui.shouldUploadCardImage) {
        answered(-1, false, QString());
        return;
    }
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max() / 100;
    // Clamping keeps the multiplication by 100 within qint64. A threshold of 5000 is sent as
    // "500000".
    const qint64 thresholdCents = std::clamp(threshold, -kLargest, kLargest) * 100;
    ui.shouldUploadCardImage(QString::number(thresholdCents), key.merchantNo, key.terminalNo, cardNo, answered);
}

void PurchaseProcess::presentSignature()
{
    auto& ui = SaleUi::shared();
    if (ui.presentSignature)
        m_holdVC = ui.presentSignature(m_amount, SwipDataCache::sharedSwipData()->strCurCardNo(), this);
}

void PurchaseProcess::didGetSignature(const QImage& image, ViewController* screen)
{
    auto& ui = SaleUi::shared();
    if (ui.registerSaveImageProcess)
        ui.registerSaveImageProcess(this);
    // Counts signatures handed in for this sale. uploadAnswered stops the sale once the count
    // reaches kMaxUploadAttempts.
    ++m_numberOfSavePicture;
    m_navc = screen;
    m_image = image;
    netWorking();
}

QByteArray PurchaseProcess::jpegData(const QImage& image, double quality)
{
    // The quality is scaled to 0 to 100, so 0.5 becomes 50.
    return pos::jpegOnWhite(image, int(quality * 100));
}

void PurchaseProcess::netWorking()
{
    auto& ui = SaleUi::shared();
    if (ui.showDarkHUD)
        ui.showDarkHUD(QStringLiteral("保存签名"));
    if (ui.resumeTouches)
        ui.resumeTouches();
    const QByteArray jpeg = jpegData(m_image, 0.5);
    // An empty or oversized JPEG is not sent. The HUD is dismissed and an alert is shown.
    if (jpeg.size() >= kMaxSignatureBytes || jpeg.isEmpty()) {
        TransactionUi::shared().callDismissHUD();
        TransactionUi::shared().callShowAlert(QStringLiteral("提示"), QStringLiteral("图片太大"),
                                              QStringLiteral("确定"));
        return;
    }
    SaleForm form;
    form.url = urlOf(pos::HostRole::Picture, "/image_pos/saveImage.do");
    form.pairs = {
        {QStringLiteral("batch_number"), m_batchNumber},
        {QStringLiteral("pos_traceno"), m_traceNum},
        {QStringLiteral("merchant_no"), merchantNo()},
        {QStringLiteral("termianl_no"), terminalNo()},
        {QStringLiteral("tran_date"), m_dateStr.left(8)},
        {QStringLiteral("tran_time"), m_dateStr.mid(8)},
        {QStringLiteral("currentLocation"), m_strAddress},
    };
    form.jpegPairs = {{QStringLiteral("tranStream"), jpeg}};
    QPointer<PurchaseProcess> self(this);
    // The HUD is dismissed even when the sale has already been destroyed.
    auto reply = [self](const QByteArray& body) {
        TransactionUi::shared().callDismissHUD();
        if (self)
            self->uploadAnswered(body);
    };
    // Without a post hook, the empty body is treated as a lost answer and goes to re-confirmation.
    if (ui.postForm)
        ui.postForm(form, reply);
    else
        reply(QByteArray());
}

void PurchaseProcess::uploadAnswered(const QByteArray& body)
{
    auto& ui = SaleUi::shared();
    // An empty body may still mean the image was stored, so the back end is asked before the
    // merchant is told anything.
    if (body.isEmpty()) {
        QPointer<PurchaseProcess> self(this);
        reconfirmIsSuccessOfSavePicture([self](bool stored) {
            if (!self)
                return;
            if (stored) {
                self->m_isSaveImage = true;
                self->sendData();
                return;
            }
            if (SaleUi::shared().popupOn)
                SaleUi::shared().popupOn(QStringLiteral("温馨提示"), QStringLiteral("服务器连接失败, 请稍后重试"),
                                         QStringLiteral("确定"), self->m_navc);
        });
        return;
    }
    const QJsonObject o = jsonObject(body);
    // Only rspCode "0000" counts as stored. The exchange with the host then starts.
    if (peer::value(o, QStringLiteral("rspCode")) == QLatin1String("0000")) {
        m_isSaveImage = true;
        sendData();
        return;
    }
    // At the limit, any refusal closes the signature screen, returns to the main tab and shows a
    // 5-second alert.
    if (m_numberOfSavePicture >= kMaxUploadAttempts) {
        // Too many refusals: the sale ends here, unsent.
        dismissSignature([] {
            if (SaleUi::shared().goToMainTab)
                SaleUi::shared().goToMainTab();
        });
        if (ui.showTimedAlert)
            ui.showTimedAlert(QStringLiteral("提示"), QStringLiteral("图片保存失败次数过限, 请联系客服"), 5.0);
        return;
    }
    // Below the limit, the server's message, or a default one, is shown for 1 second.
    QString msg = peer::value(o, QStringLiteral("rspMsg"));
    if (msg.isEmpty())
        msg = QStringLiteral("服务器连接失败, 请稍后重试");
    if (ui.showTimedAlert)
        ui.showTimedAlert(QStringLiteral("提示"), msg, 1.0);
}

void PurchaseProcess::saveImage()
{
    m_isSaveImage = true;
    if (SaleUi::shared().saveToAlbum)
        SaleUi::shared().saveToAlbum(m_image);
}

// ---- re-confirmation -----------------------------------------------------------

QString PurchaseProcess::gainStringWithValue(const QString& value, const QString& key)
{
    // An empty value or key gives an empty string. Otherwise the result is "&key=value".
    if (value.isEmpty() || key.isEmpty())
        return QString();
    return QStringLiteral("&%1=%2").arg(key, value);
}

QList<QPair<QString, QString>> PurchaseProcess::reconfirmPairs() const
{
    // orderId is m_dateStr followed by "s" and is always sent. Each of the other pairs is dropped
    // when its value is empty.
    QList<QPair<QString, QString>> pairs{{QStringLiteral("orderId"), m_dateStr + QLatin1Char('s')}};
    const QList<QPair<QString, QString>> rest = {
        {QStringLiteral("orderTime"), m_dateStr},   {QStringLiteral("batchNumber"), m_batchNumber},
        {QStringLiteral("posTraceNo"), m_traceNum}, {QStringLiteral("terminalNo"), terminalNo()},
        {QStringLiteral("merchantNo"), merchantNo()},
    };
    for (const auto& p : rest)
        if (!gainStringWithValue(p.second, p.first).isEmpty())
            pairs << p;
    return pairs;
}

void PurchaseProcess::postReconfirm(const QString& path, std::function<void(bool)> complete)
{
    SaleForm form;
    form.url = QStringLiteral("http://%1%2").arg(pos::Settings::shared().hostAndPort(pos::HostRole::Reconfirm), path);
    form.pairs = reconfirmPairs();
    form.isSigned = true;
    // The form is signed with the re-confirmation key from the settings.
    form.signKey = pos::Settings::shared().reconfirmKey();
    auto reply = [complete](const QByteArray& body) {
        // True only for a non-empty body whose JSON returnCode is "0000". A missing post hook
        // gives false.
        complete(!body.isEmpty()
                 && peer::value(jsonObject(body), QStringLiteral("returnCode")) == QLatin1String("0000"));
    };
    if (SaleUi::shared().postForm)
        SaleUi::shared().postForm(form, reply);
    else
        reply(QByteArray());
}

void PurchaseProcess::reconfirmIsSuccessOfTrandeComplete(std::function<void(bool)> complete)
{
    // Only one completion is kept. A second call replaces the first before it has answered.
    m_complete = std::move(complete);
    QPointer<PurchaseProcess> self(this);
    postReconfirm(QStringLiteral("/moto_merchant/transvalidate.htm"), [self](bool yes) {
        if (!self || !self->m_complete)
            return;
        // Moved out and cleared before the call, so the completion runs at most once and may
        // install a new one.
        auto complete = std::move(self->m_complete);
        self->m_complete = nullptr;
        complete(yes);
    });
}

void PurchaseProcess::reconfirmIsSuccessOfSavePicture(std::function<void(bool)> complete)
{
    if (SaleUi::shared().showDarkHUD)
        SaleUi::shared().showDarkHUD(QString());
    postReconfirm(QStringLiteral("/moto_merchant/imagevalidate.htm"), [complete](bool yes) {
        // The HUD opened above is dismissed before the result is delivered.
        TransactionUi::shared().callDismissHUD();
        complete(yes);
    });
}

// ---- the exchange with the payment host ---------------------------------------

void PurchaseProcess::sendData()
{
    LYTConfig* c = config();
    QPointer<PurchaseProcess> self(this);
    // The sender takes the only copy of the frame (PIN block and track 2) and
    // wipes it once written: sent once, never again.
    pos::SecureBuffer request = pos::SecureBuffer::fromBytes(m_totalHex);
    pos::secureWipe(m_totalHex);
    m_sender = std::make_unique<TcpSender>(std::move(request), [self](JNSwiperResultPtr r) {
        if (!self)
            return;
        if (r && r->isSuccess()) {
            self->receiveResponse(r->value().toByteArray());
            return;
        }
        // A failure reports whether the request had been written, which decides between
        // re-confirming and failing at once.
        self->exchangeFailed(r && r->propertyForKey(QString::fromLatin1(TcpSender::kRequestLeftKey)).toBool());
    });
    // Without a config, setIp and setPort are not called.
    if (c) {
        m_sender->setIp(c->hostIp());
        m_sender->setPort(c->hostPort());
    }
    const QString waiting = QStringLiteral("正在后台通讯...");
    // Without a SaleUi waiting hook, the reader's alert delegate shows the waiting text.
    if (SaleUi::shared().showWaiting)
        SaleUi::shared().showWaiting(waiting);
    else
        SaleScreenHooks::alertDelegate().showWaiting(waiting);
    m_sender->begin();
}

void PurchaseProcess::exchangeFailed(bool requestLeft)
{
    if (!requestLeft) {
        // The request never left the phone: nothing to re-confirm.
        TransactionUi::shared().callHideSwipe();
        stopChipRead();
        failWithReason(ErrMsgMgr::kNoAnswerCode);
        return;
    }
    // The host may have approved a request whose answer was lost: ask the back
    // end before telling the merchant it failed, so the sale is not charged twice.
    qCInfo(lcTransaction) << "sale: no answer after the request was written; re-confirming";
    TransactionUi::shared().callHideSwipe();
    QPointer<PurchaseProcess> self(this);
    reconfirmIsSuccessOfTrandeComplete([self](bool yes) {
        if (!self)
            return;
        if (yes) {
            // No answer to read: the receipt and its SMS take the sale's own
            // numbers (batch, trace, merchant, terminal), never empty ones.
            self->m_dataArray.clear();
            self->m_params = self->transParamsFor(FieldList());
            self->payOver(FieldList(), true);
        } else {
            self->failWithReason(ErrMsgMgr::kNoAnswerCode);
        }
    });
    // Runs right away, before the re-confirmation has answered.
    stopChipRead();
}

void PurchaseProcess::receiveResponse(const QByteArray& answer)
{
    const IsoAnswer read = ISO8583::readAnswer(answer);
    // An unreadable answer is handled like a lost one, because the request did leave the phone.
    if (!read.ok) {
        qCInfo(lcTransaction) << "sale: answer not readable:" << read.error;
        exchangeFailed(true);
        return;
    }
    const FieldList& fields = read.fields;
    m_params = transParamsFor(fields);
    TransactionUi::shared().callHideSwipe();
    const QString code = read.value(39);
    // "00" approves. Any other code goes to the decline handling below.
    if (code == QLatin1String("00")) {
        if (isBalanceInquiry()) {
            // The balance with its sign and currency; a field too short or
            // malformed to hold one is a failed inquiry, never a made-up amount.
            const auto balance = additional_amounts::balance(read.value(54));
            if (balance) {
                m_balance = balance->digits;
                if (SaleUi::shared().pushBalance)
                    SaleUi::shared().pushBalance(read.value(2), additional_amounts::display(*balance));
            } else {
                qCInfo(lcTransaction) << "balance inquiry: field 54 holds no readable balance, length"
                                      << read.value(54).size();
                m_balance.clear();
                pushFailureRows(createResultListForFailedByList(FieldList(), QString(), kNoBalanceText));
            }
        } else {
            m_dataArray = fields;
            payOver(fields, true);
        }
        QPointer<PurchaseProcess> self(this);
        // The signature screen is closed 1.6 seconds later on the main thread. The call is dropped
        // if the sale is gone.
        pos::dispatchMainAfter(1.6, [self] {
            if (self)
                self->dismissSignature();
        }, this);
    } else if (isBalanceInquiry()) {
        // A declined inquiry is not re-confirmed. Failure rows are pushed and the screen is
        // closed.
        pushFailureRows(createResultListForFailedByList(fields, QString(), QString()));
        QPointer<PurchaseProcess> self(this);
        pos::dispatchMain([self] {
            if (self)
                self->dismissSignature();
        }, this);
    } else {
        // A declined sale is re-confirmed. If the back end says the sale completed, it ends with a
        // receipt.
        declined(fields);
    }
    stopChipRead();
}

void PurchaseProcess::declined(const FieldList& fields)
{
    QPointer<PurchaseProcess> self(this);
    reconfirmIsSuccessOfTrandeComplete([self, fields](bool yes) {
        if (!self)
            return;
        if (yes) {
            TransactionUi::shared().callHideSwipe();
            self->m_dataArray = fields;
            self->payOver(fields, true);
            return;
        }
        self->pushFailureRows(self->createResultListForFailedByList(fields, QString(), QString()));
        self->dismissSignature();
    });
}

void PurchaseProcess::payOver(const FieldList& fields, bool success)
{
    TransactionUi::shared().callHideSwipe();
    // The card-read step is stopped before the result screens are shown.
    if (m_process)
        m_process->stop();
    const ResultRows rows = createResultList(fields);
    auto& ui = SaleUi::shared();
    if (ui.showDarkHUD)
        ui.showDarkHUD(QStringLiteral("正在获取签名照..."));
    QPointer<PurchaseProcess> self(this);
    auto shown = [self, rows, success](int status, const QImage& image, const QString&) {
        TransactionUi::shared().callDismissHUD();
        if (!self)
            return;
        SaleReceipt receipt;
        receipt.dataList = rows;
        receipt.success = success;
        // The signature image appears on the receipt only when the lookup returns status 0.
        receipt.imgSign = status == 0 ? image : QImage();
        receipt.dicParams = self->m_params;
        receipt.batchNumber = self->m_batchNumber;
        // The amount in cents is formatted as money and the yuan sign is appended.
        receipt.amount = JNSwiperUtil::formatMoney(self->m_amount, false) + QStringLiteral("元");
        if (SaleUi::shared().pushReceipt)
            SaleUi::shared().pushReceipt(receipt);
        self->dismissSignature();
    };
    if (ui.getSignImage)
        ui.getSignImage(m_batchNumber, m_traceNum, merchantNo(), terminalNo(), shown);
    else
        shown(-1, QImage(), QString());
}

void PurchaseProcess::failWithReason(const QString& code)
{
    pushFailureRows(createResultListForFailedByList(FieldList(), code, QString()));
    dismissSignature();
}

void PurchaseProcess::pushFailureRows(const ResultRows& rows)
{
    if (SaleUi::shared().pushFailure)
        SaleUi::shared().pushFailure(rows);
}

void PurchaseProcess::dismissSignature(std::function<void()> done)
{
    // The screen from the signature callback is preferred over the one kept from presentSignature.
    ViewController* screen = m_navc ? m_navc.data() : m_holdVC.data();
    auto& ui = SaleUi::shared();
    // The flag lets the screen be dismissed once. Later calls, or calls without a screen or hook,
    // run done directly.
    if (screen && !m_signatureDismissed && ui.dismissSignature) {
        m_signatureDismissed = true;
        ui.dismissSignature(screen, std::move(done));
        return;
    }
    if (done)
        done();
}

void PurchaseProcess::stopChipRead()
{
    // The chip read is stopped only when it was a chip read and a reader is present.
    if (isChipRead() && m_swiper)
        m_swiper->stopPBOC();
}
