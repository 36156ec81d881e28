// The sale's result side against the simulated peers: the image service's
// answers, the card photograph screen, the electronic receipt and its SMS
// receipt, the failure screens and the app's photo album.
#include "SaleFixture.h"

#include "DefaultMessage.h"
#include "Clock.h"
#include "FailViewController.h"
#include "Keyboard.h"
#include "MobileMsgMgr.h"
#include "NavigationController.h"
#include "PicutureManager.h"
#include "PopupAction.h"
#include "SuccessViewController.h"
#include "TransFaileViewController.h"
#include "UploadCardImageViewController.h"
#include "UploadImageMgr.h"

#include <BackendPeer.h>
#include <BackendSms.h>
#include <HttpPeer.h>
#include <SaleServices.h>
#include <SimHost.h>
#include <WebPeers.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {
// Drives the sale's result side against the simulated peers and checks what the merchant sees. One
// simulated host serves the whole run, while init builds a fresh SaleFixture for each test, writes
// the shopper id and merchant key into the DefaultMessage singleton, and wipes the recorded
// requests and scripts of the picture, reconfirm and back-end peers, so every test starts from the
// peers' default answers. Tests either script one peer reply and drive a screen through its press
// methods, or call pure helpers such as readReply and scaledSize through data tables. cleanup
// closes any box and every HUD before the fixture goes.
const QString kShopper = QStringLiteral("100000000000001");
const QString kKey = QStringLiteral("DEMOKEY0000000000000000000000001");

// Serialises the object compactly and wraps it as an HTTP JSON reply for a peer script.
sim::HttpReply jsonReply(const QJsonObject& o)
{
    return sim::HttpReply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
// Builds a script whose reply carries only an rspCode; with times 1, as the tests pass it, only
// the next request gets this code and later ones fall back to the peer's default answer.
sim::HttpScript answer(const QString& code, int times = -1)
{
    sim::HttpScript s;
    s.reply = jsonReply({{QStringLiteral("rspCode"), code}});
    s.times = times;
    return s;
}
} // namespace

// Each private slot below is a Qt Test function; a slot named X_data supplies the rows that X runs
// once per row.
class TstSaleResults : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SaleFixture> fx;
    // Taken from env in initTestCase and used by the peer accessors below; it stays valid for the
    // whole run.
    sim::SimHost* host = nullptr;

    // The three accessors look up the peer of that type on the shared host, so each call reaches
    // the same peer whose requests and scripts init clears.
    sim::PicturePeer* picture() const { return host->peerOf<sim::PicturePeer>(); }
    sim::ReconfirmPeer* reconfirm() const { return host->peerOf<sim::ReconfirmPeer>(); }
    sim::BackendPeer* backend() const { return host->peerOf<sim::BackendPeer>(); }

    // The box on screen ("" when none), closed.
    QString takePopup() { return fx->takePopup(); }

