// The review-result screens against the simulated back end over real HTTP:
// the refresh and each answer it can get, the approved screen's masked rows,
// the two back modes, the hotline footer and the logout with and without a reader.
#include "../records/RecordsFixture.h"
#include "BackendReview.h"
#include "Devices.h"
#include "Gestures.h"
#include "JNSwiper.h"
#include "JNSwiperService.h"
#include "BackendSubmission.h"
#include "ImagePickerController.h"
#include "NoCheckController.h"
#include "PatchBoltModel.h"
#include "PatchBoltViewController.h"
#include "RegistrationFormViews.h"
#include "SignViewController.h"
#include "WebPeers.h"
#include "ZSignView.h"
#include "OnboardingScreens.h"
#include "ReviewResultScreens.h"
#include "ScreenRegistry.h"
#include "TelephoneView.h"
#include "ZAlertView.h"

#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <atomic>

namespace {
// Every status call (querystatus, queryshopper, updateshopper) goes to this one path and differs
// only in its query string, so replies are scripted and requests counted by this path alone.
const QString kMerchantPath = QStringLiteral("/small_agent/appmerchantController.htm");

// A reader that counts its disconnect calls and still forwards each one to the base class, so the
// logout check can tell whether ending the session disconnected a connected reader, and how many
// times.
class CountingReader : public JNSwiper {
public:
    CountingReader() : JNSwiper(0, QStringLiteral("CountingReader")) {}
    void disconnect() override
    {
        ++disconnects;
        JNSwiper::disconnect();
    }
    // Starts at zero because each logout row builds its own reader on the stack; the logout check
    // reads it only after the click has ended the session.
    std::atomic<int> disconnects{0};
};

// Gives the meta-object class name, which matches the names the registry is keyed by; a null
// screen gives an empty string, so QTRY_COMPARE can poll while nothing is on top without
// dereferencing null.
QString className(ViewController* vc)
{
    return vc ? QString::fromLatin1(vc->metaObject()->className()) : QString();
}
} // namespace

// The simulated environment is started once and shared by every test, while init builds a fresh
// logged-in session for each test and cleanup tears it down, so only the DefaultMessage singleton
// and the back end's stored data carry over between tests.
class TstReviewScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Rebuilt in init and reset in cleanup, so each test starts on the home screen of a new login.
    std::unique_ptr<LoggedIn> in;

    sim::BackendPeer* backend() { return LoggedIn::backend(*env); }
    // The shared session store that the screens read and write (flag, shopperid, merchant fields);
    // it outlives each LoggedIn, so a test sets the fields it needs before it opens a screen.
    DefaultMessage* dm() { return DefaultMessage::shareDefaultMessage(); }
    // Makes the merchant path answer with this body as JSON until cleanup clears the scripts; the
    // "empty reply" row passes an empty array here to get a blank answer.
    void scriptStatus(const QByteArray& body)
    {
        sim::HttpScript s;
        s.reply = sim::HttpReply::json(body);
        backend()->script(kMerchantPath, s);
    }
    // Builds the screen through the registry by its meta-object name, which is the lookup the app
    // itself uses, and sets the back layer before the push: per back_mode, layer 1 goes back to
    // home and layer 2 to the first screen pushed above it.
    template <class T> T* openReview(int layer)
    {
        auto* vc = static_cast<T*>(ScreenRegistry::create(QString::fromLatin1(T::staticMetaObject.className())));
        vc->setLayer_back(layer);
        return in->open(vc);
    }
    // The screens show a HUD while a request runs, so a HUD count of zero means every request has
    // finished; this waits up to 10 seconds for that.
    bool settled() { return QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 10000); }

    // The footer as drawn on its screen: both lines in the hotline's blue
    // (no dark grey text), the number bold at 15 points in the lower two thirds.
    static void checkHotlineLooks(TelephoneView* tel)
    {
        // Integer division, e.g. a 50-pixel footer gives a 16-pixel question line and a 34-pixel
        // number line.
        const int h = tel->height(), third = h / 3;
        QCOMPARE(tel->questionLabel()->geometry(), QRect(0, 0, tel->width(), third));
        QCOMPARE(tel->telephoneLabel()->geometry(), QRect(0, third, tel->width(), h - third));
        QCOMPARE(tel->questionLabel()->font().pixelSize(), 14);
        QVERIFY(!tel->questionLabel()->font().bold());
        QCOMPARE(tel->telephoneLabel()->font().pixelSize(), 15);
        QVERIFY(tel->telephoneLabel()->font().bold());
        // Each label is rendered to an image and every pixel is classified as blue, dark grey or
        // neither.
        for (QLabel* label : {tel->questionLabel(), tel->telephoneLabel()}) {
            const QImage img = label->grab().toImage();
            int blue = 0, grey = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // Blue means blue beats red by more than 80 and also beats green, e.g.
                    // (30,120,220); grey means all channels lie within 20 of each other and the
                    // brightest is under 150, e.g. (100,100,110). White (255,255,255) is neither.
                    const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
                    blue += c.blue() - c.red() > 80 && c.blue() > c.green() ? 1 : 0;
                    grey += hi - lo < 20 && hi < 150 ? 1 : 0;
                }
            // At least 21 blue pixels must be drawn, so an empty label or one in another colour
            // fails.
            QVERIFY2(blue > 20, qPrintable(label->objectName()));
            QVERIFY2(grey == 0, qPrintable(QStringLiteral("%1: %2 dark grey pixels").arg(label->objectName()).arg(grey)));
        }
    }

