// The signature screen against the simulated image service and back end over
// real HTTP: the fee summary and its countdown, the empty pad, the photograph
// upload of a new registration and the update of a resubmission, the records
// they send, refusals, lost replies and a second press of "完 成".
#include "BackendPeer.h"
#include "BackendSubmission.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "ImageFields.h"
#include "PatchBoltModel.h"
#include "PopupViewController.h"
#include "RegisterModel.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SignViewController.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "WebPeers.h"
#include "Window.h"
#include "ZSignView.h"
#include "ZUIAction.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// The mobile number that init stores in the settings. The registration sends it as "tel", and the
// tests find the new merchant on the back end by it.
const QString kMobile = QStringLiteral("13800000001");
// The stored record's SHOPPERID. recordRefusal changes this merchant's flag on the back end, and
// patchBoltModelFromTheRecordReply expects the number 100000000000002.0 to come back as this text.
const QString kRejectedId = QStringLiteral("100000000000002");
// Both merchantreg and updateshopper go to this one path. records() tells them apart by the
// "method" query value.
const QString kMerchantPath = QStringLiteral("/small_agent/appmerchantController.htm");

// A solid-colour 320×240 image. A photograph decoded back from the upload can then be checked for
// both its size and its hue.
QImage photo(QColor color)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Each slot gets its own hue, 20 + index × 47: index 0 gives 20, 2 gives 114, 5 gives 255 and 6
// gives 302. Neighbouring slots are 47 apart, well beyond the 15 of tolerance that the upload
// check allows for JPEG loss.
ImageModel slot(int index)
{
    ImageModel m;
    m.index = index;
    m.realityImage = photo(QColor::fromHsv(20 + index * 47, 160, 200));
    return m;
}

// Keeps the order and any repeated keys, so a comparison of the result checks the field order as
// well as the field set.
QStringList keysOf(const QList<QPair<QString, QString>>& pairs)
{
    QStringList keys;
    for (const auto& p : pairs)
        keys << p.first;
    return keys;
}

// Returns the value of the first pair with that key, or an empty QString when no pair has it.
QString valueOf(const QList<QPair<QString, QString>>& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first == key)
            return p.second;
    return {};
}

// The test's own reading of an image value: Base64 of a JPEG.
QImage jpegOf(const QString& value)
{
    // If the text is not Base64 of a JPEG, loading fails and the image stays null; the tests check
    // for that with isNull().
    QImage image;
    image.loadFromData(QByteArray::fromBase64(value.toLatin1()), "JPG");
    return image;
}

// An enterprise record has shopper type "1" and an individual record has "0"; only an enterprise
// record gets a company name and a licence number. `photos` slots are attached, indices 0 to
// photos−1.
std::shared_ptr<RegisterModel> newRecord(bool enterprise, int photos)
{
    auto r = std::make_shared<RegisterModel>();
    r->setShopperType(enterprise ? QStringLiteral("1") : QStringLiteral("0"));
    r->setName(QStringLiteral("李云川"));
    r->setIdentityId(QStringLiteral("990101199001010028"));
    r->setIndustryType(QStringLiteral("其他"));
    r->setAddress(QStringLiteral("白沙市滨河路18号"));
    r->setBankCard(QStringLiteral("9901011234567890123"));
    r->setBranchBankName(QStringLiteral("远川银行白沙中心支行"));
    r->setCardProvince(QStringLiteral("910000"));
    r->setCardCity(QStringLiteral("910100"));
    r->setProvince(QStringLiteral("910000"));
    r->setCity(QStringLiteral("910100"));
    r->setBankName(QStringLiteral("B01"));
    r->setFee(QStringLiteral("0.0038"));
    r->setTopamount(QStringLiteral("25"));
    r->setT0Fee(QStringLiteral("0.005"));
    r->setShopperidp(QStringLiteral("A0001"));
    r->setLongitude(QStringLiteral("121.473700"));
    r->setLatitude(QStringLiteral("31.230400"));
    r->setCurrentLocation(QStringLiteral("白沙市滨河路"));
    if (enterprise) {
        r->setScompany(QStringLiteral("云川百货商行"));
        r->setLicenseNo(QStringLiteral("99010120160001234A"));
    }
    // Taken in any order: the upload finds each slot's photograph by its index.
    QList<ImageModel> images;
    // Added in reverse, so five photographs are listed as slots 4, 3, 2, 1, 0.
    for (int i = photos - 1; i >= 0; --i)
        images << slot(i);
    r->setImageArray(images);
    return r;
}

// A resubmission record for the rejected merchant, of individual type "0". Its PHOTOID is what
// updatephoto must send as "photoid". `openT0` decides whether the D0 terms apply.
std::shared_ptr<PatchBoltModel> storedRecord(const QString& openT0 = QStringLiteral("1"))
{
    auto r = std::make_shared<PatchBoltModel>();
    r->setOPENT0(openT0);
    r->setNAME(QStringLiteral("王晓川"));
    r->setID_NO(QStringLiteral("990101199202020036"));
    r->setMERCHANT_TYPE(QStringLiteral("0"));
    r->setSHOPPERID(kRejectedId);
    r->setPHOTOID(QStringLiteral("P900002"));
    r->setSADDRESS(QStringLiteral("白沙市江岸路6号"));
    r->setACCOUNT_BANK_NO(QStringLiteral("9901019876543210"));
    r->setACCOUNT_BANK_NAME(QStringLiteral("远川银行白沙中心支行"));
    r->setACCOUNT_BANK_DICTVAL(QStringLiteral("B01"));
    r->setACCOUNT_BANK_PROV_CODE(QStringLiteral("910000"));
    r->setACCOUNT_BANK_CITY_CODE(QStringLiteral("910100"));
    r->setINDUSTRY(QStringLiteral("其他"));
    r->setPROVINCE(QStringLiteral("910000"));
    r->setCITY(QStringLiteral("910100"));
    r->setFee(QStringLiteral("0.0038"));
    r->setT0FEE(QStringLiteral("0.005"));
    return r;
}
} // namespace

