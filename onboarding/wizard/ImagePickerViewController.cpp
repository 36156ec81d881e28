/*
 * Photo-upload step. It lays out a grid of slots from the shopper type (six for "0", eight
 * otherwise) and fills them one at a time from the camera. A taken photo can be opened full screen
 * and deleted, and Next uploads all photos plus the record's signature image as one form post.
 * m_imagesArray and m_titelArray are parallel lists, where photo i was taken for slot title i, and
 * m_allTitleArray is the full slot order. reloadData rebuilds every cell from these lists. The add
 * tile always shows the first slot not yet taken, so after a deletion the next photo fills the
 * gap.
 */
#include "ImagePickerViewController.h"
#include "FormBody.h"
#include "ImagePickerController.h"
#include "IndustryViewController.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingArtwork.h"
#include "OnboardingText.h"
#include "RegisterModel.h"
#include "RegistrationFormViews.h"
#include "Settings.h"
#include "WizardLaterViews.h"
#include "WizardViews.h"
#include "ZAlertView.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace {
// The grid starts 10 below the 120-high header, and the footer holding the Next button is 60 high.
constexpr int kHeaderHeight = 120;
constexpr int kFooterHeight = 60;

// The add tile's image: a plus in a dashed square.
QPixmap addTileImage(QSize size)
{
    // The pixmap is drawn at twice the size with a device pixel ratio of 2, so it displays at the
    // logical size with double detail.
    QPixmap pm(size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(QColor(246, 247, 249));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Because of the pixel ratio, drawing uses logical coordinates.
    const QRectF r(QPointF(0, 0), QSizeF(size));
    p.setPen(QPen(QColor(190, 196, 204), 1.5, Qt::DashLine));
    p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 6, 6);
    p.setPen(QPen(QColor(150, 160, 172), 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    // Each arm of the plus is 18% of the shorter side: a 100×100 tile gets arms of 18, so the plus
    // is 36 across.
    const double arm = qMin(r.width(), r.height()) * 0.18;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    return pm;
}

QString pictureUploadUrl()
{
    // Host and port come from the settings entry for the picture role.
    return QStringLiteral("http://%1/image_pos/uploadphoto.do")
        .arg(pos::Settings::shared().hostAndPort(pos::HostRole::Picture));
}

// Photographs go at JPEG quality 0.4; an absent picture is an empty value.
constexpr double kJpegQuality = 0.4;
} // namespace

// ---------------------------------------------------------------- header, footer, viewer

ImagePickerCollectionReusableView::ImagePickerCollectionReusableView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_titleLabel(new QLabel(this))
{
    setGeometry(frame);
    m_titleLabel->setObjectName(QStringLiteral("pickerHeaderLabel"));
    // The label is inset 10 pixels from each edge of the header.
    m_titleLabel->setGeometry(10, 10, frame.width() - 20, frame.height() - 20);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setStyleSheet(QStringLiteral("#pickerHeaderLabel{font-size:14px;color:rgb(60,60,60);border:1px solid lightgray;"
                                               "border-radius:5px;background:white}"));
}

ImagePickerFooterCollectionReusableView::ImagePickerFooterCollectionReusableView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_callBackButton = wizard::primaryButton(this, QStringLiteral("下一步"), QRect(20, 10, frame.width() - 40, frame.height() - 20));
    connect(m_callBackButton, &QPushButton::clicked, this, [this] { callBackButtonAction(); });
}

void ImagePickerFooterCollectionReusableView::callBackButtonAction()
{
    // Without a block, a tap does nothing.
    if (m_callBackBlock)
        m_callBackBlock();
}

ImageViewController::ImageViewController(QObject* parent)
    : ViewController(parent)
{
}

void ImageViewController::viewDidLoad()
{
    m_imageView = new QLabel(view());
    m_imageView->setGeometry(view()->rect());
    m_imageView->setAlignment(Qt::AlignCenter);
    // Only the image present when the view loads is shown.
    if (!m_nextImage.isNull())
        m_imageView->setPixmap(QPixmap::fromImage(m_nextImage).scaled(view()->size(), Qt::KeepAspectRatio));
}

// ---------------------------------------------------------------- the step

ImagePickerViewController::ImagePickerViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("提交证件照片"));
    wizard::blueBar(this);
}

