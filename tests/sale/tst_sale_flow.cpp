// Whole sales through the sale driver with the real result screens against the
// simulated peers: the large-amount photograph before the signature, its
// refusal, the receipt with the stored signature and its SMS (also after a
// lost answer), a decline ending on the failure screen, and an unsent
// signature kept in the album when the app ends. The card read and (but for
// the album cases) the signature are the rig's.
#include "SaleRig.h"
#include "SaleFixture.h"

#include "AppDelegate.h"
#include "DefaultMessage.h"
#include "ImageFields.h"
#include "NavigationController.h"
#include "PopupAction.h"
#include "SaleScreens.h"
#include "SuccessViewController.h"
#include "TransFaileViewController.h"
#include "UploadCardImageViewController.h"
#include "ZSignView.h"
#include "ZSignatureController.h"

#include <BackendPeer.h>
#include <BackendSms.h>

#include <QLineEdit>
#include <QtTest>

using namespace salerig;

class TstSaleFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> rig;
    std::unique_ptr<SaleFixture> fx;
    ViewController* keypad = nullptr;
    SaleUi real; // the sale screens' own hooks

    ZSignatureController* signatureOnScreen() const
    {
        auto* nav = qobject_cast<NavigationController*>(fx->nav->presentedViewController());
        return nav ? qobject_cast<ZSignatureController*>(nav->topViewController()) : nullptr;
    }

    template <class T> T* top() const { return qobject_cast<T*>(fx->nav->topViewController()); }
    QString takePopup() { return fx->takePopup(); }