// Each test presents the signature screen over a fresh window that init builds. The simulator and
// the fixture snapshot live for the whole run.
class TstSignatureSubmission : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Rebuilt in init and reset in cleanup. nav is set as this window's root, so it goes when the
    // window goes.
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;
    // Taken once after the simulator starts. init puts it back, so any test that edits the
    // fixtures leaves the next test untouched.
    QJsonObject fixtures;
    // Every result that the screen's completion handler receives, in the order it arrived.
    QStringList outcomes;

    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    sim::PicturePeer* picture() { return env->sim()->peerOf<sim::PicturePeer>(); }
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }
    // Picks out the back end's requests to the merchant path whose "method" query value matches,
    // for example "merchantreg" rather than "updateshopper".
    QList<sim::HttpRequest> records(const char* method)
    {
        QList<sim::HttpRequest> out;
        for (const auto& r : backend()->requestsTo(kMerchantPath))
            if (r.queryValue(QStringLiteral("method")) == QLatin1String(method))
                out << r;
        return out;
    }
    // Replaces the shopper profile that the new-registration summary reads. With these figures the
    // D0 part reads "0.50% + 2元", a limit of 50000元 per day and a range of 100 to 50000元. A
    // feelist entry with FEE 0.0038 and TOP_AMOUNT 25 gives "0.38% + 25元".
    void profile(const QString& openT0, const QJsonArray& feelist)
    {
        auto p = std::make_unique<ShopperinformModel>();
        p->setOpenT0(openT0);
        p->setT0Fee(QStringLiteral("0.005"));
        p->setT0fixedamount(QStringLiteral("2"));
        p->setShopperLimit(QStringLiteral("50000"));
        p->setT0minamount(QStringLiteral("100"));
        p->setT0maxamount(QStringLiteral("50000"));
        p->setFeelist(feelist);
        dm()->setShopperinform(std::move(p));
    }
    // The screen presented as the openers do; `closes`: the opener closes it on "failure".
    SignViewController* present(std::function<void(SignViewController*)> give, bool closes = false)
    {
        auto* sign = new SignViewController;
        give(sign);
        ViewController* root = nav->topViewController();
        // A guarded pointer, so that an opener already gone is never dismissed from the handler.
        QPointer<ViewController> opener(root);
        sign->complete([this, opener, closes](const QString& result) {
            outcomes << result;
            // Only a result other than "success" closes the screen from here, and only when
            // `closes` is set.
            if (closes && result != QLatin1String("success") && opener)
                opener->dismissViewControllerAnimated(true);
        });
        root->presentViewController(new SignNavController(sign), false);
        if (!QTest::qWaitFor([&] { return sign->isAppeared(); }, 5000))
            qFatal("signature screen did not appear");
        return sign;
    }
    // One stroke: a touch down, three moves and a lift. That is enough for the pad to count as
    // signed.
    void draw(SignViewController* sign)
    {
        ZSignView* pad = sign->signatureView();
        pad->touchesBegan({QPointF(60, 80)});
        pad->touchesMoved({QPointF(160, 140), QPointF(260, 90), QPointF(360, 160)});
        pad->touchesEnded();
    }
    // Polls the window's topmost presented controller until it is a popup. On timeout it returns
    // null, and every caller then fails on QVERIFY.
    PopupViewController* box(int ms = 10000)
    {
        PopupViewController* b = nullptr;
        (void)QTest::qWaitFor([&] { return (b = qobject_cast<PopupViewController*>(window->topPresentedViewController())); }, ms);
        return b;
    }
    // True once nav presents nothing, that is, once the screen's navigation controller has been
    // dismissed.
    bool closed() { return QTest::qWaitFor([&] { return !nav->presentedViewController(); }, 10000); }
    QString merchantField(const QString& by, const QString& value, const QString& field)
    {
        return backend()->merchantBy(by, value).value(field).toString();
    }

