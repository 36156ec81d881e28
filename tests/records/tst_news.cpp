// The message centre against the simulated back end: paging, read state and
// the message page with its escaped title and date.
#include "RecordsFixture.h"

#include "BackendRecords.h"
#include "DetailNewsViewController.h"
#include "NewsViewController.h"
#include "PageView.h"
#include "RefreshList.h"

namespace {
// Path of the message list request. The simulator logs every request sent to this path, and
// listRequests below narrows that log by its "method" query value.
const QString kListPath = QStringLiteral("/small_agent/appInformation.htm");
} // namespace

// Qt Test runs each private slot as a test. init builds a fresh logged-in session before every
// test and cleanup tears it down, while env and the simulator live for the whole run.
class TstNews : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // This is replaced in init and released in cleanup, so no test sees the screens or the stack
    // of an earlier one.
    std::unique_ptr<LoggedIn> in;
    sim::BackendPeer* backend() { return LoggedIn::backend(*env); }
    // This keeps only the requests whose method query is findAppInformationTheme, so other methods
    // sent to the same path are not counted. The tests read first() as the earliest list request
    // and last() as the latest one.
    QList<sim::HttpRequest> listRequests()
    {
        QList<sim::HttpRequest> out;
        for (const auto& r : backend()->requestsTo(kListPath))
            if (r.queryValue(QStringLiteral("method")) == QLatin1String("findAppInformationTheme"))
                out << r;
        return out;
    }

