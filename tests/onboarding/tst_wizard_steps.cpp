// The face-sign wizard's first steps against the simulated back end over real
// HTTP: the start cards and the profile confirmation, the invited-merchant
// query, the mobile number and code steps, the identity steps with the
// identity-number check, and the settlement account step with the
// registration it sends.
#include "BackendWizard.h"
#include "DropdownListView.h"
#include "IdentitySteps.h"
#include "InterviewOneViewController.h"
#include "InterviewStepEightViewController.h"
#include "InterviewViewController.h"
#include "MobileNumberSteps.h"
#include "InterviewTwoViewController.h"
#include "PlaceholderViewController.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "WizardFixture.h"
#include "WizardViews.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrlQuery>

using namespace wizardtest;

namespace {
// Path the profile step's merchant query posts to; tests count the requests that reach it and can
// script its reply.
const QString kQuerymerchantPath = QStringLiteral("/small_agent/appmerchantcontroller.htm");
// Path of the identity-number check; requests to it carry the query "method=ajaxsid" and the form
// fields identityId, version and type.
const QString kAjaxsidPath = QStringLiteral("/small_agent/appLogin.htm");
// Path of the registration the settlement step sends, with the query "method=merchantreg";
// settlementChecks expects nothing to reach it while a check fails.
const QString kMerchantregPath = QStringLiteral("/small_agent/appmerchantController.htm");
// Identity number the simulated back end accepts with code 0000, so the photo step opens;
// filledRecord stores it as the record's identity.
const QString kFreeId = QStringLiteral("990101199001010044");
// Identity number the back end reports as already registered; typed with a lower-case x, it is
// sent and stored in this upper-case form.
const QString kRegisteredId = QStringLiteral("99010119900307001X");
// Identity number for which the back end refuses the check and the step shows the back end's own
// msg text.
const QString kRefusedId = QStringLiteral("990101199003070038");
// A 19-digit card number: fillSettlement types all of it to pass both card checks, or only its
// first 15 digits to fail the length check.
const QString kCard = QStringLiteral("9901011234567890123");
// Card number for which the registration is refused with code 8888 and the back end's msg
// "该结算卡暂不支持".
const QString kRefusedCard = QStringLiteral("9901019999999999999");

// The signature step as the wizard expects it: hands a drawing to its delegate, then goes.
class FakeSignatureStep : public ViewController, public WizardSignatureScreen, public WizardStep {
public:
    // The wizard passes itself here as the delegate; it is held in a QPointer, so sign() skips the
    // callback if that object has been destroyed.
    void setDelegate(InterviewThreeViewControllerDelegate* d) override { delegate = d; }
    // Keeps the shared record the wizard hands over, so the wizard can read it back through
    // registerModel().
    void setRegisterModel(std::shared_ptr<RegisterModel> r) override { record = std::move(r); }
    std::shared_ptr<RegisterModel> registerModel() const override { return record; }
    // Calls the delegate with the drawing before dismissing. The agreement test then expects the
    // record to hold this image, the identity step to be pushed, and nothing left presented.
    void sign(const QImage& image)
    {
        if (delegate)
            delegate->pushNextViewController(image);
        dismissViewControllerAnimated(true);
    }
    // QPointer becomes null when the delegate object is deleted, which the check in sign() relies
    // on.
    QPointer<InterviewThreeViewControllerDelegate> delegate;
    std::shared_ptr<RegisterModel> record;
};

// Stands in for the photo step when the build has none.
class PhotoStepStandIn : public ViewController, public WizardStep {
public:
    // Holds only the shared record, so identityCheckReplies can check that the screen pushed after
    // a passed check carries the same record.
    void setRegisterModel(std::shared_ptr<RegisterModel> r) override { record = std::move(r); }
    std::shared_ptr<RegisterModel> registerModel() const override { return record; }
    std::shared_ptr<RegisterModel> record;
};

// Turns the request's form pairs into a map for lookup by name. QMap::insert replaces on a
// repeated name and sorts the keys, so namesOf is used wherever order or count matters.
QMap<QString, QString> formOf(const sim::HttpRequest& req)
{
    QMap<QString, QString> m;
    for (const auto& p : req.formPairs())
        m.insert(p.first, p.second);
    return m;
}

// Keeps parameter names in the order sent, duplicates included, so tests can compare the exact
// sequence and count of fields.
QStringList namesOf(const sim::HttpRequest& req)
{
    QStringList names;
    for (const auto& p : req.formPairs())
        names << p.first;
    return names;
}

// Builds a new record with a fixed phone and the given kind: "0" is what the individual card sets,
// "1" the enterprise card, and an empty string means no kind chosen yet.
std::shared_ptr<RegisterModel> recordOf(const QString& shopperType)
{
    auto r = std::make_shared<RegisterModel>();
    // The profile confirmation shows this number as its first row's content.
    r->setTel(QStringLiteral("13800000077"));
    r->setShopperType(shopperType);
    return r;
}

// A record as the steps before the settlement account leave it.
std::shared_ptr<RegisterModel> filledRecord(const QString& shopperType, const QString& tel)
{
    // Starts from recordOf, then replaces the phone so each test can choose the number the back
    // end judges.
    auto r = recordOf(shopperType);
    r->setTel(tel);
    // This is the text feeText builds from one schedule of fee 0.0078 capped at 20.
    // registrationBody expects it to arrive unchanged, including its "," and "|".
    r->setFee(QStringLiteral("0.0078,20|"));
    r->setName(QStringLiteral("李云川"));
    r->setIdentityId(kFreeId);
    // Only enterprise records ("1") get a company name and licence, the fields the enterprise
    // identity step fills.
    if (shopperType == QLatin1String("1")) {
        r->setScompany(QStringLiteral("云川百货商行"));
        r->setLicenseNo(QStringLiteral("99010120160001234A"));
    }
    r->setIndustryType(QStringLiteral("5411"));
    // The "&" in the address lets registrationBody check that percent-encoding keeps the value in
    // one piece.
    r->setAddress(QStringLiteral("白沙市滨河路18号 A&B座"));
    r->setBillName(QStringLiteral("云川百货"));
    r->setBillProvince(QStringLiteral("990000"));
    r->setBillCity(QStringLiteral("990100"));
    r->setShopperLimit(QStringLiteral("50000"));
    r->setT0type(QStringLiteral("1"));
    r->setT1type(QStringLiteral("1"));
    r->setT0Fee(QStringLiteral("0.005"));
    r->setCardType(QStringLiteral("0"));
    // Two banks, so picking row 0 gives clientName "B01" (expected by registrationBody) and
    // picking row 1 gives "B02" (checked in listsFollowTheRecord).
    wizard::setBanks(*r, {Bank{QStringLiteral("远川银行"), {}, {}, {}, QStringLiteral("B01"), {}},
                          Bank{QStringLiteral("白沙农商银行"), {}, {}, {}, QStringLiteral("B02"), {}}});
    // The second province has a one-character name, and neither city below belongs to it;
    // listsFollowTheRecord uses it for a province with an empty city list.
    wizard::setProvinces(*r, {Provincial{QStringLiteral("990000"), QStringLiteral("白沙省")},
                              Provincial{QStringLiteral("980000"), QStringLiteral("海")}});
    // Both cities name 白沙省, so after province row 0 the city list has two entries, while after
    // province "海" it has none.
    wizard::setCities(*r, {City{{}, QStringLiteral("990100"), QStringLiteral("白沙市"), {}, QStringLiteral("白沙省")},
                           City{{}, QStringLiteral("990200"), QStringLiteral("云川市"), {}, QStringLiteral("白沙省")}});
    return r;
}
} // namespace

