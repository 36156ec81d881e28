// The registration screen, its form and its bank and branch pickers against
// the simulated back end over real HTTP: the region lookup, the twelve checks
// in order, the card-BIN and identity confirmations, the photographs and the
// position, and the bodies the back end receives.
#include "AppDelegate.h"
#include "BackendOnboarding.h"
#include "BackendPeer.h"
#include "BankListViewController.h"
#include "Clock.h"
#include "DefaultMessage.h"
#include "Devices.h"
#include "DropdownListView.h"
#include "Gestures.h"
#include "ImagePickerController.h"
#include "Keyboard.h"
#include "OnboardingScreens.h"
#include "PopupViewController.h"
#include "RegisterPhaseTwoViewController.h"
#include "RegistrationFormViews.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SignViewController.h"
#include "SimHost.h"
#include "SubbranchViewController.h"
#include "TestEnv.h"
#include "WebPeers.h"
#include "ZSignView.h"
#include "Window.h"
#include "ZUIAction.h"

#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtTest>

namespace {
// init() stores this as the logged-in mobile; request bodies carry it as tel.
const QString kMobile = QStringLiteral("13800000001");
// The simulated back end accepts this identity on its own answer, unlike the "already registered"
// identity in identityCheckOutcomes.
const QString kFreeId = QStringLiteral("990101199001010028");
// On the card-BIN peer's own answers this card passes, the credit card is refused as credit and
// the unknown card as an unknown type, as cardBinOutcomes shows.
const QString kDebitCard = QStringLiteral("9901011234567890123");
const QString kCreditCard = QStringLiteral("9902021234567890");
const QString kUnknownCard = QStringLiteral("9903031234567890");
// The request paths whose recorded requests and scripted replies the cases use.
const QString kCardBinPath = QStringLiteral("/web_cardbin/cardbin/get.lyt");
const QString kFindparamPath = QStringLiteral("/small_agent/appReg.htm");
const QString kBankPath = QStringLiteral("/small_agent/bankController.htm");
const QString kMerchantPath = QStringLiteral("/small_agent/appmerchantController.htm");

// Splits the digits into groups of the given sizes joined by single spaces, with an optional
// leading space; the last group may be short: the 19-digit card with {4, 4, 4, 4, 4} and a leading
// space gives " 9901 0112 3456 7890 123".
QString spaced(const QString& digits, const QList<int>& groups, bool leading)
{
    QString out = leading ? QStringLiteral(" ") : QString();
    int at = 0;
    for (int g : groups) {
        // Stops once the digits run out, so an unused group adds no trailing space.
        if (at >= digits.size())
            break;
        if (at > 0)
            out += QLatin1Char(' ');
        out += digits.mid(at, g);
        at += g;
    }
    return out;
}
// A stroke across the signature pad.
void drawOn(SignViewController* sign)
{
    // Waits until the screen offers its pad before drawing on it.
    QTRY_VERIFY(sign->signatureView());
    ZSignView* pad = sign->signatureView();
    // One begin, two moves and an end: a stroke of several points.
    pad->touchesBegan({QPointF(40, 40)});
    pad->touchesMoved({QPointF(120, 80), QPointF(220, 60)});
    pad->touchesEnded();
}
} // namespace

class TstRegistrationScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;
    // The back end's fixture data as it was at start, put back by the case that changes a
    // merchant.
    QJsonObject fixtures;

    sim::BackendPeer* backend() { return env->sim()->peerOf<sim::BackendPeer>(); }
    sim::CardBinPeer* cardBin() { return env->sim()->peerOf<sim::CardBinPeer>(); }
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }
    // True once no busy indicator remains, waiting at most 8 s.
    bool settled() { return QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 8000); }

    // Resets the shared default message and sets up a first login (flag "1") with a profile whose
    // same-day flag and fee list the caller chooses; the fee, T0 fee and agent id checked in the
    // record come from here.
    void merchant(const QString& openT0, const QJsonArray& feelist)
    {
        resetValueOfDefaultMessage();
        dm()->setFlag(QStringLiteral("1"));
        dm()->setFirstLogin(QStringLiteral("true"));
        auto profile = std::make_unique<ShopperinformModel>();
        profile->setOpenT0(openT0);
        profile->setT0Fee(QStringLiteral("0.5"));
        profile->setShopperLimit(QStringLiteral("50000"));
        profile->setAgentid(QStringLiteral("A0001"));
        profile->setT0Type(QStringLiteral("1"));
        profile->setT1fee(QStringLiteral("0.6"));
        profile->setFeelist(feelist);
        dm()->setShopperinform(std::move(profile));
    }
    // Null when no popup comes to the top within ms milliseconds.
    PopupViewController* box(int ms = 8000)
    {
        PopupViewController* b = nullptr;
        (void)QTest::qWaitFor([&] { return (b = qobject_cast<PopupViewController*>(window->topPresentedViewController())); }, ms);
        return b;
    }
    void closeBox()
    {
        // Does nothing when no popup is on top, so a case can call it whatever the outcome.
        if (auto* b = qobject_cast<PopupViewController*>(window->topPresentedViewController())) {
            b->okButton()->click();
            QTRY_VERIFY(!qobject_cast<PopupViewController*>(window->topPresentedViewController()));
        }
    }
    template <class T> T* push(T* screen)
    {
        nav->pushViewController(screen, false);
        if (!QTest::qWaitFor([&] { return screen->isAppeared(); }, 5000))
            qFatal("screen did not appear");
        return screen;
    }
    // The registration screen with its regions and place loaded.
    RegisterPhaseTwoViewController* open()
    {
        auto* reg = push(new RegisterPhaseTwoViewController);
        // Waits for both the region lookup and the place name, because fill() and the checks rely
        // on both; otherwise the run stops after 8 s.
        if (!QTest::qWaitFor([&] { return !reg->provinceArray().isEmpty() && !reg->footer()->locationLabel()->text().isEmpty(); },
                             8000))
            qFatal("registration did not load");
        return reg;
    }
    // Opening a picker field shows a dropdown instead of a keyboard; selecting a row fills the
    // field and the record. Fails the case if no dropdown appears.
    void pick(RegisterPhaseTwoViewController* reg, QLineEdit* field, int row)
    {
        reg->textFieldShouldBeginEditing(field);
        QVERIFY(reg->dropdownView());
        reg->dropdownView()->didSelectRow(row);
    }
    void shoot(RegisterPhaseTwoViewController* reg, int row, QSize size = QSize(2448, 3264))
    {
        // The simulated camera takes its photograph size from this setting, written as
        // WIDTHxHEIGHT.
        pos::Settings::shared().setValue(QStringLiteral("device/camera/photoSize"),
                                         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        // Selecting a slot opens the picker; the shutter takes the photograph, and the picker has
        // to close before the next shot.
        reg->didSelectItem(row);
        QTRY_VERIFY(reg->picker() && reg->picker()->isAppeared());
        reg->picker()->shutterButton()->click();
        QTRY_VERIFY(!reg->presentedViewController());
    }
    // Fills the form so that the first `passing` checks pass.
    void fill(RegisterPhaseTwoViewController* reg, int passing, bool enterprise, const QString& id = kFreeId,
              const QString& card = kDebitCard)
    {
        // Each step makes one more check pass, in the order the form runs them; checks 9 and 10
        // apply only to an enterprise, so an individual passes them without a value.
        CollectionReusableViewForHeader* h = reg->header();
        if (enterprise)
            reg->enterpriseButtonAction();
        if (passing >= 1)
            h->nameTextfield()->setText(QStringLiteral("李云川"));
        if (passing >= 2)
            h->IDTextfield()->setText(spaced(id, {6, 8, 4}, false));
        if (passing >= 3)
            h->bankNameTextfield()->setText(QStringLiteral("远川银行白沙中心支行"));
        if (passing >= 4)
            h->bankCardTextfield()->setText(spaced(card, {4, 4, 4, 4, 4}, true));
        if (passing >= 5)
            pick(reg, h->provinceTextfield(), 0);
        if (passing >= 6)
            pick(reg, h->cityTextfield(), 0);
        if (passing >= 7)
            h->addressTextfield()->setText(QStringLiteral("白沙市滨河路18号"));
        if (passing >= 8)
            pick(reg, h->industryTextfield(), 16);
        if (passing >= 9 && enterprise)
            h->merchantNameTextfield()->setText(QStringLiteral("云川百货商行"));
        if (passing >= 10 && enterprise)
            h->licenseNoTextfield()->setText(QStringLiteral("99010120160001234A"));
        // Check 11 is made to fail by clearing the place label that open() waited for.
        if (passing < 11)
            reg->footer()->locationLabel()->clear();
        // Check 12 needs a photograph in every slot; 300x200 is small enough to keep its size.
        if (passing >= 12)
            for (int r = 0; r < reg->numberCell(); ++r)
                shoot(reg, r, QSize(300, 200));
    }

private slots:
    void initTestCase()
    {
        // The same scale is set on the clock again before each case in init().
        env = std::make_unique<TestEnv>(0.1);
        QVERIFY(env->startSim());
        // Kept so that a case that changes a merchant can put the fixtures back.
        fixtures = backend()->fixtures();
        // Registers the onboarding screens once for all cases.
        onboarding::registerScreens();
    }
    void init()
    {
        pos::Clock::instance().setScale(0.1);
        // Each case starts with no recorded requests and no scripted replies, so request counts
        // start at 0 and no reply carries over.
        backend()->clearRequests();
        backend()->clearScripts();
        cardBin()->clearRequests();
        cardBin()->clearScripts();
        auto& s = pos::Settings::shared();
        s.setValue(QStringLiteral("mobile"), kMobile);
        // With these settings removed, the simulated devices are in their default state: location
        // allowed with a place name and a working camera, as open() and shoot() need.
        s.remove(QStringLiteral("device/location/authorization"));
        s.remove(QStringLiteral("device/location/geocode"));
        s.remove(QStringLiteral("device/location/fix"));
        s.remove(QStringLiteral("device/camera"));
        // Cleared so that the position case sees only the URL its own box opens.
        pos::SystemServices::clearOpenedUrls();
        // With openT0 "1" an individual has five photograph slots; "0" adds the credit-card slot,
        // as sixShotsKeepReducedSizes shows.
        merchant(QStringLiteral("1"), QJsonArray{QJsonObject{{QStringLiteral("FEE"), QStringLiteral("0.6")},
                                                             {QStringLiteral("TOP_AMOUNT"), QStringLiteral("25")}}});
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Screens that navigate through the app delegate use this stack.
        AppDelegate::shared()->setZNaviController(nav);
    }
    void cleanup()
    {
        // Every case has to end with no busy indicator left before its window goes.
        QVERIFY(settled());
        AppDelegate::shared()->setZNaviController(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void checksFireInOrder_data()
    {
        QTest::addColumn<int>("passing");
        QTest::addColumn<bool>("enterprise");
        QTest::addColumn<QString>("openT0");
        QTest::addColumn<QString>("message");
        // `passing` checks pass, so the message shown is that of the next check; the rows follow
        // the form's order from 1 to 12.
        QTest::newRow("1 name") << 0 << false << "1" << "请输入姓名";
        QTest::newRow("2 identity") << 1 << false << "1" << "请输入正确的身份证信息";
        QTest::newRow("3 bank") << 2 << false << "1" << "请选择对应开户行";
        QTest::newRow("4 card") << 3 << false << "1" << "请正确输入结算银行卡号";
        QTest::newRow("5 province") << 4 << false << "1" << "请选择省份";
        QTest::newRow("6 city") << 5 << false << "1" << "请选择城市";
        QTest::newRow("7 address") << 6 << false << "1" << "请输入商户的经营地址";
        QTest::newRow("8 industry") << 7 << false << "1" << "请选择行业";
        QTest::newRow("9 merchant name") << 8 << true << "1" << "请输入申报商户全称信息";
        QTest::newRow("10 licence") << 9 << true << "1" << "请输入正确的企业执照编号";
        // An individual skips checks 9 and 10, so with ten passing the position check is the one
        // that fails.
        QTest::newRow("11 no place, individual skips 9 and 10") << 10 << false << "1" << "定位失败, 请检查系统设置";
        QTest::newRow("12 photographs") << 11 << false << "1" << "请继续添加照片";
        // An enterprise with openT0 "0" has seven slots; six photographs leave the last slot
        // empty.
        QTest::newRow("12 enterprise with same-day withdrawal, 6 of 7") << 11 << true << "0" << "请继续添加照片";
    }
    void checksFireInOrder()
    {
        QFETCH(int, passing);
        QFETCH(bool, enterprise);
        QFETCH(QString, openT0);
        QFETCH(QString, message);
        dm()->shopperinform()->setOpenT0(openT0);
        auto* reg = open();
        fill(reg, passing, enterprise);
        // For the photograph check every slot but the last gets a photograph: five slots for an
        // individual with openT0 "1", seven for an enterprise with "0".
        if (passing == 11) {
            for (int r = 0; r < reg->numberCell() - 1; ++r)
                shoot(reg, r, QSize(300, 200));
            QCOMPARE(reg->numberCell(), openT0 == QLatin1String("0") ? 7 : 5);
        }
        reg->nextButtonAction();
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QCOMPARE(b->message(), message);
        // A failed check sends no card-BIN request: all twelve checks run before any network call.
        QCOMPARE(cardBin()->requestsTo(kCardBinPath).size(), 0);
        closeBox();
    }

    void passingFormFillsRecordAndHandsItToSignature()
    {
        auto* reg = open();
        fill(reg, 12, false);
        reg->nextButtonAction();
        SignViewController* sign = nullptr;
        // The signature screen comes as the top of a navigation stack presented over the form, so
        // the wait looks through the presented stack.
        QVERIFY(QTest::qWaitFor([&] { return (sign = qobject_cast<SignViewController*>(nav->presentedViewController()
                                                  ? static_cast<NavigationController*>(nav->presentedViewController())->topViewController()
                                                  : nullptr)); },
                                8000));
        // The signature screen receives the very record the form filled.
        QCOMPARE(sign->registerModel(), reg->registerModel());
        const RegisterModel& r = *reg->registerModel();
        QCOMPARE(r.Name(), QStringLiteral("李云川"));
        // Identity and card go into the record without the grouping spaces typed into the fields.
        QCOMPARE(r.identityId(), kFreeId);
        QCOMPARE(r.bankCard(), kDebitCard);
        // "0" for an individual; the enterprise case gets "1".
        QCOMPARE(r.shopperType(), QStringLiteral("0"));
        // Codes, not names: the first province row and its first city.
        QCOMPARE(r.Province(), QStringLiteral("910000"));
        QCOMPARE(r.City(), QStringLiteral("910100"));
        QCOMPARE(r.industryType(), QStringLiteral("其他"));
        // Fee and top amount come from the first entry of the profile's fee list; T0 fee and agent
        // id come from the profile itself.
        QCOMPARE(r.fee(), QStringLiteral("0.6"));
        QCOMPARE(r.topamount(), QStringLiteral("25"));
        QCOMPARE(r.T0Fee(), QStringLiteral("0.5"));
        QCOMPARE(r.shopperidp(), QStringLiteral("A0001"));
        // The latitude of the default simulated location, written with six decimals.
        QCOMPARE(r.latitude(), QStringLiteral("31.230400"));
        // One photograph for each of the five slots.
        QCOMPARE(r.imageArray().size(), 5);
        QCOMPARE(cardBin()->requestsTo(kCardBinPath).last().queryValue(QStringLiteral("cardNo")), kDebitCard);
        // The identity check posts tel, sid (the identity), version and type as a form body.
        QCOMPARE(QString::fromUtf8(backend()->requestsTo(kMerchantPath).last().body),
                 QStringLiteral("tel=13800000001&sid=990101199001010028&version=2.0.0&type=I"));
        // A refused record brings the form back as it was.
        sim::HttpScript refuse;
        // Refuses only the next request to the merchant path, the one sent when the signature is
        // saved.
        refuse.reply = sim::HttpReply::json(R"({"rspCode":"9999","rspMsg":"refused"})");
        refuse.times = 1;
        backend()->script(kMerchantPath, refuse);
        drawOn(sign);
        sign->saveButton()->click();
        auto* refused = box();
        QVERIFY(refused);
        // A refused reply shows its code and message joined by "|".
        QCOMPARE(refused->message(), QStringLiteral("9999|refused"));
        refused->okButton()->click();
        // Closing the box dismisses the presented signature stack, and the form still holds what
        // was typed.
        QTRY_VERIFY(!nav->presentedViewController());
        QCOMPARE(reg->header()->nameTextfield()->text(), QStringLiteral("李云川"));
    }

    // An accepted registration: the signature screen closes and the
    // under-review screen comes on the registration's stack with back mode 1
    // (back to the home), not the account hub's 2.
    void acceptedRegistrationShowsUnderReviewWithBackToHome()
    {
        // Registered under the under-review screen's name so that the case can read the back mode
        // it is given.
        struct UnderReview : ViewController, ReviewResultScreen {
            int layer = 0;
            void setLayer_back(int l) override { layer = l; }
        };
        ScreenRegistry::registerScreen(QStringLiteral("NowCheckingController"), [] { return new UnderReview; });
        auto* reg = open();
        fill(reg, 12, false);
        reg->nextButtonAction();
        SignViewController* sign = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sign = qobject_cast<SignViewController*>(nav->presentedViewController()
                                                  ? static_cast<NavigationController*>(nav->presentedViewController())->topViewController()
                                                  : nullptr)); },
                                8000));
        QVERIFY(QTest::qWaitFor([&] { return sign->isAppeared(); }, 5000));
        drawOn(sign);
        sign->saveButton()->click();
        // Saving the signature sends the registration; the presented stack goes once it is
        // accepted.
        QTRY_VERIFY_WITH_TIMEOUT(!nav->presentedViewController(), 10000);
        auto* review = dynamic_cast<UnderReview*>(nav->topViewController());
        QVERIFY(review);
        QCOMPARE(review->layer, 1);
        // The root, the form and the review screen: the review is pushed on the form's stack.
        QCOMPARE(nav->viewControllers().size(), 3);
        QCOMPARE(nav->viewControllers().at(1), reg);
        // The simulated back end now holds the merchant under this mobile with the under-review
        // flag.
        QCOMPARE(backend()->merchantBy(QStringLiteral("mobile"), kMobile).value(QStringLiteral("flag")).toString(),
                 DefaultMessage::UnderReview);
        // After acceptance the shared company name is the registered name.
        QCOMPARE(dm()->scompany(), QStringLiteral("李云川"));
        // Puts the fixtures back and registers a factory that gives null, so no later case meets
        // the changed merchant or this screen.
        backend()->setFixtures(fixtures);
        ScreenRegistry::registerScreen(QStringLiteral("NowCheckingController"), [] { return nullptr; });
    }

    void emptyFeeListLeavesFeeEmpty()
    {
        merchant(QStringLiteral("1"), QJsonArray());
        auto* reg = open();
        fill(reg, 12, false);
        reg->nextButtonAction();
        QTRY_VERIFY(nav->presentedViewController());
        // With an empty fee list the fee and top amount stay empty rather than failing the form.
        QCOMPARE(reg->registerModel()->fee(), QString());
        QCOMPARE(reg->registerModel()->topamount(), QString());
        // Schedules the signature screen for deletion; cleanup runs pending deletions.
        static_cast<NavigationController*>(nav->presentedViewController())->topViewController()->deleteLater();
    }

    void cardBinOutcomes_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("status"); // -1: the card-BIN peer's own answer, -2: connection reset
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // An empty body, a 500 and a reset connection count as network failures; a body that is
        // not JSON counts as an unknown card, and JSON without a data object as a credit card.
        QTest::newRow("credit card") << kCreditCard << -1 << QByteArray() << "信用卡认证不通过";
        QTest::newRow("unknown BIN") << kUnknownCard << -1 << QByteArray() << "未知类型卡，请换卡重试";
        QTest::newRow("empty body") << kDebitCard << 200 << QByteArray() << "网络异常, 请稍后重试";
        QTest::newRow("not JSON") << kDebitCard << 200 << QByteArray("<html>busy</html>") << "未知类型卡，请换卡重试";
        QTest::newRow("server error, empty") << kDebitCard << 500 << QByteArray() << "网络异常, 请稍后重试";
        QTest::newRow("no data object") << kDebitCard << 200 << QByteArray("{\"retCode\":\"Y\"}") << "信用卡认证不通过";
        QTest::newRow("connection reset") << kDebitCard << -2 << QByteArray() << "网络异常, 请稍后重试";
    }
    void cardBinOutcomes()
    {
        QFETCH(QString, card);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The connection is reset instead of answered.
        if (status == -2) {
            sim::HttpScript s;
            s.reset = true;
            cardBin()->script(kCardBinPath, s);
        } else if (status >= 0) {
            sim::HttpScript s;
            s.reply = sim::HttpReply::json(body, status);
            cardBin()->script(kCardBinPath, s);
        }
        auto* reg = open();
        fill(reg, 12, false, kFreeId, card);
        reg->nextButtonAction();
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), message);
        // The identity check is not sent after a refused card.
        QCOMPARE(backend()->requestsTo(kMerchantPath).size(), 0);
        closeBox();
    }

    void identityCheckOutcomes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("scripted"); // empty: the back end's own answer
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("already registered") << "990101199001010011" << QByteArray() << true << "该身份证号码被注册过";
        QTest::newRow("other code") << kFreeId << QByteArray("{\"rspCode\":\"2222\",\"rspMsg\":\"系统繁忙\"}") << true
                                    << "2222|系统繁忙";
        QTest::newRow("no message") << kFreeId << QByteArray("{\"rspCode\":\"3333\",\"rspMsg\":null}") << true << "3333"; // the code alone, no lone separator
        QTest::newRow("empty body") << kFreeId << QByteArray() << false << "网络异常, 请稍后重试!";
        QTest::newRow("not JSON") << kFreeId << QByteArray("Service Unavailable") << true << "网络异常, 请稍后重试!";
    }
    void identityCheckOutcomes()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, scripted);
        QFETCH(bool, reply);
        QFETCH(QString, message);
        // Scripted only when a body is given or an empty reply is wanted; the "already registered"
        // row relies on the back end's own answer for that identity.
        if (!scripted.isEmpty() || !reply) {
            sim::HttpScript s;
            s.reply = sim::HttpReply::json(scripted);
            backend()->script(kMerchantPath, s);
        }
        auto* reg = open();
        fill(reg, 12, false, id);
        reg->nextButtonAction();
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), message);
        // A failed identity check presents no signature stack.
        QVERIFY(!qobject_cast<NavigationController*>(nav->presentedViewController()));
        closeBox();
        // Pressing again repeats both requests.
        backend()->clearScripts();
        reg->nextButtonAction();
        // The second press sends one more identity request, two in all.
        QTRY_COMPARE(backend()->requestsTo(kMerchantPath).size(), 2);
        // With scripts cleared the second try either presents the signature stack or, for the
        // registered identity, brings the box again; either is closed.
        QTRY_VERIFY(nav->presentedViewController());
        if (auto* n = qobject_cast<NavigationController*>(nav->presentedViewController()))
            n->dismissViewControllerAnimated(false);
        else
            closeBox();
    }

    void regionLookupFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("<html>502</html>");
    }
    void regionLookupFailures()
    {
        QFETCH(QByteArray, body);
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(body);
        // Only the first lookup fails; later ones get the back end's own regions.
        s.times = 1;
        backend()->script(kFindparamPath, s);
        // push() rather than open(), since the regions never load on this first try.
        auto* reg = push(new RegisterPhaseTwoViewController);
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), QStringLiteral("网络异常, 请稍后重试!"));
        closeBox();
        QVERIFY(reg->provinceArray().isEmpty());
        // The province field opens nothing and asks again; the bank field likewise.
        QVERIFY(!reg->textFieldShouldBeginEditing(reg->header()->provinceTextfield()));
        QVERIFY(!reg->dropdownView());
        // Asking again brings the four fixture provinces.
        QTRY_COMPARE(reg->provinceArray().size(), 4);
        // The failed lookup and the one the province field asked for.
        QCOMPARE(backend()->requestsTo(kFindparamPath).size(), 2);
        // A further lookup replaces the lists.
        reg->getCityAndProvinceNetworking();
        QTRY_COMPARE(backend()->requestsTo(kFindparamPath).size(), 3);
        QVERIFY(settled());
        // The lists are replaced, not added to: still four provinces and seven cities.
        QCOMPARE(reg->provinceArray().size(), 4);
        QCOMPARE(reg->cityArray().size(), 7);
    }

    void provincesAndCitiesByName()
    {
        auto* reg = open();
        CollectionReusableViewForHeader* h = reg->header();
        // No province chosen: the city field opens nothing.
        QVERIFY(!reg->textFieldShouldBeginEditing(h->cityTextfield()));
        QVERIFY(!reg->dropdownView());
        pick(reg, h->provinceTextfield(), 1); // 青禾省: one of its cities shares its name with one of 云泽省
        QStringList names;
        for (const auto& c : reg->detailCityArray())
            names << c.city;
        // Only the chosen province's cities, as codes, though another province has a city of the
        // same name.
        QCOMPARE(names, QStringList({QStringLiteral("920100"), QStringLiteral("920200")}));
        pick(reg, h->cityTextfield(), 0);
        QCOMPARE(reg->registerModel()->City(), QStringLiteral("920100"));
        // Another province empties the city, in the field and in the record.
        pick(reg, h->provinceTextfield(), 2);
        // Choosing another province clears the city in the field and in the record.
        QCOMPARE(h->provinceTextfield()->text(), QStringLiteral("澜"));
        QCOMPARE(h->cityTextfield()->text(), QString());
        QCOMPARE(reg->registerModel()->City(), QString());
        // A province without cities offers none.
        pick(reg, h->provinceTextfield(), 3);
        QVERIFY(!reg->textFieldShouldBeginEditing(h->cityTextfield()));
        QVERIFY(!reg->dropdownView());
    }

    void typingFilters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Identity groups as 6, 8 and 4 without a leading space, takes x, and stops at 20
        // characters with the spaces; the card groups in fours after a leading space, takes digits
        // only and stops at 19 digits (24 characters); the licence stops at 18 characters without
        // grouping.
        QTest::newRow("identity in groups") << "IDTextfield" << "990101199001010028" << "990101 19900101 0028";
        QTest::newRow("identity 21st refused") << "IDTextfield" << "9901011990010100281" << "990101 19900101 0028";
        QTest::newRow("identity with x") << "IDTextfield" << "99010119900101002x" << "990101 19900101 002x";
        QTest::newRow("card with leading space") << "bankCardTextfield" << "9" << " 9";
        QTest::newRow("card 19 digits at most") << "bankCardTextfield" << "99010112345678901234" << " 9901 0112 3456 7890 123";
        QTest::newRow("card refuses letters") << "bankCardTextfield" << "99a01" << " 9901";
        QTest::newRow("licence 18 at most") << "licenseNoTextfield" << "9901012016000123456" << "990101201600012345";
    }
    void typingFilters()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto* reg = open();
        // Switched to enterprise so that the licence field can take text.
        reg->enterpriseButtonAction();
        auto* f = reg->header()->findChild<QLineEdit*>(field);
        QVERIFY(f);
        // Typed key by key, so each key goes through the field's filter.
        pos::typeText(f, typed);
        QCOMPARE(f->text(), shown);
        if (field != QLatin1String("licenseNoTextfield")) {
            // The magnified echo repeats the field.
            QVERIFY(reg->enlargeTextfield());
            QCOMPARE(reg->enlargeTextfield()->text(), shown);
        }
        // Deleting never inserts a space; pasted text with a space is refused in the card field.
        QVERIFY(!reg->shouldChangeCharacters(reg->header()->bankCardTextfield(), {0, 0}, QStringLiteral("12 34")));
    }

    void switchingToIndividualClearsEnterpriseFields()
    {
        auto* reg = open();
        CollectionReusableViewForHeader* h = reg->header();
        // The cover is there for an individual and gone once the form is an enterprise.
        QVERIFY(h->coverView());
        QCOMPARE(reg->numberCell(), 5);
        // Pressing individual when already individual changes nothing, slot count included.
        reg->individualButtonAction(); // already individual: nothing
        QCOMPARE(reg->numberCell(), 5);
        fill(reg, 12, true);
        // An enterprise adds the licence slot: six with openT0 "1".
        QCOMPARE(reg->numberCell(), 6);
        QVERIFY(!h->coverView());
        reg->nextButtonAction();
        QTRY_VERIFY(nav->presentedViewController());
        QCOMPARE(reg->registerModel()->scompany(), QStringLiteral("云川百货商行"));
        // "1" marks an enterprise in the record.
        QCOMPARE(reg->registerModel()->shopperType(), QStringLiteral("1"));
        static_cast<NavigationController*>(nav->presentedViewController())->dismissViewControllerAnimated(false);
        QTRY_VERIFY(!nav->presentedViewController());
        // Back to individual, the enterprise fields are emptied in the form and in the record.
        reg->individualButtonAction();
        QCOMPARE(h->merchantNameTextfield()->text(), QString());
        QCOMPARE(h->licenseNoTextfield()->text(), QString());
        QCOMPARE(reg->registerModel()->scompany(), QString());
        QCOMPARE(reg->registerModel()->licenseNo(), QString());
        QVERIFY(h->coverView());
        QCOMPARE(reg->numberCell(), 5);
        // The licence photograph went with its slot; back to enterprise the slot is empty.
        QCOMPARE(reg->imagesArray().size(), 5);
        reg->enterpriseButtonAction();
        // No photograph is left at the licence slot's index 5.
        for (const auto& m : reg->imagesArray())
            QVERIFY(m.index != 5);
    }

    void sixShotsKeepReducedSizes()
    {
        dm()->shopperinform()->setOpenT0(QStringLiteral("0"));
        auto* reg = open();
        // openT0 "0" gives an individual six slots, the sixth being the credit card.
        QCOMPARE(reg->numberCell(), 6);
        QCOMPARE(reg->titleArray().at(5), QStringLiteral("信用卡(正面)照片"));
        // Each photograph's size paired with the size it keeps, by the same rule that keptSize
        // tests.
        const QList<QPair<QSize, QSize>> shots = {
            {QSize(2448, 3264), QSize(500, 667)}, {QSize(3264, 2448), QSize(667, 500)}, {QSize(640, 480), QSize(640, 480)},
            {QSize(1000, 1000), QSize(667, 667)}, {QSize(480, 640), QSize(480, 640)},   {QSize(700, 300), QSize(667, 286)},
        };
        for (int r = 0; r < shots.size(); ++r)
            shoot(reg, r, shots.at(r).first);
        // One photograph for each of the six slots, each with its reduced size.
        QCOMPARE(reg->imagesArray().size(), 6);
        for (const auto& m : reg->imagesArray())
            QCOMPARE(m.realityImage.size(), shots.at(m.index).second);
        // A second photograph for a slot replaces the first and goes to the end.
        shoot(reg, 2, QSize(200, 100));
        QCOMPARE(reg->imagesArray().size(), 6);
        // The replacement is moved to the end of the list, not kept in the slot's place.
        QCOMPARE(reg->imagesArray().last().index, 2);
        QCOMPARE(reg->imagesArray().last().realityImage.size(), QSize(200, 100));
        // A cancelled camera changes nothing.
        reg->didSelectItem(0);
        QTRY_VERIFY(reg->picker() && reg->picker()->isAppeared());
        reg->picker()->cancelButton()->click();
        QTRY_VERIFY(!reg->presentedViewController());
        QCOMPARE(reg->imagesArray().size(), 6);
    }

    void noCameraNoPicker()
    {
        // With the camera unavailable, choosing a slot brings a box and no picker.
        pos::Settings::shared().setValue(QStringLiteral("device/camera"), QStringLiteral("unavailable"));
        auto* reg = open();
        reg->didSelectItem(0);
        auto* b = box();
        QVERIFY(b);
        QVERIFY(!reg->picker());
        closeBox();
    }

    void position_data()
    {
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<QString>("geocode");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("failureBox");
        // A failed geocoding keeps the latitude but gives no place and no box; a denied location
        // gives neither latitude nor place, and a box.
        QTest::newRow("fix and place") << "authorized" << "ok" << "31.230400" << "上海市黄浦区人民大道200号" << false;
        QTest::newRow("geocoding fails") << "authorized" << "fail" << "31.230400" << "" << false;
        QTest::newRow("denied") << "denied" << "ok" << "" << "" << true;
    }
    void position()
    {
        QFETCH(QString, authorization);
        QFETCH(QString, geocode);
        QFETCH(QString, latitude);
        QFETCH(QString, place);
        QFETCH(bool, failureBox);
        auto& s = pos::Settings::shared();
        s.setValue(QStringLiteral("device/location/authorization"), authorization);
        s.setValue(QStringLiteral("device/location/geocode"), geocode);
        auto* reg = push(new RegisterPhaseTwoViewController);
        // push() rather than open(), which would wait for a place name that may never come.
        QTRY_VERIFY(!reg->provinceArray().isEmpty());
        if (failureBox) {
            auto* b = box();
            QVERIFY(b);
            QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
            QCOMPARE(b->message(), QStringLiteral("定位失败, 请确认定位设置是否打开"));
            // The box's buttons are swapped: ok shows "取消", and the cancel button, showing "确定",
            // opens the system settings.
            QCOMPARE(b->ok(), QStringLiteral("取消"));
            QCOMPARE(b->cancel(), QStringLiteral("确定"));
            b->cancelButton()->click();
            QTRY_VERIFY(pos::SystemServices::openedUrls().contains(QStringLiteral("app-settings:")));
        } else {
            QTRY_COMPARE(reg->registerModel()->latitude(), latitude);
            QTest::qWait(50);
        }
        QCOMPARE(reg->footer()->locationLabel()->text(), place);
        QCOMPARE(reg->registerModel()->currentLocation(), place);
        fill(reg, 10, false);
        // fill() clears the label when fewer than 11 checks pass, so the place the device gave is
        // put back before next is pressed.
        reg->footer()->locationLabel()->setText(place);
        reg->nextButtonAction();
        // Without a place the position check fails and says so.
        if (place.isEmpty()) {
            auto* b = box();
            QVERIFY(b);
            QCOMPARE(b->message(), QStringLiteral("定位失败, 请检查系统设置"));
            closeBox();
        }
    }

    // A failed position is asked for again each time the footer comes into
    // view, scrolled to or shown again after another screen, one ask at a
    // time; the next good fix lets "下一步" past the position check.
    void positionAskedAgainWhenTheFooterShows_data()
    {
        QTest::addColumn<QString>("failing"); // what fails first: the fix or the place name
        QTest::addColumn<bool>("backFromAnotherScreen"); // else scrolled to
        QTest::newRow("fix fails, footer scrolled to") << "fix" << false;
        QTest::newRow("fix fails, back from another screen") << "fix" << true;
        QTest::newRow("geocoding fails, footer scrolled to") << "geocode" << false;
        QTest::newRow("geocoding fails, back from another screen") << "geocode" << true;
    }
    void positionAskedAgainWhenTheFooterShows()
    {
        QFETCH(QString, failing);
        QFETCH(bool, backFromAnotherScreen);
        auto& s = pos::Settings::shared();
        // Names the setting that makes the location reading ("fix") or the place name ("geocode")
        // fail.
        const QString failingSetting = QStringLiteral("device/location/") + failing;
        s.setValue(failingSetting, QStringLiteral("fail"));
        // Only a failed location reading brings a box; a failed place name fails without one, as
        // position() shows.
        const bool failureBox = failing == QLatin1String("fix");
        auto* form = push(new RegisterPhaseTwoViewController);
        // One failure box for the ask, and no second one behind it.
        const auto failureBoxOnce = [&] {
            auto* b = box();
            if (!b || b->message() != QStringLiteral("定位失败, 请确认定位设置是否打开"))
                return false;
            closeBox();
            // Waits for the ask to end before checking that no second box is behind the first.
            if (!QTest::qWaitFor([&] { return !form->isLocating(); }, 5000))
                return false;
            QCoreApplication::processEvents();
            return !qobject_cast<PopupViewController*>(window->topPresentedViewController());
        };
        // The first ask happens while the form loads.
        QTRY_VERIFY(!form->provinceArray().isEmpty());
        if (failureBox)
            QVERIFY(failureBoxOnce());
        QTRY_VERIFY(!form->isLocating());
        // The failed ask leaves no place.
        QCOMPARE(form->footer()->locationLabel()->text(), QString());
        fill(form, 12, false);
        // Once filled, the footer is out of view, so bringing it back can trigger a new ask.
        QVERIFY(!form->footerInView());
        QScrollBar* bar = form->collectionView()->verticalScrollBar();
        // The form has to be scrollable for the footer to go out of view.
        QTRY_VERIFY(bar->maximum() > 0);
        if (backFromAnotherScreen) {
            // Scrolled down and up and down at once while it still fails: one ask.
            bar->setValue(bar->maximum());
            bar->setValue(0);
            bar->setValue(bar->maximum());
            // The three moves together end with the footer in view.
            QVERIFY(form->footerInView());
            if (failureBox)
                QVERIFY(failureBoxOnce());
            QTRY_VERIFY(!form->isLocating());
            QCOMPARE(form->footer()->locationLabel()->text(), QString());
            // Location works again from here; the ask comes when the form shows again after a
            // pushed screen is popped.
            s.remove(failingSetting);
            push(new ViewController);
            nav->popViewControllerAnimated(false);
        } else {
            // Location works again from here; scrolling the footer into view asks again.
            s.remove(failingSetting);
            bar->setValue(bar->maximum());
        }
        // The place name of the default simulated location.
        QTRY_COMPARE(form->footer()->locationLabel()->text(), QStringLiteral("上海市黄浦区人民大道200号"));
        QCOMPARE(form->registerModel()->currentLocation(), QStringLiteral("上海市黄浦区人民大道200号"));
        form->nextButtonAction();
        // One card-BIN request means the form got past all twelve checks, the position included.
        QTRY_COMPARE(cardBin()->requestsTo(kCardBinPath).size(), 1);
        QTRY_VERIFY(qobject_cast<NavigationController*>(nav->presentedViewController()));
        static_cast<NavigationController*>(nav->presentedViewController())->dismissViewControllerAnimated(false);
        QTRY_VERIFY(!nav->presentedViewController());
    }

    // Whatever way text comes in (a paste, an input method, a drop), the
    // form's filters see it: the card field takes digits only, and no field
    // grows past its cap.
    void filtersHoldForEveryInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");    // key by key, first (set, in a read-only field)
        QTest::addColumn<QString>("selected"); // selected before the input; none: the cursor at the end
        QTest::addColumn<QString>("how");      // "paste", "input method", "composing", "drop" or "key"
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString card = QStringLiteral("bankCardTextfield");
        const QString id = QStringLiteral("IDTextfield");
        const QString licence = QStringLiteral("licenseNoTextfield");
        const QString bank = QStringLiteral("bankNameTextfield");
        const QString branch = QStringLiteral("远川银行白沙中心支行");
        // Rows that come as text without a key event.
        const auto input = [](const char* name, const QString& field, const QString& typed, const QString& selected,
                              const char* how, const QString& text, const QString& shown) {
            QTest::newRow(name) << field << typed << selected << QString::fromLatin1(how) << 0 << 0 << text << shown;
        };
        // Rows that come as a key press with the given text.
        const auto key = [](const char* name, const QString& field, const QString& typed, const QString& selected,
                            Qt::Key k, Qt::KeyboardModifiers m, const QString& text, const QString& shown) {
            QTest::newRow(name) << field << typed << selected << QStringLiteral("key") << int(k) << int(m.toInt()) << text
                                << shown;
        };
        input("card: pasted letters", card, "1234", "", "paste", "56ab", " 1234");
        input("card: letters of an input method", card, "1234", "", "input method", "五六", " 1234");
        input("card: dropped letters", card, "1234", "", "drop", "x9", " 1234");
        input("card: pasted digits", card, "1234", "", "paste", "5678", " 1234 5678");
        input("card: dropped digits", card, "1234", "", "drop", "5678", " 1234 5678");
        // Sixteen digits show as 20 characters; five more would make 26 with the new group's
        // space, past the cap of 24, so the paste is refused whole.
        input("card: paste past 24", card, "9901011234567890", "", "paste", "12345", " 9901 0112 3456 7890");
        input("card: input method past 24", card, "9901011234567890", "", "input method", "12345", " 9901 0112 3456 7890");
        // The identity already holds 20 characters, so one more is refused.
        input("identity: paste past 20", id, kFreeId, "", "paste", "1", "990101 19900101 0028");
        input("identity: drop past 20", id, kFreeId, "", "drop", "x", "990101 19900101 0028");
        // 17 characters plus 2 would be 19, past 18, so both are refused; one more, making 18, is
        // taken.
        input("licence: paste past 18", licence, "99010120160001234", "", "paste", "AB", "99010120160001234");
        input("licence: input method past 18", licence, "99010120160001234", "", "input method", "AB", "99010120160001234");
        input("licence: paste up to 18", licence, "99010120160001234", "", "paste", "A", "99010120160001234A");
        // The space the card number takes before a new group counts in its 24.
        input("card: paste the space takes past 24", card, "9901011234567890", "", "paste", "1234", " 9901 0112 3456 7890");
        // Over a selection: the selection is replaced and the caps judge the
        // result; the grouping space still goes on the end of the text.
        input("identity: paste over all of it", id, "990101", "990101", "paste", kFreeId, kFreeId + QLatin1Char(' '));
        input("card: paste over the last group", card, "9901011234567890", "7890", "paste", "99999",
              " 9901 0112 3456 99999 ");
        // Replacing "0101" in "990101" with "77" gives "9977", and the grouping space goes on the
        // end.
        input("identity: input method over a selection", id, "990101", "0101", "input method", "77", "9977 ");
        // Composing over a selection deletes it at once; the composed text is not in the field yet.
        input("card: composing over a selection", card, "12345678", "5678", "composing", "9", " 1234 ");
        // Replacing "34" in " 1234" with the typed 9 gives " 129", followed by the grouping space.
        key("card: typed over a selection", card, "1234", "34", Qt::Key_9, Qt::NoModifier, "9", " 129 ");
        // Keys typed with Alt, Ctrl+Alt (AltGr on Windows) or AltGr.
        key("card: letter with Alt", card, "1234", "", Qt::Key_A, Qt::AltModifier, "a", " 1234");
        key("card: letter with Ctrl+Alt", card, "1234", "", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "a", " 1234");
        key("identity: Alt key past 20", id, kFreeId, "", Qt::Key_X, Qt::AltModifier, "x", "990101 19900101 0028");
        key("card: AltGr over a selection", card, "1234", "34", Qt::Key_9, Qt::GroupSwitchModifier, "9", " 129 ");
        // Deletions other than a lone character, and undo.
        key("card: cut", card, "12345678", "5678", Qt::Key_X, Qt::ControlModifier, "\x18", " 1234 ");
        key("identity: word deletion from a selection", id, kFreeId, "1990", Qt::Key_Delete, Qt::ControlModifier, "",
            "990101 0028");
        key("identity: a word deleted", id, "99010119900101", "", Qt::Key_Backspace, Qt::ControlModifier, "", "990101 ");
        // Ctrl+Z leaves the field as typed: the field's undo is off.
        key("identity: undo is off", id, "990101", "", Qt::Key_Z, Qt::ControlModifier, "\x1a", "990101");
        // A read-only field takes nothing, however it comes.
        input("bank name: paste over a selection", bank, branch, "白沙", "paste", "x", branch);
        input("bank name: input method over a selection", bank, branch, "白沙", "input method", "x", branch);
        key("bank name: cut", bank, branch, "白沙", Qt::Key_X, Qt::ControlModifier, "\x18", branch);
        key("bank name: key with Ctrl+Alt", bank, branch, "", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "a", branch);
    }
    void filtersHoldForEveryInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(QString, how);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        auto* form = open();
        form->enterpriseButtonAction();
        auto* f = form->header()->findChild<QLineEdit*>(field);
        QVERIFY(f);
        // A read-only field takes no typing, so its text is set directly.
        if (f->isReadOnly())
            f->setText(typed);
        else
            pos::typeText(f, typed);
        // The cursor goes to the end with no selection, unless a selection is made below.
        f->end(false);
        if (!selected.isEmpty()) {
            // The last occurrence is selected, which is the end of the text in each row.
            const int at = int(f->text().lastIndexOf(selected));
            QVERIFY(at >= 0);
            f->setSelection(at, int(selected.size()));
        }
        const QString before = f->text();
        // The clipboard holds the row's text only for pastes; otherwise it holds other text, so a
        // paste by accident would change the result.
        QGuiApplication::clipboard()->setText(how == QLatin1String("paste") ? text : QStringLiteral("clipboard"));
        if (how == QLatin1String("paste")) {
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(f, &paste);
        } else if (how == QLatin1String("input method")) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(f, &commit);
        } else if (how == QLatin1String("composing")) {
            // Only preedit text: nothing is committed to the field.
            QInputMethodEvent composing(text, {});
            QApplication::sendEvent(f, &composing);
        } else if (how == QLatin1String("key")) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers::fromInt(modifiers), text);
            QApplication::sendEvent(f, &press);
        } else {
            QMimeData mime;
            mime.setText(text);
            // The drop lands near the right end of the field, after its text.
            const QPoint end(f->width() - 2, f->height() / 2);
            // An enter event comes first, as in a real drag.
            QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f, &enter);
            QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f, &drop);
        }
        QCOMPARE(f->text(), shown);
        if (field == QLatin1String("IDTextfield") || field == QLatin1String("bankCardTextfield")) {
            // The magnified echo shows what the field holds, never what it lost.
            QVERIFY(form->enlargeTextfield());
            QCOMPARE(form->enlargeTextfield()->text(), shown);
        }
        // A cut takes what it deletes to the clipboard.
        const QKeyEvent asKey(QEvent::KeyPress, key, Qt::KeyboardModifiers::fromInt(modifiers));
        // Checked only for key rows matching the platform's Cut sequence that changed the text.
        if (how == QLatin1String("key") && asKey.matches(QKeySequence::Cut) && f->text() != before)
            QCOMPARE(QGuiApplication::clipboard()->text(), selected);
    }

    // Every key with every modifier, at a cursor and over a selection, in the
    // card field whose grouping space is due: whatever changes the text went
    // through the filter, so the echo the filter writes shows the field.
    void everyKeyMeetsTheCardFilter()
    {
        auto* form = open();
        FilteredField* f = form->header()->bankCardTextfield();
        // One typed digit, so that the echo exists before the loop.
        pos::typeText(f, QStringLiteral("1"));
        QVERIFY(form->enlargeTextfield());
        QList<int> keys;
        // Every printable ASCII key, then editing, movement, function and special keys.
        for (int k = Qt::Key_Space; k <= Qt::Key_AsciiTilde; ++k)
            keys << k;
        keys << Qt::Key_Backspace << Qt::Key_Delete << Qt::Key_Insert << Qt::Key_Home << Qt::Key_End << Qt::Key_Left
             << Qt::Key_Right << Qt::Key_Up << Qt::Key_Down << Qt::Key_PageUp << Qt::Key_PageDown << Qt::Key_Escape
             << Qt::Key_Clear << Qt::Key_F1 << Qt::Key_F20 << Qt::Key_Undo << Qt::Key_Redo << Qt::Key_Cut << Qt::Key_Copy
             << Qt::Key_Paste << Qt::Key_Direction_L << Qt::Key_Direction_R << Qt::Key_Menu;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier,
                                    meta = Qt::MetaModifier, altGr = Qt::GroupSwitchModifier;
        // No modifier, each alone and in common combinations, AltGr and the keypad flag.
        const QList<Qt::KeyboardModifiers> modifiers = {{}, shift, ctrl, alt, meta, ctrl | shift, ctrl | alt, alt | shift,
                                                        ctrl | meta, alt | meta, ctrl | alt | shift, altGr,
                                                        altGr | shift, Qt::KeypadModifier};
        // Eight digits in two full groups, so the next digit needs a grouping space; the cursor at
        // 7 sits inside the second group, and the selection at 6 covers three of its digits.
        const QString start = QStringLiteral(" 1234 5678");
        int changed = 0;
        for (const bool selection : {false, true})
            for (const int k : keys)
                for (const Qt::KeyboardModifiers m : modifiers) {
                    // Each key is sent with no text, with its character (lower case without
                    // Shift), and for a letter with the control character Ctrl gives it (A gives
                    // 0x01).
                    QStringList texts{QString()};
                    if (k <= Qt::Key_AsciiTilde) {
                        QChar c(k);
                        texts << ((m & shift) ? c : c.toLower());
                        if (k >= Qt::Key_A && k <= Qt::Key_Z)
                            texts << QChar(k - Qt::Key_A + 1);
                    }
                    for (const QString& t : texts) {
                        // A key the field leaves alone (an arrow) may move the focus on in the form.
                        f->setFocus();
                        QVERIFY(form->enlargeTextfield());
                        f->setText(start);
                        if (selection)
                            f->setSelection(6, 3);
                        else
                            f->setCursorPosition(7);
                        // A paste adds digits, so pasting changes the text through the filter.
                        QGuiApplication::clipboard()->setText(QStringLiteral("99"));
                        // The echo is set to "-", so a change that did not pass through the filter
                        // would leave it different from the field.
                        form->enlargeTextfield()->setText(QStringLiteral("-"));
                        QKeyEvent press(QEvent::KeyPress, k, m, t);
                        QApplication::sendEvent(f, &press);
                        // Keys that leave the text as it was are skipped.
                        if (f->text() == start)
                            continue;
                        ++changed;
                        const QString what = QStringLiteral("key %1, modifiers %2, text %3, %4: \"%5\"")
                                                 .arg(QKeySequence(k).toString())
                                                 .arg(m.toInt(), 0, 16)
                                                 .arg(QString::fromLatin1(t.toUtf8().toHex()),
                                                      selection ? QStringLiteral("selection") : QStringLiteral("cursor"),
                                                      f->text());
                        QVERIFY2(form->enlargeTextfield()->text() == f->text(), qPrintable(what));
                        // The result still holds only spaces and digits, at most 24 characters.
                        QVERIFY2(QRegularExpression(QStringLiteral("^[ 0-9]{0,24}$")).match(f->text()).hasMatch(),
                                 qPrintable(what));
                    }
                }
        // Digits, deletions, cut and paste did change it.
        QVERIFY(changed > 100);
    }

    void bankListLoadsAndFailsBack()
    {
        auto* reg = open();
        // The bank field opens no keyboard; it pushes the bank list instead.
        QVERIFY(!reg->textFieldShouldBeginEditing(reg->header()->bankNameTextfield()));
        BankListViewController* banks = nullptr;
        QTRY_VERIFY((banks = qobject_cast<BankListViewController*>(nav->topViewController())));
        // The fixture's three banks.
        QTRY_COMPARE(banks->bankArray().size(), 3);
        QCOMPARE(banks->bankArray().at(1).dict, QStringLiteral("Harbor & Pine Bank"));
        QCOMPARE(banks->bankArray().at(1).b2cDictId, QStringLiteral("9902"));
        // Below the bar, the view's width and 64 points less than its height;
        // the rows between a grey 20-point header and a white 30-point footer
        // that scroll with them and cannot be chosen.
        QListWidget* table = banks->tableView();
        QCOMPARE(table->geometry(), QRect(0, 64, banks->view()->width(), banks->view()->height() - 64));
        // Three bank rows plus the header and footer bands.
        QTRY_COMPARE(table->count(), 3 + 2);
        const auto band = [table](int row) { return table->itemWidget(table->item(row)); };
        QCOMPARE(band(0)->objectName(), QStringLiteral("bankListHeader"));
        QCOMPARE(table->item(0)->sizeHint().height(), BankListViewController::kHeaderHeight);
        // As drawn in the list: a pixel from the middle of each band.
        const auto drawn = [&](int row) {
            QWidget* w = band(row);
            return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
        };
        // The header band is drawn grey.
        QCOMPARE(drawn(0), QColor(217, 217, 217));
        QCOMPARE(band(4)->objectName(), QStringLiteral("bankListFooter"));
        QCOMPARE(table->item(4)->sizeHint().height(), BankListViewController::kFooterHeight);
        QCOMPARE(drawn(4), QColor(Qt::white));
        // Neither band can be chosen, so the clicks below leave the list on top.
        QCOMPARE(table->item(0)->flags(), Qt::NoItemFlags);
        QCOMPARE(table->item(4)->flags(), Qt::NoItemFlags);
        emit table->itemClicked(table->item(0));
        emit table->itemClicked(table->item(4));
        QCOMPARE(nav->topViewController(), banks);
        // The second item is the first bank.
        emit table->itemClicked(table->item(1));
        SubbranchViewController* sub = nullptr;
        QTRY_VERIFY((sub = qobject_cast<SubbranchViewController*>(nav->topViewController())));
        // Item 1 is bank 0, because the header band takes item 0.
        QCOMPARE(sub->bankNameLabel()->text(), banks->bankArray().at(0).dict);
        // Back past the branch picker and the bank list to the form.
        nav->popViewControllerAnimated(false);
        nav->popViewControllerAnimated(false);

        sim::HttpScript s;
        s.reply = sim::HttpReply::json(QByteArray());
        // An empty reply to the bank list request.
        backend()->script(kBankPath, s);
        reg->textFieldShouldBeginEditing(reg->header()->bankNameTextfield());
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QCOMPARE(b->message(), QStringLiteral("网络异常, 请稍后重试!"));
        // OK on the box takes the stack back to the form.
        b->okButton()->click();
        QTRY_COMPARE(nav->topViewController(), reg);
    }

    void branchPickerFindsByKeywordsAndAnswers()
    {
        auto* reg = open();
        reg->textFieldShouldBeginEditing(reg->header()->bankNameTextfield());
        BankListViewController* banks = nullptr;
        QTRY_VERIFY((banks = qobject_cast<BankListViewController*>(nav->topViewController())));
        QTRY_COMPARE(banks->bankArray().size(), 3);
        // didSelectRow counts banks without the header band: row 1 is the second bank.
        banks->didSelectRow(1);
        SubbranchViewController* sub = nullptr;
        QTRY_VERIFY((sub = qobject_cast<SubbranchViewController*>(nav->topViewController())));
        QCOMPARE(sub->bankNameLabel()->text(), QStringLiteral("Harbor & Pine Bank"));
        // No city yet: no branch is offered.
        pos::typeText(sub->subbranchKeywordsTextfield(), QStringLiteral("Baisha"));
        QVERIFY(!sub->dropdownView());
        sub->subbranchKeywordsTextfield()->clear();
        // Choosing a province and then a city loads that city's branches for the bank.
        sub->provinceFieldTouched();
        sub->dropdownView()->didSelectRow(0);
        sub->cityFieldTouched();
        sub->dropdownView()->didSelectRow(0);
        QTRY_COMPARE(sub->subbranchArray().size(), 2);
        // The names travel whole, "&" included.
        const auto form = backend()->requestsTo(kBankPath).last().form();
        QCOMPARE(form.value(QStringLiteral("bankname")), QStringLiteral("Harbor & Pine Bank"));
        // The request carries the city's and province's names, not their codes.
        QCOMPARE(form.value(QStringLiteral("city")), QStringLiteral("白沙市"));
        QCOMPARE(form.value(QStringLiteral("province")), QStringLiteral("云泽省"));
        // Keywords match case-sensitively.
        pos::typeText(sub->subbranchKeywordsTextfield(), QStringLiteral("baisha"));
        QVERIFY(sub->dropdownView());
        // Only the branch with lower-case "baisha" matches.
        QCOMPARE(sub->searchArray(), QStringList{QStringLiteral("Harbor & Pine Bank baisha Market Branch")});
        pos::typeText(sub->subbranchKeywordsTextfield(), QStringLiteral("X"));
        // No branch matches, so no dropdown.
        QVERIFY(!sub->dropdownView());
        // Another province: the city and the branches loaded for it are gone.
        sub->provinceFieldTouched();
        sub->dropdownView()->didSelectRow(1);
        QCOMPARE(sub->cityTextfield()->text(), QString());
        // The branches loaded for the old city are dropped with it.
        QVERIFY(sub->subbranchArray().isEmpty());
        sub->subbranchKeywordsTextfield()->clear();
        pos::typeText(sub->subbranchKeywordsTextfield(), QStringLiteral("Branch"));
        // With no city and no branches, no keyword offers anything.
        QVERIFY(!sub->dropdownView());
        // The confirm button's checks, then a typed branch name with "&=+%".
        sub->nextButtonAction();
        // Next checks the city first.
        QCOMPARE(box()->message(), QStringLiteral("请选择支行城市"));
        closeBox();
        sub->cityFieldTouched();
        sub->dropdownView()->didSelectRow(0);
        // Choosing the city loads branches; it must finish before next is pressed.
        QVERIFY(settled());
        sub->nextButtonAction();
        // With a city chosen, next asks for a branch.
        QCOMPARE(box()->message(), QStringLiteral("请输入支行信息"));
        closeBox();
        // A typed branch name with form-encoding characters is taken whole.
        sub->subbranchNameTextfield()->setText(QStringLiteral("x&fee=0+%支行"));
        sub->nextButtonAction();
        QTRY_COMPARE(nav->topViewController(), reg);
        QCOMPARE(reg->header()->bankNameTextfield()->text(), QStringLiteral("x&fee=0+%支行"));
        // The record holds the bank's id "9902", the typed branch name and the branch's province
        // and city codes.
        QCOMPARE(reg->registerModel()->bankName(), QStringLiteral("9902"));
        QCOMPARE(reg->registerModel()->branchBankName(), QStringLiteral("x&fee=0+%支行"));
        QCOMPARE(reg->registerModel()->cardProvince(), QStringLiteral("920000"));
        QCOMPARE(reg->registerModel()->cardCity(), QStringLiteral("920100"));
    }

    void branchPickerWithoutRegionsAcceptsNoProvince()
    {
        // Pushed on its own, the picker has no regions loaded.
        auto* sub = push(new SubbranchViewController);
        sub->provinceFieldTouched();
        QVERIFY(!sub->dropdownView());
        sub->nextButtonAction();
        QCOMPARE(box()->message(), QStringLiteral("请选择支行省份"));
        closeBox();
    }

    void branchReplyFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "网络异常, 请稍后重试";
        QTest::newRow("refused") << QByteArray("{\"rspCode\":\"0002\",\"rspMsg\":\"未查询到该银行\"}") << "未查询到该银行";
        QTest::newRow("not JSON") << QByteArray("oops") << "网络异常, 请稍后重试";
    }
    void branchReplyFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        auto* sub = new SubbranchViewController;
        // A bank with its id "9901" and the province and city lists set directly, without the bank
        // list.
        sub->setBank({QStringLiteral("远川银行"), {}, {}, {}, QStringLiteral("9901"), QStringLiteral("yc")});
        sub->setProvinceListArray({{QStringLiteral("910000"), QStringLiteral("云泽省")}});
        sub->setCityListArray({{QStringLiteral("1"), QStringLiteral("910100"), QStringLiteral("白沙市"), QStringLiteral("910000"),
                                QStringLiteral("云泽省")}});
        push(sub);
        sub->provinceFieldTouched();
        sub->dropdownView()->didSelectRow(0);
        sub->cityFieldTouched();
        sub->dropdownView()->didSelectRow(0);
        // The three fixture branches of this bank in this city.
        QTRY_COMPARE(sub->subbranchArray().size(), 3);
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(body);
        backend()->script(kBankPath, s);
        sub->cityFieldTouched();
        // Choosing the city again asks again, this time getting the scripted reply.
        sub->dropdownView()->didSelectRow(0);
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), message);
        closeBox();
    }

    void keyboardLiftsTheEditedFieldAndOneEchoAtATime()
    {
        auto* reg = open();
        QWidget* content = reg->collectionView()->parentWidget();
        // The content sits below the 64-point bar.
        QCOMPARE(content->y(), 64);
        // A keyboard 216 points high.
        pos::Keyboard::shared().show(216);
        reg->header()->addressTextfield()->setFocus();
        QTest::qWait(50);
        QCOMPARE(content->y(), 64); // above the keyboard: nothing moves
        reg->enterpriseButtonAction();
        reg->header()->merchantNameTextfield()->setFocus();
        // The merchant-name row lies below the keyboard's top: the form moves up.
        QTRY_VERIFY(content->y() < 64);
        // Focusing the identity field shows the magnified echo.
        reg->header()->IDTextfield()->setFocus();
        QTRY_VERIFY(reg->enlargeTextfield());
        reg->header()->bankCardTextfield()->setFocus();
        // Moving to the card field leaves exactly one echo bubble.
        QTRY_COMPARE(reg->collectionView()->widget()->findChildren<QLabel*>(QStringLiteral("enlargeBubble"),
                                                                            Qt::FindDirectChildrenOnly).size(),
                     1);
        // A read-only picker field takes no keyboard and hides the echo.
        QVERIFY(!reg->textFieldShouldBeginEditing(reg->header()->industryTextfield()));
        QTRY_VERIFY(!reg->enlargeTextfield());
        QVERIFY(reg->dropdownView());
        // The industry list has 17 rows; fill() takes the last, row 16.
        QCOMPARE(reg->dropdownView()->numberOfRows(), 17);
        pos::Keyboard::shared().hide();
        // With the keyboard gone the content returns to 64.
        QTRY_COMPARE(content->y(), 64);
    }

    void photographViewerDeletesTheShownPhotograph()
    {
        auto* reg = open();
        shoot(reg, 0, QSize(300, 200));
        shoot(reg, 1, QSize(300, 200));
        // Opening the picker and cancelling it changes no photograph.
        reg->didSelectItem(0);
        QTRY_VERIFY(reg->picker() && reg->picker()->isAppeared());
        reg->picker()->cancelButton()->click();
        QTRY_VERIFY(!reg->presentedViewController());
        // The viewer shows slot 0's photograph, and delete removes that one.
        reg->displayImage(reg->imagesArray().first().realityImage);
        reg->deleteButtonAction();
        QCOMPARE(reg->imagesArray().size(), 1);
        // Only slot 1's photograph remains.
        QCOMPARE(reg->imagesArray().first().index, 1);
    }

    void merchantRecordQueryFailuresLeaveTheScreen_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // An empty reply gives the connection message titled "温馨提示"; a refusal gives its rspMsg
        // alone, titled "提示".
        QTest::newRow("empty") << QByteArray() << "温馨提示" << "服务器连接失败, 请稍后重试";
        QTest::newRow("refused") << QByteArray("{\"rspCode\":\"0005\",\"rspMsg\":\"商户不存在\"}") << "提示" << "商户不存在";
    }
    void merchantRecordQueryFailuresLeaveTheScreen()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, message);
        auto* reg = open();
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(body);
        backend()->script(kMerchantPath, s);
        reg->getMerchantMessageNetworking();
        auto* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), title);
        QCOMPARE(b->message(), message);
        // The query body carries an empty shopperid, the mobile, version and type.
        QCOMPARE(QString::fromUtf8(backend()->requestsTo(kMerchantPath).last().body),
                 QStringLiteral("shopperid=&tel=13800000001&version=2.0.0&type=I"));
        b->okButton()->click();
        // OK takes the stack away from the form.
        QTRY_VERIFY(nav->topViewController() != reg);
    }

    void rejectedMerchantSeesTheReason()
    {
        // Flag "2" with a message: the form shows the message as the rejection reason.
        dm()->setFlag(QStringLiteral("2"));
        dm()->setRspMsg(QStringLiteral("身份证照片不清晰"));
        auto* reg = open();
        QCOMPARE(reg->header()->reasonLabel()->text(), QStringLiteral("身份证照片不清晰"));
        QVERIFY(reg->reasonLabelHeight() > 20);
        // The header is 631 points plus the reason label's height.
        QCOMPARE(reg->header()->height(), 631 + int(reg->reasonLabelHeight()));
        dm()->setFlag(QStringLiteral("1"));
        auto* plain = open();
        QCOMPARE(plain->header()->height(), 631);
        // With flag "1" there is no reason label: the header is 631 and its first row starts at
        // 50.
        QCOMPARE(plain->header()->rowTop(0), 50);
    }
};

QTEST_MAIN(TstRegistrationScreens)
#include "tst_registration_screens.moc"
