// The phone PIN pad: a key map shuffled anew for each screen, six masked
// boxes, the length and location checks, the hand-over of the digits once,
// the cancel, the card-BIN and location lines.
#include "SaleFixture.h"

#include "DefaultMessage.h"
#include "Dispatch.h"
#include "NavigationController.h"
#include "PasswordInputViewController.h"
#include "TitleBarView.h"

#include <QLabel>
#include <QtTest>

class TstPinPad : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SaleFixture> fx;
    QStringList handed;

    // Pushes a new pad without animation and waits until it has appeared. The callback appends
    // each handed-over string to handed. QTRY_VERIFY is wrapped in a lambda because its failure
    // path is a plain return, which would not compile in a function that returns a pointer. If the
    // wait fails, QtTest records the failure, but openPad still returns the pad.
    PasswordInputViewController* openPad(const QString& card = QStringLiteral("6222021234567890123"))
    {
        auto* pad = new PasswordInputViewController(QStringLiteral("输入支付密码"));
        pad->setStrAmount(QStringLiteral("000000002058"));
        pad->setStrCardNumber(card);
        pad->sendCallback([this](const QString& r) { handed << r; });
        fx->nav->pushViewController(pad, false);
        [&] { QTRY_VERIFY(pad->isAppeared()); }();
        return pad;
    }
    // Taps the keys that carry these digits.
    static void typeDigits(PasswordInputViewController* pad, const QString& digits)
    {
        // keyboardValues() is the shuffled key map: entry i is the digit shown on key i.
        const QList<int> values = pad->keyboardValues();
        for (QChar c : digits) {
            // The digit's index in the map picks the key. For example, with a map starting [7, 3,
            // …], the digit 3 gives i = 1, so key tag 1 is tapped.
            const int i = values.indexOf(c.digitValue());
            // Map indices 0 to 8 are key tags as they stand; the tenth digit sits on the key
            // tagged kLastDigitTag, not on tag 9.
            const int tag = i == 9 ? PasswordInputViewController::kLastDigitTag : i;
            pos::tap(pad->keyboardsArr().value(tag));
        }
    }
    // Reads the six boxes left to right, writing "_" for an empty box. Three filled boxes of six
    // read "***___".
    static QString boxes(PasswordInputViewController* pad)
    {
        QString out;
        for (auto* b : pad->pwdLabelsArr())
            out += b->text().isEmpty() ? QStringLiteral("_") : b->text();
        return out;
    }

