// Screen base classes, title bar, keyboard avoidance, validators and edit
// filters, and the small views and helpers of the forms.
#include "DropdownListView.h"
#include "ImageUtil.h"
#include "Keyboard.h"
#include "NavigationBar.h"
#include "ScreenFixture.h"
#include "ServeForVCOfTextfield.h"
#include "StringExtension.h"
#include "ZBaseViewController.h"

#include <QListWidget>
#include <QtTest>
#include <cmath>

namespace {

// Counts how often the ZBaseViewController base calls its createUI and loadData hooks.
class CountingScreen : public ZBaseViewController {
public:
    int created = 0;
    int loaded = 0;
    void createUI() override { ++created; }
    void loadData() override { ++loaded; }
};

// A screen with both bar buttons whose overrides only count taps. A tap on either button that
// reaches these counters has passed through the bar to the subclass.
class BackAsksFirst : public BaseViewController {
public:
    BackAsksFirst()
        : BaseViewController(QStringLiteral("签名"), TitleBarButtonBoth)
    {
    }
    int lefts = 0, rights = 0;
    void leftButtonTouchEvent() override { ++lefts; }
    void rightButtonTouchEvent() override { ++rights; }
};

using Svc = ServeForVCOfTextfield;

} // namespace

// Registers TextRange with the meta-type system so it can be a QTest column type and be read with
// QFETCH.
Q_DECLARE_METATYPE(TextRange)

class TestForms : public QObject {
    Q_OBJECT
private slots:
    // ---- title bar and base classes

