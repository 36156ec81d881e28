// The face-sign wizard's photo step and the album picker against the
// simulated picture host over real HTTP: which photograph goes out under which
// slot key, the slot count of each merchant kind, the upload's reply codes, and
// the picker's cap, choices across albums, order and camera shots.
#include "AlbumPickerViewController.h"
#include "AssetsLibrary.h"
#include "BackendWizardSubmit.h"
#include "Clock.h"
#include "Devices.h"
#include "ImageFields.h"
#include "ImagePickerController.h"
#include "ImagePickerViewController.h"
#include "IndustryViewController.h"
#include "OnboardingScreens.h"
#include "RegisterModel.h"
#include "Settings.h"
#include "SignNavController.h"
#include "SimHost.h"
#include "TestEnv.h"
#include "WebPeers.h"
#include "Window.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
const QString kIdentity = QStringLiteral("990101199001010028");

// Scans every live widget and returns the first ZAlertView that reports itself visible, or null
// when there is none, so that a dismissed alert awaiting deletion is not found again.
ZAlertView* systemAlert()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = qobject_cast<ZAlertView*>(w); a && a->isVisibleAlert())
            return a;
    return nullptr;
}

// Polls for up to five seconds for a visible system alert and returns its text. The result is an
// empty string on timeout, so a comparison against an expected message fails instead of
// dereferencing null.
QString systemAlertMessage()
{
    ZAlertView* a = nullptr;
    (void)QTest::qWaitFor([&] { return (a = systemAlert()) != nullptr; }, 5000);
    return a ? a->message() : QString();
}

void closeSystemAlerts()
{
    // Each pass dismisses whichever visible alert is found first. Processing events lets that
    // dismissal take effect, and the loop ends once no visible alert remains, so stacked alerts
    // are all cleared before the window is torn down.
    while (ZAlertView* a = systemAlert()) {
        a->dismissWithClickedButtonIndex(0, false);
        a->deleteLater();
        QCoreApplication::processEvents();
    }
}

// A photograph that tells which one it is by its colour.
QImage photo(int n, QSize size = QSize(300, 200))
{
    // The hue is (n * 40) mod 360: photo 3 is hue 120, and photo 10 wraps to 40, the same hue as
    // photo 1. Every pixel has that one colour, so any pixel of a decoded upload identifies the
    // photograph.
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 40) % 360, 255, 230));
    return img;
}

bool sameColour(const QColor& a, const QColor& b)
{
    // Each RGB channel may differ by up to 23, which absorbs the colour drift of the JPEG round
    // trip that the uploaded pictures go through.
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// The picture a form value carries, read the peer's way: Base64 of a JPEG.
QImage pictureOf(const QString& value)
{
    // Returns a null QImage when the value is empty or is not Base64 of a decodable JPEG, which
    // the tests use to tell empty slots from filled ones.
    return QImage::fromData(QByteArray::fromBase64(value.toLatin1()), "JPEG");
}

// Records what the album picker delivers. calls counts deliveries separately from images, so
// "never delivered" can be told apart from "delivered an empty list".
class Receiver : public QObject, public AlbumPickerViewControllerDelegate {
public:
    QList<QImage> images;
    int calls = 0;
    void AlbumPickerDidFinishWithImages(const QList<QImage>& list) override
    {
        images = list;
        ++calls;
    }
};
} // namespace

