/*
 * Shows the merchant's terminals in a scroll area: a grey header with the count, then one
 * fixed-height cell per terminal, rebuilt from the list on each reload. setUI builds the view,
 * shows the busy indicator and posts the phone number to the terminal list address. Each reply
 * clears the indicator and goes to parseData. parseData alerts on an empty or failed reply, and
 * otherwise replaces the rows or appends to them, depending on the key that loadMoreData sets. The
 * m_hud flag means the indicator is dismissed at most once across the reply, disappearance and
 * destruction.
 */
#include "TerminalListViewController.h"
#include "TerminalWeb.h"

#include <FormBody.h>
#include <JsonText.h>
#include <Networking.h>
#include <PeerValue.h>
#include <ZAlertView.h>
#include <ZUIAction.h>

#include <Settings.h>

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

DeviceTableViewCell::DeviceTableViewCell(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("cell"));
    setStyleSheet(QStringLiteral("#cell{background:white;border-bottom:1px solid rgb(223,223,223)}"));
    // Each label gets an object name, a pixel size and a colour. The labels are placed at fixed,
    // unscaled positions.
    auto make = [this](const QString& name, int px, const QString& color) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        QFont f = font();
        f.setPixelSize(px);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none").arg(color));
        return l;
    };
    m_terminalLabel = make(QStringLiteral("terminalLabel"), 17, QStringLiteral("rgb(51,51,51)"));
    m_firstStatueLabel = make(QStringLiteral("firstStatueLabel"), 14, QStringLiteral("rgb(109,109,110)"));
    m_lastStatueLabel = make(QStringLiteral("lastStatueLabel"), 14, QStringLiteral("rgb(109,109,110)"));
    m_terminalLabel->setGeometry(20, 14, 300, 24);
    m_firstStatueLabel->setGeometry(20, 50, 140, 20);
    m_lastStatueLabel->setGeometry(170, 50, 140, 20);
}

QString DeviceTableViewCell::firstStatueText(const QString& value)
{
    switch (peer::integerValue(value)) {
    case 0: return QStringLiteral("初审未审核");
    case 1: return QStringLiteral("初审通过");
    case 2: return QStringLiteral("初审不通过");
    default: return QStringLiteral("初审状态未知");
    }
}

QString DeviceTableViewCell::lastStatueText(const QString& value)
{
    switch (peer::integerValue(value)) {
    case 0: return QStringLiteral("复审未审核");
    case 1: return QStringLiteral("复审通过");
    case 2: return QStringLiteral("复审不通过");
    default: return QStringLiteral("复审状态未知");
    }
}

void DeviceTableViewCell::setDevice(const DeviceModel& device)
{
    m_terminalLabel->setText(device.TERMNO());
    m_firstStatueLabel->setText(firstStatueText(device.FIRSTVERIFY()));
    m_lastStatueLabel->setText(lastStatueText(device.LASTVERIFY()));
}

TerminalListViewController::TerminalListViewController(QObject* parent)
    : ViewController(parent)
{
}

TerminalListViewController::~TerminalListViewController()
{
    // Dismisses the indicator when the controller goes away while a request is still pending.
    hideHud();
}

void TerminalListViewController::viewDidLoad()
{
    setTitle(QStringLiteral("终端号"));
    setUI();
}