private slots:
    // The simulator starts once with the reply time scale; a failed start stops every test.
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(TestEnv::kReplyScale);
        QVERIFY(env->startSim());
        fixtures = backend()->fixtures();
    }
    // The order matters: the clock scale comes back because summaryCountdown changes it, the
    // scripts and logs are cleared, and the mobile number, flag and profile are set before any
    // screen reads them. The window comes last.
    void init()
    {
        pos::Clock::instance().setScale(TestEnv::kReplyScale);
        backend()->setFixtures(fixtures);
        backend()->clearRequests();
        backend()->clearScripts();
        picture()->clearRequests();
        picture()->clearScripts();
        pos::Settings::shared().setValue(QStringLiteral("mobile"), kMobile);
        // Tests that expect shopperid to stay empty after a refusal or a resubmission depend on
        // starting from this reset state.
        resetValueOfDefaultMessage();
        dm()->setFlag(QStringLiteral("1"));
        profile(QStringLiteral("1"), QJsonArray{QJsonObject{{QStringLiteral("FEE"), QStringLiteral("0.0038")},
                                                            {QStringLiteral("TOP_AMOUNT"), QStringLiteral("25")}}});
        outcomes.clear();
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // Waits for every HUD to close before destroying the window. Posted deferred deletions are
    // then run, so the screen and its controllers are gone before the next test builds a window.
    void cleanup()
    {
        QVERIFY(QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 10000));
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    // Worked row: type "1" gives 企业商户, FEE 0.0038 gives "0.38%", top 25 adds "+ 25元", and openT0
    // "0" appends the D0 part. Only "0" shows D0: "1", "2" and an empty value all leave it out. A
    // resubmission without a cap keeps a space before "；", which a new registration does not.
    void summaryFormats_data()
    {
        QTest::addColumn<bool>("resubmission");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("openT0");
        QTest::addColumn<QString>("summary");
        const QString d0 = QStringLiteral("D0提现手续费: 0.50% + 2元；D0商户额度: 50000元/天；D0单笔提现范围: 100元 - 50000元；");
        QTest::newRow("new, cap, same-day open") << false << "1" << "25" << "0"
                                                 << QStringLiteral("商户类型: 企业商户；交易手续费: 0.38% + 25元；") + d0;
        QTest::newRow("new, cap, closed") << false << "0" << "25" << "1" << "商户类型: 个人商户；交易手续费: 0.38% + 25元；";
        QTest::newRow("new, no cap, open") << false << "0" << "" << "0" << QStringLiteral("商户类型: 个人商户；交易手续费: 0.38%；") + d0;
        QTest::newRow("new, no cap, closed") << false << "0" << "" << "1" << "商户类型: 个人商户；交易手续费: 0.38%；";
        QTest::newRow("resubmission, cap, open") << true << "0" << "25" << "0"
                                                 << QStringLiteral("商户类型: 个人商户；交易手续费: 0.38% + 25元；") + d0;
        QTest::newRow("resubmission, cap, closed") << true << "1" << "25" << "2" << "商户类型: 企业商户；交易手续费: 0.38% + 25元；";
        QTest::newRow("resubmission, no cap, open") << true << "0" << "" << "0"
                                                    << QStringLiteral("商户类型: 个人商户；交易手续费: 0.38% ；") + d0;
        QTest::newRow("resubmission, no cap, closed") << true << "" << "" << "" << "商户类型: 企业商户；交易手续费: 0.38% ；";
    }
    // Each format as the screen shows it, from the fee profile or the stored record.
    void summaryFormats()
    {
        QFETCH(bool, resubmission);
        QFETCH(QString, type);
        QFETCH(QString, top);
        QFETCH(QString, openT0);
        QFETCH(QString, summary);
        SignViewController* sign = nullptr;
        if (resubmission) {
            auto r = storedRecord(openT0);
            r->setMERCHANT_TYPE(type);
            // An empty top amount produces the "0.38% ；" form without a cap.
            r->setTopAmount(top);
            r->setT0FIXEDAMOUNT(QStringLiteral("2"));
            r->setSHOPPERLIMIT(QStringLiteral("50000"));
            r->setT0MINAMOUNT(QStringLiteral("100"));
            r->setT0MAXAMOUNT(QStringLiteral("50000"));
            sign = present([r](SignViewController* s) { s->setPatchBoltModel(r); });
        } else {
            QJsonObject entry{{QStringLiteral("FEE"), QStringLiteral("0.0038")}};
            if (!top.isEmpty())
                entry.insert(QStringLiteral("TOP_AMOUNT"), top);
            profile(openT0, QJsonArray{entry});
            auto r = newRecord(type == QLatin1String("1"), 5);
            sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        }
        QCOMPARE(sign->messageLabel()->text(), summary);
        QVERIFY(!sign->messageLabel()->text().contains(QStringLiteral("null")));
        QVERIFY(sign->messageLabel()->isVisible());
    }

    // A profile without fee schedules shows no cap and no "(null)".
    void summaryOfEmptyFeeList()
    {
        profile(QStringLiteral("1"), QJsonArray());
        auto r = newRecord(false, 5);
        auto* sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        QCOMPARE(sign->messageLabel()->text(), QStringLiteral("商户类型: 个人商户；交易手续费: 0.00%；"));
    }

    // Ten firings, the first at once, then the "信息" button; the button brings the summary back.
    void summaryCountdown()
    {
        pos::Clock::instance().setScale(0.02);
        auto r = newRecord(false, 5);
        auto* sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        // The first firing happens at once, so the count already reads 9 on appearance.
        QCOMPARE(sign->time(), 9);
        QVERIFY(sign->isTimerRunning());
        QTRY_VERIFY_WITH_TIMEOUT(sign->messageButton()->isVisible(), 5000);
        // At zero the timer stops, the summary hides and the "信息" button takes its place.
        QCOMPARE(sign->time(), 0);
        QVERIFY(!sign->messageLabel()->isVisible());
        QVERIFY(!sign->isTimerRunning());
        // The button restores the summary, hides itself and restarts the count from 9, and the
        // button comes back when the count runs out again.
        sign->messageButton()->click();
        QVERIFY(sign->messageLabel()->isVisible());
        QVERIFY(!sign->messageButton()->isVisible());
        QCOMPARE(sign->time(), 9);
        QTRY_VERIFY_WITH_TIMEOUT(sign->messageButton()->isVisible(), 5000);
    }

    // Nothing drawn, or drawn and cleared: "请进行签名", nothing sent.
    void emptyPadAsksForSignature_data()
    {
        QTest::addColumn<bool>("drawThenClear");
        QTest::newRow("nothing drawn") << false;
        QTest::newRow("cleared") << true;
    }
    void emptyPadAsksForSignature()
    {
        QFETCH(bool, drawThenClear);
        auto r = newRecord(false, 5);
        auto* sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        if (drawThenClear) {
            draw(sign);
            // Clearing after drawing must leave the pad as empty as it was before any stroke.
            sign->clearButton()->click();
        }
        sign->saveButton()->click();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), QStringLiteral("请进行签名"));
        b->okButton()->click();
        // Waits until the popup is gone before checking that nothing else happened.
        QTRY_VERIFY(!qobject_cast<PopupViewController*>(window->topPresentedViewController()));
        QVERIFY(!sign->isSubmitting());
        QCOMPARE(ZUIAction::hudCount(), 0);
        QVERIFY(picture()->requests().isEmpty());
        QVERIFY(backend()->requests().isEmpty());
        // The record never gets a signature image when the pad is empty.
        QVERIFY(r->signImage().isNull());
    }

    // Key order: the five base photographs, then creditCardPhoto when openT0 is "0", then
    // licensePhoto for an enterprise. An enterprise with same-day open therefore needs seven
    // slots, 0 to 6.
    void newRegistrationUploadsThenRegisters_data()
    {
        QTest::addColumn<bool>("enterprise");
        QTest::addColumn<QString>("openT0");
        QTest::addColumn<QStringList>("keys");
        const QStringList base = {"storePhoto", "frontIdentityCardPhoto", "reverseIdentityCardPhoto",
                                  "handIdentityCardPhoto", "settlementCardPhoto"};
        QTest::newRow("individual") << false << "1" << base;
        QTest::newRow("enterprise: licence sixth") << true << "1" << base + QStringList{"licensePhoto"};
        QTest::newRow("individual, same-day open") << false << "0" << base + QStringList{"creditCardPhoto"};
        QTest::newRow("enterprise, same-day open") << true << "0" << base + QStringList{"creditCardPhoto", "licensePhoto"};
    }
    void newRegistrationUploadsThenRegisters()
    {
        QFETCH(bool, enterprise);
        QFETCH(QString, openT0);
        QFETCH(QStringList, keys);
        dm()->shopperinform()->setOpenT0(openT0);
        // The slot count equals the key count, so slot i must travel under keys[i].
        auto r = newRecord(enterprise, int(keys.size()));
        auto* sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        draw(sign);
        sign->saveButton()->click();
        QVERIFY(closed());
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});

        const auto uploads = picture()->requestsTo(sim::kUploadphotoPath);
        // Every photograph and the signature go in one upload request.
        QCOMPARE(uploads.size(), 1);
        const auto pairs = uploads.first().formPairs();
        // The photographs come first in slot order, then the signature and the record's fields,
        // with version and type last.
        QCOMPARE(keysOf(pairs), (keys + QStringList{"signaturePhoto", "identityId", "shopperType", "version", "type"}));
        for (int i = 0; i < keys.size(); ++i) {
            const QImage image = jpegOf(valueOf(pairs, keys.at(i)));
            QVERIFY2(!image.isNull(), qPrintable(keys.at(i)));
            QCOMPARE(image.size(), QSize(320, 240));
            // Slot i's own photograph, wherever it stood in the list.
            const int hue = image.pixelColor(160, 120).hue(), expected = slot(i).realityImage.pixelColor(0, 0).hue();
            QVERIFY2(qAbs(hue - expected) <= 15, qPrintable(QStringLiteral("%1: hue %2, expected %3").arg(keys.at(i)).arg(hue).arg(expected)));
        }
        // The signature: strokes on white.
        const QImage signature = jpegOf(valueOf(pairs, QStringLiteral("signaturePhoto")));
        QVERIFY(!signature.isNull());
        // The corner (5, 5) lies away from the stroke, which starts at (60, 80), so it shows the
        // background, which must be near white.
        QVERIFY(signature.pixelColor(5, 5).lightness() > 245);
        QCOMPARE(valueOf(pairs, QStringLiteral("identityId")), r->identityId());
        QCOMPARE(valueOf(pairs, QStringLiteral("shopperType")), r->shopperType());
        // Base64's "+" and "=" travel escaped: the raw body never holds them.
        const QByteArray raw = uploads.first().body;
        // The slice from just after the first "=" up to the first "&" is the first photograph's
        // value as sent. An escaped "+" appears there as "%2B", never as "+".
        const int firstValue = int(raw.indexOf('=')) + 1;
        QVERIFY(!raw.mid(firstValue, raw.indexOf('&') - firstValue).contains('+'));
        // Every image value, photographs and signature, as an image field.
        QCOMPARE(testsupport::imageFieldProblems(uploads.first(), keys + QStringList{"signaturePhoto"}), QStringList());

        // The record goes exactly once, after the upload.
        QCOMPARE(records("merchantreg").size(), 1);
        QVERIFY(!dm()->shopperid().isEmpty());
        // The screen stores the identifier and key that the back end gave the merchant registered
        // under this mobile.
        QCOMPARE(dm()->shopperid(), merchantField(QStringLiteral("mobile"), kMobile, QStringLiteral("shopperid")));
        QCOMPARE(dm()->merchantKey(), merchantField(QStringLiteral("mobile"), kMobile, QStringLiteral("merchantKey")));
        // scompany holds the company name for an enterprise and the person's name for an
        // individual.
        QCOMPARE(dm()->scompany(), enterprise ? QStringLiteral("云川百货商行") : QStringLiteral("李云川"));
        // After registration the back end holds the merchant as under review.
        QCOMPARE(merchantField(QStringLiteral("mobile"), kMobile, QStringLiteral("flag")), DefaultMessage::UnderReview);
        QVERIFY(!r->signImage().isNull());
        // tel is filled in from the mobile stored in the settings.
        QCOMPARE(r->tel(), kMobile);
    }

    // The record's fields in their fixed order, each value percent-encoded.
    void merchantregOrderAndEncoding_data()
    {
        QTest::addColumn<bool>("enterprise");
        QTest::newRow("individual") << false;
        QTest::newRow("enterprise") << true;
    }
    // An enterprise adds scompany after shopperidp and licenseNo after cardType; otherwise both
    // lists match.
    void merchantregOrderAndEncoding()
    {
        QFETCH(bool, enterprise);
        auto r = newRecord(enterprise, enterprise ? 6 : 5);
        // The address holds "&", "=", "+", a space and "%". Left unescaped, any of them would
        // split the field or change its value.
        const QString address = QStringLiteral("滨河路18号&name=x+y 100%");
        r->setAddress(address);
        auto* sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        draw(sign);
        sign->saveButton()->click();
        QVERIFY(closed());
        const auto regs = records("merchantreg");
        QCOMPARE(regs.size(), 1);
        const auto pairs = regs.first().formPairs();
        QStringList expected = {"tel", "cardProvince", "cardCity", "shopperType", "fee", "Name", "identityId",
                                "industryType", "address", "shopperLimit", "bankCard", "branchBankName", "shopperidp"};
        if (enterprise)
            expected << "scompany";
        expected << "t0type" << "t1type" << "t0fixedamount" << "t0additionfee" << "t0topamount" << "t0minamount"
                 << "t0maxamount" << "t0Fee" << "t1fee" << "t1topamount" << "cardType";
        if (enterprise)
            expected << "licenseNo";
        expected << "City" << "Province" << "longitude" << "latitude" << "currentLocation" << "bankName" << "topamount"
                 << "version" << "type";
        QCOMPARE(keysOf(pairs), expected);
        QCOMPARE(valueOf(pairs, QStringLiteral("address")), address);
        QCOMPARE(valueOf(pairs, QStringLiteral("tel")), kMobile);
        QCOMPARE(valueOf(pairs, QStringLiteral("t0Fee")), QStringLiteral("0.005"));
        // "&" travels as %26, "=" as %3D, "+" as %2B, a space as %20 and "%" as %25, with the
        // Chinese text as UTF-8 bytes. The trailing "&" shows that the next field follows straight
        // after.
        QVERIFY(regs.first().body.contains("address=%E6%BB%A8%E6%B2%B3%E8%B7%AF18%E5%8F%B7%26name%3Dx%2By%20100%25&"));
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
    }

    // A refused record: "code|message" in either reply convention. A new
    // registration reports "failure" on "确定" and the screen closes; a
    // resubmission stays on the screen and the next "完 成" sends again.
    void recordRefusal_data()
    {
        QTest::addColumn<bool>("resubmission");
        QTest::addColumn<bool>("openerCloses");
        QTest::addColumn<QString>("convention");
        QTest::addColumn<QString>("message");
        QTest::newRow("new registration") << false << true << "" << "1111|该身份证号码被注册过";
        QTest::newRow("new registration, older reply keys") << false << true << "returnCode" << "1111|该身份证号码被注册过";
        QTest::newRow("resubmission") << true << false << "" << "0002|商户当前状态不可修改";
        QTest::newRow("resubmission, opener closes") << true << true << "returnCode" << "0002|商户当前状态不可修改";
    }
    void recordRefusal()
    {
        QFETCH(bool, resubmission);
        QFETCH(bool, openerCloses);
        QFETCH(QString, convention);
        QFETCH(QString, message);
        // A local copy of the fixtures; init restores the original ones before the next test.
        QJsonObject f = fixtures;
        if (!convention.isEmpty())
            f.insert(QStringLiteral("submission"), QJsonObject{{QStringLiteral("recordReply"), convention}});
        // Adding the new record's identity number to the registered ones makes merchantreg refuse
        // it as already registered.
        QJsonObject reg = f.value(QStringLiteral("registration")).toObject();
        QJsonArray ids = reg.value(QStringLiteral("registeredIds")).toArray();
        ids.append(QStringLiteral("990101199001010028"));
        reg.insert(QStringLiteral("registeredIds"), ids);
        f.insert(QStringLiteral("registration"), reg);
        backend()->setFixtures(f);
        // The rejected merchant is under review already: a resubmission is refused.
        const QString rejectedFlag = merchantField(QStringLiteral("shopperid"), kRejectedId, QStringLiteral("flag"));
        backend()->updateMerchant(QStringLiteral("shopperid"), kRejectedId, {{QStringLiteral("flag"), QStringLiteral("3")}});
        SignViewController* sign = nullptr;
        if (resubmission) {
            auto r = storedRecord();
            // Rows with openerCloses show that a resubmission refusal never reaches the opener as
            // "failure".
            sign = present([r](SignViewController* s) { s->setPatchBoltModel(r); }, openerCloses);
        } else {
            auto r = newRecord(false, 5);
            sign = present([r](SignViewController* s) { s->setRegisterModel(r); }, openerCloses);
        }
        draw(sign);
        sign->saveButton()->click();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), message);
        // No result is reported until "确定" is pressed.
        QVERIFY(outcomes.isEmpty());
        // While the box is up a second press sends nothing.
        sign->saveButton()->click();
        b->okButton()->click();
        // Only one record request goes, despite the press made while the box was up.
        QCOMPARE(records(resubmission ? "updateshopper" : "merchantreg").size(), 1);
        // A refusal leaves the merchant's identifier empty.
        QVERIFY(dm()->shopperid().isEmpty());
        if (!resubmission) {
            // Both new-registration rows have the opener close on "failure", so the screen goes
            // once the result arrives.
            QVERIFY(closed());
            QCOMPARE(outcomes, QStringList{QStringLiteral("failure")});
            return;
        }
        // A resubmission reports nothing, so even an opener that closes on "failure" leaves the
        // screen up.
        QTRY_VERIFY(!qobject_cast<PopupViewController*>(window->topPresentedViewController()));
        QVERIFY(outcomes.isEmpty());
        QTRY_VERIFY(!sign->isSubmitting());
        // The screen's own navigation controller is still presented.
        QCOMPARE(nav->presentedViewController()->metaObject()->className(), "SignNavController");
        // The back end takes the correction now: the second "完 成" sends it again.
        backend()->updateMerchant(QStringLiteral("shopperid"), kRejectedId, {{QStringLiteral("flag"), rejectedFlag}});
        // Nothing is drawn again: the strokes survive the refusal, and this press sends the whole
        // correction.
        sign->saveButton()->click();
        QVERIFY(closed());
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
        // Two update requests in all: the refused one and the accepted one.
        QCOMPARE(records("updateshopper").size(), 2);
    }

    // One retaken photograph: updatephoto with its key, the signature,
    // identityId, shopperType and photoid, then updateshopper.
    void resubmissionWithOneRetakenPhotograph_data()
    {
        QTest::addColumn<QString>("openT0");
        QTest::addColumn<int>("slotIndex");
        QTest::addColumn<QString>("key");
        QTest::newRow("identity card back") << "1" << 2 << "reverseIdentityCardPhoto";
        QTest::newRow("credit card, same-day open") << "0" << 5 << "creditCardPhoto";
        QTest::newRow("licence, same-day closed") << "1" << 5 << "licensePhoto";
    }
    void resubmissionWithOneRetakenPhotograph()
    {
        QFETCH(QString, openT0);
        QFETCH(int, slotIndex);
        QFETCH(QString, key);
        auto r = storedRecord(openT0);
        // Only this slot was retaken, so updatephoto carries this one photograph alone.
        r->setImageArray({slot(slotIndex)});
        // "&" and "=" in the address must still arrive as text.
        r->setSADDRESS(QStringLiteral("江岸路6号&x=1"));
        auto* sign = present([r](SignViewController* s) { s->setPatchBoltModel(r); });
        draw(sign);
        sign->saveButton()->click();
        QVERIFY(closed());
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
        const auto updates = picture()->requestsTo(sim::kUpdatephotoPath);
        QCOMPARE(updates.size(), 1);
        QVERIFY(picture()->requestsTo(sim::kUploadphotoPath).isEmpty());
        const auto pairs = updates.first().formPairs();
        // The one photograph first, then the signature, identityId, shopperType, photoid, version
        // and type.
        QCOMPARE(keysOf(pairs), (QStringList{key, "signaturePhoto", "identityId", "shopperType", "photoid", "version", "type"}));
        QVERIFY(!jpegOf(valueOf(pairs, key)).isNull());
        QVERIFY(!jpegOf(valueOf(pairs, QStringLiteral("signaturePhoto"))).isNull());
        QCOMPARE(testsupport::imageFieldProblems(updates.first(), {key, QStringLiteral("signaturePhoto")}), QStringList());
        QCOMPARE(valueOf(pairs, QStringLiteral("identityId")), r->ID_NO());
        QCOMPARE(valueOf(pairs, QStringLiteral("shopperType")), QStringLiteral("0"));
        QCOMPARE(valueOf(pairs, QStringLiteral("photoid")), QStringLiteral("P900002"));

        const auto corrected = records("updateshopper");
        QCOMPARE(corrected.size(), 1);
        const auto fields = corrected.first().formPairs();
        // Unlike merchantreg, the update sends no tel, fees or D0 terms. It sends shopperid and
        // scompany even for an individual.
        QCOMPARE(keysOf(fields), (QStringList{"cardProvince", "cardCity", "shopperType", "Name", "identityId", "industryType",
                                              "address", "bankCard", "branchBankName", "shopperid", "scompany", "City",
                                              "Province", "longitude", "latitude", "currentLocation", "bankName",
                                              "version", "type"}));
        QCOMPARE(valueOf(fields, QStringLiteral("address")), QStringLiteral("江岸路6号&x=1"));
        QCOMPARE(valueOf(fields, QStringLiteral("shopperid")), kRejectedId);
        QCOMPARE(valueOf(fields, QStringLiteral("bankName")), QStringLiteral("B01"));
        // Accepting the correction puts the merchant back under review.
        QCOMPARE(merchantField(QStringLiteral("shopperid"), kRejectedId, QStringLiteral("flag")), DefaultMessage::UnderReview);
        // A resubmission keeps the merchant's identifier and key.
        QVERIFY(dm()->shopperid().isEmpty());
    }

    // Nothing retaken: only the corrected record goes, no photograph, no signature.
    void resubmissionWithoutPhotographsSendsOnlyTheRecord()
    {
        auto r = storedRecord();
        auto* sign = present([r](SignViewController* s) { s->setPatchBoltModel(r); });
        draw(sign);
        sign->saveButton()->click();
        QVERIFY(closed());
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
        QVERIFY(picture()->requests().isEmpty());
        QCOMPARE(records("updateshopper").size(), 1);
    }

    // Photograph failures and a lost record reply keep the screen up, say so,
    // and send nothing more by themselves; the next press starts again.
    void failuresKeepTheScreen_data()
    {
        QTest::addColumn<bool>("resubmission");
        QTest::addColumn<QString>("path");
        // Status 0 resets the connection instead of replying.
        QTest::addColumn<int>("status"); // 0: connection reset
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("upload lost") << false << sim::kUploadphotoPath << 0 << QByteArray() << "服务器连接失败, 请稍后重试";
        QTest::newRow("upload refused") << false << sim::kUploadphotoPath << 200
                                        << QByteArray(R"({"returnCode":"0002","msg":"照片过大"})") << "照片过大";
        // When the refusal has no msg, the screen falls back to the same text it shows for a lost
        // request.
        QTest::newRow("upload refused without text") << false << sim::kUploadphotoPath << 200
                                                     << QByteArray(R"({"returnCode":"0002"})") << "服务器连接失败, 请稍后重试";
        QTest::newRow("update lost") << true << sim::kUpdatephotoPath << 0 << QByteArray() << "服务器连接失败, 请稍后重试";
        QTest::newRow("merchantreg lost") << false << kMerchantPath << 0 << QByteArray() << "服务器连接异常, 请稍后重试!";
        // An empty 200 reply to the record counts the same as a lost one.
        QTest::newRow("merchantreg empty") << false << kMerchantPath << 200 << QByteArray() << "服务器连接异常, 请稍后重试!";
        QTest::newRow("updateshopper lost") << true << kMerchantPath << 0 << QByteArray() << "服务器连接异常, 请稍后重试!";
    }
    void failuresKeepTheScreen()
    {
        QFETCH(bool, resubmission);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        sim::HttpScript script;
        // Every attempt fails (the client may try a dropped photograph request again itself).
        script.times = path == kMerchantPath ? 1 : -1;
        if (status == 0)
            script.reset = true;
        else
            script.reply = sim::HttpReply::json(body, status);
        (path == kMerchantPath ? static_cast<sim::HttpPeer*>(backend()) : picture())->script(path, script);
        SignViewController* sign = nullptr;
        if (resubmission) {
            auto r = storedRecord();
            // One retaken photograph makes the resubmission go through updatephoto.
            r->setImageArray({slot(0)});
            sign = present([r](SignViewController* s) { s->setPatchBoltModel(r); });
        } else {
            auto r = newRecord(false, 5);
            sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        }
        draw(sign);
        sign->saveButton()->click();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), message);
        // The HUD is gone by the time the box shows.
        QCOMPARE(ZUIAction::hudCount(), 0);
        b->okButton()->click();
        QTRY_VERIFY(!qobject_cast<PopupViewController*>(window->topPresentedViewController()));
        QVERIFY(outcomes.isEmpty());
        QCOMPARE(nav->presentedViewController()->metaObject()->className(), "SignNavController");
        // The record never went again by itself (and never after a failed photograph request).
        const int photos = int(picture()->requests().size());
        QVERIFY(photos >= 1);
        // The record goes once when its own request failed, and never when a photograph request
        // failed first.
        QCOMPARE(int(backend()->requestsTo(kMerchantPath).size()), path == kMerchantPath ? 1 : 0);
        QVERIFY(!sign->isSubmitting());
        backend()->clearScripts();
        picture()->clearScripts();
        // The merchant tries again: the whole submission goes once more and is accepted.
        sign->saveButton()->click();
        QVERIFY(closed());
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
        // The retry sends the photographs once more in one request, for record failures too.
        QCOMPARE(int(picture()->requests().size()), photos + 1);
    }

    // A second press of "完 成" while the submission runs does nothing.
    void secondPressWhileSubmittingDoesNothing()
    {
        // The first upload is held back for 800 ms, so the submission is still running during the
        // second press.
        sim::HttpScript slow;
        slow.delayMs = 800;
        slow.times = 1;
        picture()->script(sim::kUploadphotoPath, slow);
        auto r = newRecord(false, 5);
        auto* sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        draw(sign);
        sign->saveButton()->click();
        QVERIFY(sign->isSubmitting());
        QCOMPARE(ZUIAction::hudCount(), 1);
        sign->saveButton()->click();
        // Calling the action directly, and not just clicking, must be ignored too.
        sign->saveButtonAction();
        QCOMPARE(ZUIAction::hudCount(), 1);
        QVERIFY(closed());
        QCOMPARE(outcomes, QStringList{QStringLiteral("success")});
        // One upload and one record in total: the extra presses started nothing.
        QCOMPARE(picture()->requestsTo(sim::kUploadphotoPath).size(), 1);
        QCOMPARE(records("merchantreg").size(), 1);
    }

    // Built once: appearing again keeps the one pad and timer; closed, the
    // timer stops and the screen lets go of the record and its photographs.
    void builtOnceAndReleasedWhenClosed()
    {
        auto r = newRecord(false, 5);
        std::weak_ptr<RegisterModel> weak = r;
        QPointer<SignViewController> sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        // The local owner drops its reference; what remains of the record is held by the screen.
        // weak expires only once the screen lets go.
        r.reset();
        auto* cover = new ViewController;
        // Covering and uncovering the screen makes it appear a second time.
        sign->navigationController()->presentViewController(cover, false);
        QTRY_VERIFY(cover->isAppeared());
        cover->dismissViewControllerAnimated(false);
        QTRY_VERIFY(sign->isAppeared());
        // Appearing again builds no second pad and no second save button (found by its object name
        // "saveButton").
        QCOMPARE(sign->view()->findChildren<ZSignView*>().size(), 1);
        QCOMPARE(sign->view()->findChildren<QPushButton*>(QStringLiteral("saveButton")).size(), 1);
        QVERIFY(sign->isTimerRunning());
        draw(sign);
        sign->saveButton()->click();
        QVERIFY(closed());
        // The screen is deleted some time after it closes, so this waits for the guard to clear.
        QTRY_VERIFY(sign.isNull());
        QVERIFY(weak.expired());
    }

    // Closed from outside (the opener on "failure"), the countdown stops at once.
    void closingStopsTheCountdown()
    {
        auto r = newRecord(false, 5);
        QPointer<SignViewController> sign = present([r](SignViewController* s) { s->setRegisterModel(r); });
        QVERIFY(sign->isTimerRunning());
        // The root controller dismisses what it presents, just as the opener does on "failure".
        nav->topViewController()->dismissViewControllerAnimated(false);
        QVERIFY(sign);
        // The screen still exists at this point, and its timer has already stopped.
        QVERIFY(!sign->isTimerRunning());
        QTRY_VERIFY(sign.isNull());
    }

    // The record reply fills the resubmission record: texts, numbers as their
    // digits, missing and null values as empty text; no "shopper", no record.
    void patchBoltModelFromTheRecordReply()
    {
        PatchBoltModel m;
        const QJsonObject reply{
            {QStringLiteral("rspCode"), QStringLiteral("0000")},
            {QStringLiteral("shopper"),
             QJsonArray{QJsonObject{{QStringLiteral("NAME"), QStringLiteral("王晓川")},
                                    {QStringLiteral("SHOPPERID"), 100000000000002.0},
                                    {QStringLiteral("T0FEE"), 0.005},
                                    {QStringLiteral("OPENT0"), 0},
                                    {QStringLiteral("SCOMPANY"), QJsonValue::Null},
                                    {QStringLiteral("LICENSE_NO"), QStringLiteral("L1")}}}},
            {QStringLiteral("remotefee"), QJsonObject{{QStringLiteral("fee"), 0.0038}, {QStringLiteral("topAmount"), 25}}}};
        // Numbers become their digits: 100000000000002.0 gives kRejectedId, 0.005 gives "0.005"
        // and 0 gives "0". SCOMPANY null and PHOTOID missing both give empty text. remotefee's fee
        // 0.0038 and topAmount 25 fill fee and topAmount.
        QVERIFY(m.fillFromRecordReply(reply));
        QCOMPARE(m.NAME(), QStringLiteral("王晓川"));
        QCOMPARE(m.SHOPPERID(), kRejectedId);
        QCOMPARE(m.T0FEE(), QStringLiteral("0.005"));
        QCOMPARE(m.OPENT0(), QStringLiteral("0"));
        QCOMPARE(m.SCOMPANY(), QString());
        QCOMPARE(m.PHOTOID(), QString());
        QCOMPARE(m.licenseNo(), QStringLiteral("L1"));
        QCOMPARE(m.fee(), QStringLiteral("0.0038"));
        QCOMPARE(m.topAmount(), QStringLiteral("25"));
        QCOMPARE(PatchBoltModel::shopperKeys().size(), 28);

        // A remotefee that is text rather than an object empties fee and topAmount, but the fill
        // still succeeds.
        QJsonObject textFee = reply;
        textFee.insert(QStringLiteral("remotefee"), QStringLiteral("0.0038"));
        QVERIFY(m.fillFromRecordReply(textFee));
        QCOMPARE(m.fee(), QString());
        QCOMPARE(m.topAmount(), QString());

        // An empty array, a string or a null "shopper" all make the fill fail, and NAME stays a
        // null string, not just an empty one.
        for (const QJsonValue& shopper : {QJsonValue(QJsonArray()), QJsonValue(QStringLiteral("x")), QJsonValue()}) {
            PatchBoltModel empty;
            QJsonObject o{{QStringLiteral("rspCode"), QStringLiteral("0000")}};
            // QJsonValue() is a null value, not an undefined one, so the key is inserted in all
            // three cases; the third holds "shopper": null.
            if (!shopper.isUndefined())
                o.insert(QStringLiteral("shopper"), shopper);
            QVERIFY(!empty.fillFromRecordReply(o));
            QVERIFY(empty.NAME().isNull());
        }
        // The console line masks identity and card numbers, short ones whole.
        m.setID_NO(QStringLiteral("99010119920202003X"));
        m.setACCOUNT_BANK_NO(QStringLiteral("12345"));
        const QString line = m.description();
        QVERIFY(line.contains(QStringLiteral("ID_NO = 990101********003X")));
        QVERIFY(line.contains(QStringLiteral("ACCOUNT_BANK_NO = *****,")));
    }
};

// Creates the application object and runs every private slot in order. The moc include supplies
// the meta-object code this Q_OBJECT class needs, since it is declared in a .cpp file.
QTEST_MAIN(TstSignatureSubmission)
#include "tst_signature_submission.moc"
