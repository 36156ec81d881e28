// The earlier sale screens: the balance result, the earlier result pages and
// their way back to an empty amount keypad, the PIN and amount entry on its
// own keyboard, the shuffled PIN keypad, the animated card prompt, the trade
// record and detail tables and the balance query panel; a picture of each.
#include "SaleFixture.h"

#include "AlertDelegate.h"
#include "BalanceViewController.h"
#include "DefaultMessage.h"
#include "JNPWDScreenViewController.h"
#include "MyKeybordViewController.h"
#include "NavigationController.h"
#include "PasswordInputViewController.h"
#include "PopupAction.h"
#include "ResultController.h"
#include "SaleHooks.h"
#include "SecureShuffle.h"
#include "SignNavController.h"
#include "SuccessViewController.h"
#include "TabBarController.h"
#include "TradeSelectingViewController.h"
#include "VPOSNumberKeyBoardView.h"
#include "ZCalculatorController.h"
#include "ZQueryBalanceController.h"
#include "ZSwipingCardController.h"
#include "ZTradingRecordController.h"

#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <Clock.h>
#include <QtTest>

namespace {

class RecordingSteps : public QObject, public CardReadSteps {
public:
    void reswipe() override { calls << QStringLiteral("reswipe"); }
    void cancel() override { calls << QStringLiteral("cancel"); }
    void appDidInputPin(const QString& pin) override { calls << QStringLiteral("pin:") + pin; }
    QString amount() const override { return QStringLiteral("000000002058"); }
    bool isICMode() const override { return false; }
    QStringList calls;
};

class RecordingEntry : public JNPWDScreenDelegate {
public:
    void inputOver(const QString& text) override { events << QStringLiteral("over:") + text; }
    void inputCancel() override { events << QStringLiteral("cancel"); }
    QStringList events;
};

int g_drivers = 0;
class CountingDriver : public SaleDriver {
public:
    void setAmount(const QString&) override {}
    void start() override { ++g_drivers; }
};

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

class TstOldSaleScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SaleFixture> fx;
    std::unique_ptr<RecordingSteps> steps;
    RecordingEntry entry;

    template <typename Screen>
    Screen* show(Screen* screen)
    {
        fx->nav->pushViewController(screen, false);
        [&] { QTRY_VERIFY(screen->isAppeared()); }();
        return screen;
    }
    JNPWDScreenViewController* openEntry(bool forAmount, const QString& amount)
    {
        auto* s = new JNPWDScreenViewController;
        s->setForAmount(forAmount);
        s->setAmount(amount);
        s->setDelegate(&entry);
        return show(s);
    }
    // Presses the keys of the entry screen's keyboard carrying these characters;
    // "C" clears, "<" removes one, "K" is OK, "X" closes.
    static void press(JNPWDScreenViewController* s, const QString& keys)
    {
        VPOSNumberKeyBoardView* kb = s->keyboard();
        for (QChar c : keys) {
            if (c == QLatin1Char('C'))
                kb->functionKeys()[0]->click();
            else if (c == QLatin1Char('<'))
                kb->functionKeys()[1]->click();
            else if (c == QLatin1Char('X'))
                kb->functionKeys()[2]->click();
            else if (c == QLatin1Char('K')) {
                kb->functionKeys()[3]->click();
                kb->recoverTouch(); // the pause against a double tap, taken at once
            } else if (auto* key = kb->keyWithTitle(QString(c)))
                key->click();
        }
    }
    static void typePin(MyKeybordViewController* s, const QString& digits)
    {
        for (QChar c : digits)
            s->digitButtons().value(s->titleArray().indexOf(QString(c)))->click();
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        DefaultMessage::shareDefaultMessage()->setScompany(QStringLiteral("上海测试商户"));
        DefaultMessage::shareDefaultMessage()->setFlag(DefaultMessage::Approved);
        ZCalculatorController::setSaleDriverFactory([] { return std::make_shared<CountingDriver>(); });
    }
    void cleanupTestCase() { ZCalculatorController::setSaleDriverFactory({}); }
    void init()
    {
        g_drivers = 0;
        entry.events.clear();
        fx = std::make_unique<SaleFixture>();
        steps = std::make_unique<RecordingSteps>();
    }
    void cleanup()
    {
        AlertDelegate::sharedInstance()->hideSwipe();
        AlertDelegate::sharedInstance()->setProcess(static_cast<QObject*>(nullptr));
        fx->closeAllBoxes();
        fx->verifyNothingLeft();
        fx.reset();
        steps.reset();
    }

    // ---- balance result ----------------------------------------------------------

