// The resubmission screen against the simulated back end over real HTTP: the
// stored record read after the regions, the form prefilled and locked, each
// kind of record reply, the checks before the signature, the record handed to
// the signature screen with what was picked anew, and the way to the
// under-review screen.
#include "AppDelegate.h"
#include "BackendPeer.h"
#include "BackendReview.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "DropdownListView.h"
#include "ImagePickerController.h"
#include "NavigationController.h"
#include "OnboardingScreens.h"
#include "PatchBoltModel.h"
#include "PatchBoltViewController.h"
#include "PopupViewController.h"
#include "RegistrationFormViews.h"
#include "RegistrationSignature.h"
#include "ReviewResultScreens.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "WebPeers.h"
#include "Window.h"
#include "ZUIAction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
// Shopper id put on DefaultMessage in init; the tests expect it in the record query body and in
// the record the screen builds.
const QString kShopperid = QStringLiteral("100000000000006");
// Stored as the login's mobile in init; the record query is expected to send it as tel.
const QString kMobile = QStringLiteral("13800000006");
// Rejection reason set on DefaultMessage in init; the header's reason label is expected to show it
// unchanged.
const QString kReason = QStringLiteral("身份证正面照片模糊，无法辨认证件信息，请重新拍摄后提交。");
// Path of the merchant record query; scriptRecord replaces its reply, and its request count shows
// whether the record was asked for.
const QString kMerchantPath = QStringLiteral("/small_agent/appmerchantController.htm");
// Path of the regions request, which comes before the record query;
// failed_regions_leave_the_screen scripts an empty reply here.
const QString kFindparamPath = QStringLiteral("/small_agent/appReg.htm");
// Card-bin lookup on its own peer. A count of zero shows that a failed form check stopped the next
// step before any lookup.
const QString kCardBinPath = QStringLiteral("/web_cardbin/cardbin/get.lyt");

// A stand-in for the signature screen that keeps what it was given.
class FakeSignature : public ViewController, public RegistrationSignatureScreen {
public:
    // Points at the newest fake. The destructor clears it only if it still points at the dying
    // instance, so an older fake being destroyed cannot null out a newer one that signature() is
    // polling for.
    static inline FakeSignature* last = nullptr;
    FakeSignature() { last = this; }
    ~FakeSignature() override
    {
        if (last == this)
            last = nullptr;
    }
    // Only records that the registration path was used; card_answers expects it to stay false on
    // resubmission.
    void setRegisterModel(std::shared_ptr<RegisterModel>) override { registration = true; }
    // Keeps the shared pointer itself, so tests can compare it by identity with the screen's own
    // model.
    void setPatchBoltModel(std::shared_ptr<PatchBoltModel> model) override { record = model; }
    // Held rather than called, so a test can choose when the signature finishes and with which
    // result text.
    void complete(std::function<void(const QString&)> done) override { callback = std::move(done); }
    bool registration = false;
    std::shared_ptr<PatchBoltModel> record;
    std::function<void(const QString&)> callback;
};

// Base record for the tests that script a reply; rows change single fields. Tests that do not
// script a reply get the simulated back end's own record, which has different values.
QJsonObject storedRecord()
{
    return QJsonObject{
        {QStringLiteral("OPENT0"), QStringLiteral("1")},       {QStringLiteral("NAME"), QStringLiteral("赵敏")},
        {QStringLiteral("SPROVINCE"), QStringLiteral("青禾省")}, {QStringLiteral("SCITY"), QStringLiteral("松岭市")},
        {QStringLiteral("SADDRESS"), QStringLiteral("松岭市林荫路9号")},
        {QStringLiteral("ACCOUNT_BANK_NO"), QStringLiteral("9901011234567890123")},
        {QStringLiteral("SCOMPANY"), QStringLiteral("松岭敏记商行")},     {QStringLiteral("MERCHANT_TYPE"), QStringLiteral("1")},
        {QStringLiteral("ID_NO"), QStringLiteral("99010119900101003X")}, {QStringLiteral("SHOPPERID"), kShopperid},
        {QStringLiteral("ACCOUNT_BANK_NAME"), QStringLiteral("远川银行松岭支行")},
        {QStringLiteral("ACCOUNT_BANK_DICTVAL"), QStringLiteral("9901")}, {QStringLiteral("CITY"), QStringLiteral("920200")},
        {QStringLiteral("PROVINCE"), QStringLiteral("920000")},            {QStringLiteral("INDUSTRY"), QStringLiteral("其他")},
        {QStringLiteral("PHOTOID"), QStringLiteral("P6")},                 {QStringLiteral("LICENSE_NO"), QStringLiteral("92020020160001234B")},
    };
}
} // namespace

