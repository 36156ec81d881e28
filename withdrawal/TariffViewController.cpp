/*
 * Lists the tariff records from the certificate's downloaded data, lets the merchant mark one, and
 * confirms it with a sign-in. updateData cuts the certificate's data into fixed-size records and
 * parses each with gainData. When the connected reader's serial equals the stored "csn", it hands
 * the stored rows to isEqualToDezevTariff, which marks the stored tariff and puts it in force
 * again. A row tap only moves the mark. The confirm button saves the configuration, tariff,
 * previous-success flag and server type in m_previous, applies the chosen tariff and starts a
 * SignProcess. signInFinished then stores the tariff on success, or restores the saved state and
 * rebuilds the list on failure.
 */
#include "TariffViewController.h"

#include <AppDelegate.h>
#include <AutoSettingFee.h>
#include <LYTConfig.h>
#include <NavigationController.h>
#include <NetworkUtil.h>
#include <ObjectStore.h>
#include <ParseDataXiajiProcess.h>
#include <PeerValue.h>
#include <PopupAction.h>
#include <Settings.h>
#include <SignProcess.h>
#include <TabBarController.h>
#include <TransactionLog.h>
#include <TransactionUi.h>
#include <ZUIAction.h>

#include <QLabel>
#include <QPushButton>

namespace {
const QString kHint = QStringLiteral("请选择费率(点击设置按钮进行选择)");
const QString kTitleAlert = QStringLiteral("提示");
const QString kOk = QStringLiteral("确定");

// One row: the fee text and, for the chosen row, a check mark.
class TariffRowCell : public TableViewCell {
public:
    // The cell paints its own white background over the table's grey one; without
    // autoFillBackground the palette colour would not be drawn.
    TariffRowCell()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("textLabel"));
        m_text->setStyleSheet(QStringLiteral("font-size:15px;color:#202020"));
        m_mark = new QLabel(QStringLiteral("✓"), this);
        m_mark->setObjectName(QStringLiteral("checkMark"));
        m_mark->setStyleSheet(QStringLiteral("font-size:18px;color:#005CA2"));
        m_mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("separator"));
        line->setStyleSheet(QStringLiteral("background:#DDDDDD"));
        m_line = line;
    }
    // Sets every part of the row, because a cell handed out by dequeueReusableCell keeps the text
    // and mark of its last row. A row that is not tappable is disabled along with its text, and
    // didSelectRow ignores such rows as well.
    void set(const QString& text, bool chosen, bool tappable)
    {
        m_text->setText(text);
        m_text->setEnabled(tappable);
        m_mark->setVisible(chosen);
        setEnabled(tappable);
    }
    QLabel* m_text;
    QLabel* m_mark;
    QWidget* m_line;

protected:
    // No layout is used, so each resize places the parts by hand. At a width of 375, the text
    // spans x 15 to 330, the check mark 330 to 360, and the 1-pixel separator 15 to 375 along the
    // bottom edge.
    void resizeEvent(QResizeEvent*) override
    {
        m_text->setGeometry(15, 0, width() - 60, height());
        m_mark->setGeometry(width() - 45, 0, 30, height());
        m_line->setGeometry(15, height() - 1, width() - 15, 1);
    }
};

// A match needs all nine fields to equal the stored row's values of the same names, so two records
// with the same fee but another terminal or host are told apart.
bool sameAsStored(const Tariff& t, const pos::ManagedObject& row)
{
    const auto v = [&row](const char* name) { return row.value(QString::fromLatin1(name)); };
    return t.fee() == v("fee") && t.merchantID() == v("merchantID") && t.merchantName() == v("merchantName")
           && t.terminalID() == v("terminalID") && t.t1IP() == v("t1IP") && t.t1Port() == v("t1Port")
           && t.t0IP() == v("t0IP") && t.t0Port() == v("t0Port") && t.src() == v("src");
}

// Returns a marked copy instead of flipping the flag in place, so a pointer to the old object held
// elsewhere never sees its mark change.
TariffPtr copyMarked(const TariffPtr& t, bool chosen)
{
    auto c = std::make_shared<Tariff>(*t);
    c->setIsSelect(chosen);
    return c;
}
} // namespace

TariffViewController::TariffViewController(QObject* parent)
    : ViewController(parent)
{
}

TariffViewController::~TariffViewController()
{
    // Deleting the data of an empty QPointer is deleting null, which does nothing once the process
    // has already gone.
    delete m_signProcess.data();
}

SignProcess* TariffViewController::signProcess() const
{
    return m_signProcess.data();
}

void TariffViewController::viewDidLoad()
{
    createUI();
}

