// The account hub, the settings grid with logout, and the contact, web-site,
// help and about pages, against the simulated back end and page peers.
#include "RecordsFixture.h"

#include "ContactOurController.h"
#include "CredentialStore.h"
#include "Devices.h"
#include "InquiryViewController.h"
#include "JNSwiper.h"
#include "JNSwiperService.h"
#include "ModifyPasswordController.h"
#include "MyAccountView.h"
#include "MyAccountViewController.h"
#include "OptionViewController.h"
#include "PageView.h"
#include "PlaceholderViewController.h"
#include "RecordsArtwork.h"
#include "ScreenRegistry.h"
#include "VersionController.h"
#include "WebPageControllers.h"

#include <QListWidget>
#include <QScrollArea>
#include <QPushButton>
#include <atomic>

namespace {
// A reader that only counts how often it is told to disconnect.
class CountingReader : public JNSwiper {
public:
    // The base gets 0 and this class's name and nothing else, so init can register it as the
    // factory result for reader type 1.
    CountingReader() : JNSwiper(0, QStringLiteral("CountingReader")) {}
    // Counts first and then still runs the base disconnect, so the logout path behaves as usual
    // while the tests read how many times it was asked: 0 after a cancelled logout, 1 after a
    // confirmed one.
    void disconnect() override
    {
        ++disconnects;
        JNSwiper::disconnect();
    }
    // Starts at zero in every test, because init builds a new reader each time. The tests read it
    // with load().
    std::atomic<int> disconnects{0};
};

} // namespace

// The environment and the simulator are built once for the whole run. The logged-in fixture and
// the counting reader are rebuilt around every test by init and cleanup, so a screen, reader count
// or box from one test never reaches the next.
class TstAccountSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Rebuilt by init for each test. hub_menu_fits_the_screen also drops it and builds a new one
    // partway through, so that its window is created with a chosen size.
    std::unique_ptr<LoggedIn> in;
    // Owned here, while the swiper service only gets the raw pointer from the factory registered
    // in init. That is why cleanup resets the service before it destroys the reader.
    std::unique_ptr<CountingReader> reader;

