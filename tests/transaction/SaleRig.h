/*
 * Rig connects a purchase driver to everything outside it. Its constructor starts the simulated
 * peers, and configure() loads a loopback tariff, registers one shared InstantReader and installs
 * the recording screens into the shared SaleUi and TransactionUi hooks. startSale() installs a
 * card-read factory, so the driver receives a record built by cardRecord instead of reading a
 * card. Screens is the state the hooks share: most of them write into the rig's Screens by
 * reference, and its autoSign and cardImageUploaded flags decide how the signature and card-image
 * steps answer. The destructor clears those hooks, so the rig must outlive every sale it started.
 */
#pragma once
// A sale against the simulated peers: the acquiring host, the picture host and
// the re-confirmation host on loopback, an instant reader holding the working
// keys the host issued (it computes the MAC and its card records carry PIN
// blocks and track 2 encrypted under them), the card-read step replaced by one
// that hands over a prepared record, and screens that record what the driver
// asks of them and sign at once. Shared by the sale driver's tests and the
// benchmark.
#include <AcquirerPeer.h>
#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <LYTConfig.h>
#include <PurchaseProcess.h>
#include <SaleServices.h>
#include <SaleUi.h>
#include <SaleUiApp.h>
#include <SimCrypto.h>
#include <SimHost.h>
#include <TransactionUi.h>
#include <EngineHooks.h>
#include <WebPeers.h>

#include <Dispatch.h>
#include <Settings.h>
#include <TestEnv.h>
#include <ViewController.h>

#include <DefaultMessage.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <atomic>

