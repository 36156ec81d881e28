// The merchant agreement of the first login: read first, then tick, then
// continue once; a page that fits without scrolling counts as read.
#include "InterviewTwoViewController.h"
#include "PopupViewController.h"
#include "SignNavController.h"
#include "TestEnv.h"
#include "Window.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

namespace {
// Builds a page with a heading and `paragraphs` numbered paragraphs; as the cases check, 80
// paragraphs overflow the view so it scrolls, and 2 fit without scrolling.
QString page(int paragraphs)
{
    QString html = QStringLiteral("<html><body><h3>商户协议</h3>");
    for (int i = 1; i <= paragraphs; ++i)
        html += QStringLiteral("<p>第%1条 商户应遵守本协议的约定。</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}
} // namespace

class TstAgreement : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;
    // Counts the calls of the continuation given to back(); init() sets it back to 0.
    int continued = 0;

    // Pushes an agreement with the given page and waits up to 5 s for it to appear with no busy
    // indicator; otherwise the whole run stops.
    InterviewTwoViewController* open(const QString& html)
    {
        auto* agreement = new InterviewTwoViewController;
        agreement->setAgreementHtml(html);
        // Each press of "下一步" that gets through counts here, so the cases can tell one
        // continuation from none or two.
        agreement->back([this] { ++continued; });
        nav->pushViewController(agreement, false);
        if (!QTest::qWaitFor([&] { return agreement->isAppeared() && ZUIAction::hudCount() == 0; }, 5000))
            qFatal("agreement did not load");
        return agreement;
    }
    PopupViewController* box()
    {
        // Null when no popup comes to the top within 5 s.
        PopupViewController* b = nullptr;
        (void)QTest::qWaitFor([&] { return (b = qobject_cast<PopupViewController*>(window->topPresentedViewController())); }, 5000);
        return b;
    }
    void closeBox()
    {
        // Fails the case when no popup came; otherwise presses OK and waits until the popup is no
        // longer on top.
        PopupViewController* b = box();
        QVERIFY(b);
        b->okButton()->click();
        QTRY_VERIFY(!qobject_cast<PopupViewController*>(window->topPresentedViewController()));
    }

private slots:
    // One environment serves all cases; each case gets its own window and stack in init().
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init()
    {
        continued = 0;
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void cleanup()
    {
        // The window goes first, then pending deletions run, so the indicator count reflects the
        // torn-down screen.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No case may leave a busy indicator behind.
        QCOMPARE(ZUIAction::hudCount(), 0);
    }

    void layoutAndTexts()
    {
        auto* a = open(InterviewTwoViewController::packagedAgreementHtml());
        QCOMPARE(a->title(), QStringLiteral("确认用户协议"));
        QCOMPARE(a->agreementLabel()->text(), QStringLiteral("同意相关的商户协议条款"));
        QCOMPARE(a->nextButton()->text(), QStringLiteral("下一步"));
        // 184 is the 64-point bar plus the 120-point bottom view, so the page and the bottom view
        // fill the 667-point screen: 64 + 483 + 120 = 667.
        QCOMPARE(a->webView()->geometry(), QRect(0, 64, 375, 667 - 184));
        QCOMPARE(a->bottomView()->geometry(), QRect(0, 64 + 667 - 184, 375, 120));
        // The packaged page is longer than the view: it has to be read.
        QVERIFY(a->webView()->verticalScrollBar()->maximum() > 0);
        // 2 stands for "end not reached" and 1 for "reached", as the later cases show; the
        // packaged page starts at 2.
        QCOMPARE(a->isReachBottom(), 2);
    }

    void tickBeforeTheEndAsksToReadFirst()
    {
        auto* a = open(page(80));
        QScrollBar* bar = a->webView()->verticalScrollBar();
        // Two pixels short of the end does not count as read, so ticking brings the "read first"
        // box and neither flag changes.
        bar->setValue(bar->maximum() - 2);
        a->agreeButton()->click();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("提示"));
        QCOMPARE(b->message(), QStringLiteral("请仔细阅读商户协议，阅读完毕后\n再同意商户协议"));
        closeBox();
        QCOMPARE(a->isAgreeMent(), 2);
        QCOMPARE(a->isReachBottom(), 2);
    }

    // The end of the page allows a pixel of rounding; scrolling back up keeps it read.
    void readToTheEndThenTickUntickTickContinuesOnce()
    {
        auto* a = open(page(80));
        QScrollBar* bar = a->webView()->verticalScrollBar();
        // Pressing next before agreeing brings the "agree first" box and does not continue.
        a->nextButton()->click();
        PopupViewController* b = box();
        QVERIFY(b);
        QCOMPARE(b->titleString(), QStringLiteral("温馨提示"));
        QCOMPARE(b->message(), QStringLiteral("请同意条款后\n再进行下一步操作"));
        closeBox();
        QCOMPARE(continued, 0);

        // One pixel short of the end counts as the end.
        bar->setValue(bar->maximum() - 1);
        QCOMPARE(a->isReachBottom(), 1);
        // Scrolling back to the top keeps the page read.
        bar->setValue(0);
        QCOMPARE(a->isReachBottom(), 1);

        // Each press of the tick button toggles the agreement between 1 (ticked) and 2 (unticked).
        a->agreeButton()->click();
        QCOMPARE(a->isAgreeMent(), 1);
        a->agreeButton()->click();
        QCOMPARE(a->isAgreeMent(), 2);
        // Unticked again, next brings the box and still does not continue.
        a->nextButton()->click();
        QVERIFY(box());
        closeBox();
        QCOMPARE(continued, 0);
        a->agreeButton()->click();
        QCOMPARE(a->isAgreeMent(), 1);
        // Two presses of next after ticking call the continuation only once.
        a->nextButton()->click();
        a->nextButton()->click();
        QCOMPARE(continued, 1);
        // Continuing leaves no popup on top.
        QVERIFY(!window->topPresentedViewController() || !qobject_cast<PopupViewController*>(window->topPresentedViewController()));
    }

    // A page that fits the view without scrolling is read as it stands.
    void shortPageCountsAsRead()
    {
        auto* a = open(page(2));
        // A page with nothing to scroll starts at the end, so it counts as read at once.
        QCOMPARE(a->webView()->verticalScrollBar()->maximum(), 0);
        QCOMPARE(a->isReachBottom(), 1);
        a->agreeButton()->click();
        QCOMPARE(a->isAgreeMent(), 1);
        a->nextButton()->click();
        QCOMPARE(continued, 1);
    }

    // Opened without a continuation (the wizard's road), "下一步" calls nothing.
    void noContinuationDoesNothing()
    {
        // Built without back(), so next has nothing to call and the agreement stays on top of the
        // stack.
        auto* a = new InterviewTwoViewController;
        a->setAgreementHtml(page(2));
        nav->pushViewController(a, false);
        QTRY_VERIFY(a->isAppeared() && ZUIAction::hudCount() == 0);
        a->agreeButton()->click();
        a->nextButton()->click();
        QCOMPARE(nav->topViewController(), a);
    }
};

QTEST_MAIN(TstAgreement)
#include "tst_agreement.moc"
