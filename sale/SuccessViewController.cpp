/*
 * Builds the receipt page once, in viewDidLoad, from the rows, signature image and parameters set
 * beforehand. The page is a scroll view holding a white table of result cells, a signature cell
 * and the SMS cell, with an edge picture and the withdrawal button below it. reloadTable lays
 * everything out from m_bIsHideSign and the row count, and runs again when the signature is
 * hidden, moving the SMS cell up into its place. While the shared keyboard is up, a transparent
 * button covers the upper screen and the board adapter lifts the scroll view. A send goes through
 * MobileMsgMgr with the send button disabled until the reply comes back.
 */
#include "SuccessViewController.h"
#include "ResultController.h"
#include "DefaultMessage.h"
#include "Keyboard.h"
#include "MobileMsgMgr.h"
#include "NavigationController.h"
#include "PXBoardShowupAdapter.h"
#include "PopupAction.h"
#include "ResultArtwork.h"
#include "ScreenRegistry.h"
#include "TitleBarView.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>

namespace {
// Heights of a result row, the signature cell and the SMS cell; reloadTable stacks the cells by
// these values and the SMS panel is sized by kMsgH.
constexpr int kRowH = 40, kSignH = 260, kMsgH = 178;
constexpr int kStatusBarH = 20;
// What of the scroll view the keyboard-dismiss button leaves uncovered at the bottom.
constexpr int kDismissUncovered = 287;
// The one blue used for both the hide-signature and the send button texts.
const QString kBlue = QStringLiteral("rgb(0,122,255)");
} // namespace

// One result row: the title takes the left 100 px, the content wraps in the rest with a 20 px
// right margin, a "xuxian" picture sits at y 38 and a grey 1 px rule at y 39. With w = 300 the
// content label is 300 − 120 − 20 = 160 px wide.
SuccessTableViewCell::SuccessTableViewCell(int w, QWidget* parent)
    : QWidget(parent)
{
    m_titleLabel = new QLabel(this);
    m_titleLabel->setGeometry(20, 0, 100, 38);
    m_titleLabel->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:15px;background:transparent"));
    m_photoView = new QLabel(this);
    m_photoView->setGeometry(20, 38, w - 40, 2);
    m_photoView->setPixmap(ResultArtwork::image(QStringLiteral("xuxian"), m_photoView->size()));
    m_contentLabel = new QLabel(this);
    m_contentLabel->setGeometry(120, 0, w - 120 - 20, 42);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setStyleSheet(QStringLiteral("color:black;font-size:15px;background:transparent"));
    auto* rule = new QWidget(this);
    rule->setGeometry(0, 39, w, 1);
    rule->setStyleSheet(QStringLiteral("background:rgb(238,238,238)"));
}

// The width is ignored: the signature label is fixed at 240×118 from x 40, and the hide button
// sits at the top left.
SignTableViewCell::SignTableViewCell(int, QWidget* parent)
    : QWidget(parent)
{
    m_btnHideSign = new QPushButton(QStringLiteral("隐藏签名"), this);
    m_btnHideSign->setGeometry(10, 10, 56, 20);
    m_btnHideSign->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;font-size:14px;border:none;background:transparent}").arg(kBlue));
    m_imgvSign = new QLabel(this);
    m_imgvSign->setGeometry(160 - 120, 60, 240, 118);
    m_imgvSign->setAlignment(Qt::AlignCenter);
    m_imgvSign->setStyleSheet(QStringLiteral("background:transparent"));
}

// The 138-high box sits 20 px down in the 178 panel. Inside its 1 px border, the phone field
// covers 1–44, a rule sits at 45, send covers 46–90, a rule sits at 91 and don't-send covers
// 92–136. Only the field and the last button round their outer corners.
SendMsgTableViewCell::SendMsgTableViewCell(int w, QWidget* parent)
    : QWidget(parent)
{
    auto* panel = new QWidget(this);
    panel->setGeometry(0, 0, w, kMsgH);
    panel->setStyleSheet(QStringLiteral("background:white"));
    auto* box = new QWidget(panel);
    box->setGeometry(10, 20, w - 20, 138);
    box->setObjectName(QStringLiteral("msgBox"));
    box->setStyleSheet(QStringLiteral("QWidget#msgBox{border:1px solid rgb(223,223,223);border-radius:6px;background:white}"));
    m_txtPhone = new QLineEdit(box);
    m_txtPhone->setGeometry(1, 1, box->width() - 2, 44);
    m_txtPhone->setAlignment(Qt::AlignCenter);
    m_txtPhone->setPlaceholderText(QStringLiteral("请输入发送电子签字单手机号码"));
    m_txtPhone->setInputMethodHints(Qt::ImhDigitsOnly);
    m_txtPhone->setStyleSheet(QStringLiteral("QLineEdit{background:rgb(245,245,245);border:none;font-size:16px;"
                                             "border-top-left-radius:6px;border-top-right-radius:6px}"));
    auto rule = [box](int y) {
        auto* r = new QWidget(box);
        r->setGeometry(1, y, box->width() - 2, 1);
        r->setStyleSheet(QStringLiteral("background:rgb(223,223,223)"));
    };
    rule(45);
    m_btnSend = new QPushButton(QStringLiteral("发送"), box);
    m_btnSend->setGeometry(1, 46, box->width() - 2, 45);
    m_btnSend->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:16px;border:none;background:white}"
                                            "QPushButton:disabled{color:rgb(170,170,170)}")
                                 .arg(kBlue));
    rule(91);
    m_btnDonotSend = new QPushButton(QStringLiteral("暂不发送"), box);
    m_btnDonotSend->setGeometry(1, 92, box->width() - 2, 45);
    m_btnDonotSend->setStyleSheet(
        QStringLiteral("QPushButton{color:rgb(74,74,74);font-size:16px;border:none;background:white;"
                       "border-bottom-left-radius:6px;border-bottom-right-radius:6px}"));
}

