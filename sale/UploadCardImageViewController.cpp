/*
 * Runs the card-photograph screen of a large-amount sale. viewDidLoad lays out a notice, the card
 * number, a tap area over a sample card image and an upload button, all scaled from a 320-wide
 * design. A tap on the image goes through ImagePickUtil, which captures a picture and hands it
 * back on the main queue to imagePickerControllerDidFinishPicking. That method keeps a possibly
 * reduced copy in m_photo and shows it. The upload button sends m_photo with m_imgInfo through
 * UploadImageMgr and reports the outcome to the handler given to
 * setDidUploadCardImgSuccessHandler.
 */
#include "UploadCardImageViewController.h"
#include "Devices.h"
#include "Dispatch.h"
#include "PopupAction.h"
#include "ResultArtwork.h"
#include "Settings.h"
#include "TitleBarView.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QThreadPool>

namespace {
const QString kNotice = QStringLiteral("由于涉及大额交易，所以请拍摄并上传交易对应银行卡卡号正面照片。");
// A photograph is kept at its own size when both of its sides are at most 640 pixels; see
// scaledSize.
const int kScaleLimit = 640;
} // namespace

QSize ImagePickUtil::captureSize()
{
    // The setting must be "WxH" with two positive integers. "800x600" gives 800×600, while an
    // empty value, "800" or "0x600" falls back to 1280×960.
    const QString v = pos::Settings::shared().value(QStringLiteral("device/cameraSize")).toString();
    const QStringList wh = v.split(QLatin1Char('x'));
    if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
        return QSize(wh[0].toInt(), wh[1].toInt());
    return QSize(1280, 960);
}

void ImagePickUtil::getMediaFromSource(Source source, bool onlyImage, bool, ViewController*,
                                       UploadCardImageViewController* delegateTarget)
{
    // Only the camera source is checked for availability; any other source counts as available. A
    // request that is not image-only is refused with the same alert.
    const bool available = source == Source::Camera ? pos::Camera::isAvailable() : true;
    if (!available || !onlyImage) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("设备不支持拍照."), QStringLiteral("Drat!"),
                                      QString());
        return;
    }
    // The stand-in camera takes its picture at once; the picker answers on the main queue.
    QPointer<UploadCardImageViewController> target(delegateTarget);
    // The capture runs at once on the calling thread; only the hand-back is deferred. The QPointer
    // drops the hand-back if the screen was destroyed in the meantime.
    const QImage picture = pos::Camera::capture(captureSize());
    pos::dispatchMain([target, picture] {
        if (target)
            target->imagePickerControllerDidFinishPicking(picture);
    });
}

void ImagePickUtil::getMediaFromSource(Source source, bool onlyImage, bool onlyMovie,
                                       UploadCardImageViewController* target)
{
    // The same controller serves as both presenter and delegate.
    getMediaFromSource(source, onlyImage, onlyMovie, target, target);
}

UploadCardImageViewController::UploadCardImageViewController(const QString& title, QObject* parent)
    : BaseViewController(title, TitleBarButtonNone, parent)
{
}

QImage UploadCardImageViewController::imageByScalingToSize(const QImage& image, QSizeF size)
{
    // Draws the whole image stretched into the target rectangle over a white fill. The aspect
    // ratio is therefore not kept, and any transparent areas turn white. The size is rounded by
    // toSize.
    QImage out(size.toSize(), QImage::Format_RGB32);
    out.setDevicePixelRatio(1.0);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), image);
    return out;
}

QSize UploadCardImageViewController::scaledSize(QSize image, int screenHeight)
{
    // Otherwise the longer side becomes screenHeight and the other side follows the ratio. A
    // 1280×960 photo on a 568-high screen gives 568×426 (568·960/1280), and 960×1280 gives
    // 426×568. A square image takes the second branch, giving h×h.
    if (image.width() <= kScaleLimit && image.height() <= kScaleLimit)
        return image;
    const double h = screenHeight;
    if (image.height() > image.width())
        return QSize(int(h * image.width() / image.height()), int(h));
    return QSize(int(h), int(h * image.height() / image.width()));
}

void UploadCardImageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget* v = view();
    const QSize screen = ViewController::screenSize();
    const int w = screen.width();
    const double u = w / 320.0;
    const int top = TitleBarView::kHeight;

    auto* scroll = new QScrollArea(v);
    scroll->setGeometry(0, top, w, screen.height() - top);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setStyleSheet(QStringLiteral("background:white"));

    // y is a running top offset; each block below adds its own height plus a gap.
    int y = int(15 * u);
    auto* notice = new QLabel(page);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color:rgb(0,122,255);font-size:%1px;background:transparent").arg(int(16 * u)));
    notice->setGeometry(int(15 * u), y, w - int(30 * u), int(50 * u));
    // The spaced text is made off the main thread and set on the main queue.
    QPointer<QLabel> label(notice);
    QThreadPool::globalInstance()->start([label] {
        const QString styled = QStringLiteral("<p style=\"line-height:140%;margin:0\">%1</p>").arg(kNotice.toHtmlEscaped());
        // The text is escaped before it goes into the paragraph, so it shows as plain text. The
        // 140% line height provides the spacing. The QPointer skips the update if the label is
        // gone.
        pos::dispatchMain([label, styled] {
            if (label)
                label->setText(styled);
        });
    });
    y += int(60 * u);
    // Adds a 1-pixel divider across the full width at the given y.
    auto line = [page, w](int y, const QColor& c) {
        auto* l = new QWidget(page);
        l->setGeometry(0, y, w, 1);
        l->setStyleSheet(QStringLiteral("background:%1").arg(c.name()));
    };
    line(y, QColor(74, 74, 74));
    auto* caption = new QLabel(QStringLiteral("支付卡号: "), page);
    caption->setStyleSheet(QStringLiteral("font-size:%1px;color:black;background:transparent").arg(int(16 * u)));
    caption->setGeometry(int(15 * u), y + 1, int(90 * u), int(44 * u));
    // The card number is copied once, at load time, so setStrCardNo must be called before the view
    // loads. The label reuses the caption's style sheet.
    m_cardNoLabel = new QLabel(m_strCardNo, page);
    m_cardNoLabel->setObjectName(QStringLiteral("cardNoLabel"));
    m_cardNoLabel->setStyleSheet(caption->styleSheet());
    m_cardNoLabel->setGeometry(caption->geometry().right() + 1, y + 1, w - int(120 * u), int(44 * u));
    y += int(45 * u);
    line(y, QColor(159, 159, 159));
    y += int(20 * u);

    m_cardImageView = new QLabel(page);
    m_cardImageView->setObjectName(QStringLiteral("cardImageView"));
    m_cardImageView->setGeometry(int(20 * u), y, w - int(40 * u), int(180 * u));
    m_cardImageView->setAlignment(Qt::AlignCenter);
    // This sample artwork stays until a photograph replaces it.
    m_cardImageView->setPixmap(ResultArtwork::image(QStringLiteral("img_swippedCard"), m_cardImageView->size()));
    m_selImageButton = new QPushButton(page);
    m_selImageButton->setObjectName(QStringLiteral("selImageButton"));
    // A transparent button lies exactly over the image view with the same geometry, and darkens
    // while pressed.
    m_selImageButton->setGeometry(m_cardImageView->geometry());
    m_selImageButton->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border:none}QPushButton:pressed{background:rgba(0,0,0,128)}"));
    connect(m_selImageButton, &QPushButton::clicked, this, &UploadCardImageViewController::pressSelImageButton);
    y += int(190 * u);

    auto* hint = new QLabel(QStringLiteral("交易银行卡(正面)照片"), page);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:%1px;background:transparent").arg(int(14 * u)));
    hint->setGeometry(0, y, w, int(24 * u));
    y += int(44 * u);

    m_uploadButton = ResultArtwork::solidButton(QStringLiteral("上传"), QColor(0, 92, 162), Qt::white, int(20 * u), page);
    m_uploadButton->setObjectName(QStringLiteral("uploadButton"));
    m_uploadButton->setGeometry(int(15 * u), y, w - int(30 * u), int(48 * u));
    connect(m_uploadButton, &QPushButton::clicked, this, &UploadCardImageViewController::pressUploadButton);
    // The page ends 30·u below the upload button, which sets the scroll range.
    page->setFixedSize(w, m_uploadButton->geometry().bottom() + 1 + int(30 * u));
    scroll->setWidget(page);
}

void UploadCardImageViewController::pressSelImageButton()
{
    ImagePickUtil::getMediaFromSource(ImagePickUtil::Source::Camera, true, false, this, this);
}

void UploadCardImageViewController::imagePickerControllerDidFinishPicking(const QImage& edited)
{
    // A null picture clears both the stored photo and the view, so a later upload asks for a
    // photograph first.
    if (edited.isNull()) {
        m_photo = QImage();
        if (m_cardImageView)
            m_cardImageView->clear();
        return;
    }
    const QSize target = scaledSize(edited.size(), ViewController::screenSize().height());
    // The image is redrawn only when scaledSize changed its size. The view then shows a copy
    // fitted to its own size with the aspect ratio kept.
    m_photo = target == edited.size() ? edited : imageByScalingToSize(edited, target);
    if (m_cardImageView)
        m_cardImageView->setPixmap(QPixmap::fromImage(
            m_photo.scaled(m_cardImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// A cancel keeps whatever photo was already taken.
void UploadCardImageViewController::imagePickerControllerDidCancel()
{
}

void UploadCardImageViewController::pressUploadButton()
{
    // Without a photo, a prompt is shown and nothing is sent.
    if (m_photo.isNull()) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("请先拍照"), QStringLiteral("确定"),
                                    QString(), nullptr, nullptr, this);
        return;
    }
    // One upload at a time: a second tap would send the photograph again and
    // could present the signature screen twice.
    if (m_uploadButton)
        m_uploadButton->setEnabled(false);
    ZUIAction::showLightHUD(QStringLiteral("正在上传银行卡照片..."));
    QPointer<UploadCardImageViewController> self(this);
    // The HUD is dismissed first, even if the screen is gone. The button is re-enabled for any
    // result, so a failed upload can be tried again. The handler hears of a success only once per
    // screen, because m_reportedSuccess swallows later successes, while every failure reaches it
    // as false.
    UploadImageMgr().uploadImage(m_photo, m_imgInfo, [self](int status, const QString&) {
        ZUIAction::dismissHUD();
        if (!self)
            return;
        if (self->m_uploadButton)
            self->m_uploadButton->setEnabled(true);
        if (status == 0) {
            if (self->m_reportedSuccess)
                return;
            self->m_reportedSuccess = true;
        }
        if (self->m_handler)
            self->m_handler(status == 0);
    });
}