// Drives each wizard screen through the Fixture f, which init opens and cleanup closes around
// every test. Screens are pushed onto f.nav, alerts are read through the fixture, and f.backend()
// records every HTTP request the screens send to the simulated back end.
class TstWizardSteps : public QObject {
    Q_OBJECT
    Fixture f;

    // Types text into a field one character at a time, as the keyboard does.
    static void typeChars(WizardTextField* field, const QString& text)
    {
        // Each character goes through insertText by itself, so per-character rules such as length
        // limits and card-number grouping apply to each one.
        for (QChar c : text)
            field->insertText(QString(c));
    }
    // Opens a list field and picks a row.
    void pick(InterviewStepEightViewController* s, WizardTextField* field, int row)
    {
        // Beginning to edit a list field is what opens its dropdown. QVERIFY fails the test if
        // none opens, and didSelectRow then picks the row as a tap would.
        s->textFieldShouldBeginEditing(field);
        QVERIFY(s->dropdownView());
        s->dropdownView()->didSelectRow(row);
    }
    // The settlement form filled so that the first `passing` checks pass.
    void fillSettlement(InterviewStepEightViewController* s, int passing, const QString& card = kCard)
    {
        // passing counts the checks in the order the step runs them: card present, card length,
        // bank, province, city, sub-branch. With passing 1, only 15 digits are typed, so the
        // length check fails; from 2 on, the whole card goes in. For example, passing 4 fills the
        // card, bank and province and leaves the city check to fail.
        if (passing >= 1)
            typeChars(s->cardNumberTextField(), passing >= 2 ? card : card.left(15));
        if (passing >= 3)
            pick(s, s->bankNameTextField(), 0);
        if (passing >= 4)
            pick(s, s->provinceTextField(), 0);
        if (passing >= 5)
            pick(s, s->cityTextField(), 0);
        if (passing >= 6)
            s->subbranchNameTextField()->setText(QStringLiteral("远川银行白沙滨河支行"));
    }

private slots:
    void initTestCase()
    {
        // The fixture must start before any screen is registered or pushed.
        QVERIFY(f.start());
        // Every screen created under this name becomes a FakeSignatureStep, so tests can hand over
        // a drawing directly.
        ScreenRegistry::registerScreen(QStringLiteral("InterviewThreeViewController"), [] { return new FakeSignatureStep; });
        // A photo screen already registered is kept; only when none exists does PhotoStepStandIn
        // take the name.
        if (!ScreenRegistry::has(QStringLiteral("ImagePickerViewController")))
            ScreenRegistry::registerScreen(QStringLiteral("ImagePickerViewController"), [] { return new PhotoStepStandIn; });
    }
    void init() { f.open(); }
    // QVERIFY on close makes a test that leaves the fixture unable to close fail here.
    void cleanup() { QVERIFY(f.close()); }

    // ---- start screen ----

    void startCardsShowTheLoginAmounts()
    {
        // The login amounts are set on the fixture's data before the screen is pushed; the cards
        // are expected to show them as given.
        f.dm()->setPersonal_credit(QStringLiteral("20000"));
        f.dm()->setPersonal_month(QStringLiteral("100000"));
        f.dm()->setShopper_credit(QStringLiteral("50000"));
        // An empty kind, as before any card is tapped.
        auto* start = f.push(new InterviewViewController, recordOf(QString()));
        QCOMPARE(start->title(), QStringLiteral("面签进件"));
        // Row 0 is the individual card and row 1 the enterprise card; the tap test relies on the
        // same order.
        QCOMPARE(start->cells().size(), 2);
        InterviewTableViewCell* individual = start->cells().at(0);
        InterviewTableViewCell* enterprise = start->cells().at(1);
        QCOMPARE(individual->titleLabel()->text(), QStringLiteral("个人"));
        QCOMPARE(individual->credentialsLabel()->text(), QStringLiteral("(身份证)"));
        QCOMPARE(individual->balanceLabel()->text(), QStringLiteral("单信用卡月余额"));
        QCOMPARE(individual->limitLabel()->text(), QStringLiteral("月交易限额"));
        QCOMPARE(individual->balanceDataLabel()->text(), QStringLiteral("20000"));
        QCOMPARE(individual->limitDataLabel()->text(), QStringLiteral("100000"));
        QCOMPARE(enterprise->titleLabel()->text(), QStringLiteral("商户"));
        QCOMPARE(enterprise->credentialsLabel()->text(), QStringLiteral("(法人身份证+营业执照)"));
        // The enterprise card shows the shopper credit set above; its limit has no value to show.
        QCOMPARE(enterprise->balanceDataLabel()->text(), QStringLiteral("50000"));
        // A value the login did not give is blank, never "(null)".
        QCOMPARE(enterprise->limitDataLabel()->text(), QString());
    }

    void cardTapSetsTypeAndPushesOnce()
    {
        auto record = recordOf(QString());
        auto* start = f.push(new InterviewViewController, record);
        // Stack depth before any tap, so pushes are counted relative to it.
        const int before = f.nav->viewControllers().size();
        // Two quick taps on the enterprise card, then one on the individual
        // card before the first push has finished: one screen, the first choice.
        start->tableViewDidSelectRow(1);
        start->tableViewDidSelectRow(1);
        start->tableViewDidSelectRow(0);
        // Three taps produced one push, and the kind is "1" from the first tap, so taps while that
        // push is still running are ignored.
        QCOMPARE(f.nav->viewControllers().size(), before + 1);
        QCOMPARE(record->shopperType(), QStringLiteral("1"));
        auto* one = qobject_cast<InterviewOneViewController*>(f.nav->topViewController());
        QVERIFY(one);
        QCOMPARE(one->registerModel(), record);
        // Waiting for the pushed screen to appear means the push has finished before the test goes
        // back.
        QTRY_VERIFY(one->isAppeared());
        // Back, and the individual card overwrites the choice.
        f.nav->popViewControllerAnimated(false);
        QTRY_VERIFY(start->isAppeared());
        start->tableViewDidSelectRow(0);
        QCOMPARE(record->shopperType(), QStringLiteral("0"));
        // The pop removed one screen and this tap pushed one, so the depth is before + 1 again.
        QCOMPARE(f.nav->viewControllers().size(), before + 1);
    }

    // ---- profile confirmation ----