ImagePickerViewController::~ImagePickerViewController()
{
    // The viewer is created on the navigation controller's view, not this controller's, so it is
    // deleted here explicitly.
    if (m_backView)
        m_backView->deleteLater();
}

QStringList ImagePickerViewController::slotTitles(const QString& shopperType)
{
    // "0" gets six titles; any other value, including empty, gets eight. Title i must stay paired
    // with key i in slotKeys.
    if (shopperType == QLatin1String("0"))
        return {QStringLiteral("手持身份证照片"), QStringLiteral("身份证正面照片"), QStringLiteral("身份证反面照片"),
                QStringLiteral("个人门店照片"), QStringLiteral("结算银行卡正面照片"), QStringLiteral("信用卡正面照片")};
    return {QStringLiteral("手持身份证照片"), QStringLiteral("身份证正面照片"), QStringLiteral("身份证反面照片"),
            QStringLiteral("门店照片"), QStringLiteral("结算银行卡正面照片"), QStringLiteral("信用卡正面照片"),
            QStringLiteral("企业营业执照照片"), QStringLiteral("门店内部照片")};
}

QStringList ImagePickerViewController::slotKeys(const QString& shopperType)
{
    QStringList keys{QStringLiteral("handIdentityCardPhoto"), QStringLiteral("frontIdentityCardPhoto"),
                     QStringLiteral("reverseIdentityCardPhoto"), QStringLiteral("storePhoto"),
                     QStringLiteral("settlementCardPhoto"), QStringLiteral("creditCardPhoto")};
    // The same split as slotTitles: the last two keys exist only for types other than "0".
    if (shopperType != QLatin1String("0"))
        keys << QStringLiteral("licensePhoto") << QStringLiteral("instorePhoto");
    return keys;
}

void ImagePickerViewController::viewDidLoad()
{
    createUI();
}

void ImagePickerViewController::createUI()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("photoStepView"));
    v->setStyleSheet(QStringLiteral("#photoStepView{background:white;}"));
    // Without a record the type is empty, which gives the eight-slot list.
    m_allTitleArray = slotTitles(m_registerModel ? m_registerModel->shopperType() : QString());
    m_imagesArray.clear();
    m_titelArray.clear();

    m_addImageCV = new QScrollArea(v);
    m_addImageCV->setObjectName(QStringLiteral("photoGrid"));
    m_addImageCV->setGeometry(0, NavigationController::kBarHeight, v->width(), v->height() - NavigationController::kBarHeight);
    m_addImageCV->setFrameShape(QFrame::NoFrame);
    m_addImageCV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_addImageCV->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_addImageCV->setStyleSheet(QStringLiteral("QScrollArea{background:white;border:none}"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("photoGridContent"));
    m_content->setStyleSheet(QStringLiteral("#photoGridContent{background:white;}"));
    // The content is sized later, in reloadData, once the number of cells is known.
    m_addImageCV->setWidget(m_content);
    m_header = new ImagePickerCollectionReusableView(QRect(0, 0, v->width(), kHeaderHeight), m_content);
    m_header->titleLabel()->setText(QStringLiteral("请按照提示依次放入照片"));
    // The footer is placed at the top here; reloadData moves it under the last row.
    m_footer = new ImagePickerFooterCollectionReusableView(QRect(0, 0, v->width(), kFooterHeight), m_content);
    QPointer<ImagePickerViewController> self(this);
    m_footer->setCallBackBlock([self] {
        if (self)
            self->pushNextVC();
    });
    reloadData();
}

int ImagePickerViewController::numberOfItems() const
{
    // When every slot holds a photo there is no add tile; otherwise there is one extra. With 8
    // slots, 3 photos give 4 items and 8 photos give 8.
    if (m_imagesArray.size() >= m_allTitleArray.size())
        return int(m_allTitleArray.size());
    return int(m_imagesArray.size()) + 1;
}

void ImagePickerViewController::getTheAddButtonTitle()
{
    // Picks the first title in slot order that has no photo. When all are taken, m_addButtonTitle
    // keeps its previous value.
    for (const QString& t : m_allTitleArray) {
        if (!m_titelArray.contains(t)) {
            m_addButtonTitle = t;
            return;
        }
    }
}