private slots:
    void initTestCase()
    {
        // A failed QVERIFY in initTestCase makes Qt Test skip every later test, since none can run
        // without the simulator.
        env = std::make_unique<TestEnv>(0.1);
        QVERIFY(env->startSim());
        // Registers the onboarding screens with ScreenRegistry, which the by-name creation
        // throughout depends on.
        onboarding::registerScreens();
    }
    void init()
    {
        // Drops any reader a previous test registered, so a login starts with no current reader.
        JNSwiperService::resetForTests();
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        // Forgets the login's own requests, so the refresh check can expect exactly one request on
        // the merchant path.
        backend()->clearRequests();
        // Lets the dialling checks count opened URLs from zero.
        pos::SystemServices::clearOpenedUrls();
    }
    void cleanup()
    {
        // Fails a test that leaves a request or its HUD running before its session is destroyed.
        QVERIFY(settled());
        in.reset();
        JNSwiperService::resetForTests();
        // Scripted replies would otherwise answer the next test's queries in place of the back
        // end's own data.
        backend()->clearScripts();
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void screens_are_registered_by_name_data()
    {
        QTest::addColumn<QString>("name");
        // The three result screens plus the reasons screen all have to be creatable by name.
        for (const char* c : {"NowCheckingController", "PassCheckController", "NotPassCheckingViewController", "NoCheckController"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void screens_are_registered_by_name()
    {
        QFETCH(QString, name);
        // The registry hands over an unowned screen, which is deleted here; an unregistered name
        // yields null, which className turns into an empty string that fails the comparison.
        ViewController* vc = ScreenRegistry::create(name);
        QCOMPARE(className(vc), name);
        delete vc;
    }

    void each_screen_writes_its_state_and_shows_it_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("state");
        // Each result screen writes its own flag when opened: 3 under review, 0 approved, 2
        // rejected.
        QTest::newRow("under review") << "NowCheckingController" << "3" << "审核中";
        QTest::newRow("approved") << "PassCheckController" << "0" << "审核通过";
        QTest::newRow("rejected") << "NotPassCheckingViewController" << "2" << "审核未通过";
    }
    void each_screen_writes_its_state_and_shows_it()
    {
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QFETCH(QString, state);
        // Starting from "1", which no screen writes, proves that opening the screen changed the
        // flag.
        dm()->setFlag(QStringLiteral("1"));
        auto* vc = static_cast<ReviewScreenBase*>(in->open(ScreenRegistry::create(name)));
        QCOMPARE(dm()->flag(), flag);
        QCOMPARE(vc->title(), QStringLiteral("查看审核结果"));
        QCOMPARE(vc->stateLabel()->text(), state);
        QVERIFY(vc->telephoneView());
        QCOMPARE(vc->telephoneView()->questionLabel()->text(), QStringLiteral("使用中如有问题，请拨打客服热线"));
        QCOMPARE(vc->telephoneView()->telephoneLabel()->text(), pos::Settings::shared().hotlineDisplay());
        // The footer has to look right on every one of the three screens, not only on one of them.
        checkHotlineLooks(vc->telephoneView());
    }

    // What the refresh does with each answer, scripted or the back end's own.
    void refresh_data()
    {
        QTest::addColumn<QString>("shopperid");
        QTest::addColumn<QByteArray>("reply"); // empty: the back end's own answer
        QTest::addColumn<QString>("opens");    // the screen pushed, or empty
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxMessage");
        const QString approved = QStringLiteral("100000000000001");
        // The status is accepted both as the text "3" and as the number 3, and either shows the
        // under-review box.
        QTest::newRow("3 as text") << approved << QByteArray(R"({"rspCode":"0000","rspMsg":"ok","status":"3"})") << ""
                                   << "温馨提示" << "正在审核中";
        QTest::newRow("3 as number") << approved << QByteArray(R"({"rspCode":"0000","status":3})") << "" << "温馨提示"
                                     << "正在审核中";
        QTest::newRow("0 as text") << approved
                                   << QByteArray(R"({"rspCode":"0000","status":"0","flag":"0","idNo":"990101199001010028",)"
                                                 R"("bankNo":"9901011234567890123","shopperType":"1","name":"李云川"})")
                                   << "PassCheckController" << "" << "";
        // A numeric idNo, a numeric shopperType and a null name are converted as the comments in
        // refresh check.
        QTest::newRow("0 as number") << approved
                                     << QByteArray(R"({"rspCode":"0000","status":0,"flag":0,"idNo":310101900101123,)"
                                                   R"("bankNo":"9901011234567890","shopperType":0,"name":null})")
                                     << "PassCheckController" << "" << "";
        QTest::newRow("2 with a reason") << approved
                                         << QByteArray(R"({"rspCode":"0000","rspMsg":"结算卡信息有误","status":"2"})")
                                         << "NotPassCheckingViewController" << "" << "";
        // A 2222 code shows its rspMsg in a "温馨提示" box and opens no screen.
        QTest::newRow("2222") << approved << QByteArray(R"({"rspCode":"2222","rspMsg":"商户状态异常"})") << "" << "温馨提示"
                              << "商户状态异常";
        // A blank body and a non-JSON body both end in the same connection-failure box, titled
        // "提示".
        QTest::newRow("empty reply") << approved << QByteArray(" ") << "" << "提示" << "服务器连接失败， 请稍后重试";
        QTest::newRow("not JSON") << approved << QByteArray("<html>") << "" << "提示" << "服务器连接失败， 请稍后重试";
        // An unknown status, or a code other than 0000 and 2222, shows nothing and leaves the
        // screen as it is.
        QTest::newRow("unknown status: nothing") << approved << QByteArray(R"({"rspCode":"0000","status":"7"})") << "" << ""
                                                 << "";
        QTest::newRow("other code: nothing") << approved << QByteArray(R"({"rspCode":"0001","rspMsg":"x"})") << "" << ""
                                             << "";
        // With no script, the back end's stored merchant decides, chosen by the shopperid in the
        // first column.
        QTest::newRow("back end: approved merchant") << approved << QByteArray() << "PassCheckController" << "" << "";
        QTest::newRow("back end: under review") << "100000000000003" << QByteArray() << "" << "温馨提示" << "正在审核中";
        QTest::newRow("back end: rejected") << "100000000000006" << QByteArray() << "NotPassCheckingViewController" << ""
                                            << "";
        QTest::newRow("back end: unknown merchant") << "199999999999999" << QByteArray() << "" << "温馨提示" << "商户不存在";
    }
    void refresh()
    {
        QFETCH(QString, shopperid);
        QFETCH(QByteArray, reply);
        QFETCH(QString, opens);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxMessage);
        // The single space only marks the blank-reply row and is turned into an empty scripted
        // body; an empty column leaves the path unscripted.
        if (reply == " ")
            scriptStatus(QByteArray());
        else if (!reply.isEmpty())
            scriptStatus(reply);
        dm()->setShopperid(shopperid);
        auto* checking = openReview<NowCheckingController>(2);
        checking->refreshButton()->click();
        // One click must send exactly one query within 8 seconds.
        QVERIFY(QTest::qWaitFor([&] { return backend()->requestsTo(kMerchantPath).size() == 1; }, 8000));
        const sim::HttpRequest req = backend()->requestsTo(kMerchantPath).first();
        QCOMPARE(req.query, QStringLiteral("method=querystatus"));
        // The shopperid from the session goes into the form body, e.g.
        // "shopperid=100000000000003&version=2.0.0&type=I".
        QCOMPARE(QString::fromUtf8(req.body), QStringLiteral("shopperid=%1&version=2.0.0&type=I").arg(shopperid));
        QVERIFY(settled());
        if (!opens.isEmpty()) {
            QTRY_COMPARE(className(in->top()), opens);
            auto* next = static_cast<ReviewScreenBase*>(in->top());
            // The pushed result screen inherits layer 2 from the checking screen, so its back
            // button still leads to the same place.
            QCOMPARE(next->layer_back(), 2);
            QTRY_VERIFY(next->isAppeared());
            // The new screen overwrites the checking screen's "3" with its own flag, 0 for
            // approved and 2 for rejected.
            QCOMPARE(dm()->flag(), opens == QLatin1String("PassCheckController") ? QStringLiteral("0") : QStringLiteral("2"));
            if (QTest::currentDataTag() == QLatin1String("0 as number")) {
                // Numbers read as their digits; a null is empty text, never "<null>".
                QCOMPARE(dm()->idNo(), QStringLiteral("310101900101123"));
                QCOMPARE(dm()->shoppertype(), QStringLiteral("0"));
                QCOMPARE(dm()->name(), QString());
                // The 15-digit id 310101900101123 keeps its first six digits, gets eight stars,
                // and shows only its last digit, 3.
                QCOMPARE(static_cast<PassCheckController*>(next)->statusArray().at(2).checkPass, QStringLiteral("310101********3"));
            }
            return;
        }
        // For the silent rows, 100 ms without a box counts as proof that none appears.
        if (boxTitle.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(!LoggedIn::boxOn(checking));
        } else {
            QTRY_VERIFY(LoggedIn::boxOn(checking));
            QCOMPARE(LoggedIn::boxOn(checking)->titleString(), boxTitle);
            QVERIFY(LoggedIn::answerBox(checking, boxMessage));
        }
        // Without a new screen, the checking screen stays on top and its flag stays at 3.
        QCOMPARE(in->top(), checking);
        QCOMPARE(dm()->flag(), QStringLiteral("3"));
    }

    void approved_answer_stores_the_merchant_data_under_its_own_keys()
    {
        // Values mix text, numbers and a null, and a lowercase "bankno" key carries a wrong value;
        // the stored bank number must come from "bankNo" only.
        scriptStatus(R"({"rspCode":"0000","status":0,"flag":"0","idNo":"990101199001010028","bankNo":"9901011234567890123",)"
                     R"("shopperType":"1","name":null,"scompany":"云川百货商行","bankname":"远川银行","cardprovince":"云泽省",)"
                     R"("cardcity":"白沙市","branchBankName":"远川银行白沙中心支行","openT+0":"0","t0Fee":0.005,)"
                     R"("t0fixedamount":"2","t0maxamount":"50000","t0minamount":"100","bankno":"wrong key"})");
        // A preset value makes the overwrite visible.
        dm()->setBankno(QStringLiteral("old"));
        auto* checking = openReview<NowCheckingController>(1);
        // Starts the same status query as the refresh button does, but without clicking it.
        checking->againCertifyContent();
        QTRY_COMPARE(className(in->top()), QStringLiteral("PassCheckController"));
        QCOMPARE(dm()->bankno(), QStringLiteral("9901011234567890123"));
        QCOMPARE(dm()->shoppertype(), QStringLiteral("1"));
        QCOMPARE(dm()->idNo(), QStringLiteral("990101199001010028"));
        // A null is empty text, never "(null)" or "<null>".
        QCOMPARE(dm()->name(), QString());
        QCOMPARE(dm()->scompany(), QStringLiteral("云川百货商行"));
        QCOMPARE(dm()->branchBankName(), QStringLiteral("远川银行白沙中心支行"));
        QCOMPARE(dm()->shopperinform()->openT0(), QStringLiteral("0"));
        // The number 0.005 is stored as the text "0.005".
        QCOMPARE(dm()->shopperinform()->t0Fee(), QStringLiteral("0.005"));
        QCOMPARE(dm()->shopperinform()->t0maxamount(), QStringLiteral("50000"));
        auto* pass = static_cast<PassCheckController*>(in->top());
        QTRY_VERIFY(pass->isAppeared());
        QCOMPARE(pass->layer_back(), 1);
        // No name: the company's, masked.
        QCOMPARE(pass->statusArray().at(0).checkPass, QStringLiteral("企业商户"));
        QCOMPARE(pass->statusArray().at(1).checkPass, QStringLiteral("*川百货商行"));
        // The 19-digit bank number shows its first six digits, nine stars and its last four:
        // 990101*********0123.
        QCOMPARE(pass->cells().at(3)->checkPassLabel()->text(), QStringLiteral("990101*********0123"));
    }

    void masks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // Names lose their first character to a star; an empty name stays empty.
        QTest::newRow("name") << "name" << "张三丰" << "*三丰";
        QTest::newRow("name of one character") << "name" << "张" << "*";
        QTest::newRow("no name") << "name" << "" << "";
        // Identities keep six leading digits, then up to eight stars, then whatever lies past the
        // fourteenth character: 18 digits show 4 at the end, 15 show 1, 14 show none, and 10 give
        // 6 plus 4 stars.
        QTest::newRow("identity 18") << "id" << "310101199001011234" << "310101********1234";
        QTest::newRow("identity 15") << "id" << "310101900101123" << "310101********3";
        QTest::newRow("identity 14") << "id" << "31010190010112" << "310101********";
        QTest::newRow("identity 10") << "id" << "3101019001" << "310101****";
        // A five-digit identity is starred completely.
        QTest::newRow("identity 5") << "id" << "31010" << "*****";
        // Cards keep their first six and last four digits with stars between, e.g. 16 digits give
        // 6 stars.
        QTest::newRow("card 19") << "card" << "6222020200000000001" << "622202*********0001";
        QTest::newRow("card 16") << "card" << "6222020200001234" << "622202******1234";
        // At exactly ten digits nothing is left to star, and below ten the whole card is starred.
        QTest::newRow("card exactly 10") << "card" << "6222021234" << "6222021234";
        QTest::newRow("card 9") << "card" << "622202123" << "*********";
        QTest::newRow("no card") << "card" << "" << "";
    }
    void masks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // Chooses the masking function by the kind column.
        const QString got = kind == QLatin1String("name") ? onboarding::maskName(value)
                            : kind == QLatin1String("id") ? onboarding::maskIdentity(value)
                                                          : onboarding::maskCard(value);
        QCOMPARE(got, shown);
    }

    void approved_screen_rows_from_what_the_login_stored()
    {
        // shoppertype "0" is the individual merchant, shown as "个体商户" in the first row.
        dm()->setShoppertype(QStringLiteral("0"));
        dm()->setName(QStringLiteral("张三"));
        dm()->setIdNo(QStringLiteral("310101199001011234"));
        dm()->setBankno(QStringLiteral("6222020200000000001"));
        auto* pass = openReview<PassCheckController>(1);
        const QStringList labels = {QStringLiteral("认证类型"), QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("结算卡号")};
        const QStringList values = {QStringLiteral("个体商户"), QStringLiteral("*三"), QStringLiteral("310101********1234"),
                                    QStringLiteral("622202*********0001")};
        QCOMPARE(pass->cells().size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(pass->cells().at(i)->checkStatusLabel()->text(), labels.at(i));
            QCOMPARE(pass->cells().at(i)->checkPassLabel()->text(), values.at(i));
        }
        // Four rows of 44 pixels each make a 176-pixel table.
        QCOMPARE(pass->tableView()->height(), 4 * 44);
        // The footer lies under the rows, inside the scroll area.
        QVERIFY(pass->telephoneView()->y() > pass->tableView()->geometry().bottom());
        // The footer ends inside the scroll area's content widget, so scrolling can reach it.
        QVERIFY(pass->telephoneView()->geometry().bottom() < pass->backView()->widget()->height());
        in->saveSnapshot(QStringLiteral("review_approved"));
    }

    void back_mode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("layer");
        // Each result screen gets two rows, one for each back layer.
        for (const char* c : {"NowCheckingController", "PassCheckController", "NotPassCheckingViewController"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 1: home").arg(QLatin1String(c)))) << QString::fromLatin1(c) << 1;
            QTest::newRow(qPrintable(QStringLiteral("%1 2: hub").arg(QLatin1String(c)))) << QString::fromLatin1(c) << 2;
        }
    }
    void back_mode()
    {
        QFETCH(QString, name);
        QFETCH(int, layer);
        // The stack is home, hub, a filler and the review screen; layer 2 must skip the filler and
        // land on the hub, and layer 1 must land on home.
        auto* hub = in->open(new ViewController);
        in->open(new ViewController);
        ViewController* vc = ScreenRegistry::create(name);
        // All three result screens derive from ReviewResultScreen, which owns the back layer.
        dynamic_cast<ReviewResultScreen*>(vc)->setLayer_back(layer);
        in->open(vc);
        QCOMPARE(in->nav->viewControllers().size(), 4);
        // The bar's left item is the screen's back.
        QVERIFY(!vc->navigationItem().leftImage.isNull());
        // Runs the bar's back action directly instead of tapping it.
        vc->navigationItem().leftAction();
        QTRY_COMPARE(in->top(), layer == 1 ? static_cast<ViewController*>(in->home) : hub);
    }

    void refreshed_result_keeps_the_back_mode()
    {
        auto* hub = in->open(new ViewController);
        scriptStatus(R"({"rspCode":"0000","rspMsg":"照片不清晰","status":"2"})");
        // Layer 2, so the rejection that the refresh opens has to carry this layer on and go back
        // to the hub.
        auto* checking = openReview<NowCheckingController>(2);
        checking->againCertifyContent();
        QTRY_COMPARE(className(in->top()), QStringLiteral("NotPassCheckingViewController"));
        auto* rejected = static_cast<NotPassCheckingViewController*>(in->top());
        QTRY_VERIFY(rejected->isAppeared());
        // The rejection reason comes from the reply's rspMsg.
        QCOMPARE(rejected->cLabelString(), QStringLiteral("照片不清晰"));
        rejected->leftBarButtonAction();
        QTRY_COMPARE(in->top(), hub);
    }

    void rejected_screen_shows_the_reason_as_text_and_opens_the_resubmission()
    {
        // A reason containing tags and an ampersand checks how the label treats markup.
        dm()->setRspMsg(QStringLiteral("地址 <b>不符</b> & 照片模糊"));
        auto* rejected = openReview<NotPassCheckingViewController>(1);
        QCOMPARE(rejected->cLabelString(), QStringLiteral("地址 <b>不符</b> & 照片模糊"));
        // The server's text is shown as it is, not read as markup.
        QVERIFY(rejected->reasonLabel()->text().contains(QStringLiteral("&lt;b&gt;")));
        QCOMPARE(rejected->againButton()->text(), QStringLiteral("重新提交认证"));
        // Reason, resubmit button and logout button are stacked top to bottom in that order.
        QVERIFY(rejected->againButton()->y() > rejected->reasonLabel()->geometry().bottom());
        QVERIFY(rejected->logoutButton()->y() > rejected->againButton()->geometry().bottom());
        in->saveSnapshot(QStringLiteral("review_rejected"));
        rejected->againButton()->click();
        QTRY_VERIFY(in->top() != rejected);
        // Either the resubmission screen or the placeholder counts as having opened the
        // resubmission.
        QVERIFY(className(in->top()).contains(QStringLiteral("PatchBoltViewController"))
                || className(in->top()) == QStringLiteral("PlaceholderViewController"));
    }

    void hotline_footer_asks_before_dialling_data()
    {
        QTest::addColumn<bool>("dial");
        QTest::newRow("取消 dials nothing") << false;
        QTest::newRow("确定 dials") << true;
    }
    void hotline_footer_asks_before_dialling()
    {
        QFETCH(bool, dial);
        auto* checking = openReview<NowCheckingController>(1);
        pos::tap(checking->telephoneView());
        QTRY_VERIFY(LoggedIn::boxOn(checking));
        PopupViewController* box = LoggedIn::boxOn(checking);
        QCOMPARE(box->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(box->message(), QStringLiteral("是否拨打客服电话") + pos::Settings::shared().hotlineDisplay());
        // The box's ok button carries the "取消" label, so okButtonAction closes without dialling
        // and cancelButtonAction is the one that dials.
        QCOMPARE(box->okButton()->text(), QStringLiteral("取消"));
        if (dial)
            box->cancelButtonAction();
        else
            box->okButtonAction();
        QTRY_VERIFY(!LoggedIn::boxOn(checking));
        if (dial)
            QTRY_COMPARE(pos::SystemServices::openedUrls(), QStringList{QStringLiteral("tel://") + pos::Settings::shared().hotlineDigits()});
        // The short wait catches a late second open, or any open at all in the no-dial row.
        QTest::qWait(50);
        QCOMPARE(pos::SystemServices::openedUrls().size(), dial ? 1 : 0);
    }

    // "退出登录" of a review screen ends the session as the settings' logout does.
    void logout_from_a_review_screen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withReader");
        QTest::newRow("under review, with a reader") << "NowCheckingController" << true;
        QTest::newRow("under review, no reader") << "NowCheckingController" << false;
        QTest::newRow("rejected, with a reader") << "NotPassCheckingViewController" << true;
        QTest::newRow("rejected, no reader") << "NotPassCheckingViewController" << false;
    }
    void logout_from_a_review_screen()
    {
        QFETCH(QString, name);
        QFETCH(bool, withReader);
        // The service's factory hands out a pointer to this stack object, so the service is reset
        // at the end, before the reader goes out of scope.
        CountingReader reader;
        if (withReader) {
            CountingReader* r = &reader;
            // Registers the reader under type 1 and reloads it, so the service has a current
            // reader before the screen opens.
            JNSwiperService::registerSwiperType(1, [r] { return r; });
            JNSwiperService::sharedInstance()->reloadSwiper(1);
        }
        // A current reader exists exactly in the rows that registered one.
        QCOMPARE(JNSwiperService::sharedInstance()->currentSwiper() != nullptr, withReader);
        ViewController* vc = ScreenRegistry::create(name);
        in->open(vc);
        QPushButton* logout = name == QLatin1String("NowCheckingController")
                                  ? static_cast<NowCheckingController*>(vc)->logoutButton()
                                  : static_cast<NotPassCheckingViewController*>(vc)->logoutButton();
        QCOMPARE(logout->text(), QStringLiteral("退出登录"));
        logout->click();
        // Logout has ended once the login screen no longer presents the session's screens.
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        // Logout clears the merchant id, the merchant key and the review flag.
        QTRY_VERIFY(dm()->shopperid().isEmpty());
        QVERIFY(dm()->merchantKey().isEmpty());
        QVERIFY(dm()->flag().isEmpty());
        // A connected reader is disconnected exactly once, and with no reader nothing is counted.
        QCOMPARE(reader.disconnects.load(), withReader ? 1 : 0);
        // The mobile of the last login stays for the login screen.
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("mobile")), LoggedIn::kMobile);
        JNSwiperService::resetForTests();
    }

    void reasons_screen_lists_its_rows_above_its_controls()
    {
        // Built with new rather than through the registry; its three reasons are part of the
        // screen itself.
        auto* no = in->open(new NoCheckController);
        QCOMPARE(no->reasonArray().size(), 3);
        QCOMPARE(no->numberOfSectionsInTableView(), 1);
        QCOMPARE(no->numberOfRowsInSection(), 3);
        // Three rows of 44 pixels give the 132-pixel table.
        QCOMPARE(no->tableViewFrame().height(), 132);
        QCOMPARE(no->cellHeightArray().size(), 3);
        QCOMPARE(no->cellHeightArray().at(0)->label()->text(), QStringLiteral("原因:"));
        // Only the first row carries the "原因:" caption, and the first row takes no size for a
        // reason.
        QCOMPARE(no->cellHeightArray().at(1)->label()->text(), QString());
        QCOMPARE(no->cellHeightArray().at(2)->reasonLabel()->text(), QStringLiteral("3. 身份证正面照片模糊；"));
        QCOMPARE(no->cellHeightArray().at(0)->reasonSize(), QSize(0, 0));
        // One set of controls under the table.
        QCOMPARE(no->view()->findChildren<TelephoneView*>().size(), 1);
        // The resubmit button sits at least an eighth of the back view's height below the table.
        QVERIFY(no->againButton()->y() >= no->tableViewFrame().bottom() + no->backView()->height() / 8);
        QVERIFY(no->logoutButton()->y() > no->againButton()->geometry().bottom());
        QVERIFY(no->telephoneView()->y() > no->logoutButton()->geometry().bottom());
        in->saveSnapshot(QStringLiteral("review_reasons"));
        // The tappable footer asks before dialling.
        pos::tap(no->telephoneView());
        ZAlertController* alert = nullptr;
        // This screen asks through a ZAlertController presented on the navigation controller, not
        // through the popup box the result screens use.
        QTRY_VERIFY((alert = qobject_cast<ZAlertController*>(in->nav->presentedViewController())));
        QCOMPARE(alert->message(), QStringLiteral("是否拨打客服电话") + pos::Settings::shared().hotlineDisplay());
        QCOMPARE(alert->actions().size(), 2);
        // Nothing has been dialled while the alert still waits for a choice.
        QVERIFY(pos::SystemServices::openedUrls().isEmpty());
        // Closed without choosing either of the two actions.
        alert->dismissViewControllerAnimated(false);
    }
    // A fixture can give a merchant's replies as a back end might word them.
    void fixture_replaces_a_merchants_replies()
    {
        // The back end's fixtures are saved here and restored once the session's replies have been
        // checked.
        const QJsonObject saved = backend()->fixtures();
        QJsonObject fixtures = saved;
        // Fixtures are keyed "review", then shopperid, then method: the session's merchant gets
        // status 3 as a number, and merchant 100000000000006 gets an empty shopper list from
        // queryshopper.
        fixtures.insert(QStringLiteral("review"),
                        QJsonObject{{LoggedIn::kShopperid,
                                     QJsonObject{{QStringLiteral("querystatus"),
                                                  QJsonObject{{QStringLiteral("rspCode"), QStringLiteral("0000")},
                                                              {QStringLiteral("status"), 3}}}}},
                                    {QStringLiteral("100000000000006"),
                                     QJsonObject{{QStringLiteral("queryshopper"),
                                                  QJsonObject{{QStringLiteral("rspCode"), QStringLiteral("0000")},
                                                              {QStringLiteral("shopper"), QJsonArray{}}}}}}});
        backend()->setFixtures(fixtures);
        auto* checking = openReview<NowCheckingController>(1);
        checking->againCertifyContent();
        // The numeric status 3 from the fixture shows the under-review box.
        QVERIFY(LoggedIn::answerBox(checking, QStringLiteral("正在审核中")));
        // Switches the session to the rejected merchant and its mobile before opening the
        // resubmission screen, which looks that merchant up.
        dm()->setShopperid(QStringLiteral("100000000000006"));
        dm()->setFlag(DefaultMessage::Rejected);
        pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13800000006"));
        auto* patch = in->open(new PatchBoltViewController);
        // An empty shopper list gives the "未查询到商户资料" box, after which the resubmission screen
        // closes and the checking screen is on top again.
        QVERIFY(LoggedIn::answerBox(patch, QStringLiteral("未查询到商户资料, 请稍后重试")));
        QTRY_COMPARE(in->top(), checking);
        backend()->setFixtures(saved);
    }

    // A rejected merchant from the refresh to the under-review screen: the
    // rejection, the stored record prefilled and locked, one photograph taken
    // again, the signature, the photograph update and the corrected record.
    void rejected_merchant_resubmits_one_photograph_and_is_under_review()
    {
        const QString id = QStringLiteral("100000000000006");
        dm()->setShopperid(id);
        pos::Settings::shared().setValue(QStringLiteral("mobile"), QStringLiteral("13800000006"));
        // The camera is set to a 300x200 photograph for the slot taken again.
        pos::Settings::shared().setValue(QStringLiteral("device/camera/photoSize"), QStringLiteral("300x200"));
        auto* picture = env->sim()->peerOf<sim::PicturePeer>();
        // Clears earlier uploads, so exactly one photograph update can be expected.
        picture->clearRequests();
        auto* checking = openReview<NowCheckingController>(1);
        checking->againCertifyContent();
        QTRY_COMPARE(className(in->top()), QStringLiteral("NotPassCheckingViewController"));
        auto* rejected = static_cast<NotPassCheckingViewController*>(in->top());
        QTRY_VERIFY(rejected->isAppeared());
        // This reason is stored in the back end's own record for this merchant; no reply is
        // scripted here.
        QCOMPARE(rejected->cLabelString(), QStringLiteral("身份证正面照片模糊，无法辨认证件信息，请重新拍摄后提交。"));
        rejected->againButton()->click();
        PatchBoltViewController* patch = nullptr;
        QTRY_VERIFY((patch = qobject_cast<PatchBoltViewController*>(in->top())));
        // The form is ready once its cells exist and the location label is filled, waited for up
        // to 10 seconds.
        QVERIFY(QTest::qWaitFor([&] { return patch->numberCell() > 0 && !patch->footer()->locationLabel()->text().isEmpty(); }, 10000));
        QCOMPARE(patch->header()->nameTextfield()->text(), QStringLiteral("王晓梅"));
        // The prefilled name and identity fields ignore mouse input, which keeps them locked.
        QVERIFY(patch->header()->nameTextfield()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(patch->header()->IDTextfield()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(settled());
        // Item 1 opens the picker; the upload later names this slot frontIdentityCardPhoto.
        patch->didSelectItem(1);
        QTRY_VERIFY(patch->picker() && patch->picker()->isAppeared());
        // One shutter press takes the photograph and the picker closes itself.
        patch->picker()->shutterButton()->click();
        QTRY_VERIFY(!patch->presentedViewController());
        patch->nextButtonAction();
        SignViewController* sign = nullptr;
        // The signature screen is the top of a navigation controller presented on the main one.
        QTRY_VERIFY(in->nav->presentedViewController()
                    && (sign = qobject_cast<SignViewController*>(
                            static_cast<NavigationController*>(in->nav->presentedViewController())->topViewController())));
        QTRY_VERIFY(sign->isAppeared());
        ZSignView* pad = sign->signatureView();
        // Draws one stroke through three points, so the pad has a signature to save.
        pad->touchesBegan({QPointF(100, 100)});
        pad->touchesMoved({QPointF(200, 150), QPointF(300, 120)});
        pad->touchesEnded();
        // Saving the signature starts the upload and the record update, which end on the
        // under-review screen at layer 1.
        sign->saveButtonAction();
        QTRY_COMPARE(className(in->top()), QStringLiteral("NowCheckingController"));
        QTRY_VERIFY(!in->nav->presentedViewController());
        QCOMPARE(static_cast<NowCheckingController*>(in->top())->layer_back(), 1);
        // One photograph update: the retaken slot's key, then the signature and the record's keys.
        const auto updates = picture->requestsTo(sim::kUpdatephotoPath);
        QCOMPARE(updates.size(), 1);
        QStringList keys;
        for (const auto& p : updates.first().formPairs())
            keys << p.first;
        QCOMPARE(keys, (QStringList{QStringLiteral("frontIdentityCardPhoto"), QStringLiteral("signaturePhoto"), QStringLiteral("identityId"),
                                    QStringLiteral("shopperType"), QStringLiteral("photoid"), QStringLiteral("version"),
                                    QStringLiteral("type")}));
        // The photoid is "P" followed by the shopperid.
        QCOMPARE(updates.first().form().value(QStringLiteral("photoid")), QStringLiteral("P100000000000006"));
        // Then the corrected record, after which the back end reports the merchant under review.
        QStringList methods;
        for (const auto& r : backend()->requestsTo(kMerchantPath))
            methods << r.query;
        // The status query, the record lookup and the update are sent in this order, with nothing
        // else on the merchant path.
        QCOMPARE(methods, (QStringList{QStringLiteral("method=querystatus"), QStringLiteral("method=queryshopper"),
                                       QStringLiteral("method=updateshopper")}));
        // After the update, the back end's record holds flag 3.
        QCOMPARE(backend()->merchantBy(QStringLiteral("shopperid"), id).value(QStringLiteral("flag")).toString(), QStringLiteral("3"));
        // Puts the merchant back to flag 2, so later uses of 100000000000006, such as the "back
        // end: rejected" row, still see a rejection.
        backend()->updateMerchant(QStringLiteral("shopperid"), id, {{QStringLiteral("flag"), QStringLiteral("2")}});
    }
};

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included right after
// QTEST_MAIN.
QTEST_MAIN(TstReviewScreens)
#include "tst_review_screens.moc"