private slots:
    // This runs once, before any test. The simulator must be running before a LoggedIn session is
    // built in init.
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(0.05);
        env->startSim();
        records::registerRecords();
    }
    // The home screen must appear before the request log is cleared. Otherwise requests still in
    // flight from the login would show up in the counts a test takes.
    void init()
    {
        in = std::make_unique<LoggedIn>();
        QTRY_VERIFY(in->home->isAppeared());
        backend()->clearRequests();
    }
    // The session goes first, then the scripts. A script left with uses to spare would otherwise
    // answer the next test's requests.
    void cleanup()
    {
        in.reset();
        backend()->clearScripts();
    }

    // The list asks for page 1 with the merchant number and shows 10 rows. Scrolling to the end
    // asks for page 2 and reaches kMessageCount, which marks the end. A header refresh goes back
    // to page 1, replaces the rows (10 again rather than more) and clears the end mark.
    void list_pages_and_the_end_of_the_list()
    {
        auto* news = in->open(new NewsViewController);
        QCOMPARE(news->title(), QStringLiteral("系统消息"));
        // Loading is asynchronous, so every size check waits with QTRY.
        QTRY_COMPARE(news->messageArray().size(), 10);
        QCOMPARE(listRequests().first().form().value(QStringLiteral("Page")), QStringLiteral("1"));
        QCOMPARE(listRequests().first().form().value(QStringLiteral("merchantNo")), LoggedIn::kShopperid);
        QVERIFY(!news->tableView()->hasNoMoreData());
        // Reaching the end of the table is what starts a load of the next page.
        news->tableView()->scrolledToEnd();
        QTRY_COMPARE(news->messageArray().size(), sim::kMessageCount);
        QCOMPARE(listRequests().last().form().value(QStringLiteral("Page")), QStringLiteral("2"));
        QVERIFY(news->tableView()->hasNoMoreData());
        news->tableView()->beginHeaderRefreshing();
        // The size falls back to 10, which shows that a refresh replaces the rows and does not
        // append to them.
        QTRY_COMPARE(news->messageArray().size(), 10);
        QCOMPARE(listRequests().last().form().value(QStringLiteral("Page")), QStringLiteral("1"));
        QVERIFY(!news->tableView()->hasNoMoreData());
    }

    // One refused reply leaves page() at 1 and the rows untouched. The next scroll asks for page 2
    // again, and since the script is used up, the simulator's normal answer fills the list.
    void a_failed_load_more_asks_for_the_same_page_again()
    {
        auto* news = in->open(new NewsViewController);
        QTRY_COMPARE(news->messageArray().size(), 10);
        sim::HttpScript refuse;
        // The rspCode here differs from the "0000" that the accepted reply further down carries.
        // Because times is 1, only the next list request gets this answer.
        refuse.reply = sim::HttpReply::json("{\"rspCode\":\"0001\",\"rspMsg\":\"x\"}");
        refuse.times = 1;
        backend()->script(kListPath, refuse);
        news->tableView()->scrolledToEnd();
        // The failure is handled asynchronously, so the test waits for the footer refresh to end
        // before it checks the page.
        QTRY_VERIFY(!news->tableView()->isFooterRefreshing());
        QCOMPARE(news->page(), 1);
        QCOMPARE(news->messageArray().size(), 10);
        news->tableView()->scrolledToEnd();
        QTRY_COMPARE(news->messageArray().size(), sim::kMessageCount);
        QCOMPARE(listRequests().last().form().value(QStringLiteral("Page")), QStringLiteral("2"));
    }

    // In these rows a flag counts as unread when it reads as the integer 1. For example, "1",
    // "1.0" and " 01" all give the unread icon, while "0", "2", "11", text and the empty string
    // give the read one.
    void read_state_icons_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("icon");
        QTest::newRow("1 unread") << "1" << "提醒_未阅读";
        QTest::newRow("2 read") << "2" << "提醒_已阅读";
        QTest::newRow("0 read") << "0" << "提醒_已阅读";
        QTest::newRow("text read") << "new" << "提醒_已阅读";
        QTest::newRow("empty read") << "" << "提醒_已阅读";
        QTest::newRow("1.0 unread") << "1.0" << "提醒_未阅读";
        QTest::newRow("leading blank and zero unread") << " 01" << "提醒_未阅读";
        QTest::newRow("11 read") << "11" << "提醒_已阅读";
    }
    // iconFor is static, so the mapping is tested on a bare NewsModel with no network involved.
    void read_state_icons()
    {
        QFETCH(QString, flag);
        QFETCH(QString, icon);
        NewsModel m;
        m.flag = flag;
        QCOMPARE(NewsViewController::iconFor(m), icon);
    }

    // Selecting a row marks it read locally, sets flag to "2" and redraws the icon. The only
    // request that follows is the detail request. A new list then shows the row unread again,
    // because the back end was never told.
    void opening_an_unread_message_marks_it_read_on_the_phone_only()
    {
        auto* news = in->open(new NewsViewController);
        QTRY_COMPARE(news->messageArray().size(), 10);
        QVERIFY(news->messageArray()[0].isUnread());
        // The icon is read from the imageName property of the row's child label named "icon".
        auto iconOf = [news](int row) {
            return news->tableView()->rowWidget(row)->findChild<QLabel*>(QStringLiteral("icon"))->property("imageName").toString();
        };
        QCOMPARE(iconOf(0), QStringLiteral("提醒_未阅读"));
        // The count is taken before the selection, so exactly one new request can be checked
        // below.
        const int requests = backend()->requests().size();
        news->tableViewDidSelectRow(0);
        // There is no QTRY here: the flag and the icon change inside tableViewDidSelectRow itself.
        QCOMPARE(news->messageArray()[0].flag, QStringLiteral("2"));
        QCOMPARE(iconOf(0), QStringLiteral("提醒_已阅读"));
        // The detail screen is pushed asynchronously, so the test waits until it is on top before
        // casting.
        QTRY_VERIFY(qobject_cast<DetailNewsViewController*>(in->top()));
        auto* detail = qobject_cast<DetailNewsViewController*>(in->top());
        QCOMPARE(detail->newsModel().informationId, news->messageArray()[0].informationId);
        // lastPage stays empty until the detail reply arrives, so the request log is read only
        // after this.
        QTRY_VERIFY(!detail->lastPage().isEmpty());
        // Only the body was asked for: nothing tells the back end of the read mark.
        const auto all = backend()->requests();
        QCOMPARE(all.size(), requests + 1);
        QCOMPARE(all.last().queryValue(QStringLiteral("method")), QStringLiteral("findAppInformationDetails"));
        QCOMPARE(all.last().form().value(QStringLiteral("informationId")), news->messageArray()[0].informationId);
        // A fresh list shows the back end's state again.
        in->nav->popViewControllerAnimated(false);
        // This is a fresh controller, so the rows and their flags come from a new page 1 request.
        auto* again = in->open(new NewsViewController);
        QTRY_COMPARE(again->messageArray().size(), 10);
        QVERIFY(again->messageArray()[0].isUnread());
    }

    // The title goes into the page HTML-escaped, and the body's markup goes in unchanged. The
    // detail screen's own title is fixed and does not depend on the message.
    void message_page_escapes_title_and_date_and_keeps_the_body_markup()
    {
        auto* news = in->open(new NewsViewController);
        QTRY_COMPARE(news->messageArray().size(), 10);
        // The second message's title holds "<b>" and "%".
        QVERIFY(news->messageArray()[1].theme.contains(QStringLiteral("<b>")));
        news->tableViewDidSelectRow(1);
        QTRY_VERIFY(qobject_cast<DetailNewsViewController*>(in->top()));
        auto* detail = qobject_cast<DetailNewsViewController*>(in->top());
        QTRY_VERIFY(!detail->lastPage().isEmpty());
        QCOMPARE(detail->title(), QStringLiteral("消息中心"));
        const QString page = detail->lastPage();
        // In the page source the title's tags appear as entities, and "%" passes through
        // unchanged.
        QVERIFY(page.contains(QStringLiteral("&lt;b&gt;重要&lt;/b&gt;：费率优惠 100% 返还")));
        // The page's own wrapper div with its 100% width is in the page too, so the "%" in the
        // title did not disturb the template.
        QVERIFY(page.contains(QStringLiteral("<div style=\"width: 100%;word-wrap")));
        QVERIFY(page.contains(QStringLiteral("<b>手续费 100% 返还</b>")));
        // In the rendered text the title still shows "<b>" as characters. The body's <b> is taken
        // as markup, so its tags disappear and only the text remains.
        const QString shown = detail->webView()->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("<b>重要</b>：费率优惠 100% 返还")));
        QVERIFY(shown.contains(QStringLiteral("手续费 100% 返还")));
        QVERIFY(!shown.contains(QStringLiteral("<b>手续费")));
    }

    // Each row gives a theme, a date and the fragment the title must produce: "%" kept as is,
    // script tags turned to entities, and "&" turned into &amp;.
    void page_markup_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("titlePart");
        QTest::newRow("percent stays") << "50% off" << "2026-12-01" << ">50% off</div>";
        QTest::newRow("script is text") << "<script>x()</script>" << "d" << ">&lt;script&gt;x()&lt;/script&gt;</div>";
        QTest::newRow("ampersand") << "A&B" << "d" << ">A&amp;B</div>";
    }
    void page_markup()
    {
        QFETCH(QString, theme);
        QFETCH(QString, date);
        QFETCH(QString, titlePart);
        // pageFor is static. The body "<p>x</p>" must appear raw just before the closing tags,
        // whatever the theme is.
        const QString page = DetailNewsViewController::pageFor(theme, date, QStringLiteral("<p>x</p>"));
        QVERIFY(page.contains(titlePart));
        // Every page starts with the same 15px spacer div, whatever the title and date are.
        QVERIFY(page.startsWith(QStringLiteral("<html><body><div style=\"height: 15px;\"></div>")));
        QVERIFY(page.endsWith(QStringLiteral("<p>x</p></div></body></html>")));
    }

    // "pages" and "FLAG" are read as integer values, whatever their JSON type.
    void pages_and_flag_as_integer_values_data()
    {
        // pages and flag are raw JSON fragments. With quotes they become JSON strings, and without
        // quotes they become numbers, a list or null.
        QTest::addColumn<QByteArray>("pages");
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("noMore");
        QTest::addColumn<bool>("unread");
        // The string "3.0" reads as 3 pages, so more can be loaded, and the string "1" marks the
        // row unread.
        QTest::newRow("3.0 pages: more to load") << QByteArray(R"("3.0")") << QByteArray(R"("1")") << true << false << true;
        QTest::newRow("1.0 page: the end") << QByteArray(R"("1.0")") << QByteArray(R"("2")") << true << true << false;
        QTest::newRow("pages a number") << QByteArray("2") << QByteArray("1") << true << false << true;
        // The number 1.5 gives no further page, and FLAG 1.0 still reads as unread.
        QTest::newRow("pages a fraction") << QByteArray("1.5") << QByteArray("1.0") << true << true << true;
        // The blanks around 2 are ignored, and "01" reads as 1.
        QTest::newRow("pages with blanks") << QByteArray(R"(" 2 ")") << QByteArray(R"("01")") << true << false << true;
        // When pages is not a number, the whole reply is treated as having no messages: the box
        // with this text appears and no rows are kept.
        QTest::newRow("pages not a number") << QByteArray(R"("abc")") << QByteArray(R"("1")") << false << false << false;
        QTest::newRow("pages a list") << QByteArray("[3]") << QByteArray(R"("1")") << false << false << false;
        QTest::newRow("pages null") << QByteArray("null") << QByteArray(R"("1")") << false << false << false;
    }
    // Each row scripts one reply with a single message, then opens the list against it.
    void pages_and_flag_as_integer_values()
    {
        QFETCH(QByteArray, pages);
        QFETCH(QByteArray, flag);
        QFETCH(bool, listed);
        QFETCH(bool, noMore);
        QFETCH(bool, unread);
        sim::HttpScript s;
        // The JSON is built by joining byte arrays, so the row's fragments are inserted exactly as
        // written.
        s.reply = sim::HttpReply::json(R"({"rspCode":"0000","appInformationThemeMap":{"pages":)" + pages
                                       + R"(,"list":[{"INFORMATIONID":"M1","THEME":"t","CREATEDATE":"2026-12-01","FLAG":)"
                                       + flag + "}]}}");
        s.times = 1;
        backend()->script(kListPath, s);
        auto* news = in->open(new NewsViewController);
        // In unlisted cases the test only checks for the no-messages box and an empty list, then
        // stops.
        if (!listed) {
            QVERIFY(LoggedIn::answerBox(news, QStringLiteral("暂时无任何消息")));
            QVERIFY(news->messageArray().isEmpty());
            return;
        }
        QTRY_COMPARE(news->messageArray().size(), 1);
        QCOMPARE(news->tableView()->hasNoMoreData(), noMore);
        QCOMPARE(news->messageArray()[0].isUnread(), unread);
    }

    // The simulator has no messages for merchant "999". The same box appears, and once it is
    // answered the stack returns to the home screen.
    void a_merchant_without_messages_is_told_and_sent_back()
    {
        DefaultMessage::shareDefaultMessage()->setShopperid(QStringLiteral("999"));
        auto* news = in->open(new NewsViewController);
        QVERIFY(LoggedIn::answerBox(news, QStringLiteral("暂时无任何消息")));
        QTRY_COMPARE(in->top(), static_cast<ViewController*>(in->home));
    }

    void empty_reply_is_reported_under_the_title_prompt()
    {
        // The script sets reset instead of a reply, so the list request gets no body. The client
        // reports this with a connection-failure text under the prompt title.
        sim::HttpScript cut;
        cut.reset = true;
        backend()->script(kListPath, cut);
        auto* news = in->open(new NewsViewController);
        QVERIFY(LoggedIn::answerBox(news, QStringLiteral("服务器连接失败， 请稍后重试"), QStringLiteral("提示")));
        QVERIFY(news->messageArray().isEmpty());
    }

    // The detail screen is opened directly with an informationId the simulator does not know. The
    // refusal text from the server is shown.
    void message_refused_shows_the_server_text()
    {
        NewsModel m;
        m.informationId = QStringLiteral("M9999");
        auto* detail = new DetailNewsViewController;
        detail->setNewsModel(m);
        in->open(detail);
        QVERIFY(LoggedIn::answerBox(detail, QStringLiteral("消息不存在")));
        // The busy indicator must also end on this failure path.
        QTRY_COMPARE(ZUIAction::hudCount(), 0);
    }
};

// This creates the application object and runs every private slot in turn. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstNews)
#include "tst_news.moc"
