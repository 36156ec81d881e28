// Whole sales through the sale driver with the real result screens against the
// simulated peers: the large-amount photograph before the signature, its
// refusal, the receipt with the stored signature, and a decline ending on the
// failure screen. The card read and the signature are the rig's.
#include "SaleRig.h"
#include "SaleFixture.h"

#include "NavigationController.h"
#include "PopupAction.h"
#include "SaleScreens.h"
#include "SuccessViewController.h"
#include "TransFaileViewController.h"
#include "UploadCardImageViewController.h"

#include <QtTest>

using namespace salerig;

class TstSaleFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> rig;
    std::unique_ptr<SaleFixture> fx;
    ViewController* keypad = nullptr;

    template <class T> T* top() const { return qobject_cast<T*>(fx->nav->topViewController()); }
    QString takePopup() { return fx->takePopup(); }

private slots:
    void init()
    {
        rig = std::make_unique<Rig>();
        fx = std::make_unique<SaleFixture>();
        // The real result screens and image service; the rig's signature and card read.
        SaleFixture::useRealResultScreens([this] { rig->installScreens(); });
        keypad = new ViewController;
        keypad->setTitle(QStringLiteral("收款"));
        fx->nav->pushViewController(keypad, false);
    }
    void cleanup()
    {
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
};

QTEST_MAIN(TstSaleFlow)
#include "tst_sale_flow.moc"
