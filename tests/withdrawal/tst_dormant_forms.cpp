// The settlement card change form and the settlement method screen: the
// camera photographs and their scaling, the fields, and the radio choice.
#include "DormantFixture.h"

#include <AmountTextField.h>
#include <ClearingFormViewController.h>
#include <DefaultMessage.h>
#include <BankCardPickerController.h>
#include <ModifyBankCardViewController.h>
#include <TestEnv.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Each test gets a fresh window built by init and torn down by cleanup, while the TestEnv made in
// initTestCase lives for the whole run; both screens are pushed on the stack's own navigation
// controller, so no other screen has to open them.
class TstDormantForms : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Reopened in init and closed in cleanup, so every test starts from a bare root screen with
    // nothing pushed or presented.
    DormantStack stack;

    // Taps a tile, chooses "相机" and answers the picker with a picture of that size.
    BankCardPickerController* openCamera(ModifyBankCardViewController* s, ModifyBankCardViewController::Tile tile)
    {
        s->tapGestureAction(tile);
        auto* sheet = stack.alert();
        // A missing sheet or one with another title gives nullptr, so the caller's QVERIFY(picker)
        // fails instead of a wrong button being clicked.
        if (!sheet || sheet->title() != QStringLiteral("请选择照片"))
            return nullptr;
        sheet->buttonAtIndex(0)->click(); // 相机
        auto* picker = stack.presented<BankCardPickerController>();
        // A picker opened in any source mode other than the camera also gives nullptr.
        if (!picker || picker->sourceType() != BankCardPickerController::SourceType::Camera)
            return nullptr;
        return picker;
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(0.1); }
    void init()
    {
        // The shared singleton must hold the card before the screen is pushed:
        // current_card_from_the_merchant_data expects its labels to show exactly these values, and
        // that test later blanks them, so they are set again before every test.
        auto* dm = DefaultMessage::shareDefaultMessage();
        dm->setBankname(QStringLiteral("中国工商银行"));
        dm->setBankno(QStringLiteral("6222020200000000001"));
        stack.open();
    }
    // Resetting the window and flushing deferred deletes ensures that the screens and alerts of
    // one test are gone before the next test opens its window.
    void cleanup() { stack.close(); }

    void scaling_rule_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("scaled");
        // The limit passed to scaledSize below; the rows show that a picture whose sides are both
        // at most 640 is kept as it is, and a larger one gets its longer side set to the limit
        // with the ratio kept.
        const double H = 568;
        QTest::newRow("640 x 480 kept") << QSizeF(640, 480) << QSizeF(640, 480);
        QTest::newRow("640 x 640 kept") << QSizeF(640, 640) << QSizeF(640, 640);
        // 641 is just past the 640 bound, so the width becomes 568 and the height 568 × 480 / 641
        // ≈ 425.3, not rounded.
        QTest::newRow("641 x 480 scaled") << QSizeF(641, 480) << QSizeF(H, H * 480 / 641);
        // The height 3264 is the longer side, so it becomes 568 and the width 568 × 2448 / 3264 =
        // 426.
        QTest::newRow("portrait 2448 x 3264") << QSizeF(2448, 3264) << QSizeF(426, 568);
        QTest::newRow("landscape 3264 x 2448") << QSizeF(3264, 2448) << QSizeF(568, 426);
        QTest::newRow("square 1000") << QSizeF(1000, 1000) << QSizeF(568, 568);
    }
    void scaling_rule()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, scaled);
        const QSizeF got = ModifyBankCardViewController::scaledSize(image, 568);
        // An almost exact comparison, since the unrounded values are expected; on failure the
        // message prints the size actually returned.
        QVERIFY2(qAbs(got.width() - scaled.width()) < 1e-9 && qAbs(got.height() - scaled.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
    }

    void current_card_from_the_merchant_data()
    {
        auto* s = stack.push(new ModifyBankCardViewController);
        // These are the values init placed in DefaultMessage, read when the screen is built.
        QCOMPARE(s->curBankNameLabel()->text(), QStringLiteral("中国工商银行"));
        QCOMPARE(s->curBankCardLabel()->text(), QStringLiteral("6222020200000000001"));
        QCOMPARE(s->bankNameTextfield()->text(), QStringLiteral("请选择对应开户银行>>"));
        QCOMPARE(s->bankCardTextfield()->placeholderText(), QStringLiteral("请输入结算银行卡号"));
        stack.saveSnapshot(QStringLiteral("ModifyBankCardViewController"));
        // No keyboard for the bank field; the card number field takes one.
        QVERIFY(s->bankNameTextfield()->focusPolicy() == Qt::NoFocus);
        QVERIFY(s->bankNameTextfield()->isReadOnly());
        s->bankCardTextfield()->setFocus();
        QTRY_VERIFY(s->bankCardTextfield()->hasFocus());
        // "提 交" does nothing, whatever is filled in.
        s->bankCardTextfield()->setText(QStringLiteral("6222"));
        // A non-empty card number is typed first, so the check below also covers a form that is
        // partly filled in.
        s->nextButton()->click();
        QTest::qWait(50);
        // After a short wait, nothing may be presented and nothing pushed: the root stays on top
        // and the form remains the top screen.
        QCOMPARE(stack.window->topPresentedViewController(), static_cast<ViewController*>(stack.nav));
        QCOMPARE(stack.nav->topViewController(), static_cast<ViewController*>(s));

        auto* dm = DefaultMessage::shareDefaultMessage();
        dm->setBankname(QString());
        dm->setBankno(QString());
        // A second form pushed after the singleton is blanked shows empty labels, which means each
        // screen reads the values at creation and does not keep a copy of its own.
        auto* empty = stack.push(new ModifyBankCardViewController);
        QVERIFY(empty->curBankNameLabel()->text().isEmpty());
        QVERIFY(empty->curBankCardLabel()->text().isEmpty());
    }

    void photographs_are_scaled_and_kept_per_tile()
    {
        auto* s = stack.push(new ModifyBankCardViewController);
        // Photographs are scaled to the real screen height, not to the 568 of scaling_rule, so the
        // expected sizes are computed from H.
        const double H = ViewController::screenSize().height();
        // The cache key of the identifier tile's pixmap shows below that a card photograph leaves
        // the other tile's view untouched.
        const QPixmap idBefore = s->identifierImageView()->pixmap();

        // "取消" on the sheet changes nothing.
        s->tapGestureAction(ModifyBankCardViewController::Tile::Card);
        auto* sheet = stack.alert();
        QVERIFY(sheet);
        // Index 1 is the cancel button; openCamera uses index 0 for the camera.
        QCOMPARE(sheet->buttonAtIndex(1)->text(), QStringLiteral("取消"));
        sheet->buttonAtIndex(1)->click();
        QVERIFY(stack.clear());
        QVERIFY(s->cardImage().isNull());

        auto* picker = openCamera(s, ModifyBankCardViewController::Tile::Card);
        QVERIFY(picker);
        picker->takePicture(QSize(2448, 3264));
        QVERIFY(stack.clear());
        // Portrait: the height 3264 becomes H and the width H × 2448 / 3264, both rounded with
        // qRound to whole pixels.
        QCOMPARE(s->cardImage().size(), QSize(qRound(H * 2448 / 3264), qRound(H)));
        QVERIFY(s->identiferImage().isNull());
        QCOMPARE(s->identifierImageView()->pixmap().cacheKey(), idBefore.cacheKey());
        // Kept so the next photograph can be shown to produce a new image and not reuse the old
        // one.
        const qint64 firstCard = s->cardImage().cacheKey();

        // A small picture is used as it is; it replaces the first.
        picker = openCamera(s, ModifyBankCardViewController::Tile::Card);
        QVERIFY(picker);
        picker->takePicture(QSize(640, 480));
        QVERIFY(stack.clear());
        QCOMPARE(s->cardImage().size(), QSize(640, 480));
        // A differing cache key shows the stored image was replaced, not merely resized.
        QVERIFY(s->cardImage().cacheKey() != firstCard);

        // Cancelling the camera keeps both.
        picker = openCamera(s, ModifyBankCardViewController::Tile::Identifier);
        QVERIFY(picker);
        // Cancelling inside the picker, after the sheet was passed, must leave both tiles as they
        // were.
        picker->cancelButton()->click();
        QVERIFY(stack.clear());
        QVERIFY(s->identiferImage().isNull());
        QCOMPARE(s->cardImage().size(), QSize(640, 480));

        picker = openCamera(s, ModifyBankCardViewController::Tile::Identifier);
        QVERIFY(picker);
        picker->takePicture(QSize(3264, 2448));
        QVERIFY(stack.clear());
        // Landscape: the width 3264 is the longer side, so it becomes H and the height becomes H ×
        // 2448 / 3264.
        QCOMPARE(s->identiferImage().size(), QSize(qRound(H), qRound(H * 2448 / 3264)));
        QCOMPARE(s->cardImage().size(), QSize(640, 480));
        stack.saveSnapshot(QStringLiteral("ModifyBankCardViewController-photos"));
    }

    void settlement_method_radio_choice()
    {
        auto* s = stack.push(new ClearingFormViewController);
        QCOMPARE(s->title(), QStringLiteral("结算方式"));
        // 0 means no choice yet; the bank card button sets 1 and the other button sets 2.
        QCOMPARE(s->cardtype(), 0u);
        QCOMPARE(s->imageOf(s->bankCardButton()), QStringLiteral("singleButton"));
        s->bankCardButton()->click();
        s->bankCardButton()->click(); // twice: as after the first tap
        // The repeated tap leaves 1: a chosen radio button does not toggle back off.
        QCOMPARE(s->cardtype(), 1u);
        QCOMPARE(s->imageOf(s->bankCardButton()), QStringLiteral("singleButton_press"));
        QCOMPARE(s->imageOf(s->QDMButton()), QStringLiteral("singleButton"));
        s->QDMButton()->click();
        QCOMPARE(s->cardtype(), 2u);
        // Choosing the other option moves the pressed image, so only one button ever shows it.
        QCOMPARE(s->imageOf(s->bankCardButton()), QStringLiteral("singleButton"));
        QCOMPARE(s->imageOf(s->QDMButton()), QStringLiteral("singleButton_press"));
        stack.saveSnapshot(QStringLiteral("ClearingFormViewController"));
        // Next, verification and binding leave the screen as it is.
        for (QPushButton* b : {s->nextButton(), s->verificationButton(), s->bindingQDMButton()})
            b->click();
        QTest::qWait(50);
        QCOMPARE(stack.window->topPresentedViewController(), static_cast<ViewController*>(stack.nav));
        QCOMPARE(stack.nav->topViewController(), static_cast<ViewController*>(s));
        // The choice survives the three taps as well.
        QCOMPARE(s->cardtype(), 2u);
    }

    // Inside a tab bar controller the form takes the whole height.
    void settlement_method_hides_the_tab_bar()
    {
        // Assigning the new window destroys the one that init opened, so only the tabbed layout
        // remains.
        stack.openInTabs();
        QVERIFY(!stack.tabs->isTabBarHidden());
        auto* s = stack.push(new ClearingFormViewController);
        QVERIFY(stack.tabs->isTabBarHidden());
        QVERIFY(!stack.tabs->tabBar()->isVisible());
        // Both the stack and the form must fill the window once the tab bar is hidden.
        QCOMPARE(stack.nav->view()->height(), stack.window->height());
        QCOMPARE(s->view()->height(), stack.window->height());
        stack.saveSnapshot(QStringLiteral("ClearingFormViewController-tabs"));
    }

    void settlement_method_return_moves_focus()
    {
        auto* s = stack.push(new ClearingFormViewController);
        s->QDMNameTextField()->setFocus();
        QTRY_VERIFY(s->QDMNameTextField()->hasFocus());
        // Return walks the fields in order: name, then password, then verification.
        QTest::keyClick(s->QDMNameTextField(), Qt::Key_Return);
        QTRY_VERIFY(s->QDMPasswordTextfield()->hasFocus());
        QTest::keyClick(s->QDMPasswordTextfield(), Qt::Key_Return);
        QTRY_VERIFY(s->verificationTextfield()->hasFocus());
        QTest::keyClick(s->verificationTextfield(), Qt::Key_Return);
        // Return in the last field only takes the focus away; it does not wrap around to the first
        // field.
        QTRY_VERIFY(!s->verificationTextfield()->hasFocus());
        // Every change is accepted.
        QTest::keyClicks(s->QDMNameTextField(), QStringLiteral("ab 1."));
        QCOMPARE(s->QDMNameTextField()->text(), QStringLiteral("ab 1."));
    }
};

// Creates the application object and runs the private slots in declaration order, with init and
// cleanup around each test.
QTEST_MAIN(TstDormantForms)
#include "tst_dormant_forms.moc"
