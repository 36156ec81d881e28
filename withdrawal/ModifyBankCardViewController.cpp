/*
 * Builds the settlement-card change screen inside a scroll area. The first panel shows the current
 * card from the shared DefaultMessage. The second holds the new card number, a read-only bank
 * prompt and two photo tiles. Tapping a tile records which one in m_currentTap, offers the camera
 * in an action sheet and presents a picker whose callbacks come back to the two
 * imagePickerController methods. Those methods shrink a large picture with scaledSize and
 * imageByScalingToSize, store it for the tile and dismiss the picker. The submit button is
 * connected to nextButtonAction.
 */
#include "ModifyBankCardViewController.h"
#include "AmountTextField.h"
#include "BankCardPickerController.h"
#include "NavigationController.h"
#include "WithdrawalLook.h"

#include <DefaultMessage.h>
#include <Gestures.h>
#include <ServeForVCOfTextfield.h>
#include <ZAlertView.h>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

using namespace withdrawal_look;

namespace {
const QString kBlueTitle = QStringLiteral("color:rgb(0,92,162);font-size:16px");

// Placeholder artwork of the tiles and of the bank emblem.
QPixmap artwork(const QString& caption, QSize size, const QColor& tint)
{
    // Allocated at twice the size with a device pixel ratio of 2, so all drawing below uses the
    // logical coordinates of the requested size.
    QPixmap pm(size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint, 1.5, Qt::DashLine));
    p.setBrush(QColor(246, 250, 253));
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 6, 6);
    p.setPen(tint);
    QFont f = p.font();
    // The caption is a sixth of the height but at least 10 pixels: the 60-pixel emblem gets 10,
    // and a 109-pixel tile gets 18.
    f.setPixelSize(qMax(10, size.height() / 6));
    p.setFont(f);
    p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, caption);
    return pm;
}

QWidget* line(QWidget* parent, int y, int w)
{
    auto* l = new QWidget(parent);
    l->setGeometry(0, y, w, 1);
    fill(l, kLine);
    return l;
}

void shadow(QWidget* w)
{
    // setGraphicsEffect hands the effect to the widget.
    auto* effect = new QGraphicsDropShadowEffect(w);
    effect->setOffset(0, 2);
    effect->setBlurRadius(3);
    effect->setColor(QColor(192, 192, 192, 204)); // light grey at 0.8
    w->setGraphicsEffect(effect);
}

