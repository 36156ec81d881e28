// The request builder (methods, query texts, upload and download builders,
// cookies) and the keyboard adapter that moves a view above the keyboard.
#include "Clock.h"
#include "PXBoardShowupAdapter.h"
#include "Settings.h"
#include "ZHTTPRequest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

class TstRequestBuilder : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A 375x667 root holding a full-size content view, which the adapter moves, and a 40-high
    // field whose bottom edge sits at fieldBottom; the keyboard frame is the bottom 216 points, so
    // its top edge is at 451.
    struct Screen {
        QWidget root;
        QWidget* content = nullptr;
        QWidget* field = nullptr;
        // Declared after root, so it is destroyed first; root then deletes content and field as
        // its children.
        PXBoardShowupAdapter adapter;
        explicit Screen(int fieldBottom)
        {
            root.resize(375, 667);
            content = new QWidget(&root);
            content->setGeometry(0, 0, 375, 667);
            field = new QWidget(content);
            // y is fieldBottom - 40, so the field's bottom lands exactly at fieldBottom; for 600
            // the field spans 560 to 600.
            field->setGeometry(20, fieldBottom - 40, 335, 40);
            adapter.setReferenceView(&root);
            adapter.setViewToAdapt(content);
            adapter.setResponder(field);
            adapter.setBoardFrame(QRectF(0, 667 - 216, 375, 216));
        }
    };

    // Waits until a timer started now for `seconds` (app time) has fired: a
    // move due earlier would have landed by then.
    static bool waitPast(double seconds)
    {
        bool fired = false;
        QObject context;
        // The timer is tied to a local context object; qWaitFor gives up after 5 s of real time
        // and returns false, so the caller's QVERIFY fails instead of hanging.
        pos::afterSeconds(seconds, &context, [&] { fired = true; });
        return QTest::qWaitFor([&] { return fired; }, 5000);
    }