    void balance_screen_shows_card_and_signed_amount_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shot");
        QTest::newRow("credit") << "6222021234567890123" << "￥1234.56" << "old_balance";
        QTest::newRow("debit shows negative") << "6222021234567890123" << "-￥12.30" << "old_balance_negative";
        QTest::newRow("empty card number") << "" << "￥0.00" << "";
    }
    void balance_screen_shows_card_and_signed_amount()
    {
        QFETCH(QString, card);
        QFETCH(QString, amount);
        QFETCH(QString, shot);
        fx->nav->pushViewController(new ViewController, false);
        auto* s = new BalanceViewController;
        s->setCardNo(card);
        s->setAmount(amount);
        show(s);
        QCOMPARE(s->title(), QStringLiteral("余额查询"));
        QVERIFY(s->navigationItem().hidesBackButton);
        QCOMPARE(s->balanceTV()->rowCount(), 2);
        QVERIFY(s->cellForRow(0) && s->cellForRow(1));
        QCOMPARE(s->cellForRow(0)->titleLabel()->text(), QStringLiteral("卡号 : "));
        QCOMPARE(s->cellForRow(0)->contentLabel()->text(), card);
        QCOMPARE(s->cellForRow(1)->titleLabel()->text(), QStringLiteral("金额 : "));
        QCOMPARE(s->cellForRow(1)->contentLabel()->text(), amount);
        QVERIFY(s->cellForRow(1)->contentLabel()->styleSheet().contains(QLatin1String("#ff0000")));
        QCOMPARE(s->balanceTV()->rowTop(1), double(BalanceViewController::kRowHeight));
        if (!shot.isEmpty())
            fx->saveSnapshot(shot);
        // The button leaves every screen above the home.
        s->confirmButton()->click();
        QTRY_COMPARE(fx->nav->topViewController(), fx->home);
    }

    void balance_wider_than_its_label_is_shown_smaller_not_cut()
    {
        auto* s = show(new BalanceViewController);
        MoneyTableViewCell* cell = s->cellForRow(1);
        QVERIFY(cell);
        const QString wide = QStringLiteral("-￥123456789012.34 (840)");
        cell->setContent(wide, Qt::red);
        QFont f = cell->contentLabel()->font();
        const QString css = cell->contentLabel()->styleSheet();
        const int px = QRegularExpression(QStringLiteral("font-size:(\\d+)px")).match(css).captured(1).toInt();
        QVERIFY(px < MoneyTableViewCell::kFontPx);
        f.setPixelSize(px);
        QVERIFY(QFontMetrics(f).horizontalAdvance(wide) <= cell->contentLabel()->width());
        QCOMPARE(cell->contentLabel()->text(), wide);
    }

    // ---- earlier result screens ----------------------------------------------------

    void result_list_has_a_final_row_after_its_rows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty: only the final row") << 0;
        QTest::newRow("three rows") << 3;
    }
    void result_list_has_a_final_row_after_its_rows()
    {
        QFETCH(int, rows);
        QList<QStringList> data;
        for (int i = 0; i < rows; ++i)
            data << QStringList{QStringList{QStringLiteral("商户名称"), QStringLiteral("卡号"), QStringLiteral("交易金额")}.value(i),
                                QStringList{QStringLiteral("维塔便利店"), QStringLiteral("622202*****0123"),
                                            QStringLiteral("￥20.58")}.value(i)};
        auto* s = new ResultController;
        s->setDataList(data);
        s->setSuccess(rows > 0);
        s->setAmount(QStringLiteral("￥20.58"));
        show(s);
        QCOMPARE(s->title(), rows > 0 ? QStringLiteral("交易成功") : QStringLiteral("交易失败"));
        QCOMPARE(s->tableView()->rowCount(), rows + 1);
        QCOMPARE(s->heightForRow(rows), ResultController::kLastRowHeight);
        QCOMPARE(s->tableView()->cellForRowAt(rows), s->lastCell());
        QCOMPARE(s->amountLabel()->text(), QStringLiteral("￥20.58"));
        if (rows > 0) {
            fx->saveSnapshot(QStringLiteral("old_result_list"));
            QCOMPARE(s->heightForRow(0), ResultCell::kHeight);
            auto* first = qobject_cast<ResultCell*>(s->tableView()->cellForRowAt(0));
            QVERIFY(first);
            QCOMPARE(first->leftLabel()->text(), QStringLiteral("商户名称:"));
            QCOMPARE(first->rightLabel()->text(), QStringLiteral("维塔便利店"));
        }
        s->submitButton()->click();
        auto* done = qobject_cast<ResultOfSwipingViewController*>(fx->nav->topViewController());
        QVERIFY(done);
        QCOMPARE(done->dataArray(), data);
        QCOMPARE(done->amount(), QStringLiteral("￥20.58"));
        QVERIFY(done->navigationItem().hidesBackButton);
    }

    void completion_page_takes_name_and_card_from_the_rows()
    {
        auto* s = new ResultOfSwipingViewController;
        s->setDataArray({{QStringLiteral("商户名"), QStringLiteral("甲店")},
                         {QStringLiteral("卡号"), QStringLiteral("622202*****0123")},
                         {QStringLiteral("其他"), QStringLiteral("略")},
                         {QStringLiteral("商户名"), QStringLiteral("维塔便利店")}});
        s->setAmount(QStringLiteral("20.58元"));
        show(s);
        QCOMPARE(s->title(), QStringLiteral("交易完成"));
        QCOMPARE(s->nameLabel()->text(), QStringLiteral("维塔便利店"));
        QCOMPARE(s->cardNumberLabel()->text(), QStringLiteral("622202*****0123"));
        QCOMPARE(s->amountOfMoneyLabel()->text(), QStringLiteral("20.58元"));
        QCOMPARE(s->statusLabel()->text(), QStringLiteral("已完成"));
        for (QWidget* w : {static_cast<QWidget*>(s->immediatelyButton()), static_cast<QWidget*>(s->nextSayButton()),
                           static_cast<QWidget*>(s->advertiseImageView())})
            QVERIFY(!w->isVisible() && !w->isEnabled());
        fx->saveSnapshot(QStringLiteral("old_result_of_swiping"));
        s->quitButton()->click();
        QTRY_COMPARE(fx->nav->topViewController(), fx->home);
    }

    void continue_leaves_an_empty_amount_that_cannot_start_a_sale()
    {
        auto* keypad = show(new ZCalculatorController(QStringLiteral("我要收款")));
        for (int d : {2, 0, 5, 8})
            keypad->key(ZCalculatorController::kDigitTag + d)->click();
        QCOMPARE(keypad->amountTextField()->text(), QStringLiteral("￥20.58"));
        // The receipt's earlier completion page, then continue.
        auto* receipt = show(new SuccessViewController(QStringLiteral("电子签购单")));
        receipt->setAmount(QStringLiteral("20.58元"));
        receipt->setDataList({{QStringLiteral("卡号"), QStringLiteral("622202*****0123")}});
        receipt->buttonAction();
        auto* done = qobject_cast<ResultOfSwipingViewController*>(fx->nav->topViewController());
        QVERIFY(done);
        QTRY_VERIFY(done->isAppeared());
        QCOMPARE(done->amountOfMoneyLabel()->text(), QStringLiteral("20.58元"));
        done->continueButton()->click();
        QTRY_COMPARE(fx->nav->topViewController(), static_cast<ViewController*>(keypad));
        QVERIFY(keypad->amountBuilder().isEmpty());
        QCOMPARE(keypad->amountTextField()->text(), QStringLiteral("￥0.00"));
        QCOMPARE(keypad->amountValue(), 0);
        keypad->key(ZCalculatorController::kConfirmTag)->click();
        QVERIFY(fx->popup());
        QCOMPARE(fx->popup()->message(), QStringLiteral("金额不能为0"));
        QCOMPARE(g_drivers, 0);
    }

    void continue_without_a_keypad_returns_home()
    {
        fx->nav->pushViewController(new ViewController, false);
        auto* done = show(new ResultOfSwipingViewController);
        done->continueCollectionButtonAction();
        QTRY_COMPARE(fx->nav->topViewController(), fx->home);
    }

    // ---- trade type choice ---------------------------------------------------------

    void pay_screen_is_empty()
    {
        auto* s = show(new PayViewController);
        QVERIFY(!s->shouldAutorotate());
        QVERIFY(s->view()->findChildren<QWidget*>().isEmpty());
        fx->saveSnapshot(QStringLiteral("old_pay"));
    }

    void trade_choice_shows_the_amount_from_integer_cents()
    {
        auto* s = new TradeSelectingViewController;
        s->setAmount(QStringLiteral("000016777217"));
        show(s);
        QCOMPARE(s->amountLabel()->text(), QStringLiteral("￥167772.17"));
        QVERIFY(s->t0Button()->isEnabled() && s->t1Button()->isEnabled());
        fx->saveSnapshot(QStringLiteral("old_trade_selecting"));
    }

    // ---- PIN and amount entry ----------------------------------------------------------

    void entry_hands_over_or_refuses_data()
    {
        QTest::addColumn<bool>("forAmount");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("handed");
        QTest::newRow("amount 1.00 accepted") << true << "" << "100K" << "" << "over:100";
        QTest::newRow("amount 0.99 refused") << true << "" << "99K" << "交易金额不能小于1.00元" << "";
        QTest::newRow("amount empty refused") << true << "" << "K" << "交易金额不能小于1.00元" << "";
        QTest::newRow("amount: 13th key ignored") << true << "" << "1234567890123K" << "" << "over:123456789012";
        QTest::newRow("amount: dot and blank cannot be pressed") << true << "" << ".5.0  0K" << "" << "over:500";
        QTest::newRow("amount past 32 bits still accepted") << true << "" << "99999999999K" << "" << "over:99999999999";
        QTest::newRow("pin: six digits") << false << "￥20.58" << "123456K" << "" << "over:123456";
        QTest::newRow("pin: seventh digit ignored") << false << "￥20.58" << "1234567K" << "" << "over:123456";
        QTest::newRow("pin: five digits refused") << false << "￥20.58" << "12345K" << "请输入6位银行卡密码" << "";
        QTest::newRow("pin: nothing typed, amount shown") << false << "￥20.58" << "K" << "请输入银行卡密码" << "";
        QTest::newRow("pin: nothing typed, no amount: no PIN") << false << "" << "K" << "" << "over:";
        QTest::newRow("pin: correct then retype") << false << "￥20.58" << "1234599<6K" << "" << "over:123456";
        QTest::newRow("pin: clear then retype") << false << "￥20.58" << "999C654321K" << "" << "over:654321";
    }
    void entry_hands_over_or_refuses()
    {
        QFETCH(bool, forAmount);
        QFETCH(QString, amount);
        QFETCH(QString, keys);
        QFETCH(QString, refusal);
        QFETCH(QString, handed);
        // A sale runs behind the entry: a refusal must not end it.
        fx->nav->pushViewController(new ViewController, false);
        AlertDelegate::sharedInstance()->setProcess(steps.get());
        auto* s = openEntry(forAmount, amount);
        press(s, keys);
        if (refusal.isEmpty()) {
            QCOMPARE(entry.events, QStringList{handed});
            QVERIFY(s->isOver());
            QCOMPARE(s->enteredLength(), 0); // handed over: nothing kept
            // A second OK does nothing.
            press(s, QStringLiteral("K"));
            QCOMPARE(entry.events.size(), 1);
            return;
        }
        ZAlertView* notice = fx->lastAlert();
        QVERIFY(notice);
        QCOMPARE(notice->title(), QStringLiteral("提示"));
        QCOMPARE(notice->message(), refusal);
        QVERIFY(entry.events.isEmpty());
        SaleFixture::tapAlertButton(notice, 0);
        // The entry is still open and the sale still runs.
        QVERIFY(steps->calls.isEmpty());
        QCOMPARE(fx->nav->topViewController(), static_cast<ViewController*>(s));
        QVERIFY(!s->isOver());
        press(s, QStringLiteral("C") + (forAmount ? QStringLiteral("2058") : QStringLiteral("135790")) + QStringLiteral("K"));
        QCOMPARE(entry.events, QStringList{forAmount ? QStringLiteral("over:2058") : QStringLiteral("over:135790")});
    }

    void pin_entry_shows_progress_only_as_hold_marks()
    {
        auto* s = openEntry(false, QStringLiteral("￥20.58"));
        press(s, QStringLiteral("123"));
        for (int n = 1; n <= 6; ++n) {
            QVERIFY(s->holdImage(n));
            QCOMPARE(s->holdImage(n)->property("tag").toInt(), 10000 + n);
            QCOMPARE(s->isHoldHighlighted(n), n <= 3);
        }
        // No widget of the screen shows the digits.
        for (auto* l : s->view()->findChildren<QLabel*>())
            QVERIFY2(!l->text().contains(QLatin1String("123")), qPrintable(l->objectName()));
        QVERIFY(!s->pwdBackButton()->isVisible()); // an amount is shown: no back
        QCOMPARE(s->amountLabel2()->text(), QStringLiteral("￥20.58"));
        fx->saveSnapshot(QStringLiteral("old_pin_entry"));
        press(s, QStringLiteral("C"));
        for (int n = 1; n <= 6; ++n)
            QVERIFY(!s->isHoldHighlighted(n));
        // Closing the keyboard gives up, and the keyboard takes no touch again.
        press(s, QStringLiteral("X"));
        QCOMPARE(entry.events, QStringList{QStringLiteral("cancel")});
        QVERIFY(!s->keyboard()->isTouchEnabled());
        s->keyboard()->recoverTouch();
        QVERIFY(!s->keyboard()->isTouchEnabled());
        press(s, QStringLiteral("1"));
        QCOMPARE(s->enteredLength(), 0);
    }

    void amount_entry_shows_yuan_from_integer_cents()
    {
        auto* s = openEntry(true, QString());
        QCOMPARE(s->amountField()->text(), QStringLiteral("0.00元"));
        QCOMPARE(s->msgLabel()->text(), QStringLiteral("请输入消费金额"));
        QVERIFY(s->amountView()->isVisible());
        QVERIFY(s->pwdBackButton()->isVisible());
        press(s, QStringLiteral("16777217"));
        QCOMPARE(s->amountField()->text(), QStringLiteral("167772.17元"));
        // The keys stay in order in amount mode; "." and the blank key are off.
        QStringList titles;
        for (auto* k : s->keyboard()->numberKeys())
            titles << k->text();
        QCOMPARE(titles.mid(0, 10), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
        QVERIFY(!s->keyboard()->keyWithTitle(QStringLiteral("."))->isEnabled());
        QVERIFY(!s->keyboard()->keyWithTitle(VPOSNumberKeyBoardView::kBlankKey)->isEnabled());
        fx->saveSnapshot(QStringLiteral("old_amount_entry"));
        // Back in amount mode returns to the root.
        s->goBack();
        QTRY_COMPARE(fx->nav->topViewController(), fx->home);
        QVERIFY(entry.events.isEmpty());
    }

    void pin_entry_back_without_an_amount_gives_up()
    {
        auto* s = openEntry(false, QString());
        QVERIFY(s->pwdBackButton()->isVisible());
        press(s, QStringLiteral("12"));
        s->pwdBackButton()->click();
        QCOMPARE(entry.events, QStringList{QStringLiteral("cancel")});
        QCOMPARE(s->enteredLength(), 0);
    }

    void keyboard_ok_pauses_touches_until_the_answer_returned()
    {
        auto* s = openEntry(true, QString());
        VPOSNumberKeyBoardView* kb = s->keyboard();
        press(s, QStringLiteral("5"));
        bool touchDuringAnswer = true;
        // The screen's answer to OK runs while the keyboard is paused.
        QObject::connect(s->okButton(), &QPushButton::clicked, s,
                         [&] { touchDuringAnswer = kb->isTouchEnabled(); }, Qt::DirectConnection);
        kb->functionKeys()[3]->click();
        QVERIFY(!touchDuringAnswer);
        QVERIFY(!kb->isTouchEnabled());
        QTRY_VERIFY(kb->isTouchEnabled());
        fx->closeAllBoxes(); // the refusal of 0.05
    }

    // ---- shuffled keypads ---------------------------------------------------------------

    void pin_pads_built_twice_differ_and_are_permutations()
    {
        const QStringList digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        QSet<QString> keypadOrders, keyboardOrders;
        // Two equal orders in a row happen once in 3.6 million (10 keys) or
        // 479 million (12 keys) builds; four builds make a false failure
        // vanishingly rare.
        for (int i = 0; i < 4; ++i) {
            auto* pad = show(new MyKeybordViewController);
            QCOMPARE(sorted(pad->titleArray()), digits);
            QStringList onButtons;
            for (auto* b : pad->digitButtons())
                onButtons << b->text();
            QCOMPARE(onButtons, pad->titleArray());
            keypadOrders << pad->titleArray().join(QLatin1Char(','));

            auto* entryScreen = openEntry(false, QStringLiteral("￥1.00"));
            QStringList keys;
            for (auto* k : entryScreen->keyboard()->numberKeys())
                keys << k->text();
            QCOMPARE(sorted(keys), sorted(digits + QStringList{".", VPOSNumberKeyBoardView::kBlankKey}));
            keyboardOrders << keys.join(QLatin1Char(','));
        }
        QVERIFY(keypadOrders.size() > 1);
        QVERIFY(keyboardOrders.size() > 1);
    }

    void shared_shuffle_puts_every_digit_everywhere()
    {
        // The one shuffle of all PIN pads (the live pad's too): over 400
        // draws every digit reaches every position. A missing pair, or a
        // fixed point, happens by chance with probability below 1e-15.
        QList<QSet<int>> seen(10);
        for (int round = 0; round < 400; ++round) {
            const QList<int> p = sale::securePermutation(10);
            QCOMPARE(p.size(), 10);
            for (int pos = 0; pos < 10; ++pos)
                seen[pos].insert(p[pos]);
        }
        for (const auto& s : seen)
            QCOMPARE(s.size(), 10);
        QVERIFY(sale::securePermutation(0).isEmpty());
        QCOMPARE(sale::securePermutation(1), QList<int>{0});
        QCOMPARE(VPOSNumberKeyBoardView::randomizedArray({QStringLiteral("x")}), QStringList{QStringLiteral("x")});
    }

    // ---- MyKeybordViewController ---------------------------------------------------------

    void keypad_ok_checks_the_length_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("deletes");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << 0 << "请正确输入密码";
        QTest::newRow("one digit") << "1" << 0 << "请正确输入六位密码";
        QTest::newRow("seven digits can be typed, not sent") << "1234567" << 0 << "请正确输入六位密码";
        QTest::newRow("delete with one digit empties") << "1" << 1 << "请正确输入密码";
        QTest::newRow("delete on empty does nothing") << "" << 2 << "请正确输入密码";
    }
    void keypad_ok_checks_the_length()
    {
        QFETCH(QString, typed);
        QFETCH(int, deletes);
        QFETCH(QString, message);
        QStringList handed;
        auto* pad = new MyKeybordViewController;
        pad->sendCallback([&](const QString& v) { handed << v; });
        show(pad);
        typePin(pad, typed);
        for (int i = 0; i < deletes; ++i)
            pad->deleteButton()->click();
        pad->okButton()->click();
        ZAlertView* alert = fx->lastAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("提示"));
        QCOMPARE(alert->message(), message);
        QVERIFY(handed.isEmpty());
        QVERIFY(!pos::isIgnoringInteractionEvents());
        QCOMPARE(pad->passwordTextfield()->text().size(), pad->enteredLength());
    }

    void keypad_hands_six_digits_over_and_lifts_the_touch_block_after()
    {
        QStringList handed;
        bool blockedDuringCallback = false;
        auto* pad = new MyKeybordViewController;
        pad->setAmount(QStringLiteral("000016777217"));
        pad->setCardNumber(QStringLiteral("6222021234567890123"));
        pad->sendCallback([&](const QString& v) {
            handed << v;
            blockedDuringCallback = pos::isIgnoringInteractionEvents();
        });
        show(pad);
        QCOMPARE(pad->title(), QStringLiteral("密码输入"));
        QCOMPARE(pad->amountLabel()->text(), QStringLiteral("￥167772.17"));
        QCOMPARE(pad->merchantNameLabel()->text(), QStringLiteral("商户名称: 上海测试商户"));
        QCOMPARE(pad->cardNumberLabel()->text(), QStringLiteral("交易卡号: 6222021234567890123"));
        typePin(pad, QStringLiteral("908172"));
        // Masked: one character per digit, never the digits.
        QCOMPARE(pad->passwordTextfield()->text().size(), 6);
        for (QChar c : pad->passwordTextfield()->text())
            QVERIFY(!c.isDigit());
        fx->saveSnapshot(QStringLiteral("old_keybord"));
        pad->okButton()->click();
        QCOMPARE(handed, QStringList{QStringLiteral("908172")});
        QVERIFY(blockedDuringCallback);
        // The owner left the screen standing: touches work again all the same.
        QVERIFY(!pos::isIgnoringInteractionEvents());
        QCOMPARE(pad->enteredLength(), 0);
        pad->okButton()->click();
        QCOMPARE(handed.size(), 1);
    }

    void keypad_amount_text_is_exact_data()
    {
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero-filled, past float precision") << "000016777217" << "￥167772.17";
        QTest::newRow("not zero-filled") << "2058" << "￥20.58";
        QTest::newRow("twelve nines") << "999999999999" << "￥9999999999.99";
        QTest::newRow("empty") << "" << "￥0.00";
    }
    void keypad_amount_text_is_exact()
    {
        QFETCH(QString, cents);
        QFETCH(QString, shown);
        QCOMPARE(MyKeybordViewController::amountText(cents), shown);
    }

    void keypad_cancel_asks_first_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("确定: cancel and home") << 0;
        QTest::newRow("取消: nothing changes") << 1;
    }
    void keypad_cancel_asks_first()
    {
        QFETCH(int, button);
        QStringList handed;
        fx->nav->pushViewController(new ViewController, false);
        auto* pad = new MyKeybordViewController;
        pad->sendCallback([&](const QString& v) { handed << v; });
        show(pad);
        typePin(pad, QStringLiteral("12"));
        pad->cancelButtonAction();
        QTRY_VERIFY(fx->hostedAlert());
        QCOMPARE(fx->hostedAlert()->message(), QStringLiteral("您确定要取消交易???"));
        fx->hostedAlert()->buttonAtIndex(button)->click();
        if (button == 0) {
            QTRY_COMPARE(handed, QStringList{MyKeybordViewController::kCancel});
            QTRY_COMPARE(fx->nav->topViewController(), fx->home);
        } else {
            QTRY_VERIFY(!fx->hostedAlert());
            QVERIFY(handed.isEmpty());
            QCOMPARE(fx->nav->topViewController(), static_cast<ViewController*>(pad));
            QCOMPARE(pad->enteredLength(), 2);
        }
    }

    // Once the entry has gone out the sale goes on with it: no way of giving
    // up on either PIN screen reports a cancel for it any more.
    void no_cancel_after_the_hand_over_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("way");
        QTest::newRow("keypad: back arrow") << "keypad" << "back";
        QTest::newRow("keypad: asked before OK, 确定 after") << "keypad" << "asked before";
        QTest::newRow("entry: back") << "entry" << "back";
        QTest::newRow("entry: close key") << "entry" << "close";
    }
    void no_cancel_after_the_hand_over()
    {
        QFETCH(QString, screen);
        QFETCH(QString, way);
        fx->nav->pushViewController(new ViewController, false);
        if (screen == QLatin1String("entry")) {
            // No amount shown, so the back button is there.
            auto* s = openEntry(false, QString());
            press(s, QStringLiteral("123456K"));
            QCOMPARE(entry.events, QStringList{QStringLiteral("over:123456")});
            if (way == QLatin1String("back"))
                s->pwdBackButton()->click();
            else
                press(s, QStringLiteral("X"));
            QCOMPARE(entry.events, QStringList{QStringLiteral("over:123456")});
            return;
        }
        QStringList handed;
        auto* pad = new MyKeybordViewController;
        pad->sendCallback([&](const QString& v) { handed << v; });
        show(pad);
        typePin(pad, QStringLiteral("908172"));
        if (way == QLatin1String("back")) {
            pad->okButton()->click();
            pad->cancelButtonAction();
            // Nothing to confirm: the question is not even asked.
            QVERIFY(!fx->presented());
        } else {
            pad->cancelButtonAction();
            QTRY_VERIFY(fx->hostedAlert());
            pad->okButtonAction();
            QCOMPARE(handed, QStringList{QStringLiteral("908172")});
            fx->hostedAlert()->buttonAtIndex(0)->click();
            // The alert's action runs on the main queue once it has closed.
            bool drained = false;
            pos::dispatchMain([&] { drained = true; });
            QTRY_VERIFY(drained);
        }
        QCOMPARE(handed, QStringList{QStringLiteral("908172")});
        // The owner removes the screen; it is not popped as a cancel would.
        QCOMPARE(fx->nav->topViewController(), static_cast<ViewController*>(pad));
    }

    // ---- animated card prompt ----------------------------------------------------------------

    void card_prompt_keeps_a_way_back_with_or_without_a_reader_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("reader connected") << true;
        QTest::newRow("no reader: alert once, back still there") << false;
    }
    void card_prompt_keeps_a_way_back_with_or_without_a_reader()
    {
        QFETCH(bool, connected);
        fx->readerConnected = connected;
        fx->nav->pushViewController(new ViewController, false);
        auto* s = show(new ZSwipingCardController);
        QCOMPARE(s->title(), QStringLiteral("消费"));
        QCOMPARE(s->announcementLabel()->text(), QStringLiteral("请在MPOS上刷卡或插IC卡"));
        QVERIFY(s->hasBackButton());
        QVERIFY(!s->navigationItem().leftImage.isNull());
        QCOMPARE(fx->alerts().size(), connected ? 0 : 1);
        if (!connected) {
            QCOMPARE(fx->lastAlert()->message(), QStringLiteral("刷卡器未连接"));
            fx->closeAllBoxes();
        }
        // Back, "继续交易": the prompt stays and keeps moving.
        s->leftBarButtonAction();
        QTRY_VERIFY(fx->popup());
        QCOMPARE(fx->popup()->message(), QStringLiteral("是否确定取消交易?"));
        fx->popup()->cancelButton()->click();
        QTRY_VERIFY(!fx->popup());
        QCOMPARE(fx->nav->topViewController(), static_cast<ViewController*>(s));
        QVERIFY(s->isAnimating());
        // Back, "取消交易": home.
        s->leftBarButtonAction();
        QTRY_VERIFY(fx->popup());
        fx->popup()->okButton()->click();
        QTRY_COMPARE(fx->nav->topViewController(), fx->home);
    }

    void card_prompt_animates_five_frames_in_order()
    {
        auto* s = show(new ZSwipingCardController);
        QCOMPARE(s->animationImages(), (QStringList{"s01", "s02", "s03", "s04", "s05"}));
        const QSize screen = ViewController::screenSize();
        QCOMPARE(s->announcementLabel()->geometry(), QRect(20, 74, screen.width() - 40, 120));
        QCOMPARE(s->swipingCardAnimation()->x(), qRound((screen.width() - 150) / 2.0));
        QCOMPARE(s->swipingCardAnimation()->y(), 74 + 120 + 40);
        fx->saveSnapshot(QStringLiteral("old_swiping_card"));
        // Round and round: past the last frame back to the first, one frame
        // every 0.5 app seconds.
        QTimer* timer = s->animationTimer();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), int(pos::Clock::instance().toRealMs(0.5)));
        QList<int> order{s->currentFrame()};
        QObject::connect(timer, &QTimer::timeout, s, [&] { order << s->currentFrame(); });
        QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 7, 20000);
        timer->stop();
        for (int i = 1; i < order.size(); ++i)
            QCOMPARE(order[i], (order[i - 1] + 1) % ZSwipingCardController::kFrames);
    }

    // Inside a tab shell the prompt takes the whole height: the tab bar goes.
    void card_prompt_hides_the_tab_bar()
    {
        Window w;
        auto* tab = new ViewController;
        auto* nav = new SignNavController(tab);
        auto* tabs = new TabBarController;
        tabs->setViewControllers({nav, new ViewController});
        w.setRootViewController(tabs);
        w.makeKeyAndVisible();
        QTRY_VERIFY(tab->isAppeared());
        QVERIFY(!tabs->isTabBarHidden());
        auto* s = new ZSwipingCardController;
        nav->pushViewController(s, false);
        QTRY_VERIFY(s->isAppeared());
        QVERIFY(tabs->isTabBarHidden());
        QVERIFY(!tabs->tabBar()->isVisible());
        QCOMPARE(nav->view()->height(), w.height());
        fx->saveSnapshot(QStringLiteral("old_swiping_card_in_tabs"), &w);
        // The fixture's window is the key window again for what follows.
        fx->window->makeKeyAndVisible();
    }

    // ---- trade record and detail ---------------------------------------------------------------

    void trade_tables_show_their_rows_once_per_appearance_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("record: five rows") << false;
        QTest::newRow("detail: thirteen rows") << true;
    }
    void trade_tables_show_their_rows_once_per_appearance()
    {
        QFETCH(bool, detail);
        ZTradingTableScreen* s = detail ? static_cast<ZTradingTableScreen*>(new ZTradingDetailController)
                                        : static_cast<ZTradingTableScreen*>(new zTradingRecordController);
        show(s);
        const int expected = detail ? 13 : 5;
        QCOMPARE(s->title(), detail ? QStringLiteral("交易详情") : QStringLiteral("交易记录"));
        QCOMPARE(s->tableViewNumberOfRowsInSection(), expected);
        QCOMPARE(s->tableView()->rowCount(), expected);
        const ZTrading t = ZTrading::sample();
        if (detail) {
            QCOMPARE(s->rows().first().title(), QStringLiteral("凭证号:"));
            QCOMPARE(s->rows().last().content(), t.authorizeCode);
        } else {
            QStringList captions;
            for (const auto& r : s->rows())
                captions << r.title();
            QCOMPARE(captions, (QStringList{"批次号:", "交易金额:", "交易日期:", "交易类型:", "交易卡号:"}));
            QCOMPARE(s->rows()[1].content(), QStringLiteral("999.99"));
            QCOMPARE(s->rows()[4].content(), t.cardNo);
        }
        auto* cell = qobject_cast<ZTradingDetailCell*>(s->tableView()->cellForRowAt(0));
        QVERIFY(cell);
        QCOMPARE(cell->reuseIdentifier(), ZTradingDetailCell::kIdentifier);
        QCOMPARE(cell->detailView()->titleLabel()->text(), s->rows().first().title());
        QCOMPARE(cell->detailView()->lineView()->x(), 10);
        QCOMPARE(cell->detailView()->lineView()->width(), cell->width() - 20);
        fx->saveSnapshot(detail ? QStringLiteral("old_trade_detail") : QStringLiteral("old_trade_record"));
        // Covered and shown again: the same rows, not twice as many.
        auto* cover = new ViewController;
        fx->nav->pushViewController(cover, false);
        fx->nav->popViewControllerAnimated(false);
        QTRY_VERIFY(s->isAppeared());
        QCOMPARE(s->tableViewNumberOfRowsInSection(), expected);
        QCOMPARE(s->tableView()->rowCount(), expected);
    }

    void reused_detail_cells_take_the_new_row()
    {
        TableView table;
        table.registerCell(ZTradingDetailCell::kIdentifier, [] { return new ZTradingDetailCell; });
        ZTradingDetailCell* a = ZTradingDetailCell::cellWithTableView(&table);
        a->setModel(ZCellModel::initWithTitle(QStringLiteral("卡号:"), QStringLiteral("1")));
        a->setModel(ZCellModel::initWithTitle(QStringLiteral("金额:"), QStringLiteral("2")));
        QCOMPARE(a->detailView()->title(), QStringLiteral("金额:"));
        QCOMPARE(a->detailView()->contentLabel()->text(), QStringLiteral("2"));
        delete a;
    }

    // ---- balance query panel ------------------------------------------------------------------

    void balance_query_panel_spans_the_width_below_the_bar()
    {
        auto* s = show(new ZQueryBalanceController);
        QCOMPARE(s->title(), QStringLiteral("余额查询"));
        ZCardView* card = s->cardView();
        QCOMPARE(card->cardNumber(), ZQueryBalanceController::kSampleCard);
        QCOMPARE(card->cardLabel()->text(), ZQueryBalanceController::kSampleCard);
        QCOMPARE(card->x(), 0);
        QCOMPARE(card->width(), ViewController::screenSize().width());
        QCOMPARE(card->y(), NavigationController::kBarHeight + 30);
        QCOMPARE(card->contentView()->height(), ZCardView::kContentHeight);
        QCOMPARE(card->contentView()->y(), card->topEdge()->height());
        QCOMPARE(card->bottomEdge()->y(), card->contentView()->geometry().bottom() + 1);
        // The tip wraps between its title and 20 from the right edge.
        QCOMPARE(card->tipText()->geometry().right() + 1, card->width() - 20);
        QVERIFY(card->tipText()->height() > 22);
        fx->saveSnapshot(QStringLiteral("old_query_balance"));
        // A longer number only widens its label to the right.
        const QRect before = card->cardLabel()->geometry();
        const QRect tipBefore = card->tipText()->geometry();
        card->setCardNumber(QStringLiteral("62220212345678901234"));
        QCOMPARE(card->cardLabel()->x(), before.x());
        QVERIFY(card->cardLabel()->width() > before.width());
        QCOMPARE(card->tipText()->geometry(), tipBefore);
    }
};

QTEST_MAIN(TstOldSaleScreens)
#include "tst_old_sale_screens.moc"