void showIn(QLabel* tile, const QImage& image)
{
    // Fits the picture inside the tile while keeping its proportions, so part of the tile can stay
    // empty.
    tile->setPixmap(QPixmap::fromImage(image).scaled(tile->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

ModifyBankCardViewController::ModifyBankCardViewController(QObject* parent)
    : ViewController(parent)
{
}

void ModifyBankCardViewController::viewDidLoad()
{
    createUI();
}

void ModifyBankCardViewController::createUI()
{
    QWidget* v = view();
    fill(v, kFormBackground);
    const QSize screen = screenSize();
    const int SW = screen.width();
    m_scrollView = new QScrollArea(v);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content starts below the navigation bar.
    const int top = NavigationController::kBarHeight;
    // The scroll area fills the screen below the bar, and both scroll bars are hidden.
    m_scrollView->setGeometry(0, top, SW, screen.height() - top);
    // Created without a parent; setWidget at the end hands it to the scroll area.
    auto* content = new QWidget;
    fill(content, kFormBackground);

    // The current card.
    auto* one = new QWidget(content);
    one->setObjectName(QStringLiteral("currentPanel"));
    one->setGeometry(0, 0, SW, 130);
    fill(one, Qt::white);
    shadow(one);
    auto* oneTitle = new QLabel(QStringLiteral("当前结算银行卡信息"), one);
    oneTitle->setStyleSheet(kBlueTitle);
    oneTitle->setGeometry(10, 0, SW - 20, 44);
    line(one, 44, SW);
    m_currentImageView = new QLabel(one);
    m_currentImageView->setGeometry(10, 55, 60, 60);
    m_currentImageView->setPixmap(artwork(QStringLiteral("银行"), QSize(60, 60), kBarBlue));
    m_curBankNameLabel = new QLabel(one);
    m_curBankNameLabel->setObjectName(QStringLiteral("curBankNameLabel"));
    m_curBankNameLabel->setGeometry(80, 55, SW - 90, 22);
    m_curBankNameLabel->setStyleSheet(QStringLiteral("font-size:15px;color:#202020"));
    m_curBankCardLabel = new QLabel(one);
    m_curBankCardLabel->setObjectName(QStringLiteral("curBankCardLabel"));
    m_curBankCardLabel->setGeometry(80, 93, SW - 90, 22);
    m_curBankCardLabel->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(74,74,74)"));

    // The change.
    const int tileW = (SW - 30) / 2;
    // Two tiles share the width minus 30 pixels of margins and gap, at a 5.1:8 height ratio: a
    // 375-wide screen gives tiles of 172 by 109.
    const int tileH = int(tileW * 5.1 / 8);
    auto* two = new QWidget(content);
    two->setObjectName(QStringLiteral("changePanel"));
    fill(two, Qt::white);
    shadow(two);
    auto* twoTitle = new QLabel(QStringLiteral("结算银行卡信息修改"), two);
    twoTitle->setStyleSheet(kBlueTitle);
    twoTitle->setGeometry(10, 0, SW - 20, 44);
    line(two, 44, SW);
    auto* cardCaption = new QLabel(QStringLiteral("结算卡号"), two);
    cardCaption->setGeometry(10, 45, 80, 50);
    m_bankCardTextfield = new AmountTextField(two);
    m_bankCardTextfield->setObjectName(QStringLiteral("bankCardTextfield"));
    m_bankCardTextfield->setGeometry(95, 45, SW - 105, 50);
    m_bankCardTextfield->setFrame(false);
    m_bankCardTextfield->setPlaceholderText(QStringLiteral("请输入结算银行卡号"));
    m_bankCardTextfield->didBeginEditing = [this] { textFieldDidBeginEditing(); };
    line(two, 95, SW);
    auto* bankCaption = new QLabel(QStringLiteral("开户银行"), two);
    bankCaption->setGeometry(10, 96, 80, 50);
    m_bankNameTextfield = new QLineEdit(QStringLiteral("请选择对应开户银行>>"), two);
    m_bankNameTextfield->setObjectName(QStringLiteral("bankNameTextfield"));
    m_bankNameTextfield->setGeometry(95, 96, SW - 105, 50);
    m_bankNameTextfield->setFrame(false);
    // No keyboard for the bank: the field only shows its prompt.
    m_bankNameTextfield->setReadOnly(true);
    // NoFocus as well, so the field cannot take focus at all.
    m_bankNameTextfield->setFocusPolicy(Qt::NoFocus);
    m_bankNameTextfield->setStyleSheet(QStringLiteral("color:blue;background:transparent"));
    line(two, 146, SW);
    auto* photoCaption = new QLabel(QStringLiteral("卡面照片"), two);
    photoCaption->setGeometry(10, 150, 120, 36);
    const int tilesTop = 190;
    m_cardImageView = new QLabel(two);
    m_cardImageView->setObjectName(QStringLiteral("cardImageView"));
    m_cardImageView->setGeometry(10, tilesTop, tileW, tileH);
    m_cardImageView->setAlignment(Qt::AlignCenter);
    m_cardImageView->setPixmap(artwork(QStringLiteral("银行卡"), QSize(tileW, tileH), kBarBlue));
    m_identifierImageView = new QLabel(two);
    m_identifierImageView->setObjectName(QStringLiteral("identifierImageView"));
    m_identifierImageView->setGeometry(20 + tileW, tilesTop, tileW, tileH);
    m_identifierImageView->setAlignment(Qt::AlignCenter);
    m_identifierImageView->setPixmap(artwork(QStringLiteral("身份证"), QSize(tileW, tileH), kBarBlue));
    // The tile is passed through, so one handler serves both tiles and the picked image knows its
    // target.
    pos::onTap(m_cardImageView, [this] { tapGestureAction(Tile::Card); });
    pos::onTap(m_identifierImageView, [this] { tapGestureAction(Tile::Identifier); });
    const int captionTop = tilesTop + tileH + 4;
    auto* cardTileCaption = new QLabel(QStringLiteral("结算银行卡(正面)照片"), two);
    cardTileCaption->setGeometry(10, captionTop, tileW, 20);
    cardTileCaption->setAlignment(Qt::AlignCenter);
    cardTileCaption->setStyleSheet(QStringLiteral("font-size:14px"));
    auto* idTileCaption = new QLabel(QStringLiteral("身份证(正面)照片"), two);
    idTileCaption->setGeometry(20 + tileW, captionTop, tileW, 20);
    idTileCaption->setAlignment(Qt::AlignCenter);
    idTileCaption->setStyleSheet(QStringLiteral("font-size:14px"));
    m_nextButton = new QPushButton(QStringLiteral("提 交"), two);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setGeometry(10, captionTop + 20 + 30, SW - 20, 48);
    m_nextButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;font-size:20px;border:none;"
                                               "border-radius:4px}QPushButton:pressed{background:rgb(0,70,130)}"));
    connect(m_nextButton, &QPushButton::clicked, this, &ModifyBankCardViewController::nextButtonAction);
    // Panel two's height follows from its last widget. On a 375-wide screen the button spans y 353
    // to 400, so the panel is 431 high and the content 581, with panel two starting 150 down,
    // below the 130-high panel one.
    const int twoHeight = m_nextButton->geometry().bottom() + 1 + 30;
    two->setGeometry(0, 150, SW, twoHeight);
    content->resize(SW, 150 + twoHeight);
    m_scrollView->setWidget(content);
    // Called last, so the labels it fills already exist.
    loadData();
}

void ModifyBankCardViewController::loadData()
{
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    // The bank name and card number are shown exactly as DefaultMessage holds them.
    m_curBankNameLabel->setText(dm->bankname());
    m_curBankCardLabel->setText(dm->bankno());
}

void ModifyBankCardViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Each appearance fetches the shared keyboard helper and starts it for this view;
    // textFieldDidBeginEditing fetches it again if the QPointer was cleared.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(view());
}

