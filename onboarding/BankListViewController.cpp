/*
 * Shows the bank picker. viewDidLoad builds a list widget, draws it with only its bands, then
 * fetches the banks over HTTP behind a busy indicator. The reply is parsed into Bank records that
 * are appended to m_bankArray, and the list is rebuilt as a header band, one cell per bank and a
 * footer band. An empty reply shows an alert whose button pops this screen. Tapping a bank pushes
 * a SubbranchViewController that is handed the bank along with the province and city lists, the
 * pop target and the callback set here, so those setters must run before the tap.
 */
#include "BankListViewController.h"
#include "BankListTableViewCell.h"
#include "FilledView.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingArtwork.h"
#include "OnboardingRequests.h"
#include "OnboardingText.h"
#include "PopupAction.h"
#include "SubbranchViewController.h"
#include "ZUIAction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>

BankListViewController::BankListViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("开户银行"));
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
}

void BankListViewController::viewDidLoad()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("bankListView"));
    v->setStyleSheet(QStringLiteral("#bankListView{background: rgb(217,217,217);}"));
    m_tableView = new QListWidget(v);
    m_tableView->setObjectName(QStringLiteral("bankList"));
    // Below the bar: as wide as the view, the bar's height less high.
    m_tableView->setGeometry(0, NavigationController::kBarHeight, v->width(), v->height() - NavigationController::kBarHeight);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setStyleSheet(QStringLiteral("QListWidget{background:rgb(217,217,217);border:none}"
                                              "QListWidget::item{border:none;padding:0}"
                                              "QListWidget::item:selected{background:rgb(230,230,230)}"));
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header stands first, so the bank of a tapped item is one before it.
    connect(m_tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { didSelectRow(m_tableView->row(item) - 1); });
    // Emptied before the first reload, so until the reply arrives the list holds only the header
    // and footer bands.
    m_bankArray.clear();
    reloadData();
    networking();
}

void BankListViewController::networking()
{
    ZUIAction::showDarkHUD();
    // The reply can arrive after this controller is gone; the HUD is dismissed in either case, but
    // the body is parsed only while the QPointer still holds the controller.
    QPointer<BankListViewController> self(this);
    Networking::networkingWithHttpOfGetTo(onboarding::querybankUrl(), [self](const QByteArray& body) {
        ZUIAction::dismissHUD();
        if (self)
            self->parseData(body);
    });
}

void BankListViewController::parseData(const QByteArray& body)
{
    // An empty body is taken as a network failure; the alert's button leaves the screen, provided
    // it is still alive and on a navigation stack.
    if (body.isEmpty()) {
        QPointer<BankListViewController> self(this);
        PopupAction::popupWithTitle(QStringLiteral("提示"), QStringLiteral("网络异常, 请稍后重试!"), QStringLiteral("确定"),
                                    QString(),
                                    [self] {
                                        if (self && self->navigationController())
                                            self->navigationController()->popViewControllerAnimated(true);
                                    },
                                    {}, this);
        return;
    }
    // A reply that is not JSON or has no bank list leaves the list as it is.
    m_bankArray.append(readBanks(body));
    reloadData();
}

QList<Bank> BankListViewController::readBanks(const QByteArray& body)
{
    QList<Bank> banks;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A body that is not JSON gives a null document whose object is empty, so the "bank" array is
    // empty and no banks are returned; an entry that is not an object is read as an object with no
    // keys.
    for (const auto& v : doc.object().value(QStringLiteral("bank")).toArray()) {
        const QJsonObject o = v.toObject();
        Bank bank;
        bank.b2cDictId = onboarding::text(o, QStringLiteral("b2cDictId"));
        bank.dict = onboarding::text(o, QStringLiteral("dict"));
        bank.gbid = onboarding::text(o, QStringLiteral("gbid"));
        banks.append(bank);
    }
    return banks;
}

void BankListViewController::reloadData()
{
    // Before viewDidLoad there is no list widget, so a reload has nothing to draw.
    if (!m_tableView)
        return;
    // Clearing deletes the old items together with their item widgets, so every reload builds
    // every row afresh.
    m_tableView->clear();
    // A grey 20-point header above the rows and a white 30-point footer under
    // them, scrolling with the rows; neither can be chosen.
    const auto addBand = [this](const char* name, int height, const QColor& color) {
        auto* item = new QListWidgetItem(m_tableView);
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(QSize(m_tableView->width(), height));
        // Painted by itself: the list's style sheet would override a palette.
        auto* band = new FilledView(color);
        band->setObjectName(QString::fromLatin1(name));
        m_tableView->setItemWidget(item, band);
    };
    addBand("bankListHeader", kHeaderHeight, QColor(217, 217, 217));
    for (const Bank& bank : m_bankArray) {
        auto* item = new QListWidgetItem(m_tableView);
        item->setSizeHint(QSize(m_tableView->width(), BankListTableViewCell::kRowHeight));
        auto* cell = new BankListTableViewCell;
        // A bank with no gbid keeps an empty logo; otherwise the artwork is looked up by "bank_"
        // plus the gbid, so gbid "0102" gives "bank_0102".
        if (!bank.gbid.isEmpty())
            cell->photoView()->setPixmap(OnboardingArtwork::image(QStringLiteral("bank_") + bank.gbid, QSize(30, 30)));
        cell->nameLabel()->setText(bank.dict);
        m_tableView->setItemWidget(item, cell);
    }
    addBand("bankListFooter", kFooterHeight, Qt::white);
}

void BankListViewController::didSelectRow(int row)
{
    // The rows run header at 0, banks at 1 to n, footer at n+1. After the minus one, the header
    // gives -1 and the footer gives n, and both are rejected here; with three banks, tapping row 2
    // selects index 1.
    if (row < 0 || row >= m_bankArray.size())
        return;
    auto* next = new SubbranchViewController;
    next->backValue(m_backValue);
    next->setBank(m_bankArray.at(row));
    next->setProvinceListArray(m_provinceListArray);
    next->setCityListArray(m_cityListArray);
    next->setPopVC(m_popVC);
    // Without a navigation controller the new screen is deleted at once, and the tap has no
    // effect.
    if (auto* nav = navigationController())
        nav->pushViewController(next, true);
    else
        delete next;
}
