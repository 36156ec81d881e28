/*
 * Builds the landscape signature step and the remark step. The signature screen lays a ZSignView
 * over most of the screen with two buttons beneath it. "清 除" only wipes the drawing. "完 成" refuses
 * an empty signature; otherwise it captures the drawing as an image, passes it to the delegate and
 * dismisses. The remark screen builds a white panel with a caption and a text box above a submit
 * button.
 */
#include "InterviewThreeViewController.h"
#include "WizardLaterViews.h"
#include "WizardViews.h"
#include "ZSignView.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Draws the 44-point back chevron as two round-capped white strokes meeting at (14,22) on a
// transparent pixmap, so only the strokes show on the black bar.
QPixmap backArrow()
{
    QPixmap pm(QSize(44, 44));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(26, 10), QPointF(14, 22));
    p.drawLine(QPointF(14, 22), QPointF(26, 34));
    return pm;
}

// Both signature buttons share this style; the background turns grey while a button is pressed.
QString buttonStyle()
{
    return QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:4px;font-size:18px}"
                          "QPushButton:pressed{background:rgb(170,170,170)}");
}
} // namespace

InterviewThreeViewController::InterviewThreeViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("个性签名"));
    NavigationItem& item = navigationItem();
    item.barTintColor = Qt::black;
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    item.leftImage = backArrow();
    // Back only dismisses and never calls the delegate, so the signature-to-identity continuation
    // is not run.
    item.leftAction = [this] { backButtonAction(); };
}

void InterviewThreeViewController::viewDidLoad()
{
    setUI();
}

void InterviewThreeViewController::setUI()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("signStepView"));
    v->setStyleSheet(QStringLiteral("#signStepView{background:white;}"));
    // The screen is landscape only: its width is the long side.
    const QSize screen = screenSize(Orientation::Landscape);
    const int W = screen.width();
    const int H = screen.height();
    m_signatureView = new ZSignView(v);
    m_signatureView->setObjectName(QStringLiteral("signatureView"));
    // The pad starts 32 below the top and leaves the bottom 96 for the button row.
    m_signatureView->setGeometry(0, 32, W, H - 96);
    m_clearButton = new QPushButton(QStringLiteral("清 除"), v);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    // QRect::bottom() is y + height - 1, so the +1 gives the pad's lower edge and the 10 adds a
    // gap. With H = 320 the pad spans 32 to 255 and the buttons run from 266 to 310. Each button
    // takes half of W after three 10-point margins.
    m_clearButton->setGeometry(10, m_signatureView->geometry().bottom() + 1 + 10, (W - 30) / 2, 44);
    m_clearButton->setStyleSheet(buttonStyle());
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearButtonAction(); });
    m_saveButton = new QPushButton(QStringLiteral("完 成"), v);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    // right() needs the same +1. With W = 568 each button is 269 wide: clear starts at 10, save at
    // 289, and save ends 10 short of the edge.
    m_saveButton->setGeometry(m_clearButton->geometry().right() + 1 + 10, m_clearButton->y(), (W - 30) / 2, 44);
    m_saveButton->setStyleSheet(buttonStyle());
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveButtonAction(); });
}

void InterviewThreeViewController::clearButtonAction()
{
    if (m_signatureView)
        m_signatureView->cleanSign();
}

void InterviewThreeViewController::saveButtonAction()
{
    // A missing pad or no completed strokes counts as no signature: the alert shows and the screen
    // stays open.
    if (!m_signatureView || m_signatureView->linesCompleted().isEmpty()) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("请进行签名!"), QStringLiteral("确定"), QString());
        return;
    }
    const QImage signature = m_signatureView->captureImage();
    // The delegate hears of the signature before the screen starts to close.
    if (m_delegate)
        m_delegate->pushNextViewController(signature);
    dismissViewControllerAnimated(true);
}

void InterviewThreeViewController::backButtonAction()
{
    dismissViewControllerAnimated(true);
}

InterviewStepNineViewController::InterviewStepNineViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("商户面签进件备注"));
    wizard::blueBar(this);
}

void InterviewStepNineViewController::viewDidLoad()
{
    createUI();
}

void InterviewStepNineViewController::createUI()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("remarkView"));
    v->setStyleSheet(QStringLiteral("#remarkView{background:rgb(232,232,232);}"));
    const int W = v->width();
    m_backView = new QWidget(v);
    m_backView->setObjectName(QStringLiteral("remarkBackView"));
    m_backView->setAttribute(Qt::WA_StyledBackground);
    m_backView->setStyleSheet(QStringLiteral("#remarkBackView{background:white;border:1px solid gray;}"));
    // The panel sits 20 below a 64-point bar and is inset 10 on each side. The text box inside is
    // W - 40 wide, which keeps a 10-point margin within the panel's W - 20.
    m_backView->setGeometry(10, 64 + 20, W - 20, 200);
    auto* caption = new QLabel(QStringLiteral("备注"), m_backView);
    caption->setGeometry(10, 6, 100, 28);
    caption->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(60,60,60);border:none;"));
    m_textview = new QTextEdit(m_backView);
    m_textview->setObjectName(QStringLiteral("remarkText"));
    m_textview->setGeometry(10, 38, W - 40, 150);
    m_textview->setStyleSheet(QStringLiteral("QTextEdit{border:1px solid gray;font-size:15px;background:white}"));
    // The submit button starts 30 below the panel's lower edge.
    m_submitButton = wizard::primaryButton(v, QStringLiteral("提交"), QRect(10, m_backView->geometry().bottom() + 30, W - 20, 44));
    connect(m_submitButton, &QPushButton::clicked, this, [this] { submitButtonAction(); });
}