// The environment and simulator are made once for all tests. The window and navigation stack are
// rebuilt in each init and torn down in cleanup.
class TstResubmission : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Reset in cleanup; nav below is a raw pointer handed to this window as root and is never
    // deleted here.
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;

    // The peers are looked up from the simulator on each call instead of being cached.
    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    sim::CardBinPeer* cardBin() { return env->sim()->peerOf<sim::CardBinPeer>(); }
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }
    // Waits up to ten seconds for every HUD to close; cleanup fails the test if any is still open.
    bool settled() { return QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 10000); }
    // Replaces the merchant-path reply with this body. init clears the scripts, so a script lasts
    // only for the test that sets it.
    void scriptRecord(const QByteArray& body)
    {
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(body);
        backend()->script(kMerchantPath, s);
    }
    // Polls until a popup is the top presented controller. It returns null when the wait times
    // out, so callers QVERIFY the result before using it.
    PopupViewController* box(int ms = 8000)
    {
        PopupViewController* b = nullptr;
        (void)QTest::qWaitFor([&] { return (b = qobject_cast<PopupViewController*>(window->topPresentedViewController())); }, ms);
        return b;
    }
    // Pushes the resubmission screen without animation. qFatal aborts the whole run if the screen
    // never appears, instead of failing one test.
    PatchBoltViewController* open()
    {
        auto* patch = new PatchBoltViewController;
        nav->pushViewController(patch, false);
        if (!QTest::qWaitFor([&] { return patch->isAppeared(); }, 5000))
            qFatal("screen did not appear");
        return patch;
    }
    // Opened and filled from the stored record, with the place found.
    PatchBoltViewController* openLoaded()
    {
        PatchBoltViewController* patch = open();
        if (!QTest::qWaitFor([&] { return patch->numberCell() > 0 && !patch->footer()->locationLabel()->text().isEmpty(); }, 10000))
            qFatal("record did not load");
        return patch;
    }
    // Needs both the fake and something presented on nav, so that a fake that exists but is not
    // shown does not count.
    FakeSignature* signature()
    {
        FakeSignature* s = nullptr;
        (void)QTest::qWaitFor([&] { return (s = FakeSignature::last) && nav->presentedViewController(); }, 8000);
        return s;
    }