namespace salerig {

// Working keys in clear and as the host hands them out (docs/reader-crypto.md vectors).
inline const QByteArray kDataKey = QByteArray::fromHex("89ABCDEF0123456776543210FEDCBA98");
inline const QByteArray kPinKey = QByteArray::fromHex("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
inline const QByteArray kMacKey = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
// Only the acquirer peer sees this form, through setSignInKeys in Rig's constructor; the reader
// and the card records work with the clear keys above, through Keys.
inline const QString kIssuedKeys = QStringLiteral("BDBE59C77CF56415BAB6EAD19B49AD8C819DB114"   // PIN
                                                  "31A7364CAC91CA39C0489F69BEC54FA2FB097599"   // MAC
                                                  "4230EF1CB268495597F4494DD23D8A72EB7A8DF9"); // data
// The same account appears in clear on the record, at the start of kTrack2, and as the account the
// PIN block is formatted with, so these three values stay consistent only if they are changed
// together.
inline const QString kPan = QStringLiteral("6222021234567890123");
inline const QString kTrack2 = QStringLiteral("6222021234567890123=27122010000012345");
inline const QString kPin = QStringLiteral("123456");

// Working keys of a reader, in clear.
struct Keys {
    // Defaults to the three clear keys. InstantReader::keys and cardRecord's keys argument both
    // take this type, so a record and the reader use the same keys unless a test sets them apart.
    QByteArray data = kDataKey, pin = kPinKey, mac = kMacKey;
};

// A reader that answers at once: connected, MAC with its MAC key.
class InstantReader : public JNSwiper {
public:
    // It declares Bluetooth and keypad-PIN capabilities and a fixed CSN, so the reader looks the
    // same to the driver on every run.
    InstantReader() : JNSwiper(JNSwiperCapabilityBluetooth | JNSwiperCapabilityKeypadPin, QStringLiteral("InstantReader"))
    {
        setCsn(QStringLiteral("QDM00000001"));
    }
    // Always true, so any check of the reader's connection passes.
    bool isConnected() override { return true; }
    // Counts the request and keeps its input. doOperation then decodes the hex input to bytes,
    // MACs it with keys.mac through the simulator's crypto, and returns the first 4 bytes as 8
    // upper-case hex characters. The key is copied before the operation is queued, so a later
    // change to keys does not affect a MAC already requested.
    void encryptMac(const QString& macInput, JNSwiperCompletion complete) override
    {
        ++macs;
        lastMacInput = macInput;
        const QByteArray key = keys.mac;
        doOperation([macInput, key] {
            const QByteArray mac = sim::crypto::mac(key, QByteArray::fromHex(macInput.toLatin1()));
            return JNSwiperResult::successResult(QString::fromLatin1(mac.left(4).toHex().toUpper()));
        }, std::move(complete));
    }
    // Only counted, so a test can check how often the driver stopped the chip flow.
    void stopPBOC() override { ++pbocStops; }
    std::atomic<int> macs{0};
    std::atomic<int> pbocStops{0};
    QString lastMacInput;
    // Read each time a MAC is requested; change it before the sale if the reader's keys should
    // differ from a record's.
    Keys keys;
};

// A card record as the reader layer hands it over.
inline SwipeInfoPtr cardRecord(const QString& amount, bool chip, bool withPin, const QString& dcData = {},
                               const Keys& keys = Keys())
{
    auto info = std::make_shared<SwipeInfo>();
    info->setPlainAccount(pos::SecretText::fromString(kPan));
    info->setPlainAmount(amount);
    // Track 2 is encrypted under keys.data and, when withPin is set, the PIN block, formatted with
    // kPan, under keys.pin; both are stored as upper-case hex text. Without a PIN, the encrypted
    // PIN is an empty text.
    info->setEncTrack2(pos::SecretText::fromString(QString::fromLatin1(sim::crypto::encryptTrack2(keys.data, kTrack2).toHex().toUpper())));
    info->setEncPin(pos::SecretText::fromString(withPin ? QString::fromLatin1(
                                  sim::crypto::encryptPinBlock(keys.pin, kPin.toLatin1(), kPan).toHex().toUpper())
                            : QString(QLatin1String(""))));
    // Only a chip record gets IC mode, sequence number 001 and chip data; a non-empty dcData
    // replaces the default chip data.
    if (chip) {
        info->setIcMode(true);
        info->setIcNumber(QStringLiteral("001"));
        info->setDcData(pos::SecretText::fromString(dcData.isEmpty() ? QStringLiteral("9F7DFBBADE13932614DDC801B9A5D103DCB4432C") : dcData));
    }
    return info;
}

// Replaces the card read for one sale: start() delivers the prepared record, and stop() only
// counts.
class RecordedCardRead : public SaleCardRead {
public:
    RecordedCardRead(PurchaseProcess& p, SwipeInfoPtr info, int* stops) : m_p(&p), m_info(std::move(info)), m_stops(stops) {}
    void start() override
    {
        // The delivery is posted to the main loop, so start() returns before the driver sees the
        // record. The QPointer drops the delivery if the sale is destroyed first, and encryption
        // begins only when processDidGetSwipeInfo accepts the record.
        QPointer<PurchaseProcess> p(m_p);
        SwipeInfoPtr info = m_info;
        pos::dispatchMain([p, info] {
            if (p && p->processDidGetSwipeInfo(info))
                p->processWillBeginEncrypt(info);
        });
    }
    // Increments the counter through the raw pointer, which must outlive this object; Rig passes
    // its own machineStops.
    void stop() override { ++*m_stops; }

private:
    QPointer<PurchaseProcess> m_p;
    SwipeInfoPtr m_info;
    int* m_stops;
};

// What the driver asked of the screens.
struct Screens {
    QList<SaleReceipt> receipts;
    QList<ResultRows> failures;
    QStringList alerts;       // "title|message"
    QStringList waits;
    int signaturesPresented = 0;
    int signaturesDismissed = 0;
    int home = 0;
    int hudShown = 0;
    int hudHidden = 0;
    int cardImagePushed = 0;
    // What pushCardImage reports to the driver; it is read when the push is made, not when the
    // answer is delivered.
    bool cardImageUploaded = true;
    // When false, presentSignature still shows the screen but never calls didGetSignature, so the
    // test must sign itself.
    bool autoSign = true;
    QImage signature;
    // Owns every signature controller that presentSignature creates, so the pointer handed to the
    // driver stays valid while these Screens live.
    std::vector<std::unique_ptr<ViewController>> screens;

    // One result per finished sale, whether it produced a receipt or a failure.
    int results() const { return int(receipts.size() + failures.size()); }
};

// A 480×240 transparent image with two black 4-pixel strokes, so the signature sent on is not
// blank.
inline QImage drawnSignature()
{
    QImage img(480, 240, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 4));
    p.drawLine(40, 160, 200, 60);
    p.drawLine(200, 60, 420, 180);
    return img;
}

// Screens that record what the driver asks of them; the signature screen
// signs at once unless told otherwise.
inline void installRecordingScreens(Screens& screens)
{
    // The default wiring runs first, so the assignments below have the last word on these hooks.
    testsupport::wireEngine();
    app::wireSaleUi();
    auto& tui = TransactionUi::shared();
    // Each hook that records captures screens by reference, so the Screens object must outlive the
    // hooks; Rig resets both shared UIs in its destructor for this reason.
    tui.dismissHUD = [&screens] { ++screens.hudHidden; };
    // Alerts keep only title and message; the button text is dropped.
    tui.showAlert = [&screens](const QString& t, const QString& m, const QString&) { screens.alerts << t + "|" + m; };
    tui.hideSwipe = [] {};
    auto& ui = SaleUi::shared();
    ui.showDarkHUD = [&screens](const QString&) { ++screens.hudShown; };
    ui.showWaiting = [&screens](const QString& text) { screens.waits << text; };
    ui.showTimedAlert = [&screens](const QString& t, const QString& m, double) { screens.alerts << t + "|" + m; };
    ui.showHostedAlert = [&screens](const QString& t, const QString& m, const QString&, const QString&,
                                std::function<void()>, std::function<void()>, ViewController*) {
        screens.alerts << t + "|" + m;
    };
    ui.popupOn = [&screens](const QString& t, const QString& m, const QString&, ViewController*) {
        screens.alerts << t + "|" + m;
    };
    // Counts the request, creates a controller owned by screens.screens and returns it. With
    // autoSign, the signing is posted to the main loop, so the driver has the controller before
    // didGetSignature arrives. The QPointer skips the signing if the sale is already gone.
    ui.presentSignature = [&screens](const QString&, const QString&, PurchaseProcess* p) {
        ++screens.signaturesPresented;
        screens.screens.push_back(std::make_unique<ViewController>());
        ViewController* vc = screens.screens.back().get();
        if (screens.autoSign) {
            QPointer<PurchaseProcess> sale(p);
            pos::dispatchMain([&screens, sale, vc] {
                if (sale)
                    sale->didGetSignature(screens.signature, vc);
            });
        }
        return vc;
    };
    // Calls done at once, so the driver continues within the same call.
    ui.dismissSignature = [&screens](ViewController*, std::function<void()> done) {
        ++screens.signaturesDismissed;
        if (done)
            done();
    };
    // The answer is posted, so the driver sees it only after this call returns, as it would with a
    // real upload.
    ui.pushCardImage = [&screens](const SaleImageKey&, const QString&, std::function<void(bool)> done) {
        ++screens.cardImagePushed;
        const bool ok = screens.cardImageUploaded;
        pos::dispatchMain([done, ok] { done(ok); });
    };
    ui.pushReceipt = [&screens](const SaleReceipt& r) { screens.receipts << r; };
    ui.pushFailure = [&screens](const ResultRows& rows) { screens.failures << rows; };
    ui.goToMainTab = [&screens] { ++screens.home; };
    ui.registerSaveImageProcess = [](PurchaseProcess*) {};
    // The signature download through the image service's request.
    ui.getSignImage = [](const QString& batch, const QString& trace, const QString& merchant, const QString& term,
                         std::function<void(int, const QImage&, const QString&)> done) {
        // Posts the batch, trace, merchant and terminal numbers to the picture host's address from
        // the settings. rspCode 0000 gives status 0 and the image decoded from the base64
        // imageStream. Any other code, including one from an unparsable body, gives -3, no image
        // and rspMsg.
        SaleForm form;
        form.url = QStringLiteral("http://%1/image_get/getAppTranImage.htm?")
                       .arg(pos::Settings::shared().hostAndPort(pos::HostRole::Picture));
        form.pairs = {{"batch_number", batch}, {"pos_traceno", trace}, {"termianl_no", term}, {"merchant_no", merchant}};
        SaleUi::shared().postForm(form, [done](const QByteArray& body) {
            const QJsonObject o = QJsonDocument::fromJson(body).object();
            if (o.value("rspCode").toString() != QLatin1String("0000")) {
                done(-3, QImage(), o.value("rspMsg").toString());
                return;
            }
            done(0, QImage::fromData(QByteArray::fromBase64(o.value("imageStream").toString().toLatin1())), QString());
        });
    };
    ui.shouldUploadCardImage = [](const QString& fix, const QString& merchant, const QString& term,
                                  const QString& card, std::function<void(int, bool, const QString&)> done) {
        // Asks the re-confirmation host about the card image. An empty body gives -4. rspCode 0000
        // gives 0 with false, and 1111 gives 0 with true. Any other code, including one from an
        // unparsable body, gives -3 and false.
        SaleForm form;
        form.url = QStringLiteral("http://%1/moto_merchant/transFixedvalidate.htm?")
                       .arg(pos::Settings::shared().hostAndPort(pos::HostRole::Reconfirm));
        form.pairs = {{"fixAmount", fix}, {"merchant_no", merchant}, {"termianl_no", term}, {"cardNo", card}};
        SaleUi::shared().postForm(form, [done](const QByteArray& body) {
            if (body.isEmpty()) {
                done(-4, false, QString());
                return;
            }
            const QString code = QJsonDocument::fromJson(body).object().value("rspCode").toString();
            if (code == QLatin1String("0000") || code == QLatin1String("1111"))
                done(0, code == QLatin1String("1111"), QString());
            else
                done(-3, false, QString());
        });
    };
}


// Sales started through the rig stay in sales until the rig is destroyed.
class Rig {
public:
    // inProcessPeers false: the peers run elsewhere (their addresses already
    // in the settings); call configure() with the acquiring host's port.
    explicit Rig(double scale = 0.05, bool inProcessPeers = true)
        : env(scale)
    {
        // The peers get their sign-in keys, the reconfirm key from the settings and a card photo
        // that is not required, all before configure(), which needs the acquirer's port.
        if (inProcessPeers) {
            host = env.startSim();
            acquirer = host->peerOf<sim::AcquirerPeer>();
            acquirer->setSignInKeys(kIssuedKeys);
            services = sim::SaleServices::of(*host);
            services->setReconfirmKey(pos::Settings::shared().reconfirmKey());
            services->setCardPhotoRequired(false);
            picture = host->peerOf<sim::PicturePeer>();
            reconfirm = host->peerOf<sim::ReconfirmPeer>();
            const QString hostPort = host->addresses().value(QStringLiteral("hosts/acquirer"));
            configure(hostPort.mid(hostPort.lastIndexOf(QLatin1Char(':')) + 1));
        }
    }