    void profileRows_data()
    {
        // Only openT0 "1" leaves section 1 with a single row; every other value, including an
        // empty one, gives the three extra same-day rows.
        QTest::addColumn<QString>("openT0");
        QTest::addColumn<int>("sectionOne");
        QTest::newRow("same-day withdrawal closed: 3 + 1") << "1" << 1;
        QTest::newRow("open: 3 + 4") << "0" << 4;
        QTest::newRow("absent reads as 0: 3 + 4") << "" << 4;
        QTest::newRow("another value: 3 + 4") << "2" << 4;
    }
    void profileRows()
    {
        QFETCH(QString, openT0);
        QFETCH(int, sectionOne);
        // OpenT0 is set on the login profile before the push; the row count depends on it.
        f.dm()->shopperinform()->setOpenT0(openT0);
        auto record = recordOf(QStringLiteral("0"));
        auto* one = f.push(new InterviewOneViewController, record);
        QCOMPARE(one->title(), QStringLiteral("确认商户基本信息"));
        // Section 0 always has three rows and section 2 none in these cases.
        QCOMPARE(one->numberOfRowsInSection(0), 3);
        QCOMPARE(one->numberOfRowsInSection(1), sectionOne);
        QCOMPARE(one->numberOfRowsInSection(2), 0);
        QStringList titles, contents;
        // Titles and contents are gathered across sections 0 and 1 in order, so the expected lists
        // give section 0's three rows first, then section 1.
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < one->numberOfRowsInSection(s); ++r) {
                titles << one->cellAt(s, r)->titleLabel()->text();
                contents << one->cellAt(s, r)->contentLabel()->text();
            }
        QStringList wantTitles{QStringLiteral("手机号"), QStringLiteral("商户类型"), QStringLiteral("交易手续费"),
                               QStringLiteral("代理商名称")};
        QStringList wantContents{QStringLiteral("13800000077"), QStringLiteral("费率商户"),
                                 QStringLiteral("费率:0.78% - 封顶:20元"), QStringLiteral("远川代理服务有限公司")};
        // The three extra rows show the limit, the range and the same-day fee; the T0 fee 0.005
        // that next copies into the record appears here as 0.50%.
        if (sectionOne == 4) {
            wantTitles << QStringLiteral("D0商户额度") << QStringLiteral("单笔范围") << QStringLiteral("D0提现费率");
            wantContents << QStringLiteral("50000元") << QStringLiteral("最小:100元 ~ 最大:20000元")
                         << QStringLiteral("0.50% + 2元");
        }
        QCOMPARE(titles, wantTitles);
        QCOMPARE(contents, wantContents);
    }

    // Even with no profile at all, section 1 has four rows, since a missing OpenT0 is not "1";
    // every title and content stays blank.
    void profileWithoutAnyProfileLeavesRowsBlank()
    {
        f.dm()->setShopperinform(nullptr);
        auto* one = f.push(new InterviewOneViewController, recordOf(QStringLiteral("0")));
        QCOMPARE(one->numberOfRowsInSection(1), 4);
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < one->numberOfRowsInSection(s); ++r) {
                QCOMPARE(one->cellAt(s, r)->titleLabel()->text(), QString());
                QCOMPARE(one->cellAt(s, r)->contentLabel()->text(), QString());
            }
    }

    void feeTexts_data()
    {
        // feeRowText formats only the first schedule: FEE as a percentage with two decimals
        // (0.0078 shows as 0.78%), plus "封顶:N元" when TOP_AMOUNT is present. feeText joins every
        // schedule as "fee,cap|" and leaves a space where the cap is missing. An empty list gives
        // two empty strings.
        QTest::addColumn<QJsonArray>("feelist");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("fee");
        const QString fee = QStringLiteral("FEE"), top = QStringLiteral("TOP_AMOUNT");
        QTest::newRow("no cap") << QJsonArray{QJsonObject{{fee, QStringLiteral("0.0078")}}} << "费率:0.78%"
                                << "0.0078, |";
        QTest::newRow("cap 20") << QJsonArray{QJsonObject{{fee, QStringLiteral("0.0078")}, {top, QStringLiteral("20")}}}
                                << "费率:0.78% - 封顶:20元" << "0.0078,20|";
        // The second schedule's cap is a JSON number rather than a string, and feeText still
        // writes it as "25": "0.006, |0.0078,25|".
        QTest::newRow("two schedules, the first shown")
            << QJsonArray{QJsonObject{{fee, QStringLiteral("0.006")}}, QJsonObject{{fee, QStringLiteral("0.0078")}, {top, 25}}}
            << "费率:0.60%" << "0.006, |0.0078,25|";
        QTest::newRow("empty list") << QJsonArray{} << "" << "";
    }
    void feeTexts()
    {
        QFETCH(QJsonArray, feelist);
        QFETCH(QString, row);
        QFETCH(QString, fee);
        QCOMPARE(InterviewOneViewController::feeRowText(feelist), row);
        QCOMPARE(InterviewOneViewController::feeText(feelist), fee);
    }

    void nextCopiesProfileAndTheAgreementLeadsToTheIdentityStep_data()
    {
        QTest::addColumn<QString>("shopperType");
        QTest::addColumn<QString>("identityStep");
        // The identity screen that follows the signature depends on the record's kind, and is
        // checked by class name.
        QTest::newRow("individual") << "0" << "IndividualViewController";
        QTest::newRow("enterprise") << "1" << "InterviewStepThreeViewController";
    }
    void nextCopiesProfileAndTheAgreementLeadsToTheIdentityStep()
    {
        QFETCH(QString, shopperType);
        QFETCH(QString, identityStep);
        auto record = recordOf(shopperType);
        auto* one = f.push(new InterviewOneViewController, record);
        // The first tap copies the profile into the record and pushes the agreement; the second
        // must push nothing more.
        one->buttonAction();
        one->buttonAction(); // a second tap pushes nothing more
        ViewController* agreement = f.nav->topViewController();
        QVERIFY(agreement != one);
        // The agreement sits directly above the profile, so exactly one screen was pushed.
        QCOMPARE(f.nav->viewControllers().indexOf(agreement), f.nav->viewControllers().indexOf(one) + 1);
        // The profile's values copied into the record: the fee text as feeText builds it, the T0
        // fee, limit and range, the first schedule's fee and cap split into t1fee and t1topamount,
        // and card type "0".
        QCOMPARE(record->fee(), QStringLiteral("0.0078,20|"));
        QCOMPARE(record->T0Fee(), QStringLiteral("0.005"));
        QCOMPARE(record->shopperLimit(), QStringLiteral("50000"));
        QCOMPARE(record->t0minamount(), QStringLiteral("100"));
        QCOMPARE(record->t0maxamount(), QStringLiteral("20000"));
        QCOMPARE(record->t1fee(), QStringLiteral("0.0078"));
        QCOMPARE(record->t1topamount(), QStringLiteral("20"));
        QCOMPARE(record->cardType(), QStringLiteral("0"));
        QTRY_VERIFY(agreement->isAppeared());

        // The agreement has the wizard's continue callback: agreeing presents
        // the signature step; its drawing goes into the record and the
        // identity step of the record's kind follows, once.
        auto* screen = dynamic_cast<AgreementScreen*>(agreement);
        // Whatever screen was pushed as the agreement must implement AgreementScreen.
        QVERIFY(screen);
        // By default, the continue button is found by its object name. When the agreement is
        // InterviewTwoViewController, its own next button is used instead, after the agreement has
        // been read and ticked.
        QPushButton* agree = agreement->view()->findChild<QPushButton*>(QStringLiteral("continueButton"));
        if (auto* two = qobject_cast<InterviewTwoViewController*>(agreement)) {
            // The agreement screen itself: read to the end, ticked, then its 下一步 continues.
            QScrollBar* bar = two->webView()->verticalScrollBar();
            // The agreement is scrolled to its end before the tick, and the test waits for
            // isAgreeMent to turn 1 before using next.
            bar->setValue(bar->maximum());
            two->agreeButton()->click();
            QTRY_COMPARE(two->isAgreeMent(), 1);
            agree = two->nextButton();
        }
        QVERIFY2(agree, "the agreement was pushed without a continue callback");
        agree->click();
        FakeSignatureStep* sign = nullptr;
        // The signature step arrives inside a presented NavigationController; the wait allows up
        // to five seconds for it to be on top and appeared.
        QVERIFY(QTest::qWaitFor([&] {
            auto* nav = qobject_cast<NavigationController*>(f.nav->presentedViewController());
            return nav && (sign = dynamic_cast<FakeSignatureStep*>(nav->topViewController())) && sign->isAppeared();
        }, 5000));
        // A tap while the signature step is up must present nothing more; the single identity
        // screen checked below confirms this.
        agree->click(); // the signature step is up: nothing more is presented
        // A 40 by 20 black image serves as the drawing; the record's signImage must equal it
        // afterwards.
        QImage drawing(40, 20, QImage::Format_RGB32);
        drawing.fill(Qt::black);
        sign->sign(drawing);
        // sign() dismisses the presented navigation, and the test waits until nothing is
        // presented.
        QTRY_VERIFY(!f.nav->presentedViewController());
        QCOMPARE(record->signImage(), drawing);
        ViewController* identity = f.nav->topViewController();
        // The class name must match the data row: IndividualViewController for "0",
        // InterviewStepThreeViewController for "1".
        QCOMPARE(QString::fromLatin1(identity->metaObject()->className()), identityStep);
        QCOMPARE(dynamic_cast<WizardStep*>(identity)->registerModel(), record);
        // The identity screen lies right above the agreement, so the second tap did not add a
        // screen either.
        QCOMPARE(f.nav->viewControllers().indexOf(identity), f.nav->viewControllers().indexOf(agreement) + 1);
    }

    void querymerchantReplies_data()
    {
        // Unscripted rows differ only by phone and get the back end's own answer. A scripted body
        // replaces that answer. plain selects a ZAlertView over a hosted ZAlertController, an
        // empty title means no alert, and pops means the profile screen is popped.
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QByteArray>("scripted");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("pops");
        QTest::newRow("status 0 reloads") << "13800000009" << QByteArray() << false << "" << "" << false;
        QTest::newRow("status 2") << "13800000010" << QByteArray() << true << "提示" << "本账户已经注册, 无法再次进行注册" << false;
        QTest::newRow("status 3") << "13800000011" << QByteArray() << true << "提示" << "邀请已被撤销,无法进行注册" << false;
        QTest::newRow("status 4") << "13800000012" << QByteArray() << true << "提示" << "本账户无权限,进行注册, 请联系客服" << false;
        QTest::newRow("other status shown") << "13800000013" << QByteArray() << true << "提示" << "9" << false;
        // An unknown number gets code 2222: a hosted "出错" alert, and after tapping it the profile
        // screen is popped.
        QTest::newRow("2222 unknown number") << "13800000099" << QByteArray() << false << "出错" << "查询失败" << true;
        QTest::newRow("1111 nothing") << "13800000009" << QByteArray(R"({"returnCode":"1111"})") << false << "" << ""
                                      << false;
        QTest::newRow("other code") << "13800000009" << QByteArray(R"({"returnCode":"3003"})") << false << "提示"
                                    << "code: 3003" << true;
        // A single space makes the script non-empty so it is installed, while trimmed() turns the
        // reply body into an empty one.
        QTest::newRow("empty reply") << "13800000009" << QByteArray(" ") << false << "提示"
                                     << "服务器连接失败, 请稍后重试" << true;
        QTest::newRow("not JSON") << "13800000009" << QByteArray("<html>") << false << "提示"
                                  << "服务器连接失败, 请稍后重试" << true;
    }
    void querymerchantReplies()
    {
        QFETCH(QString, tel);
        QFETCH(QByteArray, scripted);
        QFETCH(bool, plain);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, pops);
        // The phone the query sends is read from Settings under "wizard/querymerchantTel", and the
        // request's tel field must equal it.
        pos::Settings::shared().setValue(QStringLiteral("wizard/querymerchantTel"), tel);
        // Only scripted rows replace the back end's reply for this path.
        if (!scripted.isEmpty()) {
            sim::HttpScript s;
            s.reply = sim::HttpReply::json(scripted.trimmed());
            f.backend()->script(kQuerymerchantPath, s);
        }
        auto* one = f.push(new InterviewOneViewController, recordOf(QStringLiteral("0")));
        const int depth = f.nav->viewControllers().size();
        // networking() sends the query; the test waits up to ten seconds for exactly one request.
        one->networking();
        QTRY_COMPARE_WITH_TIMEOUT(f.backend()->requestsTo(kQuerymerchantPath).size(), 1, 10000);
        const sim::HttpRequest req = f.backend()->requestsTo(kQuerymerchantPath).first();
        // Exact names and order: tel, version, type.
        QCOMPARE(namesOf(req), (QStringList{"tel", "version", "type"}));
        QCOMPARE(formOf(req).value(QStringLiteral("tel")), tel);
        // Waiting until no HUD remains means the reply has been handled before alerts are looked
        // for.
        QVERIFY(QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 10000));
        if (plain) {
            ZAlertView* a = f.plainAlert();
            QVERIFY(a);
            QCOMPARE(a->title(), title);
            QCOMPARE(a->message(), message);
            QCOMPARE(a->buttonTitleAtIndex(0), QStringLiteral("确定"));
        } else if (!title.isEmpty()) {
            ZAlertController* a = f.hostedAlert();
            QVERIFY(a);
            QCOMPARE(a->title(), title);
            QCOMPARE(a->message(), message);
            f.tapHostedAlert();
        } else {
            // Rows without a title expect no hosted alert within 300 ms and no system alert.
            QVERIFY(!f.hostedAlert(300));
            QVERIFY(!systemAlert());
        }
        // Unscripted rows that keep the screen got a 0000 reply that differs only in status, and
        // the screen keeps it as its tenant.
        if (scripted.isEmpty() && !pops)
            QCOMPARE(one->tenant().returnCode(), QStringLiteral("0000"));
        // A popping row leaves one screen fewer; every other row leaves the depth unchanged.
        QTRY_COMPARE(f.nav->viewControllers().size(), pops ? depth - 1 : depth);
    }

    // ---- mobile number and code ----

    void mobileFilter_data()
    {
        // shouldChangeCharacters gets the current text, the range being replaced (start and
        // length) and the replacement. The rows accept only digits, or nothing, and a result of at
        // most eleven characters.
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("replaced");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a digit") << "138" << 3 << 0 << "0" << true;
        // Ten digits plus one at position 10 makes eleven, allowed; a twelfth digit at 11 is
        // refused.
        QTest::newRow("the eleventh digit") << "1380000000" << 10 << 0 << "1" << true;
        QTest::newRow("a twelfth digit") << "13800000001" << 11 << 0 << "2" << false;
        QTest::newRow("a letter") << "138" << 3 << 0 << "a" << false;
        QTest::newRow("a space") << "138" << 3 << 0 << " " << false;
        QTest::newRow("a plus") << "" << 0 << 0 << "+" << false;
        QTest::newRow("pasted with a dash") << "" << 0 << 0 << "138-0000" << false;
        QTest::newRow("pasted eleven digits") << "" << 0 << 0 << "13800000001" << true;
        // Replacing three characters at 0 with three digits keeps the length at eleven, so it is
        // allowed.
        QTest::newRow("replacing a selection") << "13800000001" << 0 << 3 << "139" << true;
        // Deleting one character at 10 leaves ten digits and is allowed.
        QTest::newRow("a deletion") << "13800000001" << 10 << 1 << "" << true;
    }
    void mobileFilter()
    {
        QFETCH(QString, current);
        QFETCH(int, at);
        QFETCH(int, replaced);
        QFETCH(QString, replacement);
        QFETCH(bool, allowed);
        QCOMPARE(ChangeMobileNumberViewController::shouldChangeCharacters(current, TextRange{at, replaced}, replacement), allowed);
    }

    void mobileNextNeedsElevenDigits()
    {
        // Pushed without a record; the code step is expected to receive one that carries the
        // number.
        auto* mobile = f.push(new ChangeMobileNumberViewController);
        QCOMPARE(mobile->title(), QStringLiteral("填写手机号"));
        const int depth = f.nav->viewControllers().size();
        // Ten digits: next shows a plain "提示" alert and pushes nothing.
        typeChars(mobile->mobileTextField(), QStringLiteral("1380000000"));
        mobile->nextButton()->click();
        ZAlertView* a = f.plainAlert();
        QVERIFY(a);
        QCOMPARE(a->title(), QStringLiteral("提示"));
        QCOMPARE(a->message(), QStringLiteral("手机号码输入有误"));
        // The plain alert is closed before typing continues.
        closeSystemAlerts();
        QCOMPARE(f.nav->viewControllers().size(), depth);

        // After ten digits, only the "1" fits; the "5" would be a twelfth digit and is refused,
        // leaving 13800000001.
        typeChars(mobile->mobileTextField(), QStringLiteral("15"));
        QCOMPARE(mobile->mobileTextField()->text(), QStringLiteral("13800000001"));
        mobile->nextButton()->click();
        // Two taps with eleven digits push a single code screen.
        mobile->nextButton()->click();
        QCOMPARE(f.nav->viewControllers().size(), depth + 1);
        auto* code = qobject_cast<PersonalIdentificationNumberViewController*>(f.nav->topViewController());
        QVERIFY(code);
        QVERIFY(code->registerModel());
        QCOMPARE(code->registerModel()->tel(), QStringLiteral("13800000001"));
        QTRY_VERIFY(code->isAppeared());
        QCOMPARE(code->title(), QStringLiteral("输入验证码"));
        // Its buttons do nothing and send nothing.
        code->PersonalIdentificationNumberButton()->click();
        code->overButton()->click();
        QTest::qWait(100);
        QCOMPARE(f.backend()->requests().size(), 0);
        QCOMPARE(f.nav->topViewController(), code);
    }

    // ---- identity steps ----

    void identityChecks_data()
    {
        // Rows are numbered in check order: name, identity present, identity format, enterprise
        // name, licence present, licence format. Missing values raise a plain ZAlertView; format
        // failures raise a hosted alert titled "提示".
        QTest::addColumn<bool>("enterprise");
        QTest::addColumn<QStringList>("inputs"); // name, identity, enterprise name, licence
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("message");
        const QString id = kFreeId;
        const QString licence = QStringLiteral("99010120160001234A");
        QTest::newRow("1 name") << false << QStringList{"", id} << true << "请输入姓名";
        QTest::newRow("2 identity") << false << QStringList{"李云川", ""} << true << "请输入身份证号码";
        // Sixteen digits fail the format check, as does a letter inside the number.
        QTest::newRow("3 16 digits") << false << QStringList{"李云川", "9901011990010100"} << false
                                     << "请输入正确的身份证号码(如果有X, 请使用大写)";
        QTest::newRow("3 letter inside") << false << QStringList{"李云川", "99010119900101004A"} << false
                                         << "请输入正确的身份证号码(如果有X, 请使用大写)";
        QTest::newRow("4 enterprise name") << true << QStringList{"李云川", id, "", licence} << true << "请输入企业名称";
        QTest::newRow("5 licence") << true << QStringList{"李云川", id, "云川百货商行", ""} << true << "请输入企业执照标号";
        // A licence of 18 digits is refused, while 99010120160001234A, used in the other rows,
        // passes.
        QTest::newRow("6 licence of 18 digits") << true << QStringList{"李云川", id, "云川百货商行", "990101201600012345"}
                                                << false << "请输入正确企业执照";
    }
    void identityChecks()
    {
        QFETCH(bool, enterprise);
        QFETCH(QStringList, inputs);
        QFETCH(bool, plain);
        QFETCH(QString, message);
        auto record = recordOf(enterprise ? QStringLiteral("1") : QStringLiteral("0"));
        // The cast gives both branches of the conditional the common base type.
        IdentityStepViewController* step = enterprise ? static_cast<IdentityStepViewController*>(new InterviewStepThreeViewController)
                                                      : new IndividualViewController;
        f.push(step, record);
        QCOMPARE(step->title(), QStringLiteral("登记商户信息"));
        step->nameTextField()->setText(inputs.value(0));
        step->IDTextField()->setText(inputs.value(1));
        // Only the enterprise screen has the company and licence fields.
        if (enterprise) {
            auto* e = static_cast<InterviewStepThreeViewController*>(step);
            e->enterpriseNameTextfield()->setText(inputs.value(2));
            e->licenseTextField()->setText(inputs.value(3));
        }
        step->nextButton()->click();
        if (plain) {
            ZAlertView* a = f.plainAlert();
            QVERIFY(a);
            QCOMPARE(a->message(), message);
        } else {
            ZAlertController* a = f.hostedAlert();
            QVERIFY(a);
            QCOMPARE(a->title(), QStringLiteral("提示"));
            QCOMPARE(a->message(), message);
            f.tapHostedAlert();
        }
        // After a failed check, nothing reaches the check path and the record's identity stays
        // empty; it is only written once the checks pass.
        QTest::qWait(50);
        QCOMPARE(f.backend()->requestsTo(kAjaxsidPath).size(), 0);
        QCOMPARE(record->identityId(), QString());
    }

    void identityCheckReplies_data()
    {
        QTest::addColumn<bool>("enterprise");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("message"); // empty: the photo step opens
        // typed is what goes into the field; sent is what must reach the back end, be stored in
        // the record and end up in the field. An empty message means the photo step opens.
        QTest::newRow("0000 individual") << false << kFreeId << kFreeId << "";
        QTest::newRow("0000 enterprise") << true << kFreeId << kFreeId << "";
        // A 15-digit identity number passes the format check and is sent unchanged.
        QTest::newRow("0000 15 digits") << false << "990101900101004" << "990101900101004" << "";
        QTest::newRow("1111 registered") << false << kRegisteredId << kRegisteredId << "该身份证号码被注册过";
        // A lower-case x is sent as upper-case X, and the field is rewritten to show that form
        // too.
        QTest::newRow("lower-case x sent upper-case, found registered")
            << false << "99010119900307001x" << kRegisteredId << "该身份证号码被注册过";
        QTest::newRow("other: the back end's msg") << true << kRefusedId << kRefusedId << "身份证号码与姓名不符";
    }
    void identityCheckReplies()
    {
        QFETCH(bool, enterprise);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, message);
        auto record = recordOf(enterprise ? QStringLiteral("1") : QStringLiteral("0"));
        IdentityStepViewController* step = enterprise ? static_cast<IdentityStepViewController*>(new InterviewStepThreeViewController)
                                                      : new IndividualViewController;
        f.push(step, record);
        const int depth = f.nav->viewControllers().size();
        step->nameTextField()->setText(QStringLiteral("李云川"));
        step->IDTextField()->setText(typed);
        if (enterprise) {
            auto* e = static_cast<InterviewStepThreeViewController*>(step);
            // The "&" in the company name must be stored whole in the record.
            e->enterpriseNameTextfield()->setText(QStringLiteral("云川百货&商行"));
            e->licenseTextField()->setText(QStringLiteral("99010120160001234A"));
        }
        step->nextButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.backend()->requestsTo(kAjaxsidPath).size(), 1, 10000);
        const sim::HttpRequest req = f.backend()->requestsTo(kAjaxsidPath).first();
        // Form names in order: identityId, version, type.
        QCOMPARE(req.query, QStringLiteral("method=ajaxsid"));
        QCOMPARE(namesOf(req), (QStringList{"identityId", "version", "type"}));
        QCOMPARE(formOf(req).value(QStringLiteral("identityId")), sent);
        // The record's identity, name and, for enterprises, company and licence are checked as
        // soon as the request is seen.
        QCOMPARE(record->identityId(), sent);
        QCOMPARE(step->IDTextField()->text(), sent);
        QCOMPARE(record->Name(), QStringLiteral("李云川"));
        if (enterprise) {
            QCOMPARE(record->scompany(), QStringLiteral("云川百货&商行"));
            QCOMPARE(record->licenseNo(), QStringLiteral("99010120160001234A"));
        } else {
            // An individual record gets no company name.
            QCOMPARE(record->scompany(), QString());
        }
        if (message.isEmpty()) {
            // A 0000 reply pushes one screen that shares the record: the registered photo screen
            // or PhotoStepStandIn.
            QTRY_COMPARE_WITH_TIMEOUT(f.nav->viewControllers().size(), depth + 1, 10000);
            auto* photo = dynamic_cast<WizardStep*>(f.nav->topViewController());
            QVERIFY(photo);
            QCOMPARE(photo->registerModel(), record);
        } else {
            // A refusal shows a hosted alert, and the step stays on top after it is tapped.
            ZAlertController* a = f.hostedAlert();
            QVERIFY(a);
            QCOMPARE(a->message(), message);
            f.tapHostedAlert();
            QCOMPARE(f.nav->viewControllers().size(), depth);
        }
    }

    void identityCheckWithoutReply()
    {
        sim::HttpScript s;
        // Scripted with reset, so the check gets no reply. The step is expected to show the
        // network alert, remove its HUD and stay.
        s.reset = true;
        f.backend()->script(kAjaxsidPath, s);
        auto* step = f.push(new IndividualViewController, recordOf(QStringLiteral("0")));
        const int depth = f.nav->viewControllers().size();
        step->nameTextField()->setText(QStringLiteral("李云川"));
        step->IDTextField()->setText(kFreeId);
        step->nextButton()->click();
        ZAlertController* a = f.hostedAlert();
        QVERIFY(a);
        QCOMPARE(a->message(), QStringLiteral("网络异常, 请稍后重试!"));
        QCOMPARE(ZUIAction::hudCount(), 0);
        f.tapHostedAlert();
        QCOMPARE(f.nav->viewControllers().size(), depth);
    }

    void identityFieldRules()
    {
        auto* e = f.push(new InterviewStepThreeViewController, recordOf(QStringLiteral("1")));
        // Eighteen characters in the identity and licence fields; a nineteenth is refused.
        typeChars(e->IDTextField(), QStringLiteral("9901011990010100449"));
        QCOMPARE(e->IDTextField()->text(), QStringLiteral("990101199001010044"));
        typeChars(e->licenseTextField(), QStringLiteral("99010120160001234AB"));
        QCOMPARE(e->licenseTextField()->text(), QStringLiteral("99010120160001234A"));
        // Forty copies of one CJK character all stay: the company name has no 18-character limit.
        const QString longName(40, QChar(0x4e91));
        e->enterpriseNameTextfield()->setText(QString());
        typeChars(e->enterpriseNameTextfield(), longName);
        QCOMPARE(e->enterpriseNameTextfield()->text(), longName);
        // Leaving a wrong identity number asks again and puts the cursor back.
        e->IDTextField()->setText(QStringLiteral("9901011990"));
        e->textFieldDidEndEditing(e->IDTextField());
        ZAlertController* a = f.hostedAlert();
        QVERIFY(a);
        QCOMPARE(a->message(), QStringLiteral("请输入正确的身份证号码(如果有X, 请使用大写)"));
        f.tapHostedAlert();
        QTRY_VERIFY(e->IDTextField()->hasFocus());
        // An empty field raises nothing on leaving it.
        e->IDTextField()->clear();
        e->textFieldDidEndEditing(e->IDTextField());
        QVERIFY(!f.hostedAlert(200));
        // The enterprise screen opened for an individual does not ask for a licence.
        auto* forIndividual = f.push(new InterviewStepThreeViewController, recordOf(QStringLiteral("0")));
        QVERIFY(!forIndividual->licenseTextField()->isEnabled());
        QCOMPARE(forIndividual->licenseTextField()->placeholderText(), QStringLiteral("个人申请无需填写"));
        QVERIFY(e->licenseTextField()->isEnabled());
        QCOMPARE(e->licenseTextField()->placeholderText(), QStringLiteral("请输入企业执照编号"));
    }

    // ---- settlement account ----

    void cardNumberGrouping()
    {
        auto* s = f.push(new InterviewStepEightViewController, filledRecord(QStringLiteral("0"), QStringLiteral("13800000077")));
        QCOMPARE(s->title(), QStringLiteral("商户结算账户"));
        QCOMPARE(s->nameTextField()->text(), QStringLiteral("李云川"));
        WizardTextField* card = s->cardNumberTextField();
        // Digits are grouped in fours with a space before every group, the first included: "6"
        // shows " 6", and "62220" shows " 6222 0".
        typeChars(card, QStringLiteral("6"));
        QCOMPARE(card->text(), QStringLiteral(" 6"));
        typeChars(card, QStringLiteral("2220"));
        QCOMPARE(card->text(), QStringLiteral(" 6222 0"));
        typeChars(card, QStringLiteral("21234567890123"));
        // Nineteen digits plus five spaces make 24 characters; a twentieth digit is refused, and
        // insertText returns false.
        QCOMPARE(card->text(), QStringLiteral(" 6222 0212 3456 7890 123"));
        QCOMPARE(card->text().size(), 24);
        QVERIFY(!card->insertText(QStringLiteral("4")));
        QCOMPARE(card->text().size(), 24);

        card->clear();
        // A pasted "6222" is accepted whole; a paste containing a letter or a space is refused
        // whole and leaves the text unchanged.
        QVERIFY(card->insertText(QStringLiteral("6222")));
        QCOMPARE(card->text(), QStringLiteral(" 6222"));
        QVERIFY(!card->insertText(QStringLiteral("0a")));
        QVERIFY(!card->insertText(QStringLiteral("0 1")));
        QCOMPARE(card->text(), QStringLiteral(" 6222"));

        // Fifteen digits: leaving the field says the number is wrong.
        card->clear();
        // Leaving the field with fifteen digits raises the hosted "请输入正确银行卡号" alert.
        typeChars(card, kCard.left(15));
        s->textFieldDidEndEditing(card);
        ZAlertController* a = f.hostedAlert();
        QVERIFY(a);
        QCOMPARE(a->message(), QStringLiteral("请输入正确银行卡号"));
        f.tapHostedAlert();
    }

    void settlementChecks_data()
    {
        // passing is how many checks fillSettlement satisfies, so the next check fails. For
        // example, row "3 bank" passes with both card checks at 2 and stops at the bank. Card
        // failures raise hosted alerts; list failures raise plain ones.
        QTest::addColumn<int>("passing");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("message");
        QTest::newRow("1 card") << 0 << false << "请输入银行卡号";
        QTest::newRow("2 card of 15 digits") << 1 << false << "请输入正确银行卡号";
        QTest::newRow("3 bank") << 2 << true << "请选择银行";
        QTest::newRow("4 province") << 3 << true << "请选择省份";
        QTest::newRow("5 city") << 4 << true << "请选择城市";
        QTest::newRow("6 sub-branch") << 5 << true << "请输入支行名称";
    }
    void settlementChecks()
    {
        QFETCH(int, passing);
        QFETCH(bool, plain);
        QFETCH(QString, message);
        auto* s = f.push(new InterviewStepEightViewController, filledRecord(QStringLiteral("0"), QStringLiteral("13800000077")));
        fillSettlement(s, passing);
        // The action is called directly instead of through the button.
        s->nextButtonAction();
        if (plain) {
            ZAlertView* a = f.plainAlert();
            QVERIFY(a);
            QCOMPARE(a->message(), message);
        } else {
            ZAlertController* a = f.hostedAlert();
            QVERIFY(a);
            QCOMPARE(a->message(), message);
            f.tapHostedAlert();
            // Its button puts the cursor into the card field.
            QTRY_VERIFY(s->cardNumberTextField()->hasFocus());
        }
        // No registration may be sent while a check fails.
        QTest::qWait(50);
        QCOMPARE(f.backend()->requestsTo(kMerchantregPath).size(), 0);
    }

    void listsFollowTheRecord()
    {
        auto record = filledRecord(QStringLiteral("0"), QStringLiteral("13800000077"));
        auto* s = f.push(new InterviewStepEightViewController, record);
        // Bank row 1 puts its name into the field and its code B02 into the record's clientName.
        pick(s, s->bankNameTextField(), 1);
        QCOMPARE(s->bankNameTextField()->text(), QStringLiteral("白沙农商银行"));
        QCOMPARE(record->clientName(), QStringLiteral("B02"));
        // The dropdown closes after a pick.
        QTRY_VERIFY(!s->dropdownView());
        pick(s, s->provinceTextField(), 0);
        // After province row 0, the city list has two entries; city row 1 stores city 990200 with
        // province 990000.
        pick(s, s->cityTextField(), 1);
        QCOMPARE(s->cityDetailListArray().size(), 2);
        QCOMPARE(s->cityTextField()->text(), QStringLiteral("云川市"));
        QCOMPARE(record->cardProvince(), QStringLiteral("990000"));
        QCOMPARE(record->cardCity(), QStringLiteral("990200"));
        // A province without cities (and a one-character name): the city field does nothing.
        pick(s, s->provinceTextField(), 1);
        QCOMPARE(s->provinceTextField()->text(), QStringLiteral("海"));
        QCOMPARE(s->cityTextField()->text(), QString());
        QTRY_VERIFY(!s->dropdownView());
        QVERIFY(!s->textFieldShouldBeginEditing(s->cityTextField()));
        QVERIFY(!s->dropdownView());
        QVERIFY(s->cityDetailListArray().isEmpty());
        // A list is shorter than 200 points when the field lies low.
        QVERIFY(!s->textFieldShouldBeginEditing(s->bankNameTextField()));
        QVERIFY(s->dropdownView());
        // Placed low on the screen, the dropdown is at most 200 high; scrolling the form closes
        // it.
        QVERIFY(s->dropdownView()->height() <= 200);
        s->scrollViewDidScroll();
        QTRY_VERIFY(!s->dropdownView());
    }

    void emptyListsStopAtTheirChecks()
    {
        auto record = filledRecord(QStringLiteral("0"), QStringLiteral("13800000077"));
        // With an empty bank list, the bank field opens nothing, and even with a full card number
        // the checks stop at "请选择银行".
        record->setBankListArray({});
        auto* s = f.push(new InterviewStepEightViewController, record);
        QVERIFY(!s->textFieldShouldBeginEditing(s->bankNameTextField()));
        QVERIFY(!s->dropdownView());
        typeChars(s->cardNumberTextField(), kCard);
        s->nextButtonAction();
        ZAlertView* a = f.plainAlert();
        QVERIFY(a);
        QCOMPARE(a->message(), QStringLiteral("请选择银行"));
    }

    void registrationBody_data()
    {
        // count excludes the trailing version and type; an enterprise registration sends two
        // parameters more than an individual one.
        QTest::addColumn<QString>("shopperType");
        QTest::addColumn<bool>("otherKind");
        QTest::addColumn<int>("count");
        QTest::newRow("individual, 30 parameters") << "0" << false << 30;
        QTest::newRow("enterprise, 32 parameters") << "1" << false << 32;
        // QDMButtonAction switches cardtype to 2, yet the form still sends settlementtype "0".
        QTest::newRow("the other card kind still goes as settlement type 0") << "0" << true << 30;
    }
    void registrationBody()
    {
        QFETCH(QString, shopperType);
        QFETCH(bool, otherKind);
        QFETCH(int, count);
        // A new eleven-digit number each run, 13800001000 to 13800009998 since bounded excludes
        // 9999; the registration kept by the back end is then found by this tel.
        const QString tel = QStringLiteral("1380000%1").arg(QString::number(QRandomGenerator::global()->bounded(1000, 9999)));
        auto record = filledRecord(shopperType, tel);
        // The root, the step before, and the settlement account on top.
        auto* before = f.push(new ViewController);
        Q_UNUSED(before);
        auto* s = f.push(new InterviewStepEightViewController, record);
        fillSettlement(s, 6);
        if (otherKind) {
            s->QDMButtonAction();
            QCOMPARE(s->cardtype(), 2u);
        }
        s->nextButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.backend()->requestsTo(kMerchantregPath).size(), 1, 10000);
        const sim::HttpRequest req = f.backend()->requestsTo(kMerchantregPath).first();
        QCOMPARE(req.query, QStringLiteral("method=merchantreg"));
        QStringList names = namesOf(req);
        // The last two names must be version and type; the rest must match sim's order list in
        // count and sequence.
        QCOMPARE(names.mid(names.size() - 2), (QStringList{"version", "type"}));
        names = names.mid(0, names.size() - 2);
        QCOMPARE(names.size(), count);
        QCOMPARE(names, sim::wizardRegistrationOrder(shopperType == QLatin1String("1")));
        const QMap<QString, QString> form = formOf(req);
        QCOMPARE(form.value(QStringLiteral("tel")), tel);
        QCOMPARE(form.value(QStringLiteral("bankCard")), kCard);
        QCOMPARE(form.value(QStringLiteral("clientName")), QStringLiteral("B01"));
        QCOMPARE(form.value(QStringLiteral("cardProvince")), QStringLiteral("990000"));
        QCOMPARE(form.value(QStringLiteral("cardCity")), QStringLiteral("990100"));
        QCOMPARE(form.value(QStringLiteral("branchBankName")), QStringLiteral("远川银行白沙滨河支行"));
        // shopperidp "A0001" is not set by filledRecord, yet it must be sent.
        QCOMPARE(form.value(QStringLiteral("shopperidp")), QStringLiteral("A0001"));
        QCOMPARE(form.value(QStringLiteral("settlementtype")), QStringLiteral("0"));
        QCOMPARE(form.value(QStringLiteral("t0Fee")), QStringLiteral("0.005"));
        QCOMPARE(form.value(QStringLiteral("cardType")), QStringLiteral("0"));
        // Values travel percent-encoded: "&", "|" and "," reach the back end whole.
        QCOMPARE(form.value(QStringLiteral("address")), QStringLiteral("白沙市滨河路18号 A&B座"));
        QCOMPARE(form.value(QStringLiteral("fee")), QStringLiteral("0.0078,20|"));
        // A field no step filled goes as empty text, never "(null)".
        QCOMPARE(form.value(QStringLiteral("eviceNumber")), QString());
        // No value in the raw body may read "(null)".
        QVERIFY(!QString::fromUtf8(req.body).contains(QStringLiteral("(null)")));

        ZAlertController* a = f.hostedAlert();
        QVERIFY(a);
        QCOMPARE(a->message(), QStringLiteral("注册成功"));
        f.tapHostedAlert();
        // After the "注册成功" alert is tapped, the stack is back to one screen.
        QTRY_COMPARE(f.nav->viewControllers().size(), 1);
        // The back end kept the registration.
        const QJsonArray kept = f.backend()->fixtures().value(QStringLiteral("wizard")).toObject()
                                    .value(QStringLiteral("registrations")).toArray();
        QVERIFY(!kept.isEmpty());
        QCOMPARE(kept.last().toObject().value(QStringLiteral("tel")).toString(), tel);
        QCOMPARE(kept.last().toObject().value(QStringLiteral("settlementtype")).toString(), QStringLiteral("0"));
    }

    void registrationRefusals_data()
    {
        // The phone 13800000000 belongs to an existing merchant (code 1001), and kRefusedCard gets
        // code 8888 with the back end's msg; both raise hosted alerts. Scripted unknown codes and
        // an empty reply raise plain alerts.
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QByteArray>("scripted");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("message");
        QTest::newRow("1001 number of a merchant") << "13800000000" << kCard << QByteArray() << false << "电话号码已存在";
        QTest::newRow("8888 with the back end's msg") << "13800000078" << kRefusedCard << QByteArray() << false
                                                      << "该结算卡暂不支持";
        QTest::newRow("other code: plain alert with msg") << "13800000079" << kCard
                                                          << QByteArray(R"({"returnCode":"4004","msg":"系统维护中"})")
                                                          << true << "系统维护中";
        // A single space installs the script, and trimmed() makes the reply body empty.
        QTest::newRow("empty reply") << "13800000079" << kCard << QByteArray(" ") << true << "服务器连接失败!!!";
    }
    void registrationRefusals()
    {
        QFETCH(QString, tel);
        QFETCH(QString, card);
        QFETCH(QByteArray, scripted);
        QFETCH(bool, plain);
        QFETCH(QString, message);
        if (!scripted.isEmpty()) {
            sim::HttpScript sc;
            sc.reply = sim::HttpReply::json(scripted.trimmed());
            f.backend()->script(kMerchantregPath, sc);
        }
        auto* s = f.push(new InterviewStepEightViewController, filledRecord(QStringLiteral("0"), tel));
        const int depth = f.nav->viewControllers().size();
        fillSettlement(s, 6, card);
        // After every refusal, no HUD remains and the settlement step stays on top.
        s->nextButtonAction();
        if (plain) {
            ZAlertView* a = f.plainAlert();
            QVERIFY(a);
            QCOMPARE(a->message(), message);
        } else {
            ZAlertController* a = f.hostedAlert();
            QVERIFY(a);
            QCOMPARE(a->message(), message);
            f.tapHostedAlert();
        }
        QCOMPARE(ZUIAction::hudCount(), 0);
        QCOMPARE(f.nav->viewControllers().size(), depth);
    }
};

QTEST_MAIN(TstWizardSteps)
#include "tst_wizard_steps.moc"