// The release point is mapped from this cell into the box, the field's parent, because the field's
// geometry is in the box's coordinates; a release on the field keeps its focus.
void SendMsgTableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A touch outside the field ends its editing.
    if (!m_txtPhone->geometry().contains(m_txtPhone->parentWidget()->mapFrom(this, event->position().toPoint())))
        m_txtPhone->clearFocus();
    QWidget::mouseReleaseEvent(event);
}

// The board adapter is parented to the controller, so it lives as long as the controller does.
SuccessViewController::SuccessViewController(const QString& title, QObject* parent)
    : BaseViewController(title, TitleBarButtonLeft, parent)
    , m_boardAdapter(new PXBoardShowupAdapter(this))
{
}

// Result rows plus the SMS row, plus the signature row while it is shown: 3 result rows give 5
// rows, or 4 once the signature is hidden.
int SuccessViewController::numberOfRows() const
{
    return int(m_dataList.size()) + (m_bIsHideSign ? 1 : 2);
}

// With 3 result rows and the signature shown, rows 0–2 are 40, row 3 is 260 and row 4 is 178; once
// hidden, row 3 is already the 178-high SMS row.
int SuccessViewController::heightForRow(int row) const
{
    const int n = int(m_dataList.size());
    if (row < n)
        return kRowH;
    if (row == n && !m_bIsHideSign)
        return kSignH;
    return kMsgH;
}

int SuccessViewController::tableHeight() const
{
    const int n = int(m_dataList.size());
    // The fixed part is the SMS cell (178) or the SMS cell plus the signature (178 + 260 = 438),
    // plus 40 per result row; 3 rows with the signature give 558.
    return (m_bIsHideSign ? 178 : 438) + 40 * n;
}

int SuccessViewController::contentHeight() const
{
    const int n = int(m_dataList.size());
    // The page is always 154 higher than tableHeight (332 − 178, 592 − 438); 3 rows with the
    // signature give 712, and this is the page's fixed height.
    return (m_bIsHideSign ? 332 : 592) + 40 * n;
}

QLineEdit* SuccessViewController::phoneField() const
{
    // Null until viewDidLoad has built the SMS cell.
    return m_sendMsgCell ? m_sendMsgCell->txtPhone() : nullptr;
}

void SuccessViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget* v = view();
    v->setStyleSheet(QStringLiteral("background:rgb(237,248,254)"));
    const QSize screen = ViewController::screenSize();
    const int w = screen.width();
    const double u = w / 320.0;
    const int top = TitleBarView::kHeight;

    m_scrollView = new QScrollArea(v);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setGeometry(0, top, w, screen.height() - top);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page has no parent until setWidget takes it into the scroll view at the end; reloadTable
    // sets its fixed size before that.
    m_page = new QWidget;
    m_page->setStyleSheet(QStringLiteral("background:rgb(237,248,254)"));

    m_successTV = new QWidget(m_page);
    m_successTV->setObjectName(QStringLiteral("successTV"));
    m_successTV->setStyleSheet(QStringLiteral("QWidget#successTV{background:white}"));
    m_edge = new QLabel(m_page);
    m_edge->setStyleSheet(QStringLiteral("background:transparent"));
    m_liCaiButton =
        ResultArtwork::solidButton(QStringLiteral("立即D0理财提取"), QColor(0, 92, 162), Qt::white, 20, m_page);
    m_liCaiButton->setObjectName(QStringLiteral("liCaiButton"));
    connect(m_liCaiButton, &QPushButton::clicked, this, &SuccessViewController::pressLiCaiButton);

    const int cellW = w - 20;
    // Cells are made only here, from the rows set before loading. Rows set later get no cell,
    // while numberOfRows and the heights follow m_dataList.
    for (const QStringList& row : m_dataList) {
        auto* cell = new SuccessTableViewCell(cellW, m_successTV);
        cell->titleLabel()->setText(QStringLiteral("%1:").arg(row.value(0)));
        cell->contentLabel()->setText(row.value(1));
        m_rowCells << cell;
    }
    m_signCell = new SignTableViewCell(cellW, m_successTV);
    // The signature is scaled first to twice the label's size and then down to it, both times
    // keeping its aspect ratio with smooth filtering; a null image leaves the label empty.
    if (!m_imgSign.isNull())
        m_signCell->imgvSign()->setPixmap(QPixmap::fromImage(
            m_imgSign.scaled(m_signCell->imgvSign()->size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                                              .scaled(m_signCell->imgvSign()->size(), Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation));
    connect(m_signCell->btnHideSign(), &QPushButton::clicked, this, &SuccessViewController::pressHideSignButton);
    m_sendMsgCell = new SendMsgTableViewCell(cellW, m_successTV);
    connect(m_sendMsgCell->btnSend(), &QPushButton::clicked, this, &SuccessViewController::pressSendMsgButton);
    connect(m_sendMsgCell->btnDonotSend(), &QPushButton::clicked, this,
            &SuccessViewController::pressDonotSendMsgButton);
    (void)u;
    // The first layout, with the signature shown; pressHideSignButton runs it again.
    reloadTable();
    m_scrollView->setWidget(m_page);

    // Over the upper part of the screen while the keyboard is up: a tap there
    // puts it away.
    m_finishInputButton = new QPushButton(v);
    m_finishInputButton->setObjectName(QStringLiteral("finishInputButton"));
    m_finishInputButton->setFlat(true);
    m_finishInputButton->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent}"));
    // The button's top is the scroll view's top and it is 287 − 20 = 267 px shorter than the
    // scroll view, so the scroll view's bottom 267 px stay uncovered and take touches.
    m_finishInputButton->setGeometry(0, top, w, m_scrollView->height() - kDismissUncovered + kStatusBarH);
    m_finishInputButton->hide();
    connect(m_finishInputButton, &QPushButton::clicked, this, &SuccessViewController::finishInput);

    // Both notices come from the one shared keyboard; the connections end with this controller
    // because it is their receiver.
    auto& keyboard = pos::Keyboard::shared();
    connect(&keyboard, &pos::Keyboard::willChangeFrame, this, &SuccessViewController::keyboardWasShown);
    connect(&keyboard, &pos::Keyboard::willHide, this, &SuccessViewController::keyboardWillBeHidden);
}

void SuccessViewController::keyboardWasShown(const QRectF& endFrame)
{
    // Shown and raised so that it lies above the scroll view and catches taps on the upper screen.
    m_finishInputButton->show();
    m_finishInputButton->raise();
    // The adapter gets the reference view, the view to move, the focused field and the keyboard's
    // end frame before it is told to animate; all four are set again on each frame change.
    m_boardAdapter->setReferenceView(view());
    m_boardAdapter->setViewToAdapt(m_scrollView);
    m_boardAdapter->setResponder(phoneField());
    m_boardAdapter->setBoardFrame(endFrame);
    m_boardAdapter->viewWillShowInDuration(pos::Keyboard::kAnimationSeconds);
}

void SuccessViewController::keyboardWillBeHidden(const QRectF&)
{
    m_finishInputButton->hide();
    // The adapter undoes the lift over the same duration the keyboard uses.
    m_boardAdapter->viewWillHideInDuration(pos::Keyboard::kAnimationSeconds);
}