    void configure(const QString& port)
    {
        // Both shared singletons are reset first, so no configuration from an earlier rig or test
        // survives into this one.
        LYTCertificate::shareLYTCertificate()->reset();
        LYTConfig::resetShared();
        Tariff t;
        t.setMerchantID(QStringLiteral("898310000000001"));
        t.setTerminalID(QStringLiteral("10000001"));
        t.setMerchantName(QStringLiteral("维塔便利店"));
        // T0 and T1 point at the same loopback port, so whichever host the server type selects
        // reaches the acquirer.
        t.setT0IP(QStringLiteral("127.0.0.1"));
        t.setT0Port(port);
        t.setT1IP(QStringLiteral("127.0.0.1"));
        t.setT1Port(port);
        t.setFee(QStringLiteral("0.006_25"));
        t.setSrc(QStringLiteral("00"));
        LYTConfig::initWithTariff(t);
        // Type 1 selects the T1 host, as tst_lytconfig checks.
        LYTConfig::setServerType(1);
        pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13800000000"));

        auto* dm = DefaultMessage::shareDefaultMessage();
        dm->setScompany(QStringLiteral("维塔便利店"));
        dm->setShopperid(QStringLiteral("100000000000001"));
        dm->setFixamount(QStringLiteral("5000"));

        // One reader for the whole process, created on first use and never deleted. Each
        // configure() reuses it and zeroes its counters, and the type-1 factory always returns
        // this same object before the service reloads it.
        static InstantReader* shared = new InstantReader;
        reader = shared;
        reader->macs = 0;
        reader->pbocStops = 0;
        JNSwiperService::registerSwiperType(1, [] { return shared; });
        JNSwiperService::sharedInstance()->reloadSwiper(1);

        screens.signature = drawnSignature();
        installScreens();
    }