void TariffViewController::createUI()
{
    setTitle(kTitle);
    // Inside a tab bar controller the list takes the whole height.
    if (auto* tabs = TabBarController::enclosing(this))
        tabs->setTabBarHidden(true);
    QWidget* v = view();
    const QSize screen = screenSize();
    const int SW = screen.width();
    m_tableView = new TableView(v);
    m_tableView->setObjectName(QStringLiteral("tariffTable"));
    // The table starts below the navigation bar and fills the rest of the screen height.
    const int top = NavigationController::kBarHeight;
    m_tableView->setGeometry(0, top, SW, screen.height() - top);
    m_tableView->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: rgb(232,232,232); }"));
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* header = new QWidget;
    header->resize(SW, 60);
    auto* hint = new QLabel(kHint, header);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setGeometry(10, 0, SW - 20, 60);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font-size:15px;color:#4A4A4A"));
    m_tableView->setTableHeaderView(header);

    auto* footer = new QWidget;
    // Within the 104-pixel footer, the 44-pixel button has 20 pixels above it and 40 below.
    footer->resize(SW, 104);
    m_settingButton = new QPushButton(QStringLiteral("确认"), footer);
    m_settingButton->setObjectName(QStringLiteral("settingButton"));
    m_settingButton->setGeometry(20, 20, SW - 40, 44);
    m_settingButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;"
                                                  "border-radius:4px;font-size:17px}"
                                                  "QPushButton:pressed{background:rgb(0,70,130)}"));
    connect(m_settingButton, &QPushButton::clicked, this, &TariffViewController::settingButtonAction);
    m_tableView->setTableFooterView(footer);

    m_tableView->rowHeight = 50;
    // The factory is registered before cellForRow can run, so dequeueReusableCell finds "cell" and
    // the static_cast below meets only TariffRowCell objects.
    m_tableView->registerCell(QStringLiteral("cell"), [] { return new TariffRowCell; });
    // The count is read from m_listArray at each reload, so changes to the list show after
    // reloadData.
    m_tableView->numberOfRows = [this] { return int(m_listArray.size()); };
    m_tableView->cellForRow = [this](int row) -> TableViewCell* {
        auto* cell = static_cast<TariffRowCell*>(m_tableView->dequeueReusableCell(QStringLiteral("cell")));
        const Tariff& t = *m_listArray[row];
        // A record with an empty value string is drawn disabled, showing kNoFee.
        cell->set(rowText(t), t.isSelect(), !t.valueString().isEmpty());
        return cell;
    };
    m_tableView->didSelectRow = [this](int row) { didSelectRow(row); };

    // updateData only appends, so the list is emptied first or rows would be doubled.
    m_listArray.clear();
    updateData();
}

QString TariffViewController::deleteBlankSpace(const QString& text)
{
    return ParseDataXiajiProcess::deleteBlankSpace(text);
}

TariffPtr TariffViewController::gainData(const QByteArray& record)
{
    // The record is read exactly as the parameter download reads it.
    TariffPtr t = ParseDataXiajiProcess::parseData(record);
    if (!t)
        return t;
    // The fee becomes the value string that rowText formats and that the cell and didSelectRow
    // require to be non-empty. The mark starts cleared until isEqualToDezevTariff or a tap sets
    // it.
    t->setValueString(t->fee());
    t->setIsSelect(false);
    return t;
}

void TariffViewController::updateData()
{
    const QByteArray total = LYTCertificate::shareLYTCertificate()->totalData();
    const int size = ParseDataXiajiProcess::kRecordSize;
    // Only whole records are read. With a record size of 100, 250 bytes give records at 0 and 100,
    // and the last 50 bytes are dropped. Records that fail to parse are skipped.
    for (int at = 0; at + size <= total.size(); at += size) {
        if (TariffPtr t = gainData(total.mid(at, size)))
            m_listArray << t;
    }
    const QString csn = TransactionUi::shared().readerCsn();
    pos::ObjectContext* context = AppDelegate::shared()->managedObjectContext();
    // The stored tariff counts only for the reader it was stored with. An empty serial, another
    // reader or no object context leave every row unmarked.
    if (!csn.isEmpty() && pos::Settings::shared().string(QStringLiteral("csn")) == csn && context) {
        const auto rows = context->fetch(AppDelegate::kTariffEntity);
        if (!rows.isEmpty()) {
            // isEqualToDezevTariff reloads the table itself, hence the early return.
            isEqualToDezevTariff(rows);
            return;
        }
    }
    m_tableView->reloadData();
}

void TariffViewController::isEqualToDezevTariff(const QList<pos::ManagedObject>& rows)
{
    if (rows.isEmpty())
        return;
    for (int i = 0; i < m_listArray.size(); ++i) {
        // Only the first stored row is compared, and the first listed record equal to it wins.
        // When none is equal, nothing is marked or put in force.
        if (!sameAsStored(*m_listArray[i], rows.first()))
            continue;
        // The stored tariff is put in force again, so that the row shown as
        // chosen is the one sales go out with (an automatic setting that
        // failed since may have left another record in the configuration).
        LYTConfig::initWithTariff(*m_listArray[i]);
        // The certificate gets an unmarked copy while the list keeps a marked one.
        LYTCertificate::shareLYTCertificate()->setTariff(copyMarked(m_listArray[i], false));
        m_listArray[i] = copyMarked(m_listArray[i], true);
        break;
    }
    m_tableView->reloadData();
}