void TerminalListViewController::setUI()
{
    QWidget* v = view();
    const int W = v->width(), H = v->height();
    v->setAttribute(Qt::WA_StyledBackground);
    v->setStyleSheet(QStringLiteral("background:white"));
    m_terminalListTableView = new QScrollArea(v);
    m_terminalListTableView->setObjectName(QStringLiteral("terminalListTableView"));
    m_terminalListTableView->setFrameShape(QFrame::NoFrame);
    m_terminalListTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_terminalListTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_terminalListTableView->setWidgetResizable(true);
    m_terminalListTableView->setGeometry(0, 0, W, H + 48);
    m_content = new QWidget;
    m_content->setStyleSheet(QStringLiteral("background:white"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Section header: "商户终端" and the count.
    auto* header = new QWidget;
    header->setAttribute(Qt::WA_StyledBackground);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setStyleSheet(QStringLiteral("#sectionHeader{background:rgb(211,211,211)}"));
    header->setFixedHeight(60);
    auto* title = new QLabel(QStringLiteral("商户终端"), header);
    title->setGeometry(20, 0, 100, 60);
    title->setStyleSheet(QStringLiteral("background:transparent;color:black;font-size:16px"));
    m_countLabel = new QLabel(header);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countLabel->setGeometry(140, 0, W - 160, 60);
    m_countLabel->setStyleSheet(QStringLiteral("background:transparent;color:black;font-size:16px"));
    // The header sits at layout index 0 and the stretch comes after it. reloadData inserts cells
    // from index 1, so rows stay between the two and pack to the top.
    column->addWidget(header);
    column->addStretch(1);
    m_terminalListTableView->setWidget(m_content);

    // State is reset before the first request, and m_hud is set so that hideHud will dismiss the
    // indicator shown next.
    m_terminalListArray.clear();
    m_page = 1;
    m_hud = true;
    ZUIAction::showDarkHUD();
    networking();
    // Draws the header with the count held so far, which is empty before the first reply, and no
    // rows.
    reloadData();
}

void TerminalListViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    hideHud();
}

void TerminalListViewController::hideHud()
{
    // The reply, viewWillDisappear and the destructor all call here, and the flag lets only the
    // first call dismiss.
    if (m_hud) {
        m_hud = false;
        ZUIAction::dismissHUD();
    }
}

void TerminalListViewController::networking()
{
    const FormBody body{{QStringLiteral("tel"), pos::Settings::shared().string(QStringLiteral("mobile"))}};
    QPointer<TerminalListViewController> self(this);
    Networking::networkingWithHTTPOfPostTo(TerminalWeb::terminalListUrl(), body.encoded(), [self](const QByteArray& reply) {
        // If the controller was deleted before the reply, the reply is dropped; its destructor has
        // already dismissed the indicator.
        if (!self)
            return;
        self->hideHud();
        self->parseData(reply);
    });
}

void TerminalListViewController::loadMoreData()
{
    // The footer key makes the next parseData append to the rows instead of replacing them.
    m_keyString = QStringLiteral("footerRefresh");
    ++m_page;
    networking();
}

void TerminalListViewController::parseData(const QByteArray& body)
{
    // An empty body counts as a connection failure and gets a retry message. A reply that fails
    // the returnCode check gets a generic failure alert. Both paths leave the list unchanged.
    if (body.isEmpty()) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("服务器连接异常, 请稍后重试"),
                                                       QStringLiteral("确定"), QString(), {}, {}, this);
        return;
    }
    const json::Reply r = json::parseReply(body);
    if (!r.succeeded(QStringLiteral("returnCode"))) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("失败"), QStringLiteral("确定"),
                                                       QString(), {}, {}, this);
        return;
    }
    // count and pages are kept exactly as the reply's text. Each devicelist entry becomes a row
    // with three of the four fields, and a non-object entry yields a row of empty texts.
    m_deviceCount = json::unchangedText(r.object, QStringLiteral("count"));
    QList<DeviceModel> rows;
    for (const QJsonValue& v : r.object.value(QStringLiteral("devicelist")).toArray()) {
        const QJsonObject o = v.toObject();
        DeviceModel d;
        d.setTERMNO(json::unchangedText(o, QStringLiteral("TERMNO")));
        d.setFIRSTVERIFY(json::unchangedText(o, QStringLiteral("FIRSTVERIFY")));
        d.setLASTVERIFY(json::unchangedText(o, QStringLiteral("LASTVERIFY")));
        rows << d;
    }
    // The footer key appends; any other key replaces the whole list.
    if (m_keyString == QLatin1String("footerRefresh"))
        m_terminalListArray << rows;
    else
        m_terminalListArray = rows;
    m_allPages = json::unchangedText(r.object, QStringLiteral("pages"));
    reloadData();
}

void TerminalListViewController::reloadData()
{
    if (!m_content)
        return;
    m_countLabel->setText(QStringLiteral("%1个").arg(m_deviceCount));
    // Every cell is deleted and recreated on each reload. Deleting a widget also removes it from
    // the layout, so no stale rows remain.
    for (auto* c : std::as_const(m_cells))
        delete c;
    m_cells.clear();
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    for (int i = 0; i < m_terminalListArray.size(); ++i) {
        auto* cell = new DeviceTableViewCell;
        cell->setFixedHeight(100);
        cell->setDevice(m_terminalListArray.at(i));
        column->insertWidget(1 + i, cell);
        m_cells << cell;
    }
}

void TerminalListViewController::showAlertViewWithTitle(const QString& title, const QString& message, const QString& actionTitle)
{
    QPointer<TerminalListViewController> self(this);
    // The alert's button dismisses whatever this controller presents, but only while the
    // controller exists and has something presented.
    auto* alert = new ZAlertController(title, message, {ZAlertAction{actionTitle, [self] {
                                                               if (self && self->presentedViewController())
                                                                   self->dismissViewControllerAnimated(true);
                                                           }}});
    presentViewController(alert, true, {}, PresentationStyle::OverCurrentContext);
    // When presentation leaves the alert with no presenting controller, the alert is deleted here.
    if (!alert->presentingViewController())
        delete alert;
}
