// Every screen that reads a peer's reply shows its own failure text when the
// reply cannot be read: a body that is not JSON, an HTML error page with
// status 500, and JSON whose code and message are of the wrong types; and
// when the peer handles the request and closes with no answer, each sends
// its request once and shows its no-reply text. Never raw JSON, "(null)", an
// empty box or a lone "|".
#include "RecordsFixture.h"

#include "AmountTextField.h"
#include "ApplyFinancialWithdrawal.h"
#include "CollectionQueryViewController.h"
#include "CredentialStore.h"
#include "FilteredField.h"
#include "GainNewPasswordViewController.h"
#include "InquiryViewController.h"
#include "LoginController.h"
#include "ModifyPasswordController.h"
#include "QueryViewController.h"
#include "RefreshList.h"
#include "TableView.h"
#include "WebPeers.h"
#include "WithdrawalRequests.h"
#include "ZAlertView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Pinned into the clock in init, so screens that query by date use the same day on every run.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0, 0));
const QString kConnectionFailed = QStringLiteral("服务器连接失败, 请稍后重试");
const QString kStoredPassword = QStringLiteral("pass1234");

// Builds the reply for each unreadable kind; any name other than the first two gives the
// wrong-types JSON.
sim::HttpReply replyOfKind(const QString& kind)
{
    sim::HttpReply r;
    // Plain text with the default status: the body fails to parse as JSON.
    if (kind == QLatin1String("not JSON")) {
        r.body = "Bad Gateway";
        r.contentType = "text/plain";
    } else if (kind == QLatin1String("HTML 500")) {
        // Status 500 with an HTML error page as the body.
        r.status = 500;
        r.body = "<html><head><title>500 Internal Server Error</title></head>"
                 "<body><h1>Internal Server Error</h1></body></html>";
        r.contentType = "text/html";
    } else {
        // Every family's code and message keys, none of them a text.
        r.body = R"({"rspCode":["0000"],"rspMsg":["登录成功","x"],"returnCode":{"code":"0000"},)"
                 R"("msg":{"text":"x"},"resultMessage":null,"total":[3]})";
    }
    return r;
}
} // namespace