private slots:
    // Runs once before all tests: the host is started a single time and QVERIFY stops the run at
    // once if it could not start.
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        host = env->startSim();
        QVERIFY(host);
    }
    // The fixture is rebuilt before every test so no screen stack or popup carries over; clearing
    // both requests and scripts means request counts start at zero and no scripted reply from an
    // earlier test is still pending.
    void init()
    {
        fx = std::make_unique<SaleFixture>();
        auto* dm = DefaultMessage::shareDefaultMessage();
        dm->setShopperid(kShopper);
        dm->setMerchantKey(kKey);
        picture()->clearRequests();
        reconfirm()->clearRequests();
        backend()->clearRequests();
        picture()->clearScripts();
        reconfirm()->clearScripts();
        backend()->clearScripts();
    }
    // Order matters: the box and the HUDs are closed while the fixture's screens still exist;
    // dismissHUD is repeated until hudCount reaches zero because several HUDs can be stacked.
    void cleanup()
    {
        takePopup();
        ZUIAction::dismissHUD();
        while (ZUIAction::hudCount() > 0)
            ZUIAction::dismissHUD();
        fx.reset();
    }

    // Each operation's code table: the status and the text the merchant sees.
    void image_service_codes_data()
    {
        // op is an UploadImageWeb::Operation stored as int; status is 0 for accepted, -3 for a
        // coded refusal with a text, -4 for an empty body; required is the check's "photograph
        // needed" flag.
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("required");
        using Op = UploadImageWeb::Operation;
        QTest::newRow("upload ok") << int(Op::Upload) << QByteArray(R"({"rspCode":"0000"})") << 0 << QString() << false;
        QTest::newRow("upload 1005") << int(Op::Upload) << QByteArray(R"({"rspCode":"1005"})") << -3
                                     << QStringLiteral("参数有误，请重新连接设备") << false;
        QTest::newRow("upload 1004") << int(Op::Upload) << QByteArray(R"({"rspCode":"1004"})") << -3
                                     << QStringLiteral("终端批次号为空") << false;
        QTest::newRow("download 3334") << int(Op::Download) << QByteArray(R"({"rspCode":"3334"})") << -3
                                       << QStringLiteral("终端号为空") << false;
        QTest::newRow("download 9999") << int(Op::Download) << QByteArray(R"({"rspCode":"9999"})") << -3
                                       << QStringLiteral("未识别错误码，code=9999") << false;
        // For Check, 1111 is not a failure: status stays 0 and required turns true.
        QTest::newRow("check 1111 requires") << int(Op::Check) << QByteArray(R"({"rspCode":"1111"})") << 0
                                             << QString() << true;
        // The same code can map to different texts per operation: Check's 1003 gives the text
        // Download gives for 3334.
        QTest::newRow("check 1003") << int(Op::Check) << QByteArray(R"({"rspCode":"1003"})") << -3
                                    << QStringLiteral("终端号为空") << false;
        // An empty body yields -4 with no message, separate from an unreadable one.
        QTest::newRow("empty body") << int(Op::Check) << QByteArray() << -4 << QString() << false;
        // A body that is not JSON has no rspCode, so it takes the unknown-code path with an empty
        // code after "code=", as in the 9999 row.
        QTest::newRow("not JSON") << int(Op::Upload) << QByteArray("<html>") << -3
                                  << QStringLiteral("未识别错误码，code=") << false;
    }
    void image_service_codes()
    {
        QFETCH(int, op);
        QFETCH(QByteArray, body);
        // readReply is a pure function of operation and body, so no peer or network is involved in
        // this test.
        const auto a = UploadImageWeb::readReply(UploadImageWeb::Operation(op), body);
        // The lambda runs QFETCH inside its own scope to read the expected status in place, beside
        // a.status.
        QCOMPARE(a.status, [&] { QFETCH(int, status); return status; }());
        QTEST(a.message, "message");
        QTEST(a.required, "required");
    }

    // The check asks twice; only the second answer counts, and a failure shows no box.
    void photograph_check_counts_the_second_answer_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("photoRequired");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("required");
        // The first reply is scripted once; the second comes from the sale services, whose answer
        // follows setCardPhotoRequired, so each row's result matches its second answer only.
        QTest::newRow("1111 then 0000") << QStringLiteral("1111") << false << 0 << false;
        QTest::newRow("0000 then 1111") << QStringLiteral("0000") << true << 0 << true;
    }
    void photograph_check_counts_the_second_answer()
    {
        QFETCH(QString, first);
        QFETCH(bool, photoRequired);
        // Sets what the sale services answer once the one-shot script is used up.
        sim::SaleServices::of(*host)->setCardPhotoRequired(photoRequired);
        reconfirm()->script(sim::SaleServices::kFixedValidate, answer(first, 1));
        // Collects every callback so the test can prove the handler is called exactly once for the
        // two requests.
        QList<std::tuple<int, bool>> got;
        UploadImageMgr().shouldUploadCardImageWithFixAmount(QStringLiteral("500000"), QStringLiteral("898"),
                                                            QStringLiteral("1001"), QStringLiteral("6222021234567890123"),
                                                            [&](int status, bool required, const QString&) {
                                                                got << std::make_tuple(status, required);
                                                            });
        // Waits up to 10 s for the single answer.
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 10000);
        QCOMPARE(std::get<0>(got.first()), [&] { QFETCH(int, status); return status; }());
        QTEST(std::get<1>(got.first()), "required");
        // Both validate requests must have arrived, carrying the same body with the amount as
        // fixAmount.
        const auto sent = reconfirm()->requestsTo(sim::SaleServices::kFixedValidate);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).form().value(QStringLiteral("fixAmount")), QStringLiteral("500000"));
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        // Neither outcome puts up a box; the caller decides what to show.
        QVERIFY(!fx->popup());
    }

    // The photograph: no upload before one is taken; the button is off while the
    // upload runs; a refusal shows the service's text and keeps the screen; the
    // handler hears YES once.
    void card_photograph_upload()
    {
        // The title string is passed through unchanged; it plays no part in the checks.
        auto* screen = new UploadCardImageViewController(QStringLiteral("大额交易安全保障"));
        // These four fields make up the key under which the sale services store the photograph,
        // checked after the accepted upload.
        CardImageInfo info;
        info.batchNumber = QStringLiteral("100001");
        info.posTraceNo = QStringLiteral("100007");
        info.merchantNo = QStringLiteral("898310000000001");
        info.terminalNo = QStringLiteral("10000001");
        screen->setImgInfo(info);
        screen->setStrCardNo(QStringLiteral("6222021234567890123"));
        QList<bool> answers;
        screen->setDidUploadCardImgSuccessHandler([&](bool ok) { answers << ok; });
        // Pushed without animation, then the test waits for the appear step before pressing
        // anything.
        fx->nav->pushViewController(screen, false);
        QTRY_VERIFY(screen->isAppeared());

        // Pressing upload before a photograph exists shows a box and sends nothing to the picture
        // peer.
        screen->pressUploadButton();
        QCOMPARE(takePopup(), QStringLiteral("请先拍照"));
        QVERIFY(picture()->requestsTo(sim::SaleServices::kSaveCardPhoto).isEmpty());

        // The select button takes the picture asynchronously, hence the wait until photo() is
        // non-null.
        screen->pressSelImageButton();
        QTRY_VERIFY(!screen->photo().isNull());
        // The stand-in camera's 1280 x 960 picture is held with its long side the screen height.
        QCOMPARE(screen->photo().size(),
                 UploadCardImageViewController::scaledSize(QSize(1280, 960), ViewController::screenSize().height()));

        // One refusal (1111) is scripted, so the first upload fails and the next falls back to the
        // default acceptance.
        picture()->script(sim::SaleServices::kSaveCardPhoto, answer(QStringLiteral("1111"), 1));
        screen->pressUploadButton();
        // The button is disabled the moment the upload starts, before any reply.
        QVERIFY(!screen->uploadButton()->isEnabled());
        // The refusal reaches the handler as false, shown with the service's failure text, and the
        // button comes back on.
        QTRY_COMPARE_WITH_TIMEOUT(answers, QList<bool>{false}, 10000);
        QCOMPARE(takePopup(), QStringLiteral("交易卡照片上传失败"));
        QVERIFY(screen->uploadButton()->isEnabled());
        // A refusal keeps the screen on top so the merchant can retry.
        QCOMPARE(fx->nav->topViewController(), screen);

        screen->pressUploadButton();
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 10000);
        QCOMPARE(answers.last(), true);
        const auto stored = sim::SaleServices::of(*host)->cardPhotos();
        // The accepted upload is stored under the key built from the same four fields.
        QVERIFY(stored.contains(sim::SaleServices::keyOf(info.batchNumber, info.posTraceNo, info.merchantNo,
                                                          info.terminalNo)));
        // A further accepted upload does not report YES again.
        screen->pressUploadButton();
        // Waits until the third request has arrived, then gives any late callback 100 ms before
        // checking that only two answers were heard.
        QTRY_COMPARE_WITH_TIMEOUT(picture()->requestsTo(sim::SaleServices::kSaveCardPhoto).size(), 3, 10000);
        QTest::qWait(100);
        QCOMPARE(answers.size(), 2);
    }

    void photograph_scaling_data()
    {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        // With a 568 limit: 1280x960 scales to 568x426 (960*568/1280 = 426), the tall one mirrors
        // it, and the square becomes 568x568.
        QTest::newRow("wide") << QSize(1280, 960) << QSize(568, 426);
        QTest::newRow("tall") << QSize(960, 1280) << QSize(426, 568);
        QTest::newRow("square") << QSize(800, 800) << QSize(568, 568);
        // A 640x480 picture is returned unchanged by scaledSize with the 568 limit.
        QTest::newRow("small stays") << QSize(640, 480) << QSize(640, 480);
    }
    void photograph_scaling()
    {
        QFETCH(QSize, in);
        QTEST(UploadCardImageViewController::scaledSize(in, 568), "out");
    }

    // Pushes a receipt with the given number of label/value rows and the batch, trace, merchant
    // and terminal values the SMS request needs; the key spelled termianl_no is what the
    // controller reads.
    SuccessViewController* pushReceipt(int rows)
    {
        auto* receipt = new SuccessViewController(QStringLiteral("电子签购单"));
        QList<QStringList> list;
        for (int i = 0; i < rows; ++i)
            list << QStringList{QStringLiteral("行%1").arg(i), QStringLiteral("值%1").arg(i)};
        receipt->setDataList(list);
        receipt->setBatchNumber(QStringLiteral("100001"));
        receipt->setDicParams({{QStringLiteral("tran_num"), QStringLiteral("100007")},
                               {QStringLiteral("merchant_no"), QStringLiteral("898310000000001")},
                               {QStringLiteral("termianl_no"), QStringLiteral("10000001")}});
        fx->nav->pushViewController(receipt, false);
        return receipt;
    }

    void receipt_rows_and_hiding_the_signature()
    {
        // 8 data rows give 10 table rows, so the receipt adds two rows of its own after the data.
        auto* receipt = pushReceipt(8);
        QTRY_VERIFY(receipt->isAppeared());
        QCOMPARE(receipt->numberOfRows(), 10);
        // Before hiding, contentHeight is tableHeight + 154 (758 + 154 = 912), and stays so after
        // (498 + 154 = 652).
        QCOMPARE(receipt->tableHeight(), 758);
        QCOMPARE(receipt->contentHeight(), 912);
        // Row titles get a colon appended: the data's title shows with a trailing ":".
        QCOMPARE(receipt->rowCells().at(3)->titleLabel()->text(), QStringLiteral("行3:"));
        // Hiding the signature drops one row and 260 from the table height (758 - 498).
        receipt->pressHideSignButton();
        QCOMPARE(receipt->numberOfRows(), 9);
        QCOMPARE(receipt->tableHeight(), 498);
        QCOMPARE(receipt->contentHeight(), 652);
        // After hiding, the row right after the 8 data rows is 178 high.
        QCOMPARE(receipt->heightForRow(8), 178);
        QVERIFY(!receipt->signCell()->isVisible());
    }

    // The SMS receipt: a short number is refused before any request; a number
    // with "&" or "=" reaches the back end as typed without adding a parameter;
    // a key the back end does not know is refused with its text.
    void sms_receipt_data()
    {
        // tel is what is typed; key becomes the merchant key for the request; box is the expected
        // text; recorded says whether the back end stores a receipt.
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("recorded");
        // Seven digits are refused locally, so no request reaches the back end.
        QTest::newRow("7 digits refused") << QStringLiteral("1391234") << kKey << QStringLiteral("请输入正确的手机号码")
                                          << false;
        QTest::newRow("sent") << QStringLiteral("13912345678") << kKey << QStringLiteral("已成功发送短信") << true;
        // The pasted "&tel=1" must be stored as part of the one tel value, not read as a second
        // parameter.
        QTest::newRow("pasted & stays one value") << QStringLiteral("13912345678&tel=1") << kKey
                                                  << QStringLiteral("已成功发送短信") << true;
        // A key the back end does not hold fails its MAC check, so nothing is recorded.
        QTest::newRow("changed key") << QStringLiteral("13912345678") << QStringLiteral("OLDKEY")
                                     << QStringLiteral("Mac交易失败") << false;
    }
    void sms_receipt()
    {
        QFETCH(QString, tel);
        QFETCH(QString, key);
        QFETCH(bool, recorded);
        DefaultMessage::shareDefaultMessage()->setMerchantKey(key);
        // Counts the stored receipts first, because the back end's fixture list may already hold
        // entries from earlier rows.
        const auto before = backend()->fixtures().value(QStringLiteral("smsReceipts")).toArray().size();
        auto* receipt = pushReceipt(2);
        QTRY_VERIFY(receipt->isAppeared());
        receipt->phoneField()->setText(tel);
        receipt->pressSendMsgButton();
        // Only numbers longer than 7 characters are sent; while that request runs the button is
        // off and a second press must not send again.
        if (tel.size() > 7) {
            QVERIFY(!receipt->sendMsgCell()->btnSend()->isEnabled());
            receipt->pressSendMsgButton(); // a second press sends nothing
        }
        QTRY_VERIFY_WITH_TIMEOUT(fx->popup(), 10000);
        QTEST(takePopup(), "box");
        // Whatever the outcome, the button is enabled again once the box appears.
        QVERIFY(receipt->sendMsgCell()->btnSend()->isEnabled());
        const QJsonArray sent = backend()->fixtures().value(QStringLiteral("smsReceipts")).toArray();
        QCOMPARE(sent.size() - before, recorded ? 1 : 0);
        // The route's query part is cut off so requests are counted by path alone; exactly one
        // request is expected whenever the number was long enough.
        QCOMPARE(backend()->requestsTo(sim::kSmsReceiptRoute.section(QLatin1Char('?'), 0, 0)).size(),
                 tel.size() > 7 ? 1 : 0);
        if (recorded) {
            const QJsonObject last = sent.last().toObject();
            // The stored receipt keeps the number exactly as typed, and the trace number from the
            // dictionary.
            QCOMPARE(last.value(QStringLiteral("tel")).toString(), tel);
            QCOMPARE(last.value(QStringLiteral("pos_traceno")).toString(), QStringLiteral("100007"));
        }
    }

    void leaving_the_receipt_goes_home()
    {
        // A plain screen above the root, standing for the keypad; declining the SMS must pop past
        // it to the root alone.
        auto* keypad = new ViewController;
        fx->nav->pushViewController(keypad, false);
        auto* receipt = pushReceipt(1);
        QTRY_VERIFY(receipt->isAppeared());
        receipt->pressDonotSendMsgButton();
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
    }

    // The keyboard over the receipt: the scroll view lifts just enough for the
    // phone field's bottom to clear it (never down), a transparent button over
    // the upper screen takes a tap to end the editing, and the keyboard's going
    // puts everything back.
    void receipt_keyboard_keeps_the_phone_field_visible_data()
    {
        // rows sets how far down the phone field sits; hideSign shortens the receipt; lifts says
        // whether the field would be covered by a 216-high keyboard.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("hideSign");
        QTest::addColumn<bool>("lifts");
        QTest::newRow("8 rows and the signature: lifted") << 8 << false << true;
        QTest::newRow("1 row, signature hidden: the field is above the keyboard") << 1 << true << false;
    }
    void receipt_keyboard_keeps_the_phone_field_visible()
    {
        QFETCH(int, rows);
        QFETCH(bool, hideSign);
        QFETCH(bool, lifts);
        auto* receipt = pushReceipt(rows);
        QTRY_VERIFY(receipt->isAppeared());
        if (hideSign)
            receipt->pressHideSignButton();
        QWidget* v = receipt->view();
        QLineEdit* field = receipt->phoneField();
        // The scroll view's geometry before the keyboard, to which it must return.
        const QRect resting = receipt->scrollView()->geometry();
        QVERIFY(!receipt->finishInputButton()->isVisible());
        // Over the upper screen, under the title bar: the scroll view's height - 287 + 20.
        QCOMPARE(receipt->finishInputButton()->geometry(),
                 QRect(0, 64, v->width(), resting.height() - 287 + 20));

        field->setFocus();
        auto& keyboard = pos::Keyboard::shared();
        // Shows the keyboard with a height of 216; keyboardTop is where its top edge lands on
        // screen.
        keyboard.show(216);
        QVERIFY(receipt->finishInputButton()->isVisible());
        const int keyboardTop = ViewController::screenSize().height() - 216;
        // The phone field's bottom edge in the view's coordinates, compared with the keyboard's
        // top.
        auto fieldBottom = [&] { return field->mapTo(v, QPoint(0, field->height())).y(); };
        if (lifts) {
            QTRY_VERIFY(receipt->scrollView()->geometry().y() < resting.y());
            // The lift is exact: the field's bottom ends level with the keyboard's top, not
            // further.
            QTRY_COMPARE(fieldBottom(), keyboardTop);
        } else {
            QVERIFY(fieldBottom() < keyboardTop);
            // Waits 0.6 simulated seconds converted to real milliseconds through the clock, long
            // enough for any lift to have run, then checks nothing moved.
            QTest::qWait(int(pos::Clock::instance().toRealMs(0.6)));
            QCOMPARE(receipt->scrollView()->geometry(), resting);
        }

        // Tapping the transparent button ends editing: focus leaves the field, the keyboard goes
        // and the button hides.
        QTest::mouseClick(receipt->finishInputButton(), Qt::LeftButton);
        QVERIFY(!field->hasFocus());
        QVERIFY(!keyboard.isShown());
        QVERIFY(!receipt->finishInputButton()->isVisible());
        QTRY_COMPARE(receipt->scrollView()->geometry(), resting);
    }

    // "返回并重新收款" lands on the amount keypad, "放弃本次交易" on the home; on a
    // stack without a keypad the first goes to the root.
    void failure_screen_ways_out_data()
    {
        // extra is how many plain screens go above the root before the failure screen; back picks
        // the back button over give up; left is the stack size expected afterwards.
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("left");
        // With root plus two screens below the failure screen, back leaves two on the stack and
        // give up leaves only the root.
        QTest::newRow("back to keypad") << 2 << true << 2;
        QTest::newRow("give up") << 2 << false << 1;
        QTest::newRow("back on a short stack") << 0 << true << 1;
    }
    void failure_screen_ways_out()
    {
        QFETCH(int, extra);
        QFETCH(bool, back);
        for (int i = 0; i < extra; ++i)
            fx->nav->pushViewController(new ViewController, false);
        auto* failed = new TransFaileViewController(QStringLiteral("交易失败"));
        failed->setDataList({{QStringLiteral("失败原因码"), QStringLiteral("51")},
                             {QStringLiteral("失败原因"), QStringLiteral("余额不足")}});
        // With extra 0 the failure screen is the root of its own presented stack, so back can only
        // pop to it (size 1); the presented stack is dismissed before returning.
        if (extra == 0) {
            // Alone on its own stack.
            auto* nav = new SignNavController(failed);
            fx->home->presentViewController(nav, false);
            QTRY_VERIFY(failed->isAppeared());
            failed->onPressBackButton();
            QTRY_COMPARE(nav->viewControllers().size(), 1);
            nav->dismissViewControllerAnimated(false);
            return;
        }
        fx->nav->pushViewController(failed, false);
        QTRY_VERIFY(failed->isAppeared());
        // One cell per data row; the second cell shows the second row's value.
        QCOMPARE(failed->cells().size(), 2);
        QCOMPARE(failed->cells().at(1)->contentLabel()->text(), QStringLiteral("余额不足"));
        // Content height scales from a 320-wide design: 2 rows of 50 plus 230, times width/320,
        // e.g. 330 on a 320-wide screen.
        QCOMPARE(failed->contentHeight(), int(2 * 50 * ViewController::screenSize().width() / 320.0
                                               + 230 * ViewController::screenSize().width() / 320.0));
        if (back)
            failed->onPressBackButton();
        else
            failed->onPressGiveupButton();
        // The lambda reads the left column in place for the compare.
        QTRY_COMPARE(fx->nav->viewControllers().size(), [&] { QFETCH(int, left); return left; }());
    }

    // A value fits its row in at most two lines; a longer one ends its second
    // line in "…".
    void failure_value_takes_at_most_two_lines_data()
    {
        // lines is how many lines the value's label shows; cut says whether the text ends in an
        // ellipsis.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one line") << QStringLiteral("余额不足") << 1 << false;
        QTest::newRow("two lines") << QStringLiteral("交易失败，发卡行拒绝本次交易，请联系") << 2 << false;
        QTest::newRow("far longer") << QStringLiteral("交易失败，发卡行拒绝本次交易，请持卡人与发卡行联系确认卡片状态后"
                                                      "再重新发起交易，或更换其他银行卡重新收款，谢谢合作")
                                    << 2 << true;
        // 120 digits without a break still wrap into two lines and are cut.
        QTest::newRow("one long word") << QString(120, QLatin1Char('9')) << 2 << true;
        // Three short lines are shown as two: the line breaks change but every character stays.
        QTest::newRow("three short lines: the last two joined") << QStringLiteral("第一行\n第二行\n第三行") << 2 << false;
    }
    void failure_value_takes_at_most_two_lines()
    {
        QFETCH(QString, value);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        // A screen below the failure screen so give up has something to pop.
        fx->nav->pushViewController(new ViewController, false);
        auto* failed = new TransFaileViewController(QStringLiteral("交易失败"));
        failed->setDataList({{QStringLiteral("商户名称"), QStringLiteral("上海测试商户")},
                             {QStringLiteral("失败原因码"), QStringLiteral("05")},
                             {QStringLiteral("失败原因"), value}});
        fx->nav->pushViewController(failed, false);
        QTRY_VERIFY(failed->isAppeared());
        // The third cell holds the value under test.
        QLabel* label = failed->cells().at(2)->contentLabel();
        const QString shown = label->text();
        const QStringList shownLines = shown.split(QLatin1Char('\n'));
        QCOMPARE(shownLines.size(), lines);
        const QFontMetrics fm(label->font());
        // Every shown line must fit the label's width, and all lines its height.
        for (const QString& l : shownLines)
            QVERIFY2(fm.horizontalAdvance(l) <= label->width(), qPrintable(l));
        QVERIFY(shownLines.size() * fm.lineSpacing() <= label->height());
        // U+2026 is the ellipsis that ends a cut value.
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        QVERIFY(value.startsWith(shownLines.first()));
        if (!cut) {
            // Nothing is lost, only where the lines break.
            static const QRegularExpression blanks(QStringLiteral("\\s"));
            // Whitespace, including the breaks, is removed on both sides, so only where the lines
            // break may differ.
            QCOMPARE(QString(shown).remove(blanks), QString(value).remove(blanks));
            if (lines == 1)
                QCOMPARE(shown, value);
        }
        // Only the far longer row saves a snapshot.
        if (QTest::currentDataTag() == QLatin1String("far longer"))
            fx->saveSnapshot(QStringLiteral("failure_long_reason"));
        failed->onPressGiveupButton();
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
    }

    void response_code_notice_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("headline");
        // A known code gets its explanation after it; the lower-case a0 shows only the code.
        QTest::newRow("51") << QStringLiteral("51") << QStringLiteral("失败原因 : 51 卡余额不足, 请换卡交易!") << true;
        QTest::newRow("lower-case a0") << QStringLiteral("a0") << QStringLiteral("失败原因 : a0") << true;
        // No reason gives a different prefix and the no-reply code 1000, and hides the headline.
        QTest::newRow("no reason") << QString() << QStringLiteral("问题原因 : 1000 手机网络不畅, 未收到系统应答")
                                   << false;
    }
    void response_code_notice()
    {
        QFETCH(QString, reason);
        // Title, content and reason are set before the push, so the view is built from them when
        // it appears.
        auto* notice = new FailViewController;
        notice->setTitle(QStringLiteral("消费"));
        notice->setContent(QStringLiteral("交易失败"));
        notice->setReason(reason);
        fx->nav->pushViewController(new ViewController, false);
        fx->nav->pushViewController(notice, false);
        QTRY_VERIFY(notice->isAppeared());
        QTEST(notice->reasonLabel()->text(), "text");
        QTEST(notice->warningLabel()->isVisible(), "headline");
        QCOMPARE(notice->warningLabel()->text(), QStringLiteral("交易失败 !"));
        // Built once: one headline, one icon, one reason, one button.
        const auto labels = notice->view()->findChildren<QLabel*>();
        // Counts the view's labels matching a predicate; counts of one prove each part was built
        // once.
        auto count = [&](auto pred) { return std::count_if(labels.begin(), labels.end(), pred); };
        QCOMPARE(count([](QLabel* l) { return l->text() == QStringLiteral("交易失败 !"); }), 1);
        QCOMPARE(count([&](QLabel* l) { return l->text() == notice->reasonLabel()->text(); }), 1);
        QCOMPARE(count([](QLabel* l) { return !l->pixmap().isNull(); }), 1);
        QCOMPARE(notice->view()->findChildren<QPushButton*>().size(), 1);
        QCOMPARE(notice->confirmButton()->text(), QStringLiteral("确  认"));
        // Headline and icon stand below the bar.
        QCOMPARE(notice->warningLabel()->y(), NavigationController::kBarHeight + 84);
        QCOMPARE(notice->warningImageView()->y(), NavigationController::kBarHeight + 104);
        if (reason == QLatin1String("51"))
            fx->saveSnapshot(QStringLiteral("response_code_notice"));
        // Confirming pops the notice and the screen under it, leaving the root alone.
        notice->confirmButtonAction();
        QTRY_COMPARE(fx->nav->viewControllers().size(), 1);
    }

    void album_puts_the_newest_first()
    {
        // Two 10x10 images of different colours, so the first saved image can be told apart from
        // the second.
        QImage a(10, 10, QImage::Format_RGB32), b(10, 10, QImage::Format_RGB32);
        a.fill(Qt::red);
        b.fill(Qt::blue);
        // The album may already hold photos, so the count is compared against the count taken
        // beforehand.
        const auto before = pos::PhotoAlbum::images(PicutureManager::albumTitle()).size();
        PicutureManager::saveImage(a);
        PicutureManager::saveImage(b);
        const QStringList photos = pos::PhotoAlbum::images(PicutureManager::albumTitle());
        QCOMPARE(photos.size(), before + 2);
        // The album lists the newest first: the blue one saved last comes first.
        QCOMPARE(QImage(photos.first()).pixelColor(0, 0), QColor(Qt::blue));
        // Adding text to an image keeps its size.
        const QImage marked = PicutureManager::addText(QImage(100, 50, QImage::Format_RGB32), QStringLiteral("OK"));
        QCOMPARE(marked.size(), QSize(100, 50));
    }
};

QTEST_MAIN(TstSaleResults)
#include "tst_sale_results.moc"