QString TariffViewController::rowText(const Tariff& tariff)
{
    const QString value = tariff.valueString();
    if (value.isEmpty())
        return kNoFee;
    const QStringList parts = value.split(QLatin1Char('_'));
    // Example: a value string of "0.0055_20" gives a rate of 0.55, printed with up to six
    // significant digits as "0.55", and a cap of 20, so the row reads 费率:0.55%    封顶:20元. A string
    // without an underscore has no cap.
    const float rate = parts.first().toFloat() * 100.0f;
    const QString rateText = QString::number(double(rate), 'g', 6);
    if (parts.size() >= 2) {
        // The cap is read as an integer: its leading digits ("0.5" reads as 0, no cap).
        if (peer::integerValue(parts.at(1)) != 0)
            return QStringLiteral("费率:%1%    封顶:%2元").arg(rateText, parts.at(1));
    }
    return QStringLiteral("费率:%1%    无封顶").arg(rateText);
}

int TariffViewController::selectedRow() const
{
    for (int i = 0; i < m_listArray.size(); ++i) {
        if (m_listArray[i]->isSelect())
            return i;
    }
    return -1;
}

void TariffViewController::didSelectRow(int row)
{
    // Rows without a value string are ignored without a message, matching their disabled cells.
    if (row < 0 || row >= m_listArray.size() || m_listArray[row]->valueString().isEmpty())
        return;
    // A record from any source other than the usable one, or one not usable itself, is refused
    // with an alert, and the mark stays where it was.
    if (m_listArray[row]->src() != Tariff::SrcUsable || !m_listArray[row]->isUsable()) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(kTitleAlert, QStringLiteral("参数错误"), kOk, QString(), {}, {},
                                                       this);
        return;
    }
    // The choice is only marked here; it is put in force by a successful sign-in.
    for (int i = 0; i < m_listArray.size(); ++i)
        m_listArray[i] = copyMarked(m_listArray[i], i == row);
    m_tableView->reloadData();
}

void TariffViewController::settingButtonAction()
{
    if (m_signProcess)
        return; // one sign-in at a time
    // The checks run in this order: the reader connection, then the configuration and network,
    // then a chosen row. Each failure returns before anything in force is changed.
    if (!LYTConfig::checkConnectSwiper())
        return;
    if (!LYTConfig::getInstance() || !NetworkUtil::isNetworkEnabled()) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("参数下载失败,请重新连接设备!"), kOk,
                                    QString(), {}, {}, this);
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        ZUIAction::shareZUIAction()->showAlerWithTitle(kTitleAlert, QStringLiteral("请进行费率选择"), kOk, QString(), {},
                                                       {}, this);
        return;
    }
    auto* cert = LYTCertificate::shareLYTCertificate();
    // The snapshot is taken before the chosen tariff is applied, so signInFinished can put the
    // earlier state back if the sign-in fails.
    m_previous = std::make_unique<Previous>();
    m_previous->config = LYTConfig::currentShared();
    m_previous->tariff = cert->tariff();
    m_previous->isSuccessOfPrevious = cert->isSuccessOfPrevious();
    m_previous->serverType = LYTConfig::getServerType();

    const TariffPtr chosen = m_listArray[row];
    LYTConfig::initWithTariff(*chosen);
    cert->setTariff(copyMarked(chosen, false));
    LYTConfig::setServerType(1);

    m_signProcess = new SignProcess(this);
    m_signProcess->setFromDirection(QStringLiteral("Tariff"));
    // The callback holds only a QPointer, so an outcome that arrives after the controller is gone
    // does nothing.
    QPointer<TariffViewController> self(this);
    m_signProcess->sendValue([self](const QString& outcome) {
        if (self)
            self->signInFinished(outcome);
    });
    m_signProcess->start();
}

void TariffViewController::signInFinished(const QString& outcome)
{
    // This runs from the process's own callback, so the process is deleted later rather than at
    // once. Clearing m_signProcess lets the button start another sign-in.
    if (m_signProcess)
        m_signProcess->deleteLater();
    m_signProcess = nullptr;
    if (outcome == SignProcess::kSuccess) {
        // The reader holds this terminal's working keys now and the batch has
        // moved on: the configuration it was signed in with stays in force
        // even when the store cannot keep it (putting the previous one back
        // would send one terminal's numbers with another's keys).
        if (!AutoSettingFee::storeTariff())
            qCWarning(lcTransaction) << "the chosen tariff is in force but was not stored; the older stored one no"
                                        " longer counts for this reader";
        // On success the list is not rebuilt, so the chosen row keeps its mark.
        m_previous.reset();
        return;
    }
    if (m_previous) {
        // The sign-in failed: what was in force stays in force.
        auto* cert = LYTCertificate::shareLYTCertificate();
        LYTConfig::restoreShared(m_previous->config);
        cert->setTariff(m_previous->tariff);
        cert->setIsSuccessOfPrevious(m_previous->isSuccessOfPrevious);
        LYTConfig::setServerType(m_previous->serverType);
    }
    m_previous.reset();
    // After a failure, the list is rebuilt from the restored state. The mark then shows the stored
    // tariff when the reader matches, instead of the refused choice.
    m_listArray.clear();
    updateData();
}