private slots:
    void init()
    {
        rig = std::make_unique<Rig>();
        fx = std::make_unique<SaleFixture>();
        // The real result screens and image service; the rig's signature and card read.
        SaleFixture::useRealResultScreens([this] {
            real = SaleUi::shared(); // kept for the album cases' real signature screen
            rig->installScreens();
        });
        keypad = new ViewController;
        keypad->setTitle(QStringLiteral("收款"));
        fx->nav->pushViewController(keypad, false);
    }
    void cleanup()
    {
        AppDelegate::shared()->setAlbumSaver({});
        AppDelegate::shared()->setSignatureVC(nullptr);
        takePopup();
        fx.reset();
        rig.reset();
    }

    // At the threshold the photograph comes first; the signature follows only
    // once it was accepted; the receipt shows the host's answer and the
    // signature stored by the image service.
    void large_amount_photograph_then_signature()
    {
        rig->services->setCardPhotoRequired(true);
        const QString amount = QStringLiteral("000000500000"); // 5000.00 yuan, the threshold
        rig->startSale(amount, cardRecord(amount, false, true));
        QTRY_VERIFY_WITH_TIMEOUT(top<UploadCardImageViewController>(), 20000);
        auto* photo = top<UploadCardImageViewController>();
        QCOMPARE(rig->reconfirm->requestsTo(sim::SaleServices::kFixedValidate).size(), 2);
        QCOMPARE(rig->reconfirm->requestsTo(sim::SaleServices::kFixedValidate).first().form().value("fixAmount"),
                 QStringLiteral("500000"));
        QCOMPARE(rig->screens.signaturesPresented, 0);
        photo->pressSelImageButton();
        QTRY_VERIFY(!photo->photo().isNull());
        photo->pressUploadButton();
        QTRY_VERIFY_WITH_TIMEOUT(top<SuccessViewController>(), 20000);
        QCOMPARE(rig->screens.signaturesPresented, 1);
        QCOMPARE(rig->services->cardPhotos().size(), 1);
        // The photograph and the signature travel as image fields.
        const auto photos = rig->picture->requestsTo(sim::SaleServices::kSaveCardPhoto);
        QCOMPARE(photos.size(), 1);
        QCOMPARE(testsupport::imageFieldProblems(photos.first(), {QStringLiteral("tranCardStream")}), QStringList());
        const auto signatures = rig->picture->requestsTo(sim::SaleServices::kSaveSignature);
        QCOMPARE(signatures.size(), 1);
        QCOMPARE(testsupport::imageFieldProblems(signatures.first(), {QStringLiteral("tranStream")}), QStringList());
        auto* receipt = top<SuccessViewController>();
        QVERIFY(!receipt->imgSign().isNull());
        QCOMPARE(receipt->titleString(), QStringLiteral("电子签购单"));
        // The rows are the host's answer as the driver lists it.
        const auto rows = receipt->dataList();
        QVERIFY(!rows.isEmpty());
        bool cardRow = false;
        for (const auto& row : rows)
            if (row.value(0) == QStringLiteral("卡号"))
                cardRow = row.value(1) == QStringLiteral("622202*****0123");
        QVERIFY(cardRow);
        QCOMPARE(receipt->rowCells().size(), rows.size());
        QVERIFY(!receipt->batchNumber().isEmpty());
        QVERIFY(!receipt->dicParams().value(QStringLiteral("tran_num")).isEmpty());
        QCOMPARE(rig->acquirer->requests().size(), 1);
    }

    // Photograph required and the upload refused: the box with the service's
    // text, the screen stays and no signature is asked for.
    void refused_photograph_stays()
    {
        rig->services->setCardPhotoRequired(true);
        const QString amount = QStringLiteral("000000600000");
        rig->picture->script(sim::SaleServices::kSaveCardPhoto, [] {
            sim::HttpScript s;
            s.reply = sim::HttpReply::json(R"({"rspCode":"1111"})");
            return s;
        }());
        rig->startSale(amount, cardRecord(amount, false, true));
        QTRY_VERIFY_WITH_TIMEOUT(top<UploadCardImageViewController>(), 20000);
        auto* photo = top<UploadCardImageViewController>();
        photo->pressSelImageButton();
        QTRY_VERIFY(!photo->photo().isNull());
        photo->pressUploadButton();
        QTRY_VERIFY_WITH_TIMEOUT(fx->popup(), 10000);
        QCOMPARE(takePopup(), QStringLiteral("交易卡照片上传失败"));
        QCOMPARE(top<UploadCardImageViewController>(), photo);
        QCOMPARE(rig->screens.signaturesPresented, 0);
        QCOMPARE(rig->acquirer->requests().size(), 0);
    }

    // However the approval was learnt (the host's answer, or a lost answer the
    // re-confirmation service confirmed), the receipt lists the sale's batch
    // and trace numbers and its SMS names the sale by the numbers the host
    // saw, so the back end finds it and sends the receipt.
    void receipt_and_sms_carry_the_sale_numbers_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("closeAfterWrite");
        QTest::addColumn<int>("reconfirmations");
        QTest::newRow("answered") << "000000001000" << false << 0;
        QTest::newRow("answer never came, re-confirmed") << "000000000198" << false << 1;
        QTest::newRow("closed after the write, re-confirmed") << "000000001000" << true << 1;
    }
    void receipt_and_sms_carry_the_sale_numbers()
    {
        QFETCH(QString, amount);
        QFETCH(bool, closeAfterWrite);
        QFETCH(int, reconfirmations);
        DefaultMessage::shareDefaultMessage()->setMerchantKey(QStringLiteral("DEMOKEY0000000000000000000000001"));
        if (closeAfterWrite)
            rig->acquirer->pushScript(sim::ReplyScript::closeEmpty());
        PurchaseProcess* sale = rig->startSale(amount, cardRecord(amount, false, true));
        QTRY_VERIFY_WITH_TIMEOUT(top<SuccessViewController>(), 20000);
        QCOMPARE(rig->reconfirm->requestsTo(sim::SaleServices::kTransValidate).size(), reconfirmations);
        const auto records = rig->acquirer->purchases().records();
        QCOMPARE(records.size(), 1);
        const sim::PurchaseRecord seen = records.first();
        QCOMPARE(seen.batch, sale->batchNumber());
        QCOMPARE(seen.trace, sale->traceNum());

        auto* receipt = top<SuccessViewController>();
        QMap<QString, QString> rows;
        for (const auto& row : receipt->dataList())
            rows.insert(row.value(0), row.value(1));
        QCOMPARE(rows.value(QStringLiteral("批次号")), seen.batch);
        QCOMPARE(rows.value(QStringLiteral("凭证号")), seen.trace);
        QCOMPARE(rows.value(QStringLiteral("流水号")), seen.trace);
        QVERIFY(!rows.value(QStringLiteral("日期/时间")).isEmpty());
        QCOMPARE(receipt->batchNumber(), seen.batch);

        receipt->phoneField()->setText(QStringLiteral("13912345678"));
        receipt->pressSendMsgButton();
        QTRY_VERIFY_WITH_TIMEOUT(fx->popup(), 10000);
        QCOMPARE(takePopup(), QStringLiteral("已成功发送短信"));
        auto* backend = rig->host->peerOf<sim::BackendPeer>();
        const auto sent = backend->requestsTo(sim::kSmsReceiptRoute.section(QLatin1Char('?'), 0, 0));
        QCOMPARE(sent.size(), 1);
        const auto form = sent.first().form();
        QCOMPARE(form.value(QStringLiteral("batch_number")), seen.batch);
        QCOMPARE(form.value(QStringLiteral("pos_traceno")), seen.trace);
        QCOMPARE(form.value(QStringLiteral("merchant_no")), seen.merchantId);
        QCOMPARE(form.value(QStringLiteral("termianl_no")), seen.terminalId);
    }

    // Declined and not re-confirmed: the failure screen with the host's code;
    // "返回并重新收款" lands on the amount keypad.
    void decline_ends_on_the_failure_screen()
    {
        const QString amount = QStringLiteral("000000000151");
        rig->startSale(amount, cardRecord(amount, false, true));
        QTRY_VERIFY_WITH_TIMEOUT(top<TransFaileViewController>(), 20000);
        auto* failed = top<TransFaileViewController>();
        QCOMPARE(failed->titleString(), QStringLiteral("交易失败"));
        bool code = false;
        for (const auto& row : failed->dataList())
            if (row.value(0) == QStringLiteral("失败原因码"))
                code = row.value(1) == QStringLiteral("51");
        QVERIFY(code);
        failed->onPressBackButton();
        QTRY_COMPARE(fx->nav->topViewController(), keypad);
        QCOMPARE(fx->nav->viewControllers().size(), 2);
    }

    // The real signature screen and the app's registration of the driver; the
    // picture host refuses the first uploads. When the app ends, a signature
    // that never reached the image service is in the album once, whether its
    // screen was closed after the third refusal (and the driver is gone too)
    // or is still up; an accepted one is not.
    void unsent_signature_reaches_the_album_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("thenAccepted");
        QTest::addColumn<int>("saved");
        QTest::newRow("third refusal closed the screen") << 3 << false << 1;
        QTest::newRow("screen still up after a refusal") << 1 << false << 1;
        QTest::newRow("accepted after a refusal") << 1 << true << 0;
    }
    void unsent_signature_reaches_the_album()
    {
        QFETCH(int, refusals);
        QFETCH(bool, thenAccepted);
        QFETCH(int, saved);
        const SaleUi app = [] {
            SaleUi wired;
            std::swap(wired, SaleUi::shared());
            app::wireSaleUi();
            std::swap(wired, SaleUi::shared());
            return wired;
        }();
        auto& ui = SaleUi::shared();
        ui.presentSignature = real.presentSignature;
        ui.resumeTouches = real.resumeTouches;
        ui.dismissSignature = app.dismissSignature;
        ui.registerSaveImageProcess = app.registerSaveImageProcess;
        QList<QImage> album;
        AppDelegate::shared()->setAlbumSaver([&album](const QImage& image) { album << image; });
        sim::HttpScript refuse;
        refuse.reply = sim::HttpReply::json(R"({"rspCode":"2222","rspMsg":"签名保存失败"})");
        refuse.times = refusals;
        rig->picture->script(sim::SaleServices::kSaveSignature, refuse);

        const QString amount = QStringLiteral("000000001000");
        rig->startSale(amount, cardRecord(amount, false, true));
        QPointer<ZSignatureController> screen;
        QTRY_VERIFY_WITH_TIMEOUT((screen = signatureOnScreen()), 20000);
        ZSignView* pad = screen->signView(); // goes with the screen
        pad->touchesBegan({QPointF(60, 80)});
        pad->touchesMoved({QPointF(160, 140), QPointF(260, 90)});
        pad->touchesEnded();
        const QSize padSize = pad->size();
        const int attempts = refusals + (thenAccepted ? 1 : 0);
        for (int i = 1; i <= attempts; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(screen && screen->isOnce(), 10000);
            screen->captureSign();
            QTRY_COMPARE_WITH_TIMEOUT(rig->picture->requestsTo(sim::SaleServices::kSaveSignature).size(), i, 10000);
        }
        const bool closes = thenAccepted || refusals == PurchaseProcess::kMaxUploadAttempts;
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!screen, 20000);
            // The driver goes as well: the delegate decides on what it was told.
            QTRY_COMPARE_WITH_TIMEOUT(rig->screens.hudHidden, rig->screens.hudShown, 10000);
            rig->sales.clear();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(rig->screens.alerts.size(), refusals, 10000);
            QVERIFY(screen);
        }
        AppDelegate::shared()->applicationWillTerminate();
        QCOMPARE(album.size(), saved);
        if (saved) {
            // The drawing itself: dark strokes on the pad.
            const QImage image = album.first();
            QCOMPARE(image.size(), padSize);
            bool stroke = false;
            for (int x = 0; x < image.width() && !stroke; x += 2)
                for (int y = 0; y < image.height() && !stroke; y += 2)
                    stroke = image.pixelColor(x, y).lightness() < 100;
            QVERIFY(stroke);
        }
        QCOMPARE(rig->acquirer->requests().size(), thenAccepted ? 1 : 0);
    }
};

QTEST_MAIN(TstSaleFlow)
#include "tst_sale_flow.moc"