    // Clears the shared hooks and the card-read factory, which hold this rig's Screens and its
    // this pointer.
    ~Rig()
    {
        SaleUi::shared().reset();
        TransactionUi::shared().reset();
        PurchaseProcess::setCardReadFactory(nullptr);
    }

    void installScreens() { installRecordingScreens(screens); }

    // A sale with a prepared card record; the driver lives as long as the rig's list.
    PurchaseProcess* startSale(const QString& amount, SwipeInfoPtr info)
    {
        // The card-number cache is filled from the record's clear PAN before the sale starts.
        SwipDataCache::sharedSwipData()->setStrCurCardNo(info->plainAccount().copyToString());
        // Each sale installs its own factory and replaces the previous one; the lambda captures
        // the record and &machineStops for the RecordedCardRead the driver requests.
        PurchaseProcess::setCardReadFactory([this, info](PurchaseProcess& p) {
            return std::make_unique<RecordedCardRead>(p, info, &machineStops);
        });
        // Kept in sales, so the returned pointer stays valid until the rig is destroyed.
        sales.push_back(std::make_unique<PurchaseProcess>());
        PurchaseProcess* p = sales.back().get();
        p->setAmount(amount);
        p->start();
        return p;
    }

    TestEnv env;
    // When the peers run elsewhere, this and the four peer pointers below stay null.
    sim::SimHost* host = nullptr;
    sim::AcquirerPeer* acquirer = nullptr;
    sim::SaleServices* services = nullptr;
    sim::PicturePeer* picture = nullptr;
    sim::ReconfirmPeer* reconfirm = nullptr;
    InstantReader* reader = nullptr;
    Screens screens;
    // Counts RecordedCardRead::stop calls across every sale of this rig.
    int machineStops = 0;
    std::vector<std::unique_ptr<PurchaseProcess>> sales;
};

} // namespace salerig