private slots:
    void initTestCase()
    {
        // The simulator has to run before the records are registered and before init logs in,
        // because LoggedIn and the backend() helper both reach peers through env.
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
        // This is the version that the about page prints and that the store check compares
        // against. Against it, the reply rows 2.1.10 and 2.2.0 offer nothing, while 2.10.0 offers
        // an update.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.2.0"));
    }
    void init()
    {
        // A new reader for every test keeps the disconnect count at zero when the test starts.
        reader = std::make_unique<CountingReader>();
        CountingReader* r = reader.get();
        // Resetting first drops the previous test's factory, which would otherwise return a reader
        // that has already been destroyed.
        JNSwiperService::resetForTests();
        JNSwiperService::registerSwiperType(1, [r] { return r; });
        // Loads type 1 now, so the service holds this test's reader before the login and any
        // logout can disconnect it.
        JNSwiperService::sharedInstance()->reloadSwiper(1);
        in = std::make_unique<LoggedIn>();
        // The home stack is presented without animation, but it only counts as appeared after
        // events run. Tests that push onto it wait for that here.
        QTRY_VERIFY(in->home->isAppeared());
        // Tests read openedUrls().value(0), so the list must start empty for the first URL to be
        // the one the test caused.
        pos::SystemServices::clearOpenedUrls();
    }
    void cleanup()
    {
        // Drops any window size left by hub_menu_fits_the_screen, so that no later test's window
        // is built at that size.
        pos::Settings::shared().remove(QStringLiteral("window/width"));
        pos::Settings::shared().remove(QStringLiteral("window/height"));
        // The fixture's destructor tears down the window and its screens while the reader is still
        // registered. Only after that are the service reset and the reader freed.
        in.reset();
        JNSwiperService::resetForTests();
        reader.reset();
        // Scripted replies, such as those of the refused-reply test, would otherwise answer the
        // next test's requests.
        LoggedIn::backend(*env)->clearScripts();
    }

    void home_opens_the_back_office_screens_by_name_data()
    {
        // One row per screen class that the home screen can open by name.
        QTest::addColumn<QString>("className");
        for (const char* c : {"MyAccountViewController", "InquiryViewController", "NewsViewController", "OptionViewController",
                              "ModifyPasswordController", "ForgetPasswordVerificateViewController", "ContactOurController",
                              "HelpViewController", "VersionController"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void home_opens_the_back_office_screens_by_name()
    {
        // The registry builds the screen from its class name alone. The test checks that the
        // meta-object's class name is exactly the one asked for.
        QFETCH(QString, className);
        ViewController* vc = ScreenRegistry::create(className);
        QVERIFY(vc);
        QCOMPARE(QString::fromLatin1(vc->metaObject()->className()), className);
        // The screen is never pushed or shown, so the test deletes it itself.
        delete vc;
    }

    void every_named_image_is_drawn_data()
    {
        QTest::addColumn<QString>("name");
        // fromUtf8 is used because most of these names are not Latin-1.
        for (const char* n : {"查询_!", "提醒_未阅读", "提醒_已阅读", "二维码", "客服", "qq", "firefox", "info", "维塔icon",
                              "修改密码", "联系我们", "关于我们", "退出登录"})
            QTest::newRow(n) << QString::fromUtf8(n);
    }
    void every_named_image_is_drawn()
    {
        QFETCH(QString, name);
        // Each image is rendered at 30×30. A name the artwork does not know either yields a null
        // image or fails the drawn check below.
        const QImage img = RecordsArtwork::image(name, QSize(30, 30)).toImage();
        QVERIFY(!img.isNull());
        // Something is drawn: not every pixel is transparent.
        bool drawn = false;
        // Stops at the first pixel with any alpha. An image that is fully transparent leaves drawn
        // false and fails.
        for (int y = 0; y < img.height() && !drawn; ++y)
            for (int x = 0; x < img.width() && !drawn; ++x)
                drawn = qAlpha(img.pixel(x, y)) > 0;
        QVERIFY(drawn);
    }

    void hub_rows_open_their_screens_and_back_returns_data()
    {
        // row is the hub row that is selected, out of its five. flag is written to DefaultMessage
        // before the hub opens. An empty opens means no screen should be pushed.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("opens");     // class, or the class a stand-in stands for
        QTest::addColumn<int>("dependency");   // of the record query, or the review screen's back mode
        // With row 0, flags 0, 2 and 3 each lead to a different review screen, all with back mode
        // 2. Flag 1 leads nowhere.
        QTest::newRow("approved: review result") << 0 << "0" << "PassCheckController" << 2;
        QTest::newRow("rejected: review result") << 0 << "2" << "NotPassCheckingViewController" << 2;
        QTest::newRow("under review: review result") << 0 << "3" << "NowCheckingController" << 2;
        QTest::newRow("registration not done: nothing") << 0 << "1" << "" << 0;
        // Rows 1 to 3 open the record query, and its dependency equals the row number.
        QTest::newRow("trade history") << 1 << "0" << "InquiryViewController" << 1;
        QTest::newRow("withdrawal history") << 2 << "0" << "InquiryViewController" << 2;
        QTest::newRow("settlement history") << 3 << "0" << "InquiryViewController" << 3;
        QTest::newRow("password change") << 4 << "0" << "ModifyPasswordController" << 0;
    }
    void hub_rows_open_their_screens_and_back_returns()
    {
        QFETCH(int, row);
        QFETCH(QString, flag);
        QFETCH(QString, opens);
        QFETCH(int, dependency);
        // Set before the hub exists, so its first row reads this flag when it is selected.
        DefaultMessage::shareDefaultMessage()->setFlag(flag);
        // Opening the hub through the home screen's own action, rather than through open(), is why
        // the test waits for the hub to become the top screen.
        in->home->userMessage();
        QTRY_VERIFY(qobject_cast<MyAccountViewController*>(in->top()));
        auto* hub = qobject_cast<MyAccountViewController*>(in->top());
        QTRY_VERIFY(hub->isAppeared());
        // Five rows, matching rows 0–4 of the data table.
        QCOMPARE(hub->tableView()->count(), 5);
        hub->tableViewDidSelectRow(row);
        // With flag 1 the first row pushes nothing. The hub stays on top and its selection is
        // cleared.
        if (opens.isEmpty()) {
            QCOMPARE(in->top(), hub);
            QVERIFY(hub->tableView()->selectedItems().isEmpty());
            return;
        }
        QTRY_VERIFY(in->top() != hub);
        ViewController* opened = in->top();
        // When a PlaceholderViewController opens, standsFor() must name the expected class and
        // layer_back() must equal the back mode in the dependency column.
        if (auto* stand = qobject_cast<PlaceholderViewController*>(opened)) {
            QCOMPARE(stand->standsFor(), opens);
            QCOMPARE(stand->layer_back(), dependency);
        } else {
            QCOMPARE(QString::fromLatin1(opened->metaObject()->className()), opens);
            // The query screen must carry the row's dependency and the title that titleFor gives
            // for it.
            if (auto* q = qobject_cast<InquiryViewController*>(opened)) {
                QCOMPARE(q->dependency(), dependency);
                QCOMPARE(q->title(), InquiryViewController::titleFor(dependency));
            }
        }
        // Counted just before the pop, so the comparison after it isolates what that single return
        // caused.
        const int before = hub->summaryRequests();
        in->nav->popViewControllerAnimated(false);
        QTRY_COMPARE(in->top(), hub);
        // Every return asks for the summary again.
        QCOMPARE(hub->summaryRequests(), before + 1);
    }

    void hub_shows_the_signed_summary()
    {
        // The hub asks for its summary when it opens. The labels fill from the simulator's signed
        // reply.
        auto* hub = in->open(new MyAccountViewController);
        MyAccountView* summary = hub->accountView();
        QTRY_COMPARE(summary->amount_blance_label()->text(), QStringLiteral("¥5230.5"));
        // The company name comes from DefaultMessage and the telephone from the mobile setting,
        // both set up by LoggedIn.
        QCOMPARE(summary->nameLabel()->text(), QStringLiteral("商户名称: 维塔便利店"));
        QCOMPARE(summary->telLabel()->text(), LoggedIn::kMobile);
        QCOMPARE(summary->amount_limit_label()->text(), QStringLiteral("¥50000"));
        QCOMPARE(summary->amount_pending_label()->text(), QStringLiteral("¥120.00"));
        // The summary sits 20 below the top and is 220 high, so it ends at 240. Adding the
        // 20-point gap gives the menu's 260.
        QCOMPARE(summary->geometry(), QRect(0, 20, hub->view()->width(), 220));
        // The menu below it: 20 points under the summary, five rows of 50.
        QCOMPARE(hub->tableView()->y(), 260);
        // The back end checked the signature: a wrong mac would have answered 9996.
        const auto form = LoggedIn::lastForm(*env, QStringLiteral("/small_agent/recordAppController/immediatelyMoney.htm"));
        // The merchant id travels in the form. The key itself is never sent and only shapes the
        // 32-character mac.
        QCOMPARE(form.value(QStringLiteral("merchantId")), LoggedIn::kShopperid);
        QVERIFY(!form.contains(QStringLiteral("merchantKey")));
        QCOMPARE(form.value(QStringLiteral("mac")).size(), 32);
    }

    void hub_menu_fits_the_screen_data()
    {
        // height is the window height. menuHeight is the height of the hub's table. contentHeight
        // is the height of the scroll area's content.
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("menuHeight");
        QTest::addColumn<int>("contentHeight");
        // At 568 the scroll area is 568 − 64 = 504 high. The menu keeps five rows of 50 = 250, and
        // the content is 260 + 250 = 510, six more than fits. At 667 the area is 603, and the menu
        // stretches to 603 − 260 = 343, so the content is exactly 603.
        QTest::newRow("568: the page scrolls a little") << 568 << 250 << 510;
        QTest::newRow("667: the content fits exactly") << 667 << 343 << 603;
    }
    void hub_menu_fits_the_screen()
    {
        QFETCH(int, height);
        QFETCH(int, menuHeight);
        QFETCH(int, contentHeight);
        // The window reads its size when it is built, so the old fixture goes first and a new one
        // is made after the setting is written.
        in.reset();
        pos::Settings::shared().setValue(QStringLiteral("window/width"), 320);
        pos::Settings::shared().setValue(QStringLiteral("window/height"), height);
        in = std::make_unique<LoggedIn>();
        auto* hub = in->open(new MyAccountViewController);
        // Removed as soon as the window exists, so only this window uses the size. cleanup removes
        // the keys again as well.
        pos::Settings::shared().remove(QStringLiteral("window/width"));
        pos::Settings::shared().remove(QStringLiteral("window/height"));
        QCOMPARE(hub->tableView()->geometry(), QRect(0, 260, 320, menuHeight));
        QCOMPARE(hub->scrollView()->height(), height - 64);
        QCOMPARE(hub->scrollView()->widget()->height(), contentHeight);
    }

    void hub_refused_reply_changes_nothing_empty_reply_says_so()
    {
        auto* hub = in->open(new MyAccountViewController);
        QTRY_COMPARE(hub->accountView()->amount_blance_label()->text(), QStringLiteral("¥5230.5"));
        // A reply with code 0099 and an amount must not change the balance and must not raise a
        // box.
        sim::HttpScript refuse;
        refuse.reply = sim::HttpReply::json("{\"rspCode\":\"0099\",\"rspMsg\":\"x\",\"amount\":\"1\"}");
        LoggedIn::backend(*env)->script(QStringLiteral("/small_agent/recordAppController/immediatelyMoney.htm"), refuse);
        // Counting the requests first lets the wait below see exactly the request that networking
        // sends.
        const int n = LoggedIn::backend(*env)->requests().size();
        hub->networking();
        QTRY_VERIFY(LoggedIn::backend(*env)->requests().size() > n);
        // Gives a box time to appear after the refused reply, so the check that none is shown
        // means something.
        QTest::qWait(100);
        QVERIFY(!LoggedIn::boxOn(hub));
        QCOMPARE(hub->accountView()->amount_blance_label()->text(), QStringLiteral("¥5230.5"));
        sim::HttpScript empty;
        // An empty body is handled differently from a refusal: it raises the connection-failure
        // box.
        empty.reply = sim::HttpReply::json("");
        LoggedIn::backend(*env)->script(QStringLiteral("/small_agent/recordAppController/immediatelyMoney.htm"), empty);
        hub->networking();
        QVERIFY(LoggedIn::answerBox(hub, QStringLiteral("服务器连接失败")));
    }

    void settings_grid_has_four_tiles_three_then_one()
    {
        auto* option = in->open(new OptionViewController);
        QCOMPARE(option->title(), QStringLiteral("设置"));
        const QStringList titles = {"修改密码", "联系我们", "关于我们", "退出登录"};
        // Four tiles, in the order of the titles above.
        QCOMPARE(option->tiles().size(), 4);
        const int W = option->view()->width();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(option->tiles()[i]->accessibleName(), titles[i]);
            // Tile i sits in column i % 3 and row i / 3, at x = column·W/3 and y = row·W/4,
            // rounded. With W = 320, tile 1 is at (107, 0) from 106.67, and tile 3 starts the
            // second row at (0, 80).
            QCOMPARE(option->tiles()[i]->geometry().topLeft(), QPoint(qRound((i % 3) * W / 3.0), qRound((i / 3) * W / 4.0)));
        }
        // The grid is drawn with five children named gridLine.
        QCOMPARE(option->container()->findChildren<QWidget*>(QStringLiteral("gridLine")).size(), 5);
    }

    void settings_tiles_open_their_screens_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("opens");
        // Only tiles 0 to 2 push a screen. Tile 3 asks about logging out and is tested on its own.
        QTest::newRow("password") << 0 << "ModifyPasswordController";
        QTest::newRow("contact") << 1 << "ContactOurController";
        QTest::newRow("about") << 2 << "VersionController";
    }
    void settings_tiles_open_their_screens()
    {
        QFETCH(int, tile);
        QFETCH(QString, opens);
        auto* option = in->open(new OptionViewController);
        option->tiles()[tile]->click();
        QTRY_COMPARE(QString::fromLatin1(in->top()->metaObject()->className()), opens);
    }

    void logout_cancel_changes_nothing()
    {
        auto* option = in->open(new OptionViewController);
        // Tile 3 is the logout tile. It first raises a question box over the settings screen.
        option->tiles()[3]->click();
        QTRY_VERIFY(LoggedIn::boxOn(option));
        QCOMPARE(LoggedIn::boxOn(option)->message(), QStringLiteral("是否退出登录?"));
        LoggedIn::boxOn(option)->cancelButtonAction();
        QTRY_VERIFY(!LoggedIn::boxOn(option));
        // Leaves time for anything that cancelling might still start. After that, the screen, the
        // reader and the merchant id must all be unchanged.
        QTest::qWait(50);
        QCOMPARE(in->top(), option);
        QCOMPARE(reader->disconnects.load(), 0);
        QCOMPARE(DefaultMessage::shareDefaultMessage()->shopperid(), LoggedIn::kShopperid);
    }

    void logout_leaves_the_login_screen_with_the_stored_mobile()
    {
        auto* option = in->open(new OptionViewController);
        // Calls the logout action directly instead of clicking tile 3, so the box and what follows
        // it are the same as for the click.
        option->outLogin();
        QVERIFY(LoggedIn::answerBox(option, QStringLiteral("是否退出登录?")));
        // Confirming dismisses the home stack from the login stack, which leaves the login screen
        // showing.
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        // The reader is disconnected exactly once.
        QTRY_COMPARE(reader->disconnects.load(), 1);
        // The merchant's id, key and company are cleared, but the mobile setting stays, so the
        // login screen can still offer it.
        QVERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        QVERIFY(DefaultMessage::shareDefaultMessage()->merchantKey().isEmpty());
        QVERIFY(DefaultMessage::shareDefaultMessage()->scompany().isEmpty());
        QCOMPARE(pos::Settings::shared().string(QStringLiteral("mobile")), LoggedIn::kMobile);
    }

    void contact_page_channels()
    {
        auto* contact = in->open(new ContactOurController);
        QCOMPARE(contact->tiles().size(), 4);
        // Two columns centred in the two halves of the screen.
        const int S = contact->view()->width();
        // Each column is 108 wide and centred in its half. With S = 320 that gives x1 = (160 −
        // 108) / 2 = 26, and the right column at 320 − 108 − 26 = 186, which is 160 + 26.
        const int x1 = (S / 2 - 108) / 2;
        QCOMPARE(contact->tiles()[0]->x(), x1);
        QCOMPARE(contact->tiles()[1]->x(), S - 108 - x1);
        QCOMPARE(contact->tiles()[2]->y(), contact->tiles()[3]->y());

        pos::Settings::shared().setValue(QStringLiteral("service/qq"), QStringLiteral("800012345"));
        // The QQ tile copies the number stored under service/qq to the clipboard.
        contact->qqBtnAction();
        QCOMPARE(pos::SystemServices::clipboardText(), QStringLiteral("800012345"));

        pos::Settings::shared().setValue(QStringLiteral("hotline/digits"), QStringLiteral("4001234567"));
        contact->customerServiceBtnAction();
        QCOMPARE(pos::SystemServices::openedUrls().value(0), QStringLiteral("tel://4001234567"));

        // Each press saves one more picture to the album, and a repeat is not merged: two presses
        // add two.
        const int before = pos::PhotoAlbum::images(ContactOurController::savedPhotosAlbum()).size();
        contact->codeBtnAction();
        contact->codeBtnAction();
        QCOMPARE(pos::PhotoAlbum::images(ContactOurController::savedPhotosAlbum()).size(), before + 2);

        contact->webBtnAction();
        // The web tile pushes the official-site page. Its text comes from the simulator's page
        // peer, so the wait is for the load, not just the push.
        QTRY_VERIFY(qobject_cast<GovernmentWebController*>(in->top()));
        auto* web = qobject_cast<GovernmentWebController*>(in->top());
        QTRY_VERIFY(web->webView()->toPlainText().contains(QStringLiteral("维塔ZMPOS")));
        QCOMPARE(web->title(), QStringLiteral("官方网站"));
    }

    void help_page_loads_and_offers_no_long_press_menu()
    {
        auto* help = in->open(new HelpViewController);
        // The help page must finish loading exactly once and must turn off the context menu, which
        // is what a long press would show.
        QTRY_VERIFY(help->webView()->toPlainText().contains(QStringLiteral("如何收款")));
        QCOMPARE(help->webView()->contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(help->webView()->loadsFinished(), 1);
    }

    void about_page_shows_the_version_and_its_icon_does_nothing()
    {
        auto* about = in->open(new VersionController);
        // Built from the application version set in initTestCase.
        QCOMPARE(about->versionLabel()->text(), QStringLiteral("当前版本: 2.2.0"));
        // The icon ignores mouse events, so pressing it does nothing.
        QVERIFY(about->iconButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void store_check_compares_number_by_number_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("offers");
        // Comparing number by number, 10 > 2 makes 2.10.0 newer. As plain text, "2.10.0" would
        // sort below "2.2.0".
        QTest::newRow("2.1.10 is older than 2.2.0")
            << QByteArray("{\"results\":[{\"version\":\"2.1.10\",\"trackViewUrl\":\"https://a/b\"}]}") << false;
        QTest::newRow("same version") << QByteArray("{\"results\":[{\"version\":\"2.2.0\",\"trackViewUrl\":\"https://a/b\"}]}") << false;
        QTest::newRow("2.10.0 is newer") << QByteArray("{\"results\":[{\"version\":\"2.10.0\",\"trackViewUrl\":\"https://a/b\"}]}") << true;
        // A reply with no results, one that is not an object, or an empty body never offers an
        // update.
        QTest::newRow("no results") << QByteArray("{\"results\":[]}") << false;
        QTest::newRow("not an object") << QByteArray("[1,2]") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void store_check_compares_number_by_number()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, offers);
        auto* about = in->open(new VersionController);
        // The return value says whether an update was offered. The box is checked right away,
        // without waiting, so it is already up when parseStoreReply returns.
        QCOMPARE(about->parseStoreReply(reply), offers);
        if (offers) {
            QVERIFY(LoggedIn::boxOn(about));
            QCOMPARE(LoggedIn::boxOn(about)->message(), QStringLiteral("系统发现有新版本更新\n请立即更新！"));
            LoggedIn::boxOn(about)->okButtonAction();
            // Pressing the box's button opens the reply's trackViewUrl.
            QTRY_COMPARE(pos::SystemServices::openedUrls().value(0), QStringLiteral("https://a/b"));
        }
    }
};

QTEST_MAIN(TstAccountSettings)
#include "tst_account_settings.moc"