void ModifyBankCardViewController::textFieldDidBeginEditing()
{
    if (!m_serve)
        m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    const QRect inView(m_bankCardTextfield->mapTo(view(), QPoint(0, 0)), m_bankCardTextfield->size());
    // Asks for ten pixels of space below the card field.
    m_serve->setHeight(inView.bottom() + 1 + 10);
    m_serve->setOriginY(0); // the view rests at the top; the bar lies inside it
    m_serve->changeViewFrame();
}

void ModifyBankCardViewController::tapGestureAction(Tile tile)
{
    // Recorded for when the picker answers, because the picker callbacks receive only the picker
    // and not the tile.
    m_currentTap = tile;
    auto* picker = new BankCardPickerController(this);
    m_picker = picker;
    picker->didFinishPickingImage = [this](BankCardPickerController* p, const QImage& image) {
        imagePickerControllerDidFinishPickingImage(p, image);
    };
    picker->didCancel = [this](BankCardPickerController* p) { imagePickerControllerDidCancel(p); };
    // The sheet's camera action runs later; the QPointer guard turns it into a no-op if the picker
    // has been destroyed by then.
    QPointer<BankCardPickerController> guard(picker);
    auto* sheet = new ZAlertController(QStringLiteral("请选择照片"), QString(),
                                       {{QStringLiteral("相机"),
                                         [this, guard] {
                                             if (!guard)
                                                 return;
                                             guard->setSourceType(BankCardPickerController::SourceType::Camera);
                                             presentViewController(guard, true);
                                         }},
                                        {QStringLiteral("取消"), {}}});
    presentViewController(sheet, true);
}

QSizeF ModifyBankCardViewController::scaledSize(QSizeF image, double screenHeight)
{
    const double w = image.width(), h = image.height();
    // Pictures within 640 by 640 are returned unchanged.
    if (w <= 640 && h <= 640)
        return image;
    // Otherwise the longer side becomes screenHeight and the other side keeps the ratio. A 2448 by
    // 3264 photo on a 667-high screen gives 500.25 by 667, a 3264 by 2448 one gives 667 by 500.25,
    // and a square one gets screenHeight on both sides.
    if (h > w)
        return QSizeF(screenHeight * w / h, screenHeight);
    return QSizeF(screenHeight, screenHeight * h / w);
}

QImage ModifyBankCardViewController::imageByScalingToSize(const QImage& image, QSizeF size)
{
    // The fractional target is rounded to whole pixels, so 500.25 becomes 500.
    const QSize pixels(qRound(size.width()), qRound(size.height()));
    QImage out(pixels, QImage::Format_RGB32);
    // The output is RGB32 filled white, so any transparent parts of the picture come out white.
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), image);
    return out;
}

void ModifyBankCardViewController::imagePickerControllerDidFinishPickingImage(BankCardPickerController* picker,
                                                                              const QImage& image)
{
    const QSizeF target = scaledSize(image.size(), screenSize().height());
    // Scaling is skipped when scaledSize returns the picture's own size, as it does for anything
    // within 640 by 640.
    const QImage scaled = target == QSizeF(image.size()) ? image : imageByScalingToSize(image, target);
    // The scaled picture is stored for the tile that was tapped and shown in it; if m_currentTap
    // is neither tile, nothing is kept.
    if (m_currentTap == Tile::Card) {
        m_cardImage = scaled;
        showIn(m_cardImageView, scaled);
    } else if (m_currentTap == Tile::Identifier) {
        m_identiferImage = scaled;
        showIn(m_identifierImageView, scaled);
    }
    // The owner dismisses the picker here after a picture, just as it does after a cancel.
    if (picker)
        picker->dismissViewControllerAnimated(true);
}

void ModifyBankCardViewController::imagePickerControllerDidCancel(BankCardPickerController* picker)
{
    if (picker)
        picker->dismissViewControllerAnimated(true);
}