private slots:
    // One TestEnv serves the whole run; the fixture below is rebuilt for each test.
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init()
    {
        handed.clear();
        // Location is authorized by default, so OK is not held back; the location test overrides
        // this. The merchant name is set here for the header test.
        pos::Settings::shared().setValue(QStringLiteral("device/location/authorization"), QStringLiteral("authorized"));
        DefaultMessage::shareDefaultMessage()->setScompany(QStringLiteral("上海测试商户"));
        fx = std::make_unique<SaleFixture>();
    }
    void cleanup()
    {
        // Clears any card-info stub so that one test's lookup cannot answer in the next. The
        // fixture's boxes are closed before the fixture is destroyed.
        PasswordInputViewController::setCardInfoLookup({});
        fx->closeAllBoxes();
        fx.reset();
    }

    void key_map_is_a_new_permutation_for_each_screen()
    {
        auto* first = openPad();
        const QList<int> a = first->keyboardValues();
        auto* second = openPad();
        const QList<int> b = second->keyboardValues();
        // Sorting each map must give 0 to 9 exactly once each, so every digit appears on exactly
        // one key.
        for (const QList<int>& map : {a, b}) {
            QList<int> sorted = map;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        }
        // Equal by chance once in 3.6 million openings.
        QVERIFY(a != b);
        // The keys carry the map; delete and OK carry no digit.
        for (int tag = 0; tag < 12; ++tag) {
            // The twelve keys are indexed by tag. Delete and OK sit among the digit tags.
            const QString title = second->keyboardsArr()[tag]->text();
            if (tag == PasswordInputViewController::kDeleteTag)
                QVERIFY(title.isEmpty());
            else if (tag == PasswordInputViewController::kOkTag)
                QCOMPARE(title, QStringLiteral("确定"));
            else
                QCOMPARE(title, QString::number(b[tag == PasswordInputViewController::kLastDigitTag ? 9 : tag]));
        }
    }

    void six_taps_hand_over_the_digits_once()
    {
        // The stub answers at once with code 0 and a bank and card type, so the issuer line fills
        // in without a real lookup.
        PasswordInputViewController::setCardInfoLookup(
            [](const QString&, std::function<void(int, const QString&, const QString&)> answer) {
                answer(0, QStringLiteral("工商银行"), QStringLiteral("牡丹灵通卡"));
            });
        auto* pad = openPad();
        typeDigits(pad, QStringLiteral("035791"));
        QCOMPARE(boxes(pad), QStringLiteral("******"));
        // The snapshot is taken only after the location line has text, so the image includes it.
        QTRY_VERIFY(!pad->locationLabel()->text().isEmpty());
        fx->saveSnapshot(QStringLiteral("sale-pin-pad"));
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kOkTag]);
        // The handed-over string is the digits typed, in order, not the shuffled key positions.
        QCOMPARE(handed, QStringList{QStringLiteral("035791")});
        QVERIFY(pad->isHandedOver());
        // A second OK, more digits and delete are ignored once handed over.
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kOkTag]);
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kDeleteTag]);
        typeDigits(pad, QStringLiteral("1"));
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kOkTag]);
        QCOMPARE(handed.size(), 1);
        // The screen stays as it is, the digits never shown.
        QCOMPARE(boxes(pad), QStringLiteral("******"));
        QCOMPARE(fx->nav->topViewController(), pad);
        fx->verifyNothingLeft();
    }

    void boxes_follow_digits_and_delete()
    {
        auto* pad = openPad();
        // Delete on an empty pad leaves all six boxes empty.
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kDeleteTag]);
        QCOMPARE(boxes(pad), QStringLiteral("______"));
        typeDigits(pad, QStringLiteral("123"));
        QCOMPARE(boxes(pad), QStringLiteral("***___"));
        // After three digits, the third box (index 2) carries the highlight colour. One delete
        // clears it back to transparent.
        QVERIFY(pad->pwdLabelsArr()[2]->styleSheet().contains(QStringLiteral("rgb(237,248,254)")));
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kDeleteTag]);
        QCOMPARE(boxes(pad), QStringLiteral("**____"));
        QVERIFY(pad->pwdLabelsArr()[2]->styleSheet().contains(QStringLiteral("transparent")));
        // Two digits remain, so only "4567" fits in the six boxes. The "8" is dropped, and the
        // result is "12" + "4567" = "124567".
        typeDigits(pad, QStringLiteral("45678"));
        QCOMPARE(pad->enteredCount(), 6);
        QCOMPARE(boxes(pad), QStringLiteral("******"));
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kOkTag]);
        // The seventh digit never landed.
        QCOMPARE(handed, QStringList{QStringLiteral("124567")});
    }

    void ok_with_a_wrong_length_says_so_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("message");
        // No digits at all gives the general message. One to five digits give the six-digit
        // message.
        QTest::newRow("none") << "" << "请正确输入密码";
        for (int n = 1; n <= 5; ++n)
            QTest::addRow("%d", n) << QStringLiteral("123456").left(n) << "请正确输入六位密码";
    }
    void ok_with_a_wrong_length_says_so()
    {
        QFETCH(QString, digits);
        QFETCH(QString, message);
        auto* pad = openPad();
        typeDigits(pad, digits);
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kOkTag]);
        QCOMPARE(fx->lastAlert()->title(), QStringLiteral("提示"));
        QCOMPARE(fx->lastAlert()->message(), message);
        QVERIFY(handed.isEmpty());
        // The alert leaves the digits already entered in place; nothing is cleared.
        QCOMPARE(pad->enteredCount(), digits.size());
        // Button 0 closes the alert. The next check waits until no alert is left.
        SaleFixture::tapAlertButton(fx->lastAlert(), 0);
        QTRY_VERIFY(fx->alerts().isEmpty());
        fx->verifyNothingLeft();
    }

    void location_denied_holds_the_digits_until_granted()
    {
        pos::Settings::shared().setValue(QStringLiteral("device/location/authorization"), QStringLiteral("denied"));
        auto* pad = openPad();
        typeDigits(pad, QStringLiteral("246801"));
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kOkTag]);
        // With location denied, OK raises a popup instead of handing over the digits.
        QVERIFY(fx->popup());
        QCOMPARE(fx->popup()->message(), QStringLiteral("需要打开定位才能进行交易，是否打开?"));
        QCOMPARE(fx->popup()->ok(), QStringLiteral("打开"));
        QCOMPARE(fx->popup()->cancel(), QStringLiteral("不打开"));
        QVERIFY(handed.isEmpty());
        // The list of opened URLs is emptied first, so it holds only what this popup's "打开" opens.
        pos::SystemServices::clearOpenedUrls();
        pos::tap(fx->popup()->okButton());
        QTRY_VERIFY(!fx->popup());
        QTRY_COMPARE(pos::SystemServices::openedUrls(), QStringList{QStringLiteral("app-settings:")});
        // Once location is authorized, a second OK hands over the digits held since the first OK,
        // with no retyping.
        pos::Settings::shared().setValue(QStringLiteral("device/location/authorization"), QStringLiteral("authorized"));
        pos::tap(pad->keyboardsArr()[PasswordInputViewController::kOkTag]);
        QCOMPARE(handed, QStringList{QStringLiteral("246801")});
        fx->verifyNothingLeft();
    }

    void back_asks_then_hands_over_cancel_and_goes_home()
    {
        // A view controller is pushed beneath the pad so that going home leaves exactly one
        // controller on the stack.
        fx->nav->pushViewController(new ViewController, false);
        auto* pad = openPad();
        typeDigits(pad, QStringLiteral("12"));
        pad->titleBarView()->leftButton()->click();
        QVERIFY(fx->hostedAlert());
        QCOMPARE(fx->hostedAlert()->message(), QStringLiteral("您确定要取消交易?"));
        // "取消" only closes the alert.
        fx->hostedAlert()->buttonAtIndex(1)->click();
        QTRY_VERIFY(!fx->hostedAlert());
        QVERIFY(handed.isEmpty());
        pad->titleBarView()->leftButton()->click();
        // Button 0 confirms. The pad hands over kCancel and the stack unwinds to its first
        // controller, both checked with QTRY because they are not immediate.
        fx->hostedAlert()->buttonAtIndex(0)->click();
        QTRY_COMPARE(handed, QStringList{PasswordInputViewController::kCancel});
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
        fx->verifyNothingLeft();
    }

    void no_cancel_after_the_hand_over_data()
    {
        // The two rows cover back pressed after OK, and the cancel question raised before OK but
        // confirmed after it.
        QTest::addColumn<bool>("askedBeforeOk");
        QTest::newRow("back after OK") << false;
        QTest::newRow("question asked before OK, confirmed after it") << true;
    }
    void no_cancel_after_the_hand_over()
    {
        QFETCH(bool, askedBeforeOk);
        fx->nav->pushViewController(new ViewController, false);
        auto* pad = openPad();
        typeDigits(pad, QStringLiteral("035791"));
        if (askedBeforeOk) {
            pad->titleBarView()->leftButton()->click();
            QVERIFY(fx->hostedAlert());
        }
        // pressKeyboard presses OK directly while the cancel alert may still be showing, which a
        // tap could not reach.
        pad->pressKeyboard(PasswordInputViewController::kOkTag);
        QCOMPARE(handed, QStringList{QStringLiteral("035791")});
        if (askedBeforeOk) {
            fx->hostedAlert()->buttonAtIndex(0)->click();
            // The alert's action runs on the main queue once it has closed.
            bool drained = false;
            // The flag's block is queued behind the alert's action, so once the flag is set the
            // action has run.
            pos::dispatchMain([&] { drained = true; });
            QTRY_VERIFY(drained);
        } else {
            // After the hand-over, back raises no cancel question.
            pad->titleBarView()->leftButton()->click();
            QVERIFY(!fx->hostedAlert());
        }
        // The PIN went out: no "cancel" follows it, and the sale's screens stay.
        QCOMPARE(handed, QStringList{QStringLiteral("035791")});
        QCOMPARE(fx->nav->topViewController(), pad);
        fx->verifyNothingLeft();
    }

    void header_shows_amount_card_merchant_and_issuer()
    {
        // Only cards starting with "622202" get an issuer. Any other card gets code -4 with empty
        // names.
        PasswordInputViewController::setCardInfoLookup(
            [](const QString& card, std::function<void(int, const QString&, const QString&)> answer) {
                if (card.startsWith(QStringLiteral("622202")))
                    answer(0, QStringLiteral("工商银行"), QStringLiteral("牡丹灵通卡"));
                else
                    answer(-4, QString(), QString());
            });
        auto* pad = openPad();
        // The twelve-digit amount "000000002058" is shown with its last two digits as decimals:
        // ￥20.58.
        QCOMPARE(pad->amountLabel()->text(), QStringLiteral("￥20.58"));
        QCOMPARE(pad->lblCard()->text(), QStringLiteral("6222 0212 3456 7890 123"));
        QCOMPARE(pad->lblCustomName()->text(), QStringLiteral("上海测试商户"));
        // The bank and card type are joined by a space inside parentheses.
        QCOMPARE(pad->lblCardTypeName()->text(), QStringLiteral("(工商银行 牡丹灵通卡)"));
        QTRY_VERIFY(pad->locationLabel()->text().startsWith(QStringLiteral("当前位置: ")));
        // A second pad is pushed for an unknown prefix. The nonzero answer leaves the issuer line
        // empty.
        auto* unknown = openPad(QStringLiteral("9999990000000000"));
        QVERIFY(unknown->lblCardTypeName()->text().isEmpty());
    }

    void card_number_in_groups_of_four_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("shown");
        // Digits are grouped in fours from the left, and the last group keeps whatever is left (19
        // digits gives 4+4+4+4+3).
        QTest::newRow("16") << "6222021234567890" << "6222 0212 3456 7890";
        QTest::newRow("19") << "6222021234567890123" << "6222 0212 3456 7890 123";
        // Four or fewer digits get no space. An empty number stays empty.
        QTest::newRow("4") << "6222" << "6222";
        QTest::newRow("5") << "62220" << "6222 0";
        QTest::newRow("empty") << "" << "";
    }
    void card_number_in_groups_of_four()
    {
        QFETCH(QString, card);
        QFETCH(QString, shown);
        // formatCardNo is static, so no pad is opened for these rows.
        QCOMPARE(PasswordInputViewController::formatCardNo(card), shown);
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPinPad)
#include "tst_pin_pad.moc"