private slots:
    // The resubmission screen is expected to present "SignViewController"; that name is bound to
    // FakeSignature here, after the onboarding screens are registered.
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.1);
        QVERIFY(env->startSim());
        onboarding::registerScreens();
        ScreenRegistry::registerScreen(QStringLiteral("SignViewController"), [] { return new FakeSignature; });
    }
    void init()
    {
        // The clock scale is set again for each test, so a change made by one test does not carry
        // over.
        pos::Clock::instance().setScale(0.1);
        // Requests and scripts are cleared so that every request count and reply in a test belongs
        // to that test alone.
        backend()->clearRequests();
        backend()->clearScripts();
        cardBin()->clearRequests();
        auto& s = pos::Settings::shared();
        s.setValue(QStringLiteral("mobile"), kMobile);
        // Removes the simulated position and camera overrides;
        // a_failed_position_is_asked_again_when_the_footer_shows sets the fix to "fail".
        s.remove(QStringLiteral("device/location/authorization"));
        s.remove(QStringLiteral("device/location/geocode"));
        s.remove(QStringLiteral("device/location/fix"));
        s.remove(QStringLiteral("device/camera"));
        // Rejected is the state in which the record is asked for;
        // no_record_is_asked_for_unless_rejected switches it to UnderReview.
        resetValueOfDefaultMessage();
        dm()->setShopperid(kShopperid);
        dm()->setFlag(DefaultMessage::Rejected);
        dm()->setRspMsg(kReason);
        window = std::make_unique<Window>();
        // The plain root controller gives the pushed screens something beneath them to go back to.
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        AppDelegate::shared()->setZNaviController(nav);
    }
    void cleanup()
    {
        // Waits for the HUDs first, because tearing down while a request is still in flight would
        // leave its HUD open.
        QVERIFY(settled());
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        // Runs the pending deleteLater calls so that objects of the old window are gone before the
        // HUD count is checked and the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void stored_record_fills_the_form_and_locks_the_fixed_fields()
    {
        PatchBoltViewController* patch = openLoaded();
        // The record is asked for after the regions, for the merchant and the login's mobile.
        QCOMPARE(backend()->requestsTo(kFindparamPath).size(), 1);
        const auto asked = backend()->requestsTo(kMerchantPath);
        QCOMPARE(asked.size(), 1);
        // The method goes in the query, and the fields go form-encoded in the body with the
        // shopper id and the stored mobile.
        QCOMPARE(asked.first().query, QStringLiteral("method=queryshopper"));
        QCOMPARE(QString::fromUtf8(asked.first().body),
                 QStringLiteral("shopperid=%1&tel=%2&version=2.0.0&type=I").arg(kShopperid, kMobile));
        CollectionReusableViewForHeader* h = patch->header();
        QCOMPARE(h->reasonLabel()->text(), kReason);
        // These values come from the simulator's default record, not from storedRecord.
        QCOMPARE(h->nameTextfield()->text(), QStringLiteral("王晓梅"));
        QCOMPARE(h->IDTextfield()->text(), QStringLiteral("990101198805060027"));
        QCOMPARE(h->bankNameTextfield()->text(), QStringLiteral("远川银行白沙中心支行"));
        QCOMPARE(h->bankCardTextfield()->text(), QStringLiteral("9901019876543210123"));
        QCOMPARE(h->provinceTextfield()->text(), QStringLiteral("云泽省"));
        QCOMPARE(h->cityTextfield()->text(), QStringLiteral("白沙市"));
        QCOMPARE(h->addressTextfield()->text(), QStringLiteral("白沙市滨河路26号"));
        QCOMPARE(h->industryTextfield()->text(), QStringLiteral("日常用品"));
        // Same-day withdrawal open, an individual: six slots of seven titles.
        QCOMPARE(patch->isOpenT0(), 1);
        QCOMPARE(patch->titleArray().size(), 7);
        QCOMPARE(patch->numberCell(), 6);
        QCOMPARE(patch->merchmentType(), 0);
        // The identity and company fields and both type buttons must be locked.
        for (QWidget* w : QList<QWidget*>{h->nameTextfield(), h->IDTextfield(), h->merchantNameTextfield(), h->licenseNoTextfield(),
                                          h->individualButton(), h->enterpriseButton()}) {
            // Locked means the widget ignores the mouse and takes no focus; the object name in the
            // message shows which widget failed.
            QVERIFY2(w->testAttribute(Qt::WA_TransparentForMouseEvents), qPrintable(w->objectName()));
            QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        }
        // The merchant can still correct the others.
        QCOMPARE(h->addressTextfield()->focusPolicy(), Qt::StrongFocus);
        const PatchBoltModel& r = *patch->patchBoltModel();
        QCOMPARE(r.SHOPPERID(), kShopperid);
        // The PHOTOID stored in the record is expected to be "P" followed by the shopper id.
        QCOMPARE(r.PHOTOID(), QStringLiteral("P100000000000006"));
        // fee and topAmount come from the default reply's remotefee, as the numbers row shows with
        // the same values.
        QCOMPARE(r.fee(), QStringLiteral("0.006"));
        QCOMPARE(r.topAmount(), QStringLiteral("25"));
        // A locked field takes neither the keyboard nor keys.
        QTest::mouseClick(h->nameTextfield(), Qt::LeftButton);
        QVERIFY(!h->nameTextfield()->hasFocus());
        QTest::keyClicks(h->nameTextfield(), QStringLiteral("x"));
        QCOMPARE(h->nameTextfield()->text(), QStringLiteral("王晓梅"));
    }

    // In a row, a slotCount of -1 means the reply is a failure: a popup with the given title and
    // message appears, and the screen is left.
    void record_replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("slotCount");          // photo slots shown; -1: the screen is left
        QTest::addColumn<int>("type");           // merchmentType
        QTest::addColumn<QString>("company");    // company-name field
        QTest::addColumn<QString>("boxTitle");   // for a failure
        QTest::addColumn<QString>("boxMessage");
        // Builds a successful envelope with the record as the only element of shopper; remotefee
        // is added only when one is passed.
        const auto body = [](QJsonObject record, const QJsonValue& remote = QJsonValue::Undefined) {
            QJsonObject o{{QStringLiteral("rspCode"), QStringLiteral("0000")}, {QStringLiteral("rspMsg"), QStringLiteral("查询成功")},
                          {QStringLiteral("shopper"), QJsonArray{record}}};
            if (!remote.isUndefined())
                o.insert(QStringLiteral("remotefee"), remote);
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        QJsonObject enterprise = storedRecord();
        // Slot counts per row: enterprise with OPENT0 "1" gives 6, with "0" gives 7, individual
        // with "1" gives 5, and individual with number 0 gives 6, so a numeric 0 counts the same
        // as "0".
        QTest::newRow("enterprise without same-day withdrawal") << body(enterprise) << 6 << 1 << "松岭敏记商行" << "" << "";
        enterprise.insert(QStringLiteral("OPENT0"), QStringLiteral("0"));
        QTest::newRow("enterprise with same-day withdrawal") << body(enterprise) << 7 << 1 << "松岭敏记商行" << "" << "";
        QJsonObject individual = storedRecord();
        individual.insert(QStringLiteral("MERCHANT_TYPE"), QStringLiteral("0"));
        QTest::newRow("individual without same-day withdrawal") << body(individual) << 5 << 0 << "" << "" << "";
        // Sends the fields as JSON numbers; the record is expected to hold them as text, for
        // example 50000 becomes "50000" and 0.005 becomes "0.005".
        QJsonObject numbers = individual;
        numbers.insert(QStringLiteral("OPENT0"), 0);
        numbers.insert(QStringLiteral("MERCHANT_TYPE"), 0);
        numbers.insert(QStringLiteral("SHOPPERLIMIT"), 50000);
        numbers.insert(QStringLiteral("T0FEE"), 0.005);
        numbers.insert(QStringLiteral("PHOTOID"), 123456);
        QTest::newRow("numbers") << body(numbers, QJsonObject{{QStringLiteral("fee"), 0.006}, {QStringLiteral("topAmount"), 25}})
                                 << 6 << 0 << "" << "" << "";
        // Null fields must become empty text. A remotefee sent as a string instead of an object is
        // expected to leave fee and topAmount empty.
        QJsonObject nulls = storedRecord();
        for (const char* k : {"SCOMPANY", "LICENSE_NO", "SPROVINCE", "INDUSTRY", "PHOTOID"})
            nulls.insert(QString::fromLatin1(k), QJsonValue::Null);
        QTest::newRow("nulls and a remotefee that is text") << body(nulls, QStringLiteral("0.006")) << 6 << 1 << "" << "" << "";
        QJsonObject missing = storedRecord();
        // With MERCHANT_TYPE absent the screen is expected to treat the merchant as an enterprise,
        // type 1.
        missing.remove(QStringLiteral("MERCHANT_TYPE"));
        missing.remove(QStringLiteral("SCOMPANY"));
        QTest::newRow("no merchant type: an enterprise") << body(missing) << 6 << 1 << "" << "" << "";
        const QString noRecord = QStringLiteral("未查询到商户资料, 请稍后重试");
        // An empty array, a missing shopper and a non-array shopper all give the same no-record
        // popup. A refusal shows the back end's rspMsg under a different title, and an empty body
        // gives the connection message.
        QTest::newRow("empty shopper array") << QByteArray(R"({"rspCode":"0000","rspMsg":"查询成功","shopper":[]})") << -1 << 0 << ""
                                             << "温馨提示" << noRecord;
        QTest::newRow("no shopper") << QByteArray(R"({"rspCode":"0000","rspMsg":"查询成功"})") << -1 << 0 << "" << "温馨提示" << noRecord;
        QTest::newRow("shopper not an array") << QByteArray(R"({"rspCode":"0000","shopper":{"NAME":"x"}})") << -1 << 0 << ""
                                              << "温馨提示" << noRecord;
        QTest::newRow("refused") << QByteArray(R"({"rspCode":"0001","rspMsg":"未查询到商户信息"})") << -1 << 0 << "" << "提示"
                                 << "未查询到商户信息";
        QTest::newRow("empty reply") << QByteArray() << -1 << 0 << "" << "温馨提示" << "服务器连接失败, 请稍后重试";
    }
    void record_replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, slotCount);
        QFETCH(int, type);
        QFETCH(QString, company);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxMessage);
        scriptRecord(reply);
        // The extra controller stands in for the rejected-review screen; after the screen is left,
        // the stack should hold the root and this controller, two in all.
        nav->pushViewController(new ViewController, false);
        PatchBoltViewController* patch = open();
        QPointer<PatchBoltViewController> alive(patch);
        if (slotCount < 0) {
            PopupViewController* b = box();
            QVERIFY(b);
            QCOMPARE(b->titleString(), boxTitle);
            QCOMPARE(b->message(), boxMessage);
            // A failed reply must build no photo slots.
            QCOMPARE(patch->numberCell(), 0);
            b->okButton()->click();
            // Back to the rejected-review screen.
            QTRY_VERIFY(nav->topViewController() != patch);
            QCOMPARE(nav->viewControllers().size(), 2);
            return;
        }
        QTRY_VERIFY(patch->numberCell() > 0);
        // Waits for the HUDs to close so that the slot count is read after all loading has
        // finished.
        QVERIFY(settled());
        QCOMPARE(patch->numberCell(), slotCount);
        QCOMPARE(patch->merchmentType(), type);
        CollectionReusableViewForHeader* h = patch->header();
        QCOMPARE(h->merchantNameTextfield()->text(), company);
        const PatchBoltModel& r = *patch->patchBoltModel();
        // Nothing reads "(null)" or "<null>", on the form or in the record.
        for (QLineEdit* f : patch->view()->findChildren<QLineEdit*>())
            QVERIFY2(!f->text().contains(QStringLiteral("null")), qPrintable(f->text()));
        for (const QString& v : {r.SCOMPANY(), r.licenseNo(), r.SPROVINCE(), r.INDUSTRY(), r.PHOTOID(), r.fee(), r.topAmount(),
                                 r.MERCHANT_TYPE(), r.SHOPPERLIMIT(), r.T0FEE()})
            QVERIFY2(!v.contains(QStringLiteral("null")), qPrintable(v));
        // Extra checks for two rows, picked by data tag.
        if (QTest::currentDataTag() == QLatin1String("numbers")) {
            QCOMPARE(r.SHOPPERLIMIT(), QStringLiteral("50000"));
            QCOMPARE(r.T0FEE(), QStringLiteral("0.005"));
            QCOMPARE(r.PHOTOID(), QStringLiteral("123456"));
            QCOMPARE(r.fee(), QStringLiteral("0.006"));
            QCOMPARE(r.topAmount(), QStringLiteral("25"));
        }
        if (QTest::currentDataTag() == QLatin1String("nulls and a remotefee that is text")) {
            QCOMPARE(r.fee(), QString());
            QCOMPARE(r.topAmount(), QString());
            QCOMPARE(h->industryTextfield()->text(), QString());
        }
        // For an enterprise, the license field must show the record's license number.
        if (type == 1)
            QCOMPARE(h->licenseNoTextfield()->text(), r.licenseNo());
    }

    void no_record_is_asked_for_unless_rejected()
    {
        // Outside the Rejected state the regions still load, but the record is not asked for and
        // the form stays empty.
        dm()->setFlag(DefaultMessage::UnderReview);
        PatchBoltViewController* patch = open();
        // A filled province list shows that the regions reply has been handled, so it is now safe
        // to count record requests.
        QTRY_VERIFY(!patch->provinceArray().isEmpty());
        QVERIFY(settled());
        QCOMPARE(backend()->requestsTo(kMerchantPath).size(), 0);
        QCOMPARE(patch->numberCell(), 0);
        QCOMPARE(patch->header()->nameTextfield()->text(), QString());
    }

    void failed_regions_leave_the_screen()
    {
        // An empty body on the regions path makes the region load fail.
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(QByteArray());
        backend()->script(kFindparamPath, s);
        nav->pushViewController(new ViewController, false);
        PatchBoltViewController* patch = open();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->message(), QStringLiteral("网络异常, 请稍后重试!"));
        b->okButton()->click();
        QTRY_VERIFY(nav->topViewController() != patch);
        // No record request shows that the record is asked for only after the regions succeed.
        QCOMPARE(backend()->requestsTo(kMerchantPath).size(), 0);
    }

    // Each row breaks one field of a loaded form and gives the message expected when Next is
    // pressed.
    void checks_before_the_signature_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("message");
        QTest::newRow("bank") << "bank" << "请选择对应开户行";
        QTest::newRow("card") << "card" << "请正确输入结算银行卡号";
        QTest::newRow("address") << "address" << "请输入商户的经营地址";
        QTest::newRow("place") << "place" << "定位失败, 请检查系统设置";
    }
    void checks_before_the_signature()
    {
        QFETCH(QString, clear);
        QFETCH(QString, message);
        PatchBoltViewController* patch = openLoaded();
        CollectionReusableViewForHeader* h = patch->header();
        if (clear == QLatin1String("bank"))
            h->bankNameTextfield()->clear();
        else if (clear == QLatin1String("card"))
            h->bankCardTextfield()->setText(QStringLiteral("99010198765"));
        else if (clear == QLatin1String("address"))
            h->addressTextfield()->clear();
        else
            patch->footer()->locationLabel()->clear();
        patch->nextButtonAction();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QCOMPARE(b->message(), message);
        // Every one of these checks must stop the next step before the card-bin lookup.
        QCOMPARE(cardBin()->requestsTo(kCardBinPath).size(), 0);
        b->okButton()->click();
    }

    // As on the registration screen, a failed position is asked for again
    // when the footer comes into view, and the next good fix lets the
    // corrected record past the position check.
    void a_failed_position_is_asked_again_when_the_footer_shows()
    {
        auto& s = pos::Settings::shared();
        // Makes the simulated position fix fail, so the first attempt shows the location-failure
        // popup.
        s.setValue(QStringLiteral("device/location/fix"), QStringLiteral("fail"));
        PatchBoltViewController* patch = open();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->message(), QStringLiteral("定位失败, 请确认定位设置是否打开"));
        b->okButton()->click();
        QTRY_VERIFY(patch->numberCell() > 0);
        QVERIFY(settled());
        // Waits for the failed attempt to finish so that the empty label is not just a fix still
        // in progress.
        QTRY_VERIFY(!patch->isLocating());
        QCOMPARE(patch->footer()->locationLabel()->text(), QString());
        // Without the override the next fix succeeds.
        s.remove(QStringLiteral("device/location/fix"));
        QScrollBar* bar = patch->collectionView()->verticalScrollBar();
        // The scroll range must exist before scrolling to the bottom can bring the footer into
        // view.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(!patch->footer()->locationLabel()->text().isEmpty());
        patch->nextButtonAction();
        // One card lookup shows that the form passed every check, including the position check.
        QTRY_COMPARE(cardBin()->requestsTo(kCardBinPath).size(), 1);
        QVERIFY(signature());
    }

    void a_locked_identity_number_that_fails_blocks_the_next_step()
    {
        QJsonObject record = storedRecord();
        // Sixteen characters, against eighteen in the other records; the screen is expected to
        // refuse it even though the field is locked.
        record.insert(QStringLiteral("ID_NO"), QStringLiteral("9901011990010100"));
        // A success reply without rspMsg is still expected to load the record.
        scriptRecord(QJsonDocument(QJsonObject{{QStringLiteral("rspCode"), QStringLiteral("0000")},
                                               {QStringLiteral("shopper"), QJsonArray{record}}})
                         .toJson());
        PatchBoltViewController* patch = openLoaded();
        patch->nextButtonAction();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->message(), QStringLiteral("请输入正确的身份证信息"));
        b->okButton()->click();
    }

    // The simulated card-bin peer answers each number differently: the debit card goes on to the
    // signature screen, and the other two give popups.
    void card_answers_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message"); // empty: the signature screen
        QTest::newRow("debit") << "9901019876543210123" << "";
        QTest::newRow("credit") << "9902021234567890" << "信用卡认证不通过";
        QTest::newRow("unknown") << "9903031234567890" << "未知类型卡，请换卡重试";
    }
    void card_answers()
    {
        QFETCH(QString, card);
        QFETCH(QString, message);
        PatchBoltViewController* patch = openLoaded();
        // Adds a leading space and a space after four digits; the lookup's cardNo must be the bare
        // number, so the screen strips the spaces before sending.
        patch->header()->bankCardTextfield()->setText(QStringLiteral(" ") + card.left(4) + QStringLiteral(" ") + card.mid(4));
        patch->nextButtonAction();
        QTRY_COMPARE(cardBin()->requestsTo(kCardBinPath).size(), 1);
        QCOMPARE(cardBin()->requestsTo(kCardBinPath).first().form().value(QStringLiteral("cardNo")), card);
        if (message.isEmpty()) {
            QVERIFY(signature());
            // The fake must hold the screen's own model object, not a copy.
            QCOMPARE(FakeSignature::last->record, patch->patchBoltModel());
            QVERIFY(!FakeSignature::last->registration);
        } else {
            PopupViewController* b = box();
            QVERIFY(b);
            QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
            QCOMPARE(b->message(), message);
            b->okButton()->click();
        }
    }

    // What the record holds at the signature: the form's texts, the stored
    // values left alone, and what was picked anew in their place.
    void record_at_the_signature_takes_what_was_picked_anew()
    {
        PatchBoltViewController* patch = openLoaded();
        CollectionReusableViewForHeader* h = patch->header();
        // Sets the image size the simulated camera returns.
        pos::Settings::shared().setValue(QStringLiteral("device/camera/photoSize"), QStringLiteral("300x200"));
        // Selecting slot 1 opens the picker, and the shutter takes one photo and closes it.
        patch->didSelectItem(1);
        QTRY_VERIFY(patch->picker() && patch->picker()->isAppeared());
        patch->picker()->shutterButton()->click();
        QTRY_VERIFY(!patch->presentedViewController());
        // An "&" in the address must reach the record unchanged.
        h->addressTextfield()->setText(QStringLiteral("白沙市滨河路28号 & 3楼"));
        patch->nextButtonAction();
        QVERIFY(signature());
        // r refers to the model shared with the screen, so the checks after the second Next read
        // that same object, which the screen must update in place.
        const PatchBoltModel& r = *FakeSignature::last->record;
        QCOMPARE(r.NAME(), QStringLiteral("王晓梅"));
        QCOMPARE(r.ID_NO(), QStringLiteral("990101198805060027"));
        QCOMPARE(r.ACCOUNT_BANK_NO(), QStringLiteral("9901019876543210123"));
        QCOMPARE(r.SADDRESS(), QStringLiteral("白沙市滨河路28号 & 3楼"));
        QCOMPARE(r.MERCHANT_TYPE(), QStringLiteral("0"));
        QCOMPARE(r.SCOMPANY(), QString());
        // Region codes from the simulator's default record, kept as long as nothing new is picked.
        QCOMPARE(r.PROVINCE(), QStringLiteral("910000"));
        QCOMPARE(r.CITY(), QStringLiteral("910100"));
        QCOMPARE(r.INDUSTRY(), QStringLiteral("日常用品"));
        QCOMPARE(r.ACCOUNT_BANK_DICTVAL(), QStringLiteral("9901"));
        QVERIFY(!r.latitude().isEmpty());
        QVERIFY(!r.currentLocation().isEmpty());
        // One image, in the slot that was selected.
        QCOMPARE(r.imageArray().size(), 1);
        QCOMPARE(r.imageArray().first().index, 1);
        // Pick another province and city, and another industry: their codes replace the stored ones.
        nav->presentedViewController()->dismissViewControllerAnimated(false);
        QTRY_VERIFY(!nav->presentedViewController());
        patch->textFieldShouldBeginEditing(h->provinceTextfield());
        QVERIFY(patch->dropdownView());
        // Picking a new province clears the city, and Next must then ask for a city before going
        // any further.
        patch->dropdownView()->didSelectRow(1);
        QCOMPARE(h->cityTextfield()->text(), QString());
        patch->nextButtonAction();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->message(), QStringLiteral("请选择城市"));
        b->okButton()->click();
        // Polls briefly until no popup is on top before picking again.
        QTRY_VERIFY(!box(200));
        patch->textFieldShouldBeginEditing(h->cityTextfield());
        QVERIFY(patch->dropdownView());
        patch->dropdownView()->didSelectRow(1);
        patch->textFieldShouldBeginEditing(h->industryTextfield());
        QVERIFY(patch->dropdownView());
        // Row 16 of the industry list is expected to give "其他". The new codes match the values in
        // storedRecord, which shows that picks replace the stored codes.
        patch->dropdownView()->didSelectRow(16);
        patch->nextButtonAction();
        QTRY_VERIFY(FakeSignature::last && nav->presentedViewController());
        QCOMPARE(r.PROVINCE(), QStringLiteral("920000"));
        QCOMPARE(r.CITY(), QStringLiteral("920200"));
        QCOMPARE(r.INDUSTRY(), QStringLiteral("其他"));
    }

    void accepted_record_shows_the_under_review_screen_and_a_refused_one_closes_the_signature_data()
    {
        QTest::addColumn<QString>("result");
        QTest::newRow("success") << "success";
        QTest::newRow("failure") << "failure";
    }
    void accepted_record_shows_the_under_review_screen_and_a_refused_one_closes_the_signature()
    {
        QFETCH(QString, result);
        PatchBoltViewController* patch = openLoaded();
        patch->nextButtonAction();
        QVERIFY(signature());
        // Hands the result text to the screen as if the signature had finished.
        FakeSignature::last->callback(result);
        if (result == QLatin1String("success")) {
            // The signature screen closes itself after a success.
            nav->presentedViewController()->dismissViewControllerAnimated(false);
            // After a success the under-review screen is pushed, with layer_back set to 1.
            QTRY_COMPARE(QString::fromLatin1(nav->topViewController()->metaObject()->className()),
                         QStringLiteral("NowCheckingController"));
            auto* checking = static_cast<NowCheckingController*>(nav->topViewController());
            QCOMPARE(checking->layer_back(), 1);
            // The resubmission stays beneath it.
            QCOMPARE(nav->viewControllers().at(nav->viewControllers().size() - 2), patch);
        } else {
            // After a failure the signature screen is closed and the resubmission screen is on top
            // again.
            QTRY_VERIFY(!nav->presentedViewController());
            QCOMPARE(nav->topViewController(), patch);
        }
    }
};

QTEST_MAIN(TstResubmission)
#include "tst_resubmission.moc"