void SuccessViewController::reloadTable()
{
    const int w = ViewController::screenSize().width();
    const double u = w / 320.0;
    // The table is placed 10u from the top left and its cells are stacked from 0. With w = 320 (u
    // = 1), 3 rows and the signature shown: table 10–567, edge label 558–585, withdrawal button
    // from 634. With the signature hidden, the table ends at 308 and the button starts at 356.
    const int tableX = int(10 * u), tableY = int(10 * u);
    m_successTV->setGeometry(tableX, tableY, w - 20, tableHeight());
    int y = 0;
    for (auto* cell : m_rowCells) {
        cell->setGeometry(0, y, w - 20, kRowH);
        y += kRowH;
    }
    // The sign cell is only hidden, not removed, and y skips its height so the SMS cell moves up
    // into its place.
    if (m_bIsHideSign) {
        m_signCell->hide();
    } else {
        m_signCell->setGeometry(0, y, w - 20, kSignH);
        y += kSignH;
    }
    m_sendMsgCell->setGeometry(0, y, w - 20, kMsgH);
    const int tableBottom = tableY + tableHeight();
    m_edge->setGeometry(int(7 * u), tableBottom - int(10 * u), w - 20 + int(6 * u), int(28 * u));
    // The edge picture is drawn at the label's current size and raised over the table bottom it
    // overlaps by 10u.
    m_edge->setPixmap(ResultArtwork::image(QStringLiteral("img_line"), m_edge->size()));
    m_edge->raise();
    const int edgeBottom = m_edge->geometry().bottom() + 1;
    // With the signature hidden, the button is placed from the table's bottom and not from the
    // edge picture.
    m_liCaiButton->setGeometry(10, (m_bIsHideSign ? tableBottom : edgeBottom) + 48, w - 20, 48);
    // The fixed size is what the scroll view scrolls over; it shrinks by 260 once the signature is
    // hidden.
    m_page->setFixedSize(w, contentHeight());
}

void SuccessViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The navigation bar is hidden each time the receipt appears, not only on the first time.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(true);
}

void SuccessViewController::leftButtonTouchEvent()
{
    // Back goes to the root screen, not to the card prompt that came before.
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

void SuccessViewController::pressHideSignButton()
{
    // Hiding is one-way: nothing here sets m_bIsHideSign back, so later taps do nothing.
    if (m_bIsHideSign)
        return;
    m_bIsHideSign = true;
    reloadTable();
}

void SuccessViewController::pressSendMsgButton()
{
    QLineEdit* field = phoneField();
    const QString tel = field ? field->text() : QString();
    // Numbers of 7 characters or fewer are refused with a hint; longer text is sent as typed.
    if (tel.size() <= 7) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("请输入正确的手机号码"),
                                    QStringLiteral("确定"), QString(), nullptr, nullptr, this);
        return;
    }
    QPushButton* sender = m_sendMsgCell->btnSend();
    // A disabled button means a send is still running, so a second tap drops out until the reply
    // enables the button again.
    if (!sender->isEnabled())
        return;
    sender->setEnabled(false);
    ZUIAction::showDarkHUD(QStringLiteral("正在发送短信"));
    // The reply may come after the page or the button is gone. The button is enabled again and the
    // HUD dismissed whatever the status. The success popup shows only for status 0 on a live page.
    QPointer<SuccessViewController> self(this);
    QPointer<QPushButton> button(sender);
    // The shopper id comes from the shared default message and the batch number from the caller;
    // the other three values are read from m_dicParams, where a missing key gives an empty string.
    MobileMsgMgr().sendMsgWithAccount(DefaultMessage::shareDefaultMessage()->shopperid(), m_batchNumber,
                                      m_dicParams.value(QStringLiteral("tran_num")),
                                      m_dicParams.value(QStringLiteral("merchant_no")),
                                      m_dicParams.value(QStringLiteral("termianl_no")), tel,
                                      [self, button](int status, const QString&) {
                                          if (button)
                                              button->setEnabled(true);
                                          ZUIAction::dismissHUD();
                                          if (self && status == 0)
                                              PopupAction::popupWithTitle(QStringLiteral("温馨提示"),
                                                                          QStringLiteral("已成功发送短信"),
                                                                          QStringLiteral("确定"), QString(), nullptr,
                                                                          nullptr, self);
                                      });
}

void SuccessViewController::pressDonotSendMsgButton()
{
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

void SuccessViewController::pressLiCaiButton()
{
    // Only an approved merchant goes on to the withdrawal screen; every other flag value shows the
    // review popup and stays here.
    if (DefaultMessage::shareDefaultMessage()->flag() == DefaultMessage::Approved) {
        auto* nav = navigationController();
        if (!nav)
            return;
        // Until the withdrawal screens are registered, a page that names the screen.
        ViewController* screen = kSameDayWithdrawal.createOrStandIn(QStringLiteral("D0理财提取"));
        nav->pushViewController(screen, true);
        return;
    }
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"),
                                QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现"),
                                QStringLiteral("确定"), QString(), nullptr, nullptr, this);
}

void SuccessViewController::finishInput()
{
    // Focus is cleared first; the shared keyboard is then hidden only if it is shown.
    if (auto* field = phoneField())
        field->clearFocus();
    // On the phone the keyboard leaves when the field stops editing; the
    // stand-in is told so, and its notice puts the view back.
    auto& keyboard = pos::Keyboard::shared();
    if (keyboard.isShown())
        keyboard.hide();
}

void SuccessViewController::buttonAction()
{
    // Pushes the earlier completion page with the amount and the same result rows.
    ResultOfSwipingViewController::pushFrom(this, m_amount, m_dataList);
}