class TstWizardPhotos : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Window> window;
    SignNavController* nav = nullptr;

    // The simulated picture host, which keeps a log of the requests sent to each path and can be
    // scripted with a canned reply.
    sim::PicturePeer* picture() { return env->sim()->peerOf<sim::PicturePeer>(); }
    // True once no HUD remains, false if one is still showing after eight seconds; cleanup fails
    // the test in that case.
    bool settled() { return QTest::qWaitFor([] { return ZUIAction::hudCount() == 0; }, 8000); }

    std::shared_ptr<RegisterModel> record(const QString& type)
    {
        // A fresh record of the given merchant kind, carrying the fixed identity, a phone number
        // and a small 200x80 signature picture, because the upload form always includes
        // signaturePhoto.
        auto m = std::make_shared<RegisterModel>();
        m->setShopperType(type);
        m->setIdentityId(kIdentity);
        m->setTel(QStringLiteral("13800000001"));
        m->setSignImage(photo(99, QSize(200, 80)));
        return m;
    }
    ImagePickerViewController* openStep(const QString& type)
    {
        // The photo step is pushed without animation onto the window's navigation stack. A step
        // that never appears aborts the whole run through qFatal, since no later check could mean
        // anything.
        auto* step = new ImagePickerViewController;
        step->setRegisterModel(record(type));
        nav->pushViewController(step, false);
        if (!QTest::qWaitFor([&] { return step->isAppeared(); }, 5000))
            qFatal("photo step did not appear");
        return step;
    }
    // The upload's form as the picture host read it.
    QList<QPair<QString, QString>> lastUpload()
    {
        const auto reqs = picture()->requestsTo(sim::kWizardUploadPhotoPath);
        // Yields an empty list when the host has received no upload, so callers comparing field
        // names fail on the mismatch rather than crashing.
        return reqs.isEmpty() ? QList<QPair<QString, QString>>() : reqs.last().formPairs();
    }
    void closePicker(AlbumPickerViewController* picker)
    {
        // QPointer, because closing the picker may delete its navigation controller; a null
        // pointer then counts as closed.
        QPointer<NavigationController> pickerNav(picker->nav());
        picker->hide();
        if (!QTest::qWaitFor([&] { return !pickerNav || !pickerNav->isAppeared(); }, 5000))
            qFatal("album picker did not close");
        // A short pause lets the closing finish before the next picker is opened on the same
        // stack.
        QTest::qWait(50);
    }
    AlbumPickerViewController* openPicker(int most, int already, Receiver* receiver)
    {
        // most is the picker's cap, and already is the number of photographs the host is taken to
        // hold, which the cap also counts. The wait covers both the appearance and the loading of
        // the album list; the no-access case cannot use this helper because its list stays empty.
        auto* host = new ViewController;
        nav->pushViewController(host, false);
        auto* picker = AlbumPickerViewController::initWithNumber(most);
        picker->showInViewContrller(host, already, receiver);
        if (!QTest::qWaitFor([&] { return picker->isAppeared() && !picker->tableData().isEmpty(); }, 5000))
            qFatal("album picker did not load");
        return picker;
    }