class TstUnreadableReplies : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<LoggedIn> in;
    sim::BackendPeer* backend() { return LoggedIn::backend(*env); }

    // The text of the box or alert that came up over the screens, as
    // "title / message"; empty when none came.
    QString shownText()
    {
        // Polls for up to 10 s for a PopupViewController or ZAlertController on top. If neither
        // appears it returns "", which then fails the comparison with the expected text.
        QString shown;
        (void)QTest::qWaitFor([&] {
            ViewController* top = in->window->topPresentedViewController();
            if (auto* b = qobject_cast<PopupViewController*>(top))
                shown = b->titleString() + QStringLiteral(" / ") + b->message();
            else if (auto* a = qobject_cast<ZAlertController*>(top))
                shown = a->title() + QStringLiteral(" / ") + a->message();
            return !shown.isEmpty();
        }, 10000);
        return shown;
    }
    void type(AmountTextField* field, const QString& text)
    {
        // Clears the field, then sends one KeyPress per character straight to it, so the text
        // passes through the field's own key handling; "12.5" arrives as four presses.
        field->clear();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    // Opens the screen and sends its request; returns the path the request goes to.
    QString start(const QString& screen, const sim::HttpScript& script)
    {
        if (screen == QLatin1String("login")) {
            const QString path = QStringLiteral("/small_agent/appLogin.htm");
            backend()->script(path, script);
            auto* login = in->open(new LoginController);
            login->userIdField()->setText(LoggedIn::kMobile);
            login->userPassField()->setText(kStoredPassword);
            login->loginButton()->click();
            return path;
        }
        if (screen == QLatin1String("withdrawal")) {
            // The withdrawal draws the name, card number, bank name and openT0 from the shared
            // DefaultMessage, so they are set before the screen is opened.
            const QString path = WithdrawalRequests::kWithdrawPath;
            auto* dm = DefaultMessage::shareDefaultMessage();
            dm->setName(QStringLiteral("张三"));
            dm->setBankno(QStringLiteral("6222020200000000001"));
            dm->setBankname(QStringLiteral("中国工商银行"));
            dm->shopperinform()->setOpenT0(QStringLiteral("0"));
            auto* apply = new ApplyFinancialWithdrawal;
            apply->setDefaulMessage(dm);
            in->open(apply);
            // The path is scripted only after the balance has arrived and no HUD is counted, so
            // the one scripted reply answers the withdrawal itself.
            if (!QTest::qWaitFor([apply] { return !apply->balance().isEmpty() && ZUIAction::hudCount() == 0; }, 10000))
                qWarning("no withdrawable amount arrived");
            backend()->script(path, script);
            type(apply->inputValueLabel(), QStringLiteral("12.5"));
            apply->submitButton()->click();
            return path;
        }
        if (screen == QLatin1String("record query")) {
            const QString path = InquiryViewController::pathFor(1);
            backend()->script(path, script);
            auto* q = new InquiryViewController;
            q->setDependency(1);
            // open returns the screen, and its query action sends the request for dependency 1.
            in->open(q)->inquiryBtnAciton();
            return path;
        }
        if (screen == QLatin1String("collection results")) {
            const QString path = QueryViewController::pathFor(QStringLiteral("collectionQuery"));
            backend()->script(path, script);
            auto* q = new QueryViewController;
            q->setFromDirection(QStringLiteral("collectionQuery"));
            in->open(q);
            return path;
        }
        if (screen == QLatin1String("collection list") || screen == QLatin1String("today's collections")) {
            CollectionCriteriaScreen* s = nullptr;
            if (screen == QLatin1String("today's collections")) {
                s = in->open(new TodayQueryViewController);
            } else {
                auto* c = new CollectionQueryViewController;
                c->setFromDirection(QStringLiteral("collectionQuery"));
                s = in->open(c);
            }
            backend()->script(s->path(), script);
            // A header refresh makes the list send its request.
            s->tableView()->beginHeaderRefreshing();
            return s->path();
        }
        if (screen == QLatin1String("password change")) {
            const QString path = QStringLiteral("/small_agent/appLogin.htm");
            bool stored = false;
            // The old password must match the stored one, or the screen stops before sending
            // anything.
            pos::CredentialStore::shared().write(LoginController::kPasswordItem, kStoredPassword, [&](bool) { stored = true; });
            if (!QTest::qWaitFor([&] { return stored; }, 5000))
                qWarning("the password was not stored");
            backend()->script(path, script);
            auto* m = in->open(new ModifyPasswordController);
            m->oldPassField()->setText(kStoredPassword);
            m->newPassField()->setText(QStringLiteral("newpass1"));
            m->newPassAgainField()->setText(QStringLiteral("newpass1"));
            m->nextButton()->click();
            return path;
        }
        // The password reset's last step.
        const QString path = QStringLiteral("/small_agent/appLogin.htm");
        backend()->script(path, script);
        auto* g = new GainNewPasswordViewController;
        g->setTel(LoggedIn::kMobile);
        in->open(g);
        g->passwordTextfield()->setText(QStringLiteral("reset123"));
        g->againTextfield()->setText(QStringLiteral("reset123"));
        g->nextButtonAction();
        return path;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
        // The login's update check finds no newer version.
        env->sim()->peerOf<sim::WebSitePeer>()->setVersion(QStringLiteral("2.0.0"),
                                                            QStringLiteral("https://localhost/appdownload/pos.ipa"));
        // The app's own version equals the site's, so the login finds no newer version.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.0"));
    }
    void init()
    {
        // Pinned before the session is built, so everything in the case sees the same time.
        pos::Clock::instance().pinNow(kNow);
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        // Cleared so that requestsTo counts only this case's requests.
        backend()->clearRequests();
    }
    void cleanup()
    {
        in.reset();
        backend()->clearScripts();
        pos::Clock::instance().unpinNow();
        // Every case must end with no indicator counted.
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void failureTextOfEachScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        // The withdrawal shows its "result unknown" text for every kind, not the connection
        // failure.
        const QString unknownWithdrawal = QStringLiteral("提示 / 提现结果未知, 请查询提现记录后再操作");
        const QList<QPair<QString, QString>> screens = {
            {QStringLiteral("login"), QStringLiteral("提示 / ") + kConnectionFailed},
            {QStringLiteral("withdrawal"), unknownWithdrawal},
            {QStringLiteral("record query"), QStringLiteral("温馨提示 / ") + kConnectionFailed},
            {QStringLiteral("collection results"), QStringLiteral("温馨提示 / ") + kConnectionFailed},
            {QStringLiteral("collection list"), QStringLiteral("温馨提示 / ") + kConnectionFailed},
            {QStringLiteral("today's collections"), QStringLiteral("提示 / ") + kConnectionFailed},
            {QStringLiteral("password change"), QStringLiteral("温馨提示 / ") + kConnectionFailed},
            {QStringLiteral("password reset"), QStringLiteral("密码修改失败 / ") + kConnectionFailed},
        };
        // Eight screens times three kinds make 24 rows, plus 8 closed-unanswered rows below: 32 in
        // all.
        for (const auto& [screen, shown] : screens)
            for (const char* kind : {"not JSON", "HTML 500", "wrong types"})
                QTest::addRow("%s: %s", qPrintable(screen), kind) << screen << QString::fromLatin1(kind) << shown;
        // Handled, then the connection closed with no answer: no reply at all,
        // which the client never turns into a second request.
        // The reset's empty reply is the standard box; a reply it could not read
        // is a failed update, under that title.
        for (const auto& [screen, shown] : screens)
            QTest::addRow("%s: closed unanswered", qPrintable(screen))
                << screen << QStringLiteral("closed unanswered")
                << (screen == QLatin1String("password reset") ? QStringLiteral("温馨提示 / ") + kConnectionFailed : shown);
    }
    void failureTextOfEachScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        sim::HttpScript script;
        // A closed-unanswered script has no reply, only the close after handling.
        if (kind == QLatin1String("closed unanswered"))
            script.handleThenClose = true;
        else
            script.reply = replyOfKind(kind);
        script.times = 1;
        const QString path = start(screen, script);
        QCOMPARE(shownText(), shown);
        // Exactly one request reaches the path, so no failure kind causes a retry.
        QCOMPARE(backend()->requestsTo(path).size(), 1);
        // An unknown withdrawal asks for the amount again: its answer comes before the screens go.
        QTRY_COMPARE_WITH_TIMEOUT(ZUIAction::hudCount(), 0, 10000);
        // Spaces become hyphens, so "collection list" is saved as
        // unreadable-reply-collection-list.
        in->saveSnapshot(QStringLiteral("unreadable-reply-%1").arg(QString(screen).replace(QLatin1Char(' '), QLatin1Char('-'))));
    }
};

QTEST_MAIN(TstUnreadableReplies)
#include "tst_unreadable_replies.moc"