void ImagePickerViewController::reloadData()
{
    if (!m_content)
        return;
    // Every cell is deleted and rebuilt on each reload.
    qDeleteAll(m_cells);
    m_cells.clear();
    const int W = view()->width();
    // Three columns with 10-pixel gaps, and 30 extra height for the title: a width of 375 gives w
    // = 111 and h = 141.
    const int w = (W - 40) / 3;
    const int h = w + 30;
    const int count = numberOfItems();
    for (int i = 0; i < count; ++i) {
        // Cell i sits at column i%3 and row i/3. With w = 111, cell 4 lands at x = 131, y = 130 +
        // 151 = 281.
        const QRect frame(10 + (i % 3) * (w + 10), kHeaderHeight + 10 + (i / 3) * (h + 10), w, h);
        auto* cell = new ImagePickerCollectionViewCell(frame, m_content);
        cell->setObjectName(QStringLiteral("photoItem%1").arg(i));
        cell->titleLabel()->setWordWrap(true);
        cell->titleLabel()->setStyleSheet(QStringLiteral("color: rgb(74,74,74); background: transparent; font-size:12px;"));
        if (i < m_imagesArray.size()) {
            // Scaled to fill twice the photo area, keeping the aspect ratio.
            cell->photoView()->setPixmap(QPixmap::fromImage(m_imagesArray.at(i).scaled(
                QSize(w, h - 30) * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
            cell->titleLabel()->setText(m_titelArray.at(i));
        } else {
            cell->photoView()->setPixmap(addTileImage(QSize(w, h - 30)));
            getTheAddButtonTitle();
            cell->titleLabel()->setText(m_addButtonTitle);
        }
        // i stays valid until the next reload, which replaces all cells.
        connect(cell, &ImagePickerCollectionViewCell::tapped, this, [this, i] { didSelectItem(i); });
        cell->show();
        m_cells << cell;
    }
    // Rows round up: 4 items make 2 rows, so with h = 141 the footer goes to 130 + 302 = 432.
    const int rows = (count + 2) / 3;
    const int footerTop = kHeaderHeight + 10 + rows * (h + 10);
    m_footer->move(0, footerTop);
    m_content->resize(W, footerTop + kFooterHeight);
}

void ImagePickerViewController::didSelectItem(int item)
{
    if (item < 0 || item >= numberOfItems())
        return;
    if (item < m_imagesArray.size()) {
        // Remembered for deleteButtonAction.
        m_currentIndexPath = item;
        displayImage(m_imagesArray.at(item));
        return;
    }
    // The camera is the only source offered.
    QPointer<ImagePickerViewController> self(this);
    // The action sheet offers only the camera and cancel, and cancel has no action.
    auto* sheet = new ZAlertController(QStringLiteral("请选择照片"), QString(),
                                       {{QStringLiteral("相机"),
                                         [self] {
                                             if (self)
                                                 self->openCamera();
                                         }},
                                        {QStringLiteral("取消"), nullptr}});
    presentViewController(sheet, true, {}, PresentationStyle::OverCurrentContext);
}

void ImagePickerViewController::openCamera()
{
    // Without a camera only a tip is shown, and nothing is presented.
    if (!ImagePickerController::isSourceTypeAvailable()) {
        wizard::tip(QStringLiteral("相机不可用, 请检查系统设置"));
        return;
    }
    auto* picker = new ImagePickerController;
    QPointer<ImagePickerViewController> self(this);
    picker->setDidFinishPickingImage([self](const QImage& image) {
        if (self)
            self->imagePickerDidFinishPickingImage(image);
    });
    picker->setDidCancel([self] {
        if (self)
            self->imagePickerControllerDidCancel();
    });
    // Kept so either picker callback can dismiss it.
    m_picker = picker;
    presentViewController(picker, true);
}

QSize ImagePickerViewController::keptSize(const QSize& picture, int limit, int longer)
{
    const int w = picture.width();
    const int h = picture.height();
    // The picture is returned unchanged when both sides are within limit or a side is not
    // positive. Otherwise its longer side becomes longer, keeping the aspect ratio: 3000×4000 with
    // longer 812 gives 609×812. longer can exceed the original side, and then the picture grows.
    if ((w <= limit && h <= limit) || w <= 0 || h <= 0)
        return picture;
    if (h > w)
        return QSize(qRound(double(longer) * w / h), longer);
    return QSize(longer, qRound(double(longer) * h / w));
}

QImage ImagePickerViewController::imageByScalingToSize(const QImage& image, const QSize& size)
{
    if (image.isNull() || size.isEmpty())
        return image;
    // The result is opaque and pre-filled white, so transparent areas come out white. The image is
    // stretched to exactly size.
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), image);
    return out;
}

void ImagePickerViewController::appendPhoto(const QImage& image)
{
    // Every slot taken: nothing more to add to.
    if (m_imagesArray.size() >= m_allTitleArray.size())
        return;
    // The title is taken before appending, so the photo gets the slot the add tile showed.
    getTheAddButtonTitle();
    m_imagesArray.append(image);
    m_titelArray.append(m_addButtonTitle);
    reloadData();
}

void ImagePickerViewController::imagePickerDidFinishPickingImage(const QImage& image)
{
    if (!image.isNull()) {
        // A camera photo larger than 640 on either side has its longer side set to the screen
        // height.
        const int S = screenSize().height();
        appendPhoto(imageByScalingToSize(image, keptSize(image.size(), 640, S)));
    }
    // The picker is dismissed even when the image is null.
    if (m_picker)
        m_picker->dismissViewControllerAnimated(true);
}

void ImagePickerViewController::imagePickerControllerDidCancel()
{
    if (m_picker)
        m_picker->dismissViewControllerAnimated(true);
}

void ImagePickerViewController::AlbumPickerDidFinishWithImages(const QList<QImage>& images)
{
    // Only the first image is used.
    if (images.isEmpty() || images.first().isNull())
        return;
    const QImage& image = images.first();
    const int S = screenSize().height();
    // Album photos use a limit of 1200 and twice the screen height.
    appendPhoto(imageByScalingToSize(image, keptSize(image.size(), 1200, 2 * S)));
}

void ImagePickerViewController::displayImage(const QImage& image)
{
    NavigationController* nav = navigationController();
    // The viewer goes on the navigation view so it covers the bar too; it falls back to this
    // controller's own view.
    QWidget* host = nav ? nav->view() : view();
    // A viewer still open is replaced.
    if (m_backView)
        m_backView->deleteLater();
    const QSize screen = host->size();
    auto* back = new QWidget(host);
    back->setObjectName(QStringLiteral("photoViewer"));
    back->setAttribute(Qt::WA_StyledBackground);
    back->setStyleSheet(QStringLiteral("#photoViewer{background:black;}"));
    back->setGeometry(QRect(QPoint(0, 0), screen));
    auto* imageView = new QLabel(back);
    // The image area leaves 60 at the top and 70 at the bottom for the buttons.
    imageView->setGeometry(10, 60, screen.width() - 20, screen.height() - 130);
    imageView->setAlignment(Qt::AlignCenter);
    imageView->setPixmap(QPixmap::fromImage(image).scaled(imageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // geometry().bottom() is inclusive, hence the +1; the buttons sit 30 below the image.
    const int y = imageView->geometry().bottom() + 1 + 30;
    const QString style = QStringLiteral("QPushButton{background:transparent;border:none;color:rgb(0,122,255);font-size:17px}");
    auto* cancel = new QPushButton(QStringLiteral("取消"), back);
    cancel->setObjectName(QStringLiteral("viewerCancel"));
    cancel->setGeometry(30, y, 80, 30);
    cancel->setStyleSheet(style);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelButtonAction(); });
    auto* remove = new QPushButton(QStringLiteral("删除"), back);
    remove->setObjectName(QStringLiteral("viewerDelete"));
    remove->setGeometry(screen.width() - 110, y, 80, 30);
    remove->setStyleSheet(style);
    connect(remove, &QPushButton::clicked, this, [this] { deleteButtonAction(); });
    back->show();
    back->raise();
    m_backView = back;
}

void ImagePickerViewController::cancelButtonAction()
{
    if (m_backView)
        m_backView->deleteLater();
    // Cleared at once, because deleteLater removes the widget only later.
    m_backView = nullptr;
}

void ImagePickerViewController::deleteButtonAction()
{
    // Removing from both lists keeps them aligned, and the slot's title becomes free for the add
    // tile.
    if (m_currentIndexPath >= 0 && m_currentIndexPath < m_imagesArray.size()) {
        m_imagesArray.removeAt(m_currentIndexPath);
        m_titelArray.removeAt(m_currentIndexPath);
    }
    m_currentIndexPath = -1;
    reloadData();
    // The grid is rebuilt before the viewer closes.
    cancelButtonAction();
}

QList<QImage> ImagePickerViewController::sequenceOfImage(const QList<QImage>& images, const QStringList& titles,
                                                         const QStringList& allTitles)
{
    // Each slot gets the photo taken for it, wherever it stands in the order
    // taken; a gap stays a gap, so no photo moves into another slot's key.
    QList<QImage> out;
    // Titles taken [B, A] with photos [b, a] and slot order [A, B, C] give [a, b, null].
    for (const QString& slot : allTitles) {
        const int at = int(titles.indexOf(slot));
        out << (at >= 0 && at < images.size() ? images.at(at) : QImage());
    }
    return out;
}

void ImagePickerViewController::pushNextVC()
{
    const QString type = m_registerModel ? m_registerModel->shopperType() : QString();
    // An individual fills all six slots; an enterprise may leave one of its
    // eight empty, which then goes out as an empty value. Another kind has no count.
    const int needed = type == QLatin1String("0") ? 6 : type == QLatin1String("1") ? 7 : 0;
    // The count covers photos of any slots, not particular ones.
    if (m_imagesArray.size() < needed) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("请继续添加照片"), QStringLiteral("确定"), QString());
        return;
    }
    networking();
}