private slots:
    void initTestCase()
    {
        // Starts the simulated hosts once for the whole run and registers the onboarding screens
        // before any screen is pushed.
        env = std::make_unique<TestEnv>(TestEnv::kReplyScale);
        QVERIFY(env->startSim());
        onboarding::registerScreens();
    }
    void init()
    {
        // Each test begins with an empty request log and no scripted replies. Camera settings are
        // removed, and the photo library is reset to a saved group with 12 photos and 2 videos, an
        // album with no photos, and an album with one photo. A new window with its own navigation
        // stack is created.
        pos::Clock::instance().setScale(0.05);
        picture()->clearRequests();
        picture()->clearScripts();
        auto& s = pos::Settings::shared();
        s.remove(QStringLiteral("device/camera"));
        s.setValue(QStringLiteral("device/photoLibrary"), QStringLiteral("saved:相机胶卷:12:2;album:空相册:0;album:单张:1"));
        window = std::make_unique<Window>();
        nav = new SignNavController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void cleanup()
    {
        // Waiting for HUDs first lets a pending request finish before the window, and the screens
        // it owns, are destroyed.
        QVERIFY(settled());
        closeSystemAlerts();
        window.reset();
        QCoreApplication::processEvents();
    }

    // Photographs taken in slot order, or with slots deleted and retaken, go
    // out each under its own slot's key.
    void photos_go_out_under_their_slot_keys_data()
    {
        QTest::addColumn<QString>("type");
        // Each entry is a grid row whose photograph is opened, deleted and immediately replaced by
        // a new shot.
        QTest::addColumn<QList<int>>("deletes"); // grid rows deleted, one after the other, each retaken at once
        QTest::newRow("individual in slot order") << QStringLiteral("0") << QList<int>{};
        // The individual kind has six slots. Rows 0 to 5 get photos 1 to 6, then row 2 is deleted
        // and retaken as photo 7, so that slot's key must carry hue 280 and not hue 120.
        QTest::newRow("individual, reverse side retaken") << QStringLiteral("0") << QList<int>{2};
        QTest::newRow("individual, three retaken") << QStringLiteral("0") << QList<int>{0, 4, 1};
        QTest::newRow("enterprise in slot order") << QStringLiteral("1") << QList<int>{};
        // The enterprise kind has eight slots, so the three retakes are photos 9, 10 and 11. Rows
        // are deleted from the grid as it stands after earlier retakes, not from the slot order.
        QTest::newRow("enterprise, licence and store retaken") << QStringLiteral("1") << QList<int>{6, 3, 0};
    }
    void photos_go_out_under_their_slot_keys()
    {
        QFETCH(QString, type);
        QFETCH(QList<int>, deletes);
        auto* step = openStep(type);
        const QStringList titles = ImagePickerViewController::slotTitles(type);
        QCOMPARE(titles.size(), type == QLatin1String("0") ? 6 : 8);
        // Keyed by slot title, so a retake overwrites the number recorded earlier for that slot.
        QMap<QString, int> photoOfTitle; // the photograph's number last taken for each slot
        int n = 0;
        for (int i = 0; i < titles.size(); ++i) {
            // The add tile always offers the first empty slot in slot order, so taking photographs
            // in sequence fills the slots in order.
            QCOMPARE(step->addButtonTitle(), titles.at(i));
            photoOfTitle[step->addButtonTitle()] = ++n;
            step->imagePickerDidFinishPickingImage(photo(n));
        }
        // Every slot holds a photograph: the add tile is gone.
        QCOMPARE(step->numberOfItems(), titles.size());
        for (int row : deletes) {
            // The title is read before deleting, because the delete removes it from titelArray and
            // shifts the later rows down.
            const QString freed = step->titelArray().at(row);
            // Selecting a filled row opens its viewer, and the delete closes it. The viewer checks
            // make sure the delete acted on the opened photograph.
            step->didSelectItem(row);
            QVERIFY(step->viewer());
            step->deleteButtonAction();
            QVERIFY(!step->viewer());
            // The add tile is back, offering the freed slot.
            QCOMPARE(step->numberOfItems(), titles.size());
            QCOMPARE(step->addButtonTitle(), freed);
            photoOfTitle[freed] = ++n;
            step->imagePickerDidFinishPickingImage(photo(n));
            // A retaken photograph is appended at the end of the grid, so grid order no longer
            // matches slot order. The upload must still map each picture to its own key.
            QCOMPARE(step->titelArray().last(), freed);
        }
        step->footer()->callBackButton()->click();
        // Reaching the industry screen shows that the upload was answered with success and the
        // wizard moved on.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<IndustryViewController*>(nav->topViewController()), 15000);

        const auto form = lastUpload();
        QStringList names;
        for (const auto& p : form)
            names << p.first;
        // The two identity fields come in opposite orders for the two kinds; the photo keys,
        // signaturePhoto, version and type follow in that fixed order.
        QStringList expected = type == QLatin1String("0")
                                   ? QStringList{QStringLiteral("identityId"), QStringLiteral("shopperType")}
                                   : QStringList{QStringLiteral("shopperType"), QStringLiteral("identityId")};
        expected << sim::wizardPhotoKeys(type != QLatin1String("0")) << QStringLiteral("signaturePhoto")
                 << QStringLiteral("version") << QStringLiteral("type");
        QCOMPARE(names, expected);
        QMap<QString, QString> values;
        for (const auto& p : form)
            values.insert(p.first, p.second);
        QCOMPARE(values.value(QStringLiteral("identityId")), kIdentity);
        const QStringList keys = ImagePickerViewController::slotKeys(type);
        // Each slot's value is decoded, and its centre pixel is compared with the colour of the
        // last photograph taken for that slot's title.
        for (int slot = 0; slot < titles.size(); ++slot) {
            const QImage sent = pictureOf(values.value(keys.at(slot)));
            QVERIFY2(!sent.isNull(), qPrintable(keys.at(slot)));
            const QColor want = photo(photoOfTitle.value(titles.at(slot))).pixelColor(0, 0);
            QVERIFY2(sameColour(sent.pixelColor(sent.width() / 2, sent.height() / 2), want), qPrintable(keys.at(slot)));
        }
        QVERIFY(!pictureOf(values.value(QStringLiteral("signaturePhoto"))).isNull());
        // Every image value as an image field, read from the body as sent.
        QCOMPARE(testsupport::imageFieldProblems(picture()->requestsTo(sim::kWizardUploadPhotoPath).last(), keys + QStringList{QStringLiteral("signaturePhoto")}), QStringList());
    }

    // 下一步 asks for more photographs below an individual's six and an
    // enterprise's seven.
    void too_few_photos_send_nothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("photos");
        // The minimums are six for an individual and seven for an enterprise, so one below each
        // and the enterprise with none must be refused.
        QTest::newRow("individual with five") << QStringLiteral("0") << 5;
        QTest::newRow("enterprise with six") << QStringLiteral("1") << 6;
        QTest::newRow("enterprise with none") << QStringLiteral("1") << 0;
    }
    void too_few_photos_send_nothing()
    {
        QFETCH(QString, type);
        QFETCH(int, photos);
        auto* step = openStep(type);
        for (int i = 0; i < photos; ++i)
            step->imagePickerDidFinishPickingImage(photo(i));
        // pushNextVC is called directly, as the footer button would call it. The count check must
        // stop the step before any request is made.
        step->pushNextVC();
        QCOMPARE(systemAlertMessage(), QStringLiteral("请继续添加照片"));
        // The refusal keeps the photographs already taken.
        QCOMPARE(step->imagesArray().size(), photos);
        // Gives a wrongly sent request time to reach the host before asserting the log is empty.
        QTest::qWait(200);
        QVERIFY(picture()->requestsTo(sim::kWizardUploadPhotoPath).isEmpty());
    }

    // An enterprise goes on with seven of its eight photographs: the empty
    // slot travels as an empty value under its own key, the others as images,
    // and the host, reading the form strictly, accepts it.
    void enterprise_with_seven_photos_uploads_data()
    {
        QTest::addColumn<int>("emptySlot"); // the slot left without a photograph
        // Slot 7 is never offered because seven photographs fill slots 0 to 6. Slot 3 is emptied
        // by taking all eight and deleting the store photograph.
        QTest::newRow("the last slot, never taken") << 7;
        QTest::newRow("the store, taken and deleted") << 3;
    }
    void enterprise_with_seven_photos_uploads()
    {
        QFETCH(int, emptySlot);
        auto* step = openStep(QStringLiteral("1"));
        const QStringList titles = ImagePickerViewController::slotTitles(QStringLiteral("1"));
        const QStringList keys = ImagePickerViewController::slotKeys(QStringLiteral("1"));
        for (int i = 0; i < 7; ++i)
            step->imagePickerDidFinishPickingImage(photo(i));
        if (emptySlot != 7) {
            step->imagePickerDidFinishPickingImage(photo(7));
            // The grid row is looked up by title because titelArray order is the only way to find
            // the row for a slot.
            step->didSelectItem(int(step->titelArray().indexOf(titles.at(emptySlot))));
            step->deleteButtonAction();
        }
        QCOMPARE(step->imagesArray().size(), 7);
        QVERIFY(!step->titelArray().contains(titles.at(emptySlot)));
        step->footer()->callBackButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<IndustryViewController*>(nav->topViewController()), 15000);

        const sim::HttpRequest sent = picture()->requestsTo(sim::kWizardUploadPhotoPath).last();
        QStringList names;
        for (const auto& p : sent.formPairs())
            names << p.first;
        QCOMPARE(names, QStringList({QStringLiteral("shopperType"), QStringLiteral("identityId")})
                            + sim::wizardPhotoKeys(true)
                            + QStringList({QStringLiteral("signaturePhoto"), QStringLiteral("version"), QStringLiteral("type")}));
        // The empty slot's key is present with zero bytes as its value, neither dropped nor filled
        // with placeholder text.
        QCOMPARE(sent.rawFormValue(keys.at(emptySlot)), QByteArray());
        QStringList filled = keys;
        // Only the seven filled keys and the signature are checked as images, since an empty value
        // is not a valid image field.
        filled.removeAt(emptySlot);
        QCOMPARE(testsupport::imageFieldProblems(sent, filled + QStringList{QStringLiteral("signaturePhoto")}), QStringList());
    }

    // The upload's reply codes; the photographs stay for another try.
    void upload_reply_codes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // true when the step presents its own ZAlertController, false when a system ZAlertView
        // appears instead.
        QTest::addColumn<bool>("hosted"); // the screen's own alert, else the system alert
        QTest::newRow("1001") << QByteArray(R"({"returnCode":"1001","msg":"x"})") << QStringLiteral("电话号码已存在") << true;
        QTest::newRow("8888 shows msg") << QByteArray(R"({"returnCode":"8888","msg":"身份证照片模糊"})")
                                        << QStringLiteral("身份证照片模糊") << true;
        QTest::newRow("8888 without msg") << QByteArray(R"({"returnCode":"8888"})") << QString() << true;
        QTest::newRow("other code") << QByteArray(R"({"returnCode":"9999","msg":"x"})") << QStringLiteral("失败") << false;
        QTest::newRow("not an object") << QByteArray("[1,2]") << QStringLiteral("失败") << false;
        // An empty body is treated as a failed connection, not as a reply with an unknown code.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("服务器连接失败, 请稍后重试") << false;
    }
    void upload_reply_codes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, hosted);
        sim::HttpScript script;
        // The scripted reply replaces the host's own answer for the upload path in this test only;
        // init clears the scripts again.
        script.reply = sim::HttpReply::json(reply);
        picture()->script(sim::kWizardUploadPhotoPath, script);
        auto* step = openStep(QStringLiteral("0"));
        for (int i = 0; i < 6; ++i)
            step->imagePickerDidFinishPickingImage(photo(i));
        step->pushNextVC();
        if (hosted) {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ZAlertController*>(window->topPresentedViewController()), 15000);
            auto* box = static_cast<ZAlertController*>(window->topPresentedViewController());
            QCOMPARE(box->message(), message);
            QVERIFY(!box->message().contains(QStringLiteral("null")));
            box->buttonAtIndex(0)->click();
        } else {
            ZAlertView* a = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (a = systemAlert()) != nullptr; }, 15000));
            QCOMPARE(a->message(), message);
        }
        // Whatever the reply, the wizard stays on the photo step with all six photographs, so the
        // user can try again without retaking them.
        QCOMPARE(nav->topViewController(), step);
        QCOMPARE(step->imagesArray().size(), 6);
    }

    // The simulated host's own answers: a registered identity and a missing slot.
    void host_answers_1001_and_8888()
    {
        auto* step = openStep(QStringLiteral("0"));
        // The identity is changed after the step opens, on the shared record the step uploads. The
        // simulated host answers 1001 for this identity.
        step->registerModel()->setIdentityId(QStringLiteral("990101199001010011"));
        for (int i = 0; i < 6; ++i)
            step->imagePickerDidFinishPickingImage(photo(i));
        step->pushNextVC();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ZAlertController*>(window->topPresentedViewController()), 15000);
        auto* box = static_cast<ZAlertController*>(window->topPresentedViewController());
        QCOMPARE(box->message(), QStringLiteral("电话号码已存在"));
        QPointer<ZAlertController> first(box);
        box->buttonAtIndex(0)->click();
        // The first box must be gone before the second upload, or the wait below could match it.
        QTRY_VERIFY(!first || !first->isAppeared());
        QVERIFY(settled());

        // A kind without a count check sends its empty slots as empty values, never "(null)".
        auto* other = openStep(QStringLiteral("2"));
        for (int i = 0; i < 3; ++i)
            other->imagePickerDidFinishPickingImage(photo(i));
        other->pushNextVC();
        // Requires a different box from the first one so that a late-closing earlier alert cannot
        // satisfy the wait.
        QTRY_VERIFY_WITH_TIMEOUT((box = qobject_cast<ZAlertController*>(window->topPresentedViewController())) && box != first, 15000);
        QCOMPARE(box->message(), QStringLiteral("照片不全: storePhoto"));
        box->buttonAtIndex(0)->click();
        const auto form = lastUpload();
        for (const auto& p : form)
            QVERIFY2(!p.second.contains(QStringLiteral("null")), qPrintable(p.first));
        // Two identity fields, eight photo keys, signaturePhoto, version and type, making 13
        // fields even though five slots are empty.
        QCOMPARE(form.size(), 2 + 8 + 1 + 2);
    }

    // The add tile opens the camera through the sheet; a shot fills the slot offered.
    void camera_shot_through_the_sheet_fills_the_slot()
    {
        // A 3000x4000 sensor size makes the shot large enough to be scaled down.
        pos::Settings::shared().setValue(QStringLiteral("device/camera/photoSize"), QStringLiteral("3000x4000"));
        auto* step = openStep(QStringLiteral("0"));
        // Row 0 on an empty step is the add tile, which presents the source sheet rather than a
        // viewer.
        step->didSelectItem(0);
        QTRY_VERIFY(qobject_cast<ZAlertController*>(window->topPresentedViewController()));
        auto* sheet = static_cast<ZAlertController*>(window->topPresentedViewController());
        QCOMPARE(sheet->title(), QStringLiteral("请选择照片"));
        QCOMPARE(sheet->actions().size(), 2);
        QCOMPARE(sheet->actions().at(0).title, QStringLiteral("相机"));
        sheet->buttonAtIndex(0)->click();
        QTRY_VERIFY(step->picker() && step->picker()->isAppeared());
        step->picker()->shutterButton()->click();
        // The camera must be fully dismissed before the shot lands in the step's arrays.
        QTRY_VERIFY(!step->presentedViewController());
        QCOMPARE(step->titelArray(), QStringList{QStringLiteral("手持身份证照片")});
        // The longer side becomes the screen's height.
        QCOMPARE(step->imagesArray().first().size(), QSize(500, 667));
        QCOMPARE(step->addButtonTitle(), QStringLiteral("身份证正面照片"));
    }

    void kept_sizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("longer");
        QTest::addColumn<QSize>("kept");
        // A picture whose longer side does not exceed the limit is left as it is: 640 is not above
        // 640, and in the album row 1200 is not above 1200.
        QTest::newRow("camera 640x480 unchanged") << QSize(640, 480) << 640 << 568 << QSize(640, 480);
        // The longer side 4000 exceeds 640, so it becomes 568 and the other side becomes 3000 *
        // 568 / 4000 = 426.
        QTest::newRow("camera 3000x4000 on 568") << QSize(3000, 4000) << 640 << 568 << QSize(426, 568);
        QTest::newRow("camera wide") << QSize(4000, 3000) << 640 << 568 << QSize(568, 426);
        QTest::newRow("album 1000x1200 unchanged") << QSize(1000, 1200) << 1200 << 1136 << QSize(1000, 1200);
        // The longer side 3000 exceeds 1200, so it becomes 1136 and the other side becomes 1500 *
        // 1136 / 3000 = 568.
        QTest::newRow("album 1500x3000") << QSize(1500, 3000) << 1200 << 1136 << QSize(568, 1136);
    }
    void kept_sizes()
    {
        QFETCH(QSize, picture);
        QFETCH(int, limit);
        QFETCH(int, longer);
        QFETCH(QSize, kept);
        QCOMPARE(ImagePickerViewController::keptSize(picture, limit, longer), kept);
    }

    // The album's result: its first picture only, into the slot offered.
    void album_result_fills_one_slot()
    {
        auto* step = openStep(QStringLiteral("0"));
        // An empty result adds nothing and leaves the add tile on the first slot.
        step->AlbumPickerDidFinishWithImages({});
        QVERIFY(step->imagesArray().isEmpty());
        // Only the first picture is kept, and at 1000x1200 it is within the album limit, so its
        // size is unchanged.
        step->AlbumPickerDidFinishWithImages({photo(1, QSize(1000, 1200)), photo(2)});
        QCOMPARE(step->imagesArray().size(), 1);
        QCOMPARE(step->imagesArray().first().size(), QSize(1000, 1200));
        step->AlbumPickerDidFinishWithImages({photo(3, QSize(2000, 4000))});
        // 2000x4000 exceeds the limit, so the longer side becomes 1334 and the other side becomes
        // 2000 * 1334 / 4000 = 667.
        QCOMPARE(step->imagesArray().last().size(), QSize(667, 1334));
        QCOMPARE(step->titelArray(), (QStringList{QStringLiteral("手持身份证照片"), QStringLiteral("身份证正面照片")}));
    }

    // ------------------------------------------------------------ album picker

    void albums_without_photos_are_not_listed()
    {
        // Opens with a cap of three and nothing already held, against the three-group library set
        // in init.
        Receiver r;
        auto* picker = openPicker(3, 0, &r);
        QStringList names;
        for (const auto& g : picker->tableData())
            names << g.name();
        // The album with zero photos is missing from the list, and the order of the configured
        // groups is kept.
        QCOMPARE(names, (QStringList{QStringLiteral("相机胶卷"), QStringLiteral("单张")}));
        // Videos are not offered: 12 photos behind the camera tile.
        QCOMPARE(picker->itemCount(), 13);
        QCOMPARE(picker->tableViewHeight(), 140);
        // The done button reads chosen count over cap and stays disabled while nothing is chosen.
        QCOMPARE(picker->doneButton()->text(), QStringLiteral("完成 0/3"));
        QVERIFY(!picker->doneButton()->isEnabled());
        picker->showTableView();
        QTRY_VERIFY(picker->isShowTable());
        QCOMPARE(picker->tableView()->y(), 64);
        picker->didSelectAlbum(1);
        QTRY_VERIFY(!picker->isShowTable());
        // The single-photo album shows its photo plus the camera tile.
        QCOMPARE(picker->itemCount(), 2);
        QCOMPARE(picker->titleBtn()->text(), QStringLiteral("相册胶卷"));
    }

    void ten_albums_on_a_narrow_screen()
    {
        auto& s = pos::Settings::shared();
        QStringList albums;
        // Ten albums of two photos each make a long list.
        for (int i = 0; i < 10; ++i)
            albums << QStringLiteral("album:相册%1:2").arg(i);
        s.setValue(QStringLiteral("device/photoLibrary"), albums.join(QLatin1Char(';')));
        // The width is removed again at the end because init does not reset it.
        s.setValue(QStringLiteral("window/width"), 320);
        Receiver r;
        auto* picker = openPicker(3, 0, &r);
        QTRY_COMPARE(picker->tableData().size(), 10);
        QCOMPARE(picker->tableViewHeight(), 256);
        s.remove(QStringLiteral("window/width"));
    }

    // The cap counts what the host holds; at the cap no photo and no camera shot is taken.
    void cap_refuses_photos_and_camera()
    {
        Receiver r;
        // A cap of 1 with 1 already held leaves no room. The photo choice is refused, leaving the
        // count at the held one, and the camera tile opens no camera.
        auto* picker = openPicker(1, 1, &r);
        picker->didSelectItem(1);
        QCOMPARE(picker->choosenCount(), 1);
        QVERIFY(picker->choosenIdentifiers().isEmpty());
        picker->didSelectItem(0);
        QTest::qWait(100);
        QVERIFY(!picker->picker());
        closePicker(picker);

        Receiver r2;
        auto* two = openPicker(2, 0, &r2);
        two->didSelectItem(1);
        two->didSelectItem(2);
        // The third choice is over the cap of two and is ignored.
        two->didSelectItem(3);
        QCOMPARE(two->choosenIdentifiers().size(), 2);
        QCOMPARE(two->doneButton()->text(), QStringLiteral("完成 2/2"));
        // Un-choosing frees a place; un-choosing all disables 完成.
        two->didSelectItem(2);
        QCOMPARE(two->doneButton()->text(), QStringLiteral("完成 1/2"));
        two->didSelectItem(1);
        QVERIFY(!two->doneButton()->isEnabled());
        QVERIFY(!two->cellAt(1)->isChoosen());
    }

    // The same grid place in two albums is two photographs, delivered in the order chosen.
    void choices_across_albums_in_the_order_chosen()
    {
        Receiver r;
        auto* picker = openPicker(4, 0, &r);
        // The asset lists are read before switching albums so the identifiers can be compared with
        // what the picker delivers.
        const QList<pos::Asset> roll = picker->tableData().at(0).assets();
        const QList<pos::Asset> single = picker->tableData().at(1).assets();
        // Items 3 and 1 are roll assets 2 and 0, chosen in that order.
        picker->didSelectItem(3);
        picker->didSelectItem(1);
        picker->didSelectAlbum(1);
        QTRY_VERIFY(picker->isShowTable() || !picker->tableView()->isHidden());
        QCOMPARE(picker->currentAlbum(), 1);
        // Chosen marks belong to an album's assets, not to grid positions, so item 1 in the single
        // album starts unchosen.
        QVERIFY(!picker->cellAt(1)->isChoosen());
        picker->didSelectItem(1);
        QCOMPARE(picker->choosenCount(), 3);
        picker->didSelectAlbum(0);
        QTRY_COMPARE(picker->currentAlbum(), 0);
        QVERIFY(picker->cellAt(1)->isChoosen());
        QVERIFY(picker->cellAt(3)->isChoosen());
        QVERIFY(!picker->cellAt(2)->isChoosen());
        // Identifiers stay in the order chosen across albums, not in grid or album order, and the
        // delivered images follow that same order.
        QCOMPARE(picker->choosenIdentifiers(),
                 (QStringList{roll.at(2).identifier(), roll.at(0).identifier(), single.at(0).identifier()}));
        QVERIFY(picker->doneButton()->isEnabled());
        picker->doneButton()->click();
        QTRY_COMPARE(r.calls, 1);
        QCOMPARE(r.images.size(), 3);
        QCOMPARE(r.images.at(0), roll.at(2).fullScreenImage());
        QCOMPARE(r.images.at(1), roll.at(0).fullScreenImage());
        QCOMPARE(r.images.at(2), single.at(0).fullScreenImage());
    }

    // A camera shot (an identity document, say) is handed over with the photos
    // chosen so far and written into no album.
    void camera_shot_is_delivered_and_not_saved()
    {
        const QString albums = pos::Settings::shared().documentsDir() + QStringLiteral("/Album");
        // The album directory is cleared first so that any folder found afterwards could only come
        // from this shot.
        QDir(albums).removeRecursively();
        Receiver r;
        auto* picker = openPicker(3, 0, &r);
        QPointer<NavigationController> pickerNav(picker->nav());
        const pos::Asset first = picker->tableData().at(0).assets().at(0);
        picker->didSelectItem(1);
        // Taking a shot while one photo is chosen must deliver both, the chosen photo first and
        // the shot last.
        picker->didSelectItem(0);
        QTRY_VERIFY(picker->picker() && picker->picker()->isAppeared());
        picker->picker()->shutterButton()->click();
        QTRY_COMPARE(r.calls, 1);
        QCOMPARE(r.images.size(), 2);
        QCOMPARE(r.images.at(0), first.fullScreenImage());
        QCOMPARE(r.images.at(1).size(), ImagePickerController::photoSize());
        QVERIFY(!QDir(albums).exists() || QDir(albums).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        // The saved group still holds its 14 assets, 12 photos and 2 videos, so the shot was added
        // to no album.
        QCOMPARE(pos::AssetsLibrary::groups(pos::AssetsGroup::SavedPhotos).first().numberOfAssets(), 14);
        // Delivery also closes the picker; the pause lets it finish before the second picker
        // opens.
        QTRY_VERIFY(!pickerNav || !pickerNav->isAppeared());
        QTest::qWait(50);
        // 取消 delivers nothing.
        Receiver r2;
        auto* again = openPicker(3, 0, &r2);
        again->didSelectItem(2);
        QPointer<NavigationController> againNav(again->nav());
        // A cancel after choosing a photo must close the picker without calling the receiver at
        // all.
        again->cancelButton()->click();
        QTRY_VERIFY(!againNav || !againNav->isAppeared());
        QTest::qWait(100);
        QCOMPARE(r2.calls, 0);
    }

    // Thumbnails are made as their items come into view, not for the whole album.
    void thumbnails_load_as_they_show()
    {
        // A saved group of 300 photos gives a grid of 301 items with the camera tile.
        pos::Settings::shared().setValue(QStringLiteral("device/photoLibrary"), QStringLiteral("saved:相机胶卷:300"));
        const int before = pos::Asset::thumbnailsMade();
        Receiver r;
        auto* picker = openPicker(3, 0, &r);
        QCOMPARE(picker->itemCount(), 301);
        const int shown = pos::Asset::thumbnailsMade() - before;
        // The number made at opening is bounded on both sides: some thumbnails must exist and far
        // fewer than the album's 300.
        QVERIFY2(shown > 0 && shown < 40, qPrintable(QString::number(shown)));
        QScrollBar* bar = picker->collectionView()->verticalScrollBar();
        // Scrolling to the end must make the last item's thumbnail while leaving a middle item
        // untouched.
        bar->setValue(bar->maximum());
        QVERIFY(!picker->cellAt(300)->contentImg().isNull());
        QVERIFY(picker->cellAt(150)->contentImg().isNull());
        QVERIFY(pos::Asset::thumbnailsMade() - before < 80);
    }

    // Without access to the photos the grid holds the camera tile alone.
    void no_access_leaves_the_camera_tile()
    {
        // With access denied, openPicker cannot be used because it waits for a non-empty album
        // list; the picker is shown directly and given a fixed pause instead.
        pos::Settings::shared().setValue(QStringLiteral("device/photos"), QStringLiteral("denied"));
        auto* host = new ViewController;
        nav->pushViewController(host, false);
        Receiver r;
        auto* picker = AlbumPickerViewController::initWithNumber(3);
        picker->showInViewContrller(host, 0, &r);
        QTRY_VERIFY(picker->isAppeared());
        QTest::qWait(100);
        QVERIFY(picker->tableData().isEmpty());
        QCOMPARE(picker->itemCount(), 1);
        // The setting is removed by hand because init does not reset it.
        pos::Settings::shared().remove(QStringLiteral("device/photos"));
    }
};

// Creates the application object that the widgets need, and runs each private slot with init and
// cleanup around it.
QTEST_MAIN(TstWizardPhotos)
#include "tst_wizard_photos.moc"
