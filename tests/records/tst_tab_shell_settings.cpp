// The tab shell's settings table, its logout and the one-tile about grid;
// and that none of the screens no one opens is reachable from the home.
#include "RecordsFixture.h"
#include "RecordsSetup.h"
#include "TabShellSettings.h"
#include "ChangePasswordViewController.h"
#include "FilteredField.h"
#include "LoginController.h"
#include <CredentialStore.h>
#include "VersionController.h"

#include <Devices.h>
#include <FirstSheetViewController.h>
#include <JNSwiper.h>
#include <JNSwiperService.h>
#include <ScreenRegistry.h>
#include <WithdrawalScreens.h>
#include <ZAlertView.h>

#include <QPushButton>

namespace {
class StandInReader : public JNSwiper {
public:
    StandInReader() : JNSwiper(0, QStringLiteral("StandInReader")) {}
    bool isConnected() override { return connected; }
    void disconnect() override
    {
        ++disconnects;
        JNSwiper::disconnect();
    }
    bool connected = false;
    std::atomic<int> disconnects{0};
};

bool hudSays(const QString& text)
{
    QWidget* hud = ZUIAction::hudView();
    if (!hud)
        return false;
    for (QLabel* l : hud->findChildren<QLabel*>())
        if (l->text() == text && l->isVisibleTo(hud))
            return true;
    return false;
}
} // namespace

class TstTabShellSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<LoggedIn> in;
    std::unique_ptr<StandInReader> reader;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
        withdrawal::registerScreens();
    }
    void init()
    {
        reader = std::make_unique<StandInReader>();
        StandInReader* r = reader.get();
        JNSwiperService::resetForTests();
        JNSwiperService::registerSwiperType(1, [r] { return r; });
        JNSwiperService::sharedInstance()->reloadSwiper(1);
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        pos::SystemServices::clearOpenedUrls();
    }
    void cleanup()
    {
        in.reset();
        JNSwiperService::resetForTests();
        reader.reset();
    }

    void three_rows_and_only_the_hotline_reacts()
    {
        auto* s = in->open(new SettingsViewController);
        QCOMPARE(s->title(), QStringLiteral("设置"));
        QCOMPARE(s->settingsTableView()->rowCount(), 3);
        auto* r0 = qobject_cast<SettingsS0R0TableViewCell*>(s->settingsTableView()->cellForRowAt(0));
        QVERIFY(r0);
        QCOMPARE(r0->nameLabel()->text(), QStringLiteral("维塔便利店"));
        QCOMPARE(r0->contactLabel()->text(), LoggedIn::kMobile);
        auto* r1 = qobject_cast<SettingsS0R1TableViewCell*>(s->settingsTableView()->cellForRowAt(1));
        QVERIFY(r1 && r1->nameLabel()->text().startsWith(QStringLiteral("当前版本V")));
        in->saveSnapshot(QStringLiteral("SettingsViewController"));
        s->didSelectRow(0);
        s->didSelectRow(1);
        QTest::qWait(50);
        QVERIFY(!s->presentedViewController() && !in->nav->presentedViewController());
        s->didSelectRow(2);
        ZAlertController* a = nullptr;
        QTRY_VERIFY((a = qobject_cast<ZAlertController*>(in->window->topPresentedViewController())));
        QVERIFY(a->message().startsWith(QStringLiteral("是否拨打客服电话")));
        a->buttonAtIndex(1)->click();
        QTRY_COMPARE(pos::SystemServices::openedUrls().size(), 1);
        QVERIFY(pos::SystemServices::openedUrls().first().startsWith(QStringLiteral("tel://")));
    }

    void logout_with_and_without_a_reader_data()
    {
        QTest::addColumn<bool>("available");
        QTest::newRow("no reader") << false;
        QTest::newRow("reader connected") << true;
    }
    void logout_with_and_without_a_reader()
    {
        QFETCH(bool, available);
        reader->connected = available;
        reader->setCsn(available ? QStringLiteral("QDM0001") : QString());
        auto* s = in->open(new SettingsViewController);
        s->logoutButton()->click();
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        // The session ends with the shell.
        QTRY_VERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        QCOMPARE(reader->disconnects.load(), available ? 1 : 0);
        if (available)
            QTRY_VERIFY(hudSays(QStringLiteral("关闭成功")));
        else
            QVERIFY(!hudSays(QStringLiteral("关闭成功")));
        QVERIFY(DefaultMessage::shareDefaultMessage()->merchantKey().isEmpty());
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }

    void about_grid_opens_the_version_page()
    {
        auto* about = in->open(new AboutOurViewController);
        QCOMPARE(about->title(), QStringLiteral("关于我们"));
        in->saveSnapshot(QStringLiteral("AboutOurViewController"));
        about->versionButton()->click();
        QTRY_VERIFY(qobject_cast<VersionController*>(in->top()));
        contactBtn b(QRect(1, 2, 30, 40));
        QCOMPARE(b.geometry(), QRect(1, 2, 30, 40));
    }

    void password_change_checks_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::newRow("no old") << "" << "newpass1" << "newpass1" << "请输入密码";
        QTest::newRow("wrong old") << "wrong99" << "newpass1" << "newpass1" << "密码输入错误";
        QTest::newRow("no new") << "pass1234" << "" << "x" << "请输入新密码";
        QTest::newRow("no again") << "pass1234" << "newpass1" << "" << "请再次输入新密码";
        QTest::newRow("differ") << "pass1234" << "newpass1" << "newpass2" << "请再次输入新密码";
        QTest::newRow("one character") << "pass1234" << "a" << "a" << "请输入正确的6到20位密码";
        QTest::newRow("21 characters") << "pass1234" << QString(21, QLatin1Char('a')) << QString(21, QLatin1Char('a'))
                                       << "请输入正确的6到20位密码";
    }
    void password_change_checks()
    {
        QFETCH(QString, old);
        QFETCH(QString, pass);
        QFETCH(QString, again);
        QFETCH(QString, message);
        bool done = false;
        pos::CredentialStore::shared().write(LoginController::kPasswordItem, QStringLiteral("pass1234"), [&](bool) { done = true; });
        QTRY_VERIFY(done);
        auto* c = in->open(new ChangePasswordViewController);
        QCOMPARE(c->nameLabel()->text(), QStringLiteral("维塔便利店"));
        c->oldPasswordTextfield()->setText(old);
        c->getPasswordTextfield()->setText(pass);
        c->againGetPasswordTextfield()->setText(again);
        const int sent = LoggedIn::backend(*env)->requests().size();
        c->changePasswordButton()->click();
        QVERIFY(LoggedIn::answerBox(c, message));
        QCOMPARE(LoggedIn::backend(*env)->requests().size(), sent);
        QCOMPARE(in->top(), static_cast<ViewController*>(c));
    }

    void password_change_ends_the_session_with_its_fee_profile()
    {
        bool done = false;
        pos::CredentialStore::shared().write(LoginController::kPasswordItem, QStringLiteral("pass1234"), [&](bool) { done = true; });
        QTRY_VERIFY(done);
        DefaultMessage::shareDefaultMessage()->shopperinform()->setOpenT0(QStringLiteral("0"));
        auto* c = in->open(new ChangePasswordViewController);
        in->saveSnapshot(QStringLiteral("ChangePasswordViewController"));
        c->oldPasswordTextfield()->setText(QStringLiteral("pass1234"));
        c->getPasswordTextfield()->setText(QStringLiteral("newpass1"));
        c->againGetPasswordTextfield()->setText(QStringLiteral("newpass1"));
        c->changePasswordButton()->click();
        QVERIFY(LoggedIn::answerBox(c, QStringLiteral("密码修改成功")));
        QTRY_VERIFY(in->login->presentedViewController() == nullptr);
        QTRY_VERIFY(DefaultMessage::shareDefaultMessage()->shopperid().isEmpty());
        QVERIFY(DefaultMessage::shareDefaultMessage()->shopperinform());
        QVERIFY(DefaultMessage::shareDefaultMessage()->shopperinform()->openT0().isEmpty());
        LoggedIn::backend(*env)->updateMerchant(QStringLiteral("mobile"), LoggedIn::kMobile,
                                                 {{QStringLiteral("password"), QStringLiteral("pass1234")}});
    }

    void dormant_screens_are_opened_by_no_home_tile()
    {
        const QStringList dormant = {QStringLiteral("SettingsViewController"), QStringLiteral("AboutOurViewController"),
                                     QStringLiteral("QueryViewController"), QStringLiteral("ChangePasswordViewController"),
                                     QStringLiteral("TariffViewController"), QStringLiteral("ModifyBankCardViewController"),
                                     QStringLiteral("ClearingFormViewController"), QStringLiteral("WithDrawViewController"),
                                     QStringLiteral("WithdrawController"), QStringLiteral("CollectionQueryViewController"),
                                     QStringLiteral("TodayQueryViewController")};
        for (const QString& name : dormant)
            QVERIFY2(ScreenRegistry::has(name), qPrintable(name));
        // Every tile of the home, tapped: none of them opens a dormant screen.
        const auto tiles = in->home->tiles();
        for (int i = 0; i < tiles.size(); ++i) {
            tiles[i]->click();
            QTest::qWait(100);
            for (ViewController* vc : in->nav->viewControllers())
                QVERIFY2(!dormant.contains(QString::fromLatin1(vc->metaObject()->className())),
                         qPrintable(QStringLiteral("tile %1").arg(i)));
            while (auto* p = in->window->topPresentedViewController()) {
                if (p == in->nav || p == in->login)
                    break;
                p->dismissViewControllerAnimated(false);
                QTest::qWait(20);
            }
            in->nav->popToRootViewControllerAnimated(false);
            QTest::qWait(50);
        }
    }
};

QTEST_MAIN(TstTabShellSettings)
#include "tst_tab_shell_settings.moc"
