/*
 * Builds the industry list as a scrollable column of rows, one per name from
 * onboarding::industryNames, each with a check label that starts hidden. The selection lives in
 * m_listArray, and reloadData copies it onto the check labels, which sit in m_checks at the same
 * index as their row. A tap on a row selects only that row, writes its name to the register model
 * and pushes the bill-information step. The button instead reads back whichever row is selected,
 * stores it and asks for a choice when there is none. createUI runs from viewDidLoad and must come
 * before any tap, since it builds the rows and checks.
 */
#include "IndustryViewController.h"
#include "Gestures.h"
#include "InterviewStepSixViewController.h"
#include "NavigationController.h"
#include "OnboardingText.h"
#include "RegisterModel.h"
#include "WizardLaterViews.h"
#include "WizardViews.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
// The button sits 20 points below the last row and is 44 tall, so the 104-point footer leaves 40
// points under it.
constexpr int kRowHeight = 44;
constexpr int kHeaderHeight = 60;
constexpr int kFooterHeight = 104;
} // namespace

IndustryViewController::IndustryViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("选择行业"));
    wizard::blueBar(this);
}

void IndustryViewController::viewDidLoad()
{
    createUI();
}

void IndustryViewController::createUI()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("industryView"));
    v->setStyleSheet(QStringLiteral("#industryView{background:rgb(232,232,232);}"));
    const int W = v->width();
    m_tableView = new QScrollArea(v);
    m_tableView->setObjectName(QStringLiteral("industryTable"));
    m_tableView->setGeometry(0, 64, W, v->height() - 64);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setStyleSheet(QStringLiteral("QScrollArea{background:rgb(232,232,232);border:none}"));

    m_listArray.clear();
    for (const QString& name : onboarding::industryNames())
        m_listArray.append({name, false});

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("industryContent"));
    content->setStyleSheet(QStringLiteral("#industryContent{background:rgb(232,232,232);}"));
    auto* header = new QLabel(QStringLiteral("请选择最接近您经营范围的行业"), content);
    header->setGeometry(10, 0, W - 20, kHeaderHeight);
    header->setAlignment(Qt::AlignCenter);
    header->setWordWrap(true);
    header->setStyleSheet(QStringLiteral("color:rgb(90,90,90);font-size:16px;"));
    // Row r is placed at 60 + r*44, and its check is appended to m_checks at index r to match its
    // Industry entry.
    for (int r = 0; r < m_listArray.size(); ++r) {
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("industryRow%1").arg(r));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#industryRow%1{background:white;border-bottom:1px solid rgb(225,225,225);}").arg(r));
        row->setGeometry(0, kHeaderHeight + r * kRowHeight, W, kRowHeight);
        auto* text = new QLabel(m_listArray.at(r).valueString, row);
        text->setGeometry(15, 0, W - 60, kRowHeight);
        text->setStyleSheet(QStringLiteral("font-size:17px;color:black;border:none;"));
        auto* check = new QLabel(QStringLiteral("✓"), row);
        check->setGeometry(W - 40, 0, 30, kRowHeight);
        check->setAlignment(Qt::AlignCenter);
        check->setStyleSheet(QStringLiteral("font-size:20px;color:rgb(0,122,255);border:none;"));
        check->hide();
        m_checks << check;
        // Each row captures its own index, so a tap selects exactly that row.
        pos::onTap(row, [this, r] { didSelectRow(r); });
    }
    // For example, with 17 rows the footer starts at 60 + 17*44 = 808, the button's top is at 828
    // and the content is 912 points tall.
    const int footerTop = kHeaderHeight + int(m_listArray.size()) * kRowHeight;
    m_settingButton = wizard::primaryButton(content, QStringLiteral("下一步"), QRect(20, footerTop + 20, W - 40, 44));
    connect(m_settingButton, &QPushButton::clicked, this, [this] { settingButtonAction(); });
    content->resize(W, footerTop + kFooterHeight);
    m_tableView->setWidget(content);
    reloadData();
}

void IndustryViewController::reloadData()
{
    // The loop stops at the shorter list, so a call before createUI has built the checks does
    // nothing.
    for (int r = 0; r < m_checks.size() && r < m_listArray.size(); ++r)
        m_checks.at(r)->setVisible(m_listArray.at(r).isSelect);
}

bool IndustryViewController::rowShowsCheckMark(int row) const
{
    // This reads the widget, not m_listArray. isHidden reflects an explicit hide or show even
    // while the screen is not on display, where isVisible would be false.
    return row >= 0 && row < m_checks.size() && !m_checks.at(row)->isHidden();
}

void IndustryViewController::didSelectRow(int row)
{
    // An out-of-range row changes nothing and does not advance.
    if (row < 0 || row >= m_listArray.size())
        return;
    // Selection is single: every row other than the tapped one is cleared.
    for (int r = 0; r < m_listArray.size(); ++r)
        m_listArray[r].isSelect = r == row;
    reloadData();
    // Without a model, the check mark still moves and the push is still attempted.
    if (m_registerModel)
        m_registerModel->setIndustryType(m_listArray.at(row).valueString);
    pushNext();
}

void IndustryViewController::settingButtonAction()
{
    QString chosen;
    // Keeps the last selected name, which is the only one under didSelectRow's single selection;
    // with nothing chosen it stays empty.
    for (const Industry& i : m_listArray)
        if (i.isSelect)
            chosen = i.valueString;
    // The model is written even when the choice is empty, so an earlier industry is cleared before
    // the tip shows.
    if (m_registerModel)
        m_registerModel->setIndustryType(chosen);
    if (chosen.isEmpty()) {
        wizard::tip(QStringLiteral("请选择行业"));
        return;
    }
    pushNext();
}

void IndustryViewController::pushNext()
{
    // Pushed only while this screen is on top: a second tap while the first
    // push is under way does not stack another bill-information step.
    wizard::pushStep(this, wizard::kBillInformation, m_registerModel);
}