void ImagePickerViewController::networking()
{
    const QString type = m_registerModel ? m_registerModel->shopperType() : QString();
    const QString identityId = m_registerModel ? m_registerModel->identityId() : QString();
    const QList<QImage> ordered = sequenceOfImage(m_imagesArray, m_titelArray, m_allTitleArray);
    const QStringList keys = slotKeys(type);
    FormBody body;
    // Type "0" sends identityId first; every other type sends shopperType first.
    if (type == QLatin1String("0"))
        body.add(QStringLiteral("identityId"), identityId).add(QStringLiteral("shopperType"), type);
    else
        body.add(QStringLiteral("shopperType"), type).add(QStringLiteral("identityId"), identityId);
    // ordered has one entry per slot of the record's type, and value(i) yields a null image past
    // its end.
    for (int i = 0; i < keys.size(); ++i)
        body.addImage(keys.at(i), ordered.value(i), kJpegQuality);
    body.addImage(QStringLiteral("signaturePhoto"), m_registerModel ? m_registerModel->signImage() : QImage(), kJpegQuality);
    // The encoded body is kept in m_bodyString.
    m_bodyString = body.encoded();
    ZUIAction::showDarkHUD();
    QPointer<ImagePickerViewController> self(this);
    // The HUD is dismissed whatever happens. The reply is dropped if this controller no longer
    // exists.
    Networking::networkingWithHTTPOfPostTo(pictureUploadUrl(), m_bodyString, [self](const QByteArray& reply) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(reply);
    });
}

void ImagePickerViewController::parseData(const QByteArray& body)
{
    // An empty reply gets the server-connection alert.
    if (body.isEmpty() || QString::fromUtf8(body).isEmpty()) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("服务器连接失败, 请稍后重试"), QStringLiteral("确定"),
                                      QString());
        return;
    }
    const json::Reply reply = json::parseReply(body);
    // A reply that does not parse gives an empty code, which ends in the generic failure alert.
    const QString code = reply.ok ? onboarding::text(reply.object, QStringLiteral("returnCode")) : QString();
    // "0000" pushes the industry step with the same record, and "1001" shows a fixed alert. "8888"
    // shows the reply's msg, and any other code shows the generic failure alert.
    if (code == QLatin1String("0000")) {
        wizard::pushStep(this, wizard::kIndustry, m_registerModel);
    } else if (code == QLatin1String("1001")) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("电话号码已存在"),
                                                       QStringLiteral("确定"), QString(), nullptr, nullptr, this);
    } else if (code == QLatin1String("8888")) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"),
                                                       onboarding::text(reply.object, QStringLiteral("msg")),
                                                       QStringLiteral("确定"), QString(), nullptr, nullptr, this);
    } else {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("失败"), QStringLiteral("确定"), QString());
    }
}