    void title_bar_geometry_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<double>("rightX");
        // The right button's x is the width minus 88 minus a gap of width × 10 / 320. At 320 the
        // gap is 10, giving 222. At 375 the gap is 11.71875, giving 275.28125.
        QTest::newRow("320 points") << 320 << 222.0;
        QTest::newRow("375 points") << 375 << 375 - 88 - 3750.0 / 320;
    }
    void title_bar_geometry()
    {
        QFETCH(int, screenWidth);
        QFETCH(double, rightX);
        ScreenFixture f(QSize(screenWidth, 568));
        QCOMPARE(TitleBarView::rightButtonX(screenWidth), rightX);
        auto* bar = f.sample()->titleBarView();
        // The bar is 64 high: a 20-point strip above 44-point buttons and title, which all sit at
        // y 20.
        QCOMPARE(bar->geometry(), QRect(0, 0, screenWidth, 64));
        // The title is inset 50 points on each side. For example, a 375 screen gives a 275-wide
        // label.
        QCOMPARE(bar->titleLable()->geometry(), QRect(50, 20, screenWidth - 100, 44));
        QCOMPARE(bar->titleLable()->text(), QStringLiteral("收款"));
        QVERIFY(bar->titleLable()->styleSheet().contains(QStringLiteral("rgb(255,255,255)")));
        QCOMPARE(bar->leftButton()->geometry(), QRect(0, 20, 88, 44));
        // The button's pixel x is the rounded value. For example, lround(275.28125) gives 275.
        QCOMPARE(bar->rightButton()->geometry(), QRect(int(std::lround(rightX)), 20, 88, 44));
        QVERIFY(bar->styleSheet().contains(QStringLiteral("rgb(0,92,162)")));
    }

    void bar_button_types_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        // Type 1 shows no button, 2 only the left, 3 only the right and 4 both. Type 7, outside
        // these, shows none.
        QTest::newRow("1 none") << 1 << false << false;
        QTest::newRow("2 back only") << 2 << true << false;
        QTest::newRow("3 right only") << 3 << false << true;
        QTest::newRow("4 both") << 4 << true << true;
        QTest::newRow("7 none") << 7 << false << false;
    }
    void bar_button_types()
    {
        QFETCH(int, type);
        QFETCH(bool, left);
        QFETCH(bool, right);
        TitleBarView bar(QStringLiteral("t"), TitleBarButtonBoth);
        bar.displayButtonWithType(type);
        QCOMPARE(bar.leftButton()->isVisibleTo(&bar), left);
        QCOMPARE(bar.rightButton()->isVisibleTo(&bar), right);
        // A screen built with a type passes it on to its own bar; here only the left button is
        // checked.
        BaseViewController screen(QStringLiteral("t"), type);
        QCOMPARE(screen.titleBarView()->leftButton()->isVisibleTo(screen.titleBarView()), left);
    }

    void null_title_gives_no_bar()
    {
        // A null title gives no bar, and so does the default constructor. A title given without a
        // type shows the left button only.
        BaseViewController screen{QString()};
        QVERIFY(!screen.titleBarView());
        QVERIFY(screen.titleString().isNull());
        QVERIFY(screen.view()->findChildren<TitleBarView*>().isEmpty());
        BaseViewController plain;
        QVERIFY(!plain.titleBarView());
        BaseViewController defaulted(QStringLiteral("标题"));
        QVERIFY(defaulted.titleBarView()->leftButton()->isVisibleTo(defaulted.titleBarView()));
        QVERIFY(!defaulted.titleBarView()->rightButton()->isVisibleTo(defaulted.titleBarView()));
    }

    void base_screen_hides_system_bar_only_while_on_top()
    {
        // The fixture's root is a CountingScreen, under which the system navigation bar stays
        // shown. It is hidden only while a BaseViewController screen is on top.
        ScreenFixture f(QSize(375, 667), new CountingScreen);
        QVERIFY(!f.nav->isNavigationBarHidden());
        auto* base = new SampleFormScreen(QStringLiteral("刷卡"));
        f.nav->pushViewController(base, false);
        QVERIFY(f.nav->isNavigationBarHidden());
        // The title bar is a child of the screen's own view, not of the navigation controller.
        QCOMPARE(base->titleBarView()->parentWidget(), base->view());
        // Back pops the screen, and the system bar comes back.
        f.tapThroughWindow(base->titleBarView()->leftButton());
        QCOMPARE(f.nav->viewControllers().size(), 1);
        QVERIFY(!f.nav->isNavigationBarHidden());
        // Two base screens on top of each other: the bar stays hidden for the one below.
        f.nav->pushViewController(new SampleFormScreen(QStringLiteral("一")), false);
        f.nav->pushViewController(new SampleFormScreen(QStringLiteral("二")), false);
        f.nav->popViewControllerAnimated(false);
        // Deferred deletes are flushed so the popped screen is destroyed before the check. The bar
        // must stay hidden for "一", which is now on top.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.nav->isNavigationBarHidden());
    }

    void overridden_bar_buttons_reach_the_screen()
    {
        auto* screen = new BackAsksFirst;
        ScreenFixture f(QSize(375, 667), screen);
        // Taps go through the window, so hit testing down to the buttons is part of the check.
        f.tapThroughWindow(screen->titleBarView()->leftButton());
        f.tapThroughWindow(screen->titleBarView()->rightButton());
        QCOMPARE(screen->lefts, 1);
        QCOMPARE(screen->rights, 1);
    }

    void zbase_builds_once_and_loads_on_each_appearance()
    {
        auto* screen = new CountingScreen;
        ScreenFixture f(QSize(375, 667), screen);
        // createUI runs once per screen. loadData runs on each appearance: once on showing, then
        // again after another screen is pushed over it and popped.
        QCOMPARE(screen->created, 1);
        QCOMPARE(screen->loaded, 1);
        f.nav->pushViewController(new CountingScreen, false);
        f.nav->popViewControllerAnimated(false);
        QCOMPARE(screen->created, 1);
        QCOMPARE(screen->loaded, 2);
        // The ZBaseViewController root styles the system bar with a black window colour and a
        // 19-pixel title font.
        QCOMPARE(f.nav->navigationBar()->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(f.nav->navigationBar()->titleLabel()->font().pixelSize(), 19);
    }

    // ---- keyboard avoidance

    void keyboard_lift_data()
    {
        QTest::addColumn<double>("viewHeight");
        QTest::addColumn<double>("keyboard");
        QTest::addColumn<double>("fieldBottom");
        QTest::addColumn<double>("originY");
        QTest::addColumn<int>("expectedY");
        // The keyboard's top is 568 − 216 = 352. A field bottom of 400 lies 48 below it, so the
        // view moves to 0 − 48. At 300 or exactly 352 nothing is covered. With origin 64 the view
        // moves to 64 − 48 = 16. The taller case gives 667 − 258 = 409 and 600 − 409 = 191, so the
        // view moves to −191.
        QTest::newRow("covered: up by 48") << 568.0 << 216.0 << 400.0 << 0.0 << -48;
        QTest::newRow("not covered: stays") << 568.0 << 216.0 << 300.0 << 0.0 << 0;
        QTest::newRow("bottom on the keyboard's edge: stays") << 568.0 << 216.0 << 352.0 << 0.0 << 0;
        QTest::newRow("resting below a bar") << 568.0 << 216.0 << 400.0 << 64.0 << 16;
        QTest::newRow("taller keyboard") << 667.0 << 258.0 << 600.0 << 0.0 << -191;
    }
    void keyboard_lift()
    {
        QFETCH(double, viewHeight);
        QFETCH(double, keyboard);
        QFETCH(double, fieldBottom);
        QFETCH(double, originY);
        QFETCH(int, expectedY);
        pos::Clock::instance().setScale(0.001);
        QWidget view;
        view.setGeometry(0, int(originY), 320, int(viewHeight));
        auto* svc = Svc::defaultServeForVCOfTextfield();
        svc->startServeFor(&view);
        svc->setHeight(fieldBottom);
        svc->setOriginY(originY);
        pos::Keyboard::shared().show(keyboard);
        QCOMPARE(svc->keyboardOfHeight(), keyboard);
        // The lift is animated, so the result is waited for with QTRY_COMPARE. Only the view's y
        // changes; its height is checked to be kept.
        QTRY_COMPARE(view.y(), expectedY);
        QCOMPARE(view.height(), int(viewHeight));
        // The same answer when the screen asks again for its field.
        svc->changeViewFrame();
        QTRY_COMPARE(view.y(), expectedY);
        pos::Keyboard::shared().hide();
        // Hiding the keyboard puts the view back at its origin before this line, with no wait. The
        // reported keyboard height also drops to 0.
        QCOMPARE(view.y(), int(originY)); // at once, no animation
        QCOMPARE(svc->keyboardOfHeight(), 0.0);
    }

    void changeViewFrame_moves_back_when_the_next_field_is_not_covered()
    {
        pos::Clock::instance().setScale(0.001);
        QWidget view;
        view.setGeometry(0, 0, 320, 568);
        auto* svc = Svc::defaultServeForVCOfTextfield();
        svc->startServeFor(&view);
        svc->setOriginY(0);
        svc->setHeight(400);
        pos::Keyboard::shared().show(216);
        QTRY_COMPARE(view.y(), -48);
        // A field bottom of 200 is above the keyboard's top of 352. changeViewFrame must therefore
        // move the view back from −48 to 0.
        svc->setHeight(200); // the user moved to a field higher up
        svc->changeViewFrame();
        QTRY_COMPARE(view.y(), 0);
        pos::Keyboard::shared().hide();
    }

    // ---- validators and filters

    void validateNumber_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // A 15-digit and a 17-digit base. Identity and license rows append a last character to the
        // 17-digit base to test the 18-character forms.
        const QString d15 = QStringLiteral("110101199001011");
        const QString d17 = QStringLiteral("11010119900101123");
        // A rate must be positive, with no leading zero, no trailing dot and at most two decimals.
        // An amount is a positive whole number only.
        QTest::newRow("rate 0.5") << "rate" << "0.5" << true;
        QTest::newRow("rate 12.34") << "rate" << "12.34" << true;
        QTest::newRow("rate 100") << "rate" << "100" << true;
        QTest::newRow("rate 0") << "rate" << "0" << false;
        QTest::newRow("rate 012") << "rate" << "012" << false;
        QTest::newRow("rate 1.234") << "rate" << "1.234" << false;
        QTest::newRow("rate 1.") << "rate" << "1." << false;
        QTest::newRow("rate empty") << "rate" << "" << false;
        QTest::newRow("amount 100") << "amount" << "100" << true;
        QTest::newRow("amount 0") << "amount" << "0" << false;
        QTest::newRow("amount 1.5") << "amount" << "1.5" << false;
        // A mobile number has 11 digits starting with 1. A second digit of 6 or '|' is refused,
        // while 7 is accepted. The whole text must match, so a trailing newline is refused.
        QTest::newRow("mobile 13812345678") << "mobile" << "13812345678" << true;
        QTest::newRow("mobile 17012345678") << "mobile" << "17012345678" << true;
        QTest::newRow("mobile second digit 6") << "mobile" << "16012345678" << false;
        QTest::newRow("mobile bar in the class") << "mobile" << "1|012345678" << false;
        QTest::newRow("mobile 10 digits") << "mobile" << "1381234567" << false;
        QTest::newRow("mobile trailing newline") << "mobile" << "13812345678\n" << false;
        // An identity number has 15 digits, or 17 digits plus a digit or an upper- or lower-case
        // X.
        QTest::newRow("identity 15 digits") << "identity" << d15 << true;
        QTest::newRow("identity 18 digits") << "identity" << d17 + "4" << true;
        QTest::newRow("identity 17 digits and X") << "identity" << d17 + "X" << true;
        QTest::newRow("identity 17 digits and x") << "identity" << d17 + "x" << true;
        QTest::newRow("identity 16 digits") << "identity" << d15 + "1" << false;
        QTest::newRow("identity 17 digits and Y") << "identity" << d17 + "Y" << false;
        // A bank card has 16 to 19 characters, and they must be the ASCII digits 0–9. Sixteen
        // Arabic-Indic threes are refused even though Unicode counts them as digits.
        QTest::newRow("bankCard 15") << "bankCard" << QString(15, '6') << false;
        QTest::newRow("bankCard 16") << "bankCard" << QString(16, '6') << true;
        QTest::newRow("bankCard 17") << "bankCard" << QString(17, '6') << true;
        QTest::newRow("bankCard 18") << "bankCard" << QString(18, '6') << true;
        QTest::newRow("bankCard 19") << "bankCard" << QString(19, '6') << true;
        QTest::newRow("bankCard 20") << "bankCard" << QString(20, '6') << false;
        QTest::newRow("bankCard Arabic-Indic digits") << "bankCard" << QString(16, QChar(0x0663)) << false;
        // A license has 15 digits, or 17 digits plus one letter of either case. An eighteenth
        // digit and '|' are refused. A kind not listed makes every text invalid.
        QTest::newRow("license 15 digits") << "license" << d15 << true;
        QTest::newRow("license 17 digits and a") << "license" << d17 + "a" << true;
        QTest::newRow("license 17 digits and Z") << "license" << d17 + "Z" << true;
        QTest::newRow("license 17 digits and bar") << "license" << d17 + "|" << false;
        QTest::newRow("license 18 digits") << "license" << d17 + "1" << false;
        QTest::newRow("unknown kind") << "postcode" << "200000" << false;
    }
    void validateNumber()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Svc::validateNumber(text, kind), valid);
    }

    void validateNumber_null_text_is_invalid()
    {
        QVERIFY(!Svc::validateNumber(QString(), QStringLiteral("amount")));
    }

    void isUnicharFrom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("123") << "123" << false;
        QTest::newRow("12a") << "12a" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("a first") << "a12" << true;
        QTest::newRow("both ends") << "09" << false;
        QTest::newRow("full-width digit") << QStringLiteral("１") << true;
    }
    void isUnicharFrom()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // Returns true, meaning refused, when any character lies outside '0'..'9' inclusive. An
        // empty text is not refused. The full-width one (U+FF11) is refused.
        QCOMPARE(Svc::isUnicharFrom(u'0', u'9', text), refused);
    }

    void isLengthOf_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<TextRange>("range");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("refused");
        // The length after the edit is the current length minus the range's length plus the
        // replacement's length, refused when above the maximum. The rows trace as 10 − 0 + 1 = 11
        // (kept), 11 + 1 = 12 (refused), 11 − 1 + 1 = 11, 11 − 1 + 0 = 10 and 3 + 9 = 12
        // (refused).
        QTest::newRow("typing up to the max") << "1381234567" << TextRange{10, 0} << "8" << 11 << false;
        QTest::newRow("typing past the max") << "13812345678" << TextRange{11, 0} << "9" << 11 << true;
        QTest::newRow("replacing keeps length") << "13812345678" << TextRange{0, 1} << "2" << 11 << false;
        QTest::newRow("deleting") << "13812345678" << TextRange{10, 1} << "" << 11 << false;
        QTest::newRow("pasting too much") << "138" << TextRange{3, 0} << "123456789" << 11 << true;
    }
    void isLengthOf()
    {
        QFETCH(QString, current);
        QFETCH(TextRange, range);
        QFETCH(QString, replacement);
        QFETCH(int, max);
        QFETCH(bool, refused);
        QLineEdit field(current);
        QCOMPARE(Svc::isLengthOf(&field, range, replacement, QVariant(max)), refused);
        // The maximum is accepted both as an int and as its decimal text, with the same result.
        QCOMPARE(Svc::isLengthOf(&field, range, replacement, QVariant(QString::number(max))), refused);
    }

    void forbidInputBlankOf_data()
    {
        QTest::addColumn<TextRange>("range");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QVariant>("location");
        QTest::addColumn<bool>("refused");
        // With no position given, any space in the content refuses the edit. With a position, only
        // an edit at that location whose content starts with a space is refused. The position may
        // also be given as numeric text.
        QTest::newRow("no position, space inside") << TextRange{3, 0} << "a b" << QVariant() << true;
        QTest::newRow("no position, no space") << TextRange{3, 0} << "ab" << QVariant() << false;
        QTest::newRow("at position, space first") << TextRange{0, 0} << " " << QVariant(0) << true;
        QTest::newRow("at position, letter first") << TextRange{0, 0} << "a " << QVariant(0) << false;
        QTest::newRow("elsewhere, space") << TextRange{4, 0} << " " << QVariant(0) << false;
        QTest::newRow("position as text") << TextRange{2, 0} << " x" << QVariant(QStringLiteral("2")) << true;
    }
    void forbidInputBlankOf()
    {
        QFETCH(TextRange, range);
        QFETCH(QString, content);
        QFETCH(QVariant, location);
        QFETCH(bool, refused);
        QCOMPARE(Svc::forbidInputBlankOf(range, content, location), refused);
    }

    void deleteBlankSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isNull");
        // Only ' ' is removed from both ends, so a tab stays. Four spaces come back as one. Any
        // text shorter than two characters, the empty one included, comes back null, as does a
        // null input.
        QTest::newRow("two spaces each side") << "  ab  " << "ab" << false;
        QTest::newRow("one before") << " a" << "a" << false;
        QTest::newRow("one after") << "a " << "a" << false;
        QTest::newRow("spaces only") << "    " << " " << false;
        QTest::newRow("inner space kept") << " a b " << "a b" << false;
        QTest::newRow("tab is not a space") << "\ta " << "\ta" << false;
        QTest::newRow("single character") << "a" << "" << true;
        QTest::newRow("empty") << "" << "" << true;
    }
    void deleteBlankSpace()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, isNull);
        const QString out = Svc::deleteBlankSpace(text);
        QCOMPARE(out.isNull(), isNull);
        if (!isNull)
            QCOMPARE(out, expected);
        QVERIFY(Svc::deleteBlankSpace(QString()).isNull());
    }

    void filterString_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // Whitespace-only content, newline and tab included, becomes empty. Text with anything
        // else in it is returned untouched, outer spaces included. The result is never null, even
        // for a null QVariant.
        QTest::newRow("three spaces") << QVariant(QStringLiteral("   ")) << "";
        QTest::newRow("x between spaces kept") << QVariant(QStringLiteral(" x ")) << " x ";
        QTest::newRow("null value") << QVariant() << "";
        QTest::newRow("line ends only") << QVariant(QStringLiteral("\n\t ")) << "";
    }
    void filterString()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const QString out = StringExtension::filterString(value);
        QCOMPARE(out, expected);
        QVERIFY(!out.isNull());
    }

    // ---- small views and helpers

    void dropdown_reports_choice_then_goes_away()
    {
        QWidget host;
        host.resize(320, 480);
        // QPointer becomes null once the list is deleted, which lets the last check see the
        // deletion.
        QPointer<DropdownListView> list = new DropdownListView(QRect(20, 100, 200, 132), &host);
        list->setContentArray({{QStringLiteral("中国银行"), QStringLiteral("104")},
                               {QStringLiteral("工商银行"), QStringLiteral("102")},
                               {QStringLiteral("建设银行"), QStringLiteral("105")}});
        list->setFromDirction(QStringLiteral("bank"));
        DropdownModel chosen;
        int calls = 0;
        list->sendValue([&](const DropdownModel& m) {
            chosen = m;
            ++calls;
        });
        host.show();
        QCOMPARE(list->tableView()->count(), 3);
        QCOMPARE(list->tableView()->item(1)->text(), QStringLiteral("工商银行"));
        // The table fills the list's own rect, so it sits at 0, 0 in the list's coordinates.
        QCOMPARE(list->tableView()->geometry(), QRect(0, 0, 200, 132));
        const QRect r = list->tableView()->visualItemRect(list->tableView()->item(1));
        // A real click at the centre of row 1 must call the callback once with that row's entry
        // and take the list off its parent. The list is then deleted once deferred deletes are
        // flushed.
        QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(calls, 1);
        QCOMPARE(chosen.ID, QStringLiteral("102"));
        QVERIFY(!list || !list->parentWidget());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list);
    }

    void dropdown_out_of_range_row_does_nothing()
    {
        DropdownListView list(QRect(0, 0, 100, 100));
        int calls = 0;
        list.sendValue([&](const DropdownModel&) { ++calls; });
        // With no content, row 0 and row −1 are both out of range and must not call back.
        list.didSelectRow(0);
        list.didSelectRow(-1);
        QCOMPARE(calls, 0);
    }

    void title_and_content_geometry()
    {
        TitleAndContentView v(QRect(0, 0, 375, 44));
        // The title spans x 10 to 210. The content spans x 210 to 365, which leaves a 10-point
        // margin on the right of 375.
        QCOMPARE(v.titleLabel()->geometry(), QRect(10, 0, 200, 44));
        QCOMPARE(v.contentLabel()->geometry(), QRect(210, 0, 155, 44));
        QVERIFY(v.contentLabel()->alignment() & Qt::AlignRight);
    }

    void button_image_is_the_colour()
    {
        const QImage img = ImageUtil::buttonImageFromColor(QColor(229, 242, 255), QRectF(0, 0, 30, 10));
        QCOMPARE(img.size(), QSize(30, 10));
        // Opposite corners are checked, so the whole rect must be filled with the colour.
        QCOMPARE(img.pixelColor(0, 0), QColor(229, 242, 255));
        QCOMPARE(img.pixelColor(29, 9), QColor(229, 242, 255));
    }

    void calculateResize_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("target");
        QTest::addColumn<QSizeF>("expected");
        // The bound is twice the target in each dimension, and the tighter of the two scales
        // applies. For 2000×1000, 640/2000 = 0.32 beats 960/1000 = 0.96, giving 640×320. For
        // 1000×3000, 960/3000 = 0.32 applies, giving 320×960. A smaller image is kept as it is.
        QTest::newRow("never enlarged") << QSizeF(100, 50) << QSizeF(320, 480) << QSizeF(100, 50);
        QTest::newRow("width bound") << QSizeF(2000, 1000) << QSizeF(320, 480) << QSizeF(640, 320);
        QTest::newRow("height bound") << QSizeF(1000, 3000) << QSizeF(320, 480) << QSizeF(320, 960);
        QTest::newRow("empty image") << QSizeF(0, 0) << QSizeF(320, 480) << QSizeF(0, 0);
    }
    void calculateResize()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, target);
        QFETCH(QSizeF, expected);
        QCOMPARE(UIImageAdditions::calculateResize(image, target), expected);
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