private slots:
    void initTestCase()
    {
        pos::Settings::useFile(dir.path() + QStringLiteral("/settings.ini"));
        // One settings file serves all cases; at a clock scale of 0.01, app-time delays pass a
        // hundred times faster in real time.
        pos::Clock::instance().setScale(0.01);
    }

    // The method asked for is kept; only GET and DELETE carry the query in the address.
    void dataRequestKeepsTheMethod_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withParams");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("wantMethod");
        QTest::addColumn<QString>("wantUrl");
        QTest::addColumn<QByteArray>("wantBody");
        QTest::newRow("POST without parameters stays POST")
            << "http://h/p" << false << "POST" << "POST" << "http://h/p" << QByteArray();
        QTest::newRow("DELETE without parameters stays DELETE")
            << "http://h/p" << false << "DELETE" << "DELETE" << "http://h/p" << QByteArray();
        QTest::newRow("POST puts the query in the body")
            << "http://h/p" << true << "POST" << "POST" << "http://h/p" << QByteArray("a=1&b=x%20y");
        QTest::newRow("PUT puts the query in the body")
            << "http://h/p" << true << "put" << "PUT" << "http://h/p" << QByteArray("a=1&b=x%20y");
        QTest::newRow("GET gains ?") << "http://h/p" << true << "GET" << "GET" << "http://h/p?a=1&b=x%20y" << QByteArray();
        QTest::newRow("GET after ? gains &")
            << "http://h/p?k=v" << true << "GET" << "GET" << "http://h/p?k=v&a=1&b=x%20y" << QByteArray();
        QTest::newRow("DELETE gains ?") << "http://h/p" << true << "DELETE" << "DELETE" << "http://h/p?a=1&b=x%20y"
                                        << QByteArray();
    }
    void dataRequestKeepsTheMethod()
    {
        QFETCH(QString, url);
        QFETCH(bool, withParams);
        QFETCH(QString, method);
        QFETCH(QString, wantMethod);
        QFETCH(QString, wantUrl);
        QFETCH(QByteArray, wantBody);
        RequestParams params;
        if (withParams)
            params = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x y")}};
        const auto r = ZHTTPRequest::dataRequestWithURL(url, params, method);
        QVERIFY(r);
        QCOMPARE(r->urlRequest().httpMethod, wantMethod);
        QCOMPARE(r->urlRequest().url.toString(QUrl::FullyEncoded), wantUrl);
        QCOMPARE(r->urlRequest().httpBody, wantBody);
        // A plain data request carries a null request type.
        QVERIFY(r->requestType().isNull());
    }

    void refusedInputsGiveNoBuilder()
    {
        // Each refused input gives a null builder: an empty or unparsable address, a null request,
        // a missing upload file, empty upload data, or a null request for a download.
        QVERIFY(!ZHTTPRequest::dataRequestWithURL(QString(), {}, QStringLiteral("GET")));
        QVERIFY(!ZHTTPRequest::dataRequestWithURL(QStringLiteral("not a url"), {}, QStringLiteral("GET")));
        QVERIFY(!ZHTTPRequest::dataRequest(nullptr));
        MutableURLRequest req;
        req.url = QUrl(QStringLiteral("http://h/up"));
        QVERIFY(!ZHTTPRequest::uploadRequest(&req, dir.path() + QStringLiteral("/missing.bin")));
        QVERIFY(!ZHTTPRequest::uploadRequest(&req, QByteArray()));
        QVERIFY(!ZHTTPRequest::uploadRequest(nullptr, QByteArray("x")));
        QVERIFY(!ZHTTPRequest::downloadRequest(nullptr, QString()));
        QVERIFY(!ZHTTPRequest::downloadRequestWithURL(QStringLiteral("::"), QString()));
        // A path that names a file cannot become a directory.
        QFile f(dir.path() + QStringLiteral("/afile"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!ZHTTPRequest::downloadRequest(&req, f.fileName()));
    }

    void queryTextEscapesKeysAndValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("query");
        // A null QVariant and an empty string both give the key followed by = and nothing else.
        QTest::newRow("null value: key and =") << "note" << QVariant() << "note=";
        QTest::newRow("empty value") << "note" << QVariant(QString()) << "note=";
        QTest::newRow("reserved characters escaped")
            << "k" << QVariant(QStringLiteral(":/?&=;+!@#$()',*")) << "k=%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A";
        // In a key the brackets and the dot stay as they are; in a value the brackets are escaped
        // and only the dot stays.
        QTest::newRow("brackets and dot stay in a key only") << "a[b].c" << QVariant(QStringLiteral("[x].y"))
                                                             << "a[b].c=%5Bx%5D.y";
        // Text outside ASCII goes out as UTF-8 bytes, each one escaped, in keys and values alike.
        QTest::newRow("UTF-8") << "名" << QVariant(QStringLiteral("张三")) << "%E5%90%8D=%E5%BC%A0%E4%B8%89";
        QTest::newRow("number as its text") << "n" << QVariant(42) << "n=42";
    }
    void queryTextEscapesKeysAndValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, query);
        QCOMPARE(ZHTTPRequest::queryString({{key, value}}), query);
    }

    void queryTextKeepsTheOrderGiven()
    {
        // No parameters give a null string, not an empty one.
        QVERIFY(ZHTTPRequest::queryString({}).isNull());
        // Pairs keep the order given rather than being sorted: z comes before a.
        QCOMPARE(ZHTTPRequest::queryString({{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}}), QStringLiteral("z=1&a=2"));
        // In another encoding the bytes of that encoding are escaped.
        QCOMPARE(ZHTTPRequest::queryString({{QStringLiteral("k"), QStringLiteral("é")}}, QStringConverter::Latin1),
                 QStringLiteral("k=%E9"));
    }

    void uploadAndDownloadBuilders()
    {
        MutableURLRequest req;
        req.url = QUrl(QStringLiteral("http://h/up"));
        req.httpMethod = QStringLiteral("POST");
        QFile f(dir.path() + QStringLiteral("/photo.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
        f.close();
        // An upload from a file keeps the file path and the method of the request it was built
        // from.
        auto fromFile = ZHTTPRequest::uploadRequest(&req, f.fileName());
        QVERIFY(fromFile);
        QCOMPARE(fromFile->uploadFilepath(), f.fileName());
        QCOMPARE(fromFile->urlRequest().httpMethod, QStringLiteral("POST"));
        auto fromData = ZHTTPRequest::uploadRequest(&req, QByteArray("form"));
        QVERIFY(fromData);
        QCOMPARE(fromData->uploadBodyData(), QByteArray("form"));
        auto streamed = ZHTTPRequest::uploadRequestWithStreamedRequest(&req);
        // A streamed upload has neither a file path nor body data.
        QVERIFY(streamed && streamed->uploadFilepath().isEmpty() && streamed->uploadBodyData().isEmpty());

        const QString target = dir.path() + QStringLiteral("/a/b/c");
        // The target directory does not exist yet; the builder creates it together with its
        // missing parents.
        auto download = ZHTTPRequest::downloadRequestWithURL(QStringLiteral("https://h/file.zip"), target);
        QVERIFY(download);
        QVERIFY(QFileInfo(target).isDir()); // made with its parents
        QCOMPARE(download->downloadPath(), target);
        QCOMPARE(download->urlRequest().url, QUrl(QStringLiteral("https://h/file.zip")));
        // An empty download path is accepted and stays empty, unlike a path that names an existing
        // file.
        auto noPath = ZHTTPRequest::downloadRequest(&req, QString());
        QVERIFY(noPath && noPath->downloadPath().isEmpty());
    }

    void cookiesAddOrReplaceTheHeader()
    {
        MutableURLRequest req;
        req.url = QUrl(QStringLiteral("http://h/"));
        auto r = ZHTTPRequest::dataRequest(&req);
        // An empty list leaves no Cookie header; later calls to addCookies append to the header,
        // joined with "; ".
        r->addCookies({});
        QVERIFY(r->urlRequest().header("Cookie").isEmpty());
        r->addCookies({QNetworkCookie("a", "1")});
        QCOMPARE(r->urlRequest().header("Cookie"), QByteArray("a=1"));
        r->addCookies({QNetworkCookie("b", "2"), QNetworkCookie("c", "3")});
        QCOMPARE(r->urlRequest().header("Cookie"), QByteArray("a=1; b=2; c=3"));
        // setCookies with an empty list keeps the header as it was, while a non-empty list
        // replaces it entirely.
        r->setCookies({});
        QCOMPARE(r->urlRequest().header("Cookie"), QByteArray("a=1; b=2; c=3"));
        r->setCookies({QNetworkCookie("d", "4")});
        QCOMPARE(r->urlRequest().header("Cookie"), QByteArray("d=4"));
    }

    void keyboardOffset_data()
    {
        QTest::addColumn<double>("bottom");
        QTest::addColumn<int>("offset");
        // offsetFor(667, bottom, 216): the keyboard's top is 667 - 216 = 451, and the offset is
        // minus the overlap with its fraction dropped, so 551.7 gives -100, 667 gives -216 and any
        // bottom at or above 451 gives 0.
        QTest::newRow("well above the keyboard") << 300.0 << 0;
        QTest::newRow("on the keyboard's edge") << 451.0 << 0;
        QTest::newRow("covered by 100.7 points") << 551.7 << -100;
        QTest::newRow("at the screen's bottom") << 667.0 << -216;
    }
    void keyboardOffset()
    {
        QFETCH(double, bottom);
        QFETCH(int, offset);
        QCOMPARE(PXBoardShowupAdapter::offsetFor(667, bottom, 216), offset);
    }

    void adapterMovesTheViewUpAndBack()
    {
        // The overlap is 600 - 451 = 149, so the content moves up to y = -149 once the delayed
        // move has run.
        Screen s(600); // 149 points under the keyboard's top edge
        s.adapter.viewWillShowInDuration(0);
        QTRY_COMPARE(s.content->geometry().y(), -149);
        QCOMPARE(s.adapter.frameBeforeAdapt(), QRect(0, 0, 375, 667));
        // The keyboard grows while the view is up: the frame to come back to stays.
        s.adapter.setBoardFrame(QRectF(0, 667 - 260, 375, 260));
        s.adapter.viewWillShowInDuration(0);
        QTRY_COMPARE(s.content->geometry().y(), -193);
        QCOMPARE(s.adapter.frameBeforeAdapt(), QRect(0, 0, 375, 667));
        // Hiding with zero duration puts the saved frame back at once, so no QTRY is needed here.
        s.adapter.viewWillHideInDuration(0);
        QCOMPARE(s.content->geometry(), QRect(0, 0, 375, 667));
    }

    void fieldAboveTheKeyboardMovesNothing()
    {
        // A field bottom of 300 is above 451: the adapter still counts as adapted, yet nothing
        // moves even after twice the move delay.
        Screen s(300);
        s.adapter.viewWillShowInDuration(0);
        QVERIFY(s.adapter.isAdapted());
        QVERIFY(waitPast(PXBoardShowupAdapter::kMoveDelaySeconds * 2));
        QCOMPARE(s.content->geometry(), QRect(0, 0, 375, 667));
    }

    void hideBeforeTheDelayedMoveCancelsIt()
    {
        pos::Clock::instance().setScale(1.0); // the move waits a real 0.1 s
        Screen s(600);
        s.adapter.viewWillShowInDuration(0);
        // The hide comes at once, before the delayed move has fired.
        s.adapter.viewWillHideInDuration(0);
        // What the cancelled move would have done, it must not do later.
        QVERIFY(waitPast(PXBoardShowupAdapter::kMoveDelaySeconds * 2));
        // The scale is put back before the comparisons, so a failing one does not leave the clock
        // at real time for the cases after it.
        pos::Clock::instance().setScale(0.01);
        QCOMPARE(s.content->geometry(), QRect(0, 0, 375, 667));
        QVERIFY(!s.adapter.isAdapted());
    }

    // Without a prior show there is no saved frame, so hiding leaves even a hand-set frame
    // untouched.
    void hideWithoutShowLeavesTheViewAlone()
    {
        Screen s(600);
        s.content->setGeometry(0, 10, 375, 657);
        s.adapter.viewWillHideInDuration(0);
        QCOMPARE(s.content->geometry(), QRect(0, 10, 375, 657));
    }

    void incompleteAdapterDoesNothing()
    {
        Screen s(600);
        // Without a responder, show does nothing: the adapter is not adapted and frameBeforeAdapt
        // stays a null QRect.
        s.adapter.setResponder(nullptr);
        s.adapter.viewWillShowInDuration(0);
        QVERIFY(!s.adapter.isAdapted());
        QCOMPARE(s.adapter.frameBeforeAdapt(), QRect());
    }
};

QTEST_MAIN(TstRequestBuilder)
#include "tst_request_builder.moc"
