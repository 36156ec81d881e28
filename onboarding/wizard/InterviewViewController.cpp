/*
 * Shows the wizard's opening choice as two tappable cards in a scroll area. viewDidLoad fills
 * m_interviewArray from the DefaultMessage singleton before setUI lays out one
 * InterviewTableViewCell per entry. That order matters: the other way round, no cards appear. A
 * tap on a card writes shopper type "0" or "1" into the shared RegisterModel and pushes the
 * profile step with it. The agreement code later reads that type to choose the identity step.
 */
#include "InterviewViewController.h"
#include "DefaultMessage.h"
#include "Gestures.h"
#include "NavigationController.h"
#include "WizardViews.h"

#include <QScrollArea>

// Lays out a fixed 150-high card for width W: title and credentials on the top rows, a rule at y
// 60, then captions at y 70 and values at y 110 in two columns.
InterviewTableViewCell::InterviewTableViewCell(int W, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("interviewCell"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#interviewCell{background:white}"));
    resize(W, kHeight);
    const QColor grey(150, 150, 150);
    m_titleLabel = wizard::label(this, QString(), 17);
    m_titleLabel->setGeometry(10, 10, 40, 30);
    m_credentialsLabel = wizard::label(this, QString(), 14);
    m_credentialsLabel->setGeometry(60, 30, W - 70, 30);
    m_lineView = new QWidget(this);
    m_lineView->setAttribute(Qt::WA_StyledBackground);
    m_lineView->setStyleSheet(QStringLiteral("background:rgb(200,200,200)"));
    // Half a point drawn as one device line.
    m_lineView->setGeometry(50, 60, W - 50, 1);
    // Both columns share the width to the right of the 50-point indent. With W = 320, half is 135,
    // so the right column runs from 185 to 310 and stops 10 short of the edge.
    const int half = (W - 50) / 2;
    m_balanceLabel = wizard::label(this, QString(), 17, grey);
    m_balanceLabel->setGeometry(50, 70, half, 30);
    m_balanceLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_limitLabel = wizard::label(this, QString(), 17, grey);
    m_limitLabel->setGeometry(50 + half, 70, half - 10, 30);
    m_limitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_balanceDataLabel = wizard::label(this, QString(), 17);
    m_balanceDataLabel->setGeometry(50, 110, half, 30);
    m_balanceDataLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_limitDataLabel = wizard::label(this, QString(), 17);
    m_limitDataLabel->setGeometry(50 + half, 110, half - 10, 30);
    m_limitDataLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void InterviewTableViewCell::setInterview(const Interview& e)
{
    m_titleLabel->setText(e.title);
    m_credentialsLabel->setText(e.credentials);
    m_balanceLabel->setText(e.balance);
    m_limitLabel->setText(e.limit);
    m_balanceDataLabel->setText(e.balanceData);
    m_limitDataLabel->setText(e.limitData);
}

InterviewViewController::InterviewViewController(QObject* parent)
    : ViewController(parent)
{
}

// Replaces any record held so far with a new one that carries only the number.
void InterviewViewController::setRegisterTel(const QString& tel)
{
    auto record = std::make_shared<RegisterModel>();
    record->setTel(tel);
    m_registerModel = std::move(record);
}

void InterviewViewController::viewDidLoad()
{
    wizard::paint(view(), Qt::white);
    setTitle(QStringLiteral("面签进件"));
    wizard::blackBar(this);
    m_interviewArray.clear();
    netWorking();
    setUI();
}

void InterviewViewController::viewWillAppear(bool)
{
    // Each step sets its own bar; coming back here restores the black one.
    wizard::blackBar(this);
}

void InterviewViewController::netWorking()
{
    DefaultMessage* dm = DefaultMessage::shareDefaultMessage();
    const QString balance = QStringLiteral("单信用卡月余额");
    const QString limit = QStringLiteral("月交易限额");
    // The whole list is rebuilt on each call, taking the singleton's amounts as they stand at that
    // moment.
    m_interviewArray = {
        {QStringLiteral("个人"), QStringLiteral("(身份证)"), balance, limit, dm->personal_credit(), dm->personal_month()},
        {QStringLiteral("商户"), QStringLiteral("(法人身份证+营业执照)"), balance, limit, dm->shopper_credit(),
         dm->shopper_month()},
    };
}

void InterviewViewController::setUI()
{
    QWidget* v = view();
    const int W = v->width();
    const int top = NavigationController::kBarHeight;
    m_tableView = new QScrollArea(v);
    m_tableView->setObjectName(QStringLiteral("interviewTable"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setGeometry(0, top, W, v->height() - top);
    auto* content = new QWidget;
    wizard::paintGrey(content);
    auto* header = wizard::label(content, QStringLiteral("请选择开通类型"), 21, QColor(128, 128, 128));
    header->setAlignment(Qt::AlignCenter);
    header->setGeometry(0, 0, W, 40);
    // The header takes 0 to 40. Each card then adds a 1-point section gap, its 150 points and a
    // 10-point gap, so the two cards sit at 41 and 202 and y ends at 362.
    int y = 40;
    for (int section = 0; section < m_interviewArray.size(); ++section) {
        y += 1; // the section header
        auto* cell = new InterviewTableViewCell(W, content);
        cell->move(0, y);
        cell->setInterview(m_interviewArray.at(section));
        // The section is captured by value, so each card reports its own row.
        pos::onTap(cell, [this, section] { tableViewDidSelectRow(section); });
        m_cells.append(cell);
        y += InterviewTableViewCell::kHeight + 10;
    }
    // The content is at least as tall as the visible area, so the grey background fills it even
    // when the cards are shorter.
    content->resize(W, qMax(y, v->height() - top));
    m_tableView->setWidget(content);
}

void InterviewViewController::tableViewDidSelectRow(int section)
{
    // The tap is ignored when there is no record (neither setter was called) or when the section
    // is outside the two cards.
    if (!m_registerModel || section < 0 || section > 1)
        return;
    // A second tap while the profile screen is on its way changes nothing.
    NavigationController* nav = navigationController();
    if (!nav || nav->topViewController() != this)
        return;
    m_registerModel->setShopperType(section == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    wizard::pushStep(this, wizard::kProfileStep, m_registerModel);
}
