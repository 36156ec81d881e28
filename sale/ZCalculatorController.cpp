/*
 * Runs the amount-entry screen. Each keypad key carries a tag that buttonAction handles: it edits
 * m_amountBuilder, a string of keyed digits, and the display is always rebuilt from it through
 * amountValue and displayText. Confirm sends the amount straight on when a reader is connected, or
 * else opens the reader selection and sends from its connect handler. sendAmount then runs its
 * checks in order, each failure ending in an alert, and finally makes a sale driver from one
 * factory shared by every instance. Each time the screen appears, loadData refreshes the reader
 * button and the tariff line.
 */
#include "ZCalculatorController.h"
#include "AppDelegate.h"
#include "DefaultMessage.h"
#include "Gestures.h"
#include "Devices.h"
#include "JNSwiper.h"
#include "JNSwiperService.h"
#include "LYTConfig.h"
#include "NavigationController.h"
#include "NetworkUtil.h"
#include "ObjectStore.h"
#include "PeerValue.h"
#include "PlaceholderViewController.h"
#include "PopupAction.h"
#include "SaleArtwork.h"
#include "SaleLog.h"
#include "ScreenRegistry.h"
#include "Settings.h"
#include "TitleBarView.h"
#include "TransactionUi.h"
#include "XiajiProcess.h"
#include "ZUIAction.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A function-local static, made on first use; setSaleDriverFactory replaces it for every amount
// screen, existing ones included.
SaleDriverFactory& driverFactory()
{
    static SaleDriverFactory f;
    return f;
}

const QString kMoreOnceKey = QStringLiteral("isMoreOnce");
const QString kCsnKey = QStringLiteral("csn");
const QColor kBackground(41, 46, 52);
} // namespace

ZCalculatorController::ZCalculatorController(const QString& title, QObject* parent)
    : BaseViewController(title, TitleBarButtonBoth, parent)
{
    m_amountBuilder.reserve(16);
    // Only a null title skips the bar; an empty but non-null title still builds one.
    if (!title.isNull())
        initWithTitle(title);
}

ZCalculatorController::~ZCalculatorController() = default;

void ZCalculatorController::initWithTitle(const QString& title)
{
    setTitleString(title);
    setTitle(title);
    auto* bar = new TitleBarView(title, TitleBarButtonBoth);
    bar->titleLable()->setStyleSheet(QStringLiteral("color: rgb(255,255,255); background: transparent;"));
    bar->rightButton()->setText(QStringLiteral("设备连接"));
    setTitleBarView(bar);
}

void ZCalculatorController::setSaleDriverFactory(SaleDriverFactory factory)
{
    driverFactory() = std::move(factory);
}

QString ZCalculatorController::centsText(qint64 cents)
{
    // The width only pads: a value of 13 digits comes back with 13 digits, not cut to 12.
    return QStringLiteral("%1").arg(cents, 12, 10, QLatin1Char('0'));
}

QString ZCalculatorController::displayText(qint64 cents)
{
    // Yuan by integer division, cents as the remainder padded to two digits: 5 gives "￥0.05",
    // 120000 gives "￥1200.00".
    return QStringLiteral("￥%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

qint64 ZCalculatorController::amountValue() const
{
    // Leading zeros count for nothing; the display limit keeps the rest within 12 digits.
    qsizetype i = 0;
    // For example, keys "0", "0", "5" build "005", which reads as 5 cents; "" or "000" give 0
    // without parsing an empty string.
    while (i < m_amountBuilder.size() && m_amountBuilder[i] == QLatin1Char('0'))
        ++i;
    return i == m_amountBuilder.size() ? 0 : m_amountBuilder.mid(i).toLongLong();
}

QString ZCalculatorController::tariffLine(const QString& fee)
{
    // "0.0038_20" splits into two parts; "0.0038" alone or "a_b_c" returns a null string, which
    // loadData takes as "leave the label as it is".
    const QStringList parts = fee.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return QString();
    // The rate is a fraction, shown in per cent in single precision, as stored.
    const float rate = parts[0].toFloat() * 100.0f;
    // %g prints at most six significant digits and drops trailing zeros, so a single-precision
    // error smaller than that does not appear in the text.
    const QString rateText = QString::asprintf("%g", double(rate));
    // The cap, in yuan, is shown as written; its integer value says whether
    // there is one ("20.00" is 20, "" and "0" none).
    if (peer::integerValue(parts[1]) != 0)
        return QStringLiteral("费率: %1% - 封顶: %2元").arg(rateText, parts[1]);
    return QStringLiteral("费率: %1% - 无封顶").arg(rateText);
}

QPushButton* ZCalculatorController::key(int tag) const
{
    // Tags are dynamic properties set in buildKeypad; an unknown tag gives null.
    for (auto* k : m_keys)
        if (k->property("tag").toInt() == tag)
            return k;
    return nullptr;
}

ViewController* ZCalculatorController::topScreen()
{
    // Falls back to this screen when it is not on a stack or the stack has no top.
    if (auto* nav = navigationController())
        if (auto* top = nav->topViewController())
            return top;
    return this;
}

void ZCalculatorController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Each load starts with no keyed digits; the field's first text, "￥0.00", agrees with that.
    m_amountBuilder.clear();
    auto& item = navigationItem();
    item.title = QStringLiteral("收款");
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;

    QWidget* v = view();
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, kBackground);
    v->setPalette(pal);
    buildKeypad();
    // The amount panel and keys are created after the bar, so raising it keeps the bar above them
    // in stacking order.
    if (auto* bar = titleBarView())
        bar->raise();

    // Any flag other than Approved shows the notice, not only an explicit rejection.
    if (DefaultMessage::shareDefaultMessage()->flag() != DefaultMessage::Approved) {
        // Once the screen stands on its stack, so the box has a host.
        QPointer<ZCalculatorController> self(this);
        pos::dispatchMain(
            [self] {
                // The screen may be gone before the queued call runs.
                if (self)
                    PopupAction::popupWithTitle(QStringLiteral("温馨提示"),
                                                QStringLiteral("您的商户审核未通过\n刷卡将无法正常结算与提现"),
                                                QStringLiteral("确定"), QString(), {}, {}, self);
            },
            this);
    }
}

void ZCalculatorController::buildKeypad()
{
    QWidget* v = view();
    // The width comes from the portrait screen size, not the view's own width, in both layout
    // steps.
    const double W = ViewController::screenSize(Orientation::Portrait).width();

    m_amountPanel = new QWidget(v);
    QWidget* panel = m_amountPanel;
    panel->setObjectName(QStringLiteral("amountPanel"));
    panel->setAutoFillBackground(true);
    QPalette pp = panel->palette();
    pp.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pp);

    m_feeLabel = new QLabel(panel);
    m_feeLabel->setObjectName(QStringLiteral("feeLabel"));
    m_feeLabel->setStyleSheet(QStringLiteral("color:red;background:transparent;font-size:16px"));
    m_feeLabel->setGeometry(15, 10, int(W) - 30, 22);

    // Starts as "￥0.00", the text displayText(0) would give.
    m_amountTextField = new QLineEdit(QStringLiteral("￥0.00"), panel);
    m_amountTextField->setObjectName(QStringLiteral("amountTextField"));
    m_amountTextField->setReadOnly(true);
    // Never takes the keyboard focus.
    m_amountTextField->setFocusPolicy(Qt::NoFocus);
    m_amountTextField->setFrame(false);
    m_amountTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountTextField->setStyleSheet(QStringLiteral("QLineEdit{border:none;background:transparent;color:black;font-size:38px}"));

    struct KeyDef {
        int tag;
        QString title;
        int col, row, rows;
        int font;
    };
    // Four columns by four rows: confirm spans rows 1 to 3 of column 3, and delete has no title,
    // only the icon set below. Digit n has tag kDigitTag + n.
    const QList<KeyDef> defs = {
        {kDigitTag + 1, QStringLiteral("1"), 0, 0, 1, 44}, {kDigitTag + 2, QStringLiteral("2"), 1, 0, 1, 44},
        {kDigitTag + 3, QStringLiteral("3"), 2, 0, 1, 44}, {kClearTag, QStringLiteral("清空"), 3, 0, 1, 28},
        {kDigitTag + 4, QStringLiteral("4"), 0, 1, 1, 44}, {kDigitTag + 5, QStringLiteral("5"), 1, 1, 1, 44},
        {kDigitTag + 6, QStringLiteral("6"), 2, 1, 1, 44}, {kConfirmTag, QStringLiteral("确\n定"), 3, 1, 3, 34},
        {kDigitTag + 7, QStringLiteral("7"), 0, 2, 1, 44}, {kDigitTag + 8, QStringLiteral("8"), 1, 2, 1, 44},
        {kDigitTag + 9, QStringLiteral("9"), 2, 2, 1, 44}, {kDigitTag + 0, QStringLiteral("0"), 0, 3, 1, 44},
        {kDoubleZeroTag, QStringLiteral("00"), 1, 3, 1, 44}, {kDeleteTag, QString(), 2, 3, 1, 44},
    };
    for (const KeyDef& d : defs) {
        auto* k = new QPushButton(d.title, v);
        k->setObjectName(QStringLiteral("key%1").arg(d.tag));
        k->setProperty("tag", d.tag);
        k->setProperty("col", d.col);
        k->setProperty("row", d.row);
        k->setProperty("rows", d.rows);
        // The 44 px keys (digits, "00", delete) use weight 300; clear and confirm use 400.
        k->setStyleSheet(QStringLiteral("QPushButton{background:rgb(41,46,52);color:white;border:0.5px solid rgb(151,151,151);"
                                        "font-size:%1px;font-weight:%2}"
                                        "QPushButton:pressed{background:rgba(255,255,255,77)}")
                             .arg(d.font)
                             .arg(d.font == 44 ? 300 : 400));
        if (d.tag == kDeleteTag) {
            k->setIcon(QIcon(SaleArtwork::image(QStringLiteral("btn_del"), QSize(44, 30))));
            k->setIconSize(QSize(44, 30));
        }
        const int tag = d.tag;
        // Each key routes its own tag, captured by value, through buttonAction.
        connect(k, &QPushButton::clicked, this, [this, tag] { buttonAction(tag); });
        m_keys << k;
    }
    // The first layout uses the full screen height; the resize hook then lays the keys out again
    // for the view's real height, skipping zero heights.
    layoutKeypad(ViewController::screenSize(Orientation::Portrait).height());
    // Inside a tab bar the screen is shorter than the window.
    pos::onResize(v, [this](QSize size) {
        if (size.height() > 0)
            layoutKeypad(size.height());
    });
}

void ZCalculatorController::layoutKeypad(double H)
{
    const double W = ViewController::screenSize(Orientation::Portrait).width();
    const double keyW = W / 4;
    // Keys keep a 160:190 shape unless the panel would get less than 60 px above its 112. Since
    // 1.1875 x W equals 4 x keyH, the test is padTop < 172, and the fallback makes padTop exactly
    // 172. With W = 320, H = 568 keeps keys at 80 x 95 with padTop 188; H = 480 gives keyH 77 and
    // padTop 172.
    double keyH = keyW * 190 / 160;
    if (H - 1.1875 * W - 112 < 60)
        keyH = (H - 172) / 4;
    const double padTop = H - 4 * keyH;
    const double top = TitleBarView::kHeight;
    m_amountPanel->setGeometry(QRectF(0, top, W, padTop - top).toRect());
    // The amount field sits 10 px above the panel's bottom edge, 56 px tall.
    m_amountTextField->setGeometry(15, m_amountPanel->height() - 66, int(W) - 30, 56);
    for (QPushButton* k : m_keys) {
        const double x0 = k->property("col").toInt() * keyW, y0 = padTop + k->property("row").toInt() * keyH;
        // toAlignedRect rounds outward, so fractional key widths leave no gaps between keys.
        k->setGeometry(QRectF(x0, y0, keyW, keyH * k->property("rows").toInt()).toAlignedRect());
    }
}

void ZCalculatorController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Runs on every appearance, so the reader button and tariff reflect a connection made on the
    // selection screen.
    loadData();
}

void ZCalculatorController::refreshDisplay()
{
    if (m_amountTextField)
        m_amountTextField->setText(displayText(amountValue()));
}

void ZCalculatorController::clearAmount()
{
    m_amountBuilder.clear();
    refreshDisplay();
}

void ZCalculatorController::buttonAction(int tag)
{
    // Measured on the shown text, sign and point included: "￥123456789.00" is 13 characters.
    const int displayLength = m_amountTextField ? int(m_amountTextField->text().size()) : 0;
    if (tag >= kDigitTag && tag <= kDoubleZeroTag) {
        // The limit is tested before the key: the last key accepted may take the display past it.
        if (displayLength > kDisplayLimit)
            return;
        // "00" adds two digits in one press, so the display can grow by two at once.
        if (tag == kDoubleZeroTag)
            m_amountBuilder += QStringLiteral("00");
        else
            m_amountBuilder += QString::number(tag - kDigitTag);
    } else if (tag == kDeleteTag) {
        // Deleting a leading zero changes nothing shown: "05" becomes "0", and the display goes
        // from "￥0.05" to "￥0.00".
        if (!m_amountBuilder.isEmpty())
            m_amountBuilder.chop(1);
    } else if (tag == kConfirmTag) {
        // Returns before refreshDisplay; the keyed digits stay as they were.
        if (amountValue() == 0) {
            PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("金额不能为0"), QStringLiteral("确定"),
                                        QString(), {}, {}, this);
            return;
        }
        // The amount is not cleared after confirm; the display is refreshed from the same digits.
        confirm();
    } else if (tag == kClearTag) {
        m_amountBuilder.clear();
    }
    refreshDisplay();
}

void ZCalculatorController::confirm()
{
    // Worked out once and captured, so the sale uses the amount at the moment of confirm.
    const QString cents = centsText(amountValue());
    if (TransactionUi::shared().readerConnected()) {
        sendAmount(cents, m_amountTextField->text());
        return;
    }
    QPointer<ZCalculatorController> self(this);
    pushReaderSelection([self, cents] {
        if (self)
            self->sendAmount(cents, self->m_amountTextField->text());
    });
}

void ZCalculatorController::pushReaderSelection(std::function<void()> onConnected)
{
    auto* nav = navigationController();
    if (!nav)
        return;
    // When the class cannot be created, a placeholder with its name is pushed instead, and
    // onConnected is never called.
    ViewController* vc = kReaderSelection.create();
    if (vc) {
        // The opening is declared of<TitledScreen, ReaderConnectScreen>, and the screen it creates
        // is used through both interfaces.
        dynamic_cast<TitledScreen*>(vc)->initWithTitle(QStringLiteral("设备连接"));
        dynamic_cast<ReaderConnectScreen*>(vc)->setDidFinishConnectHandler(std::move(onConnected));
    } else {
        vc = new PlaceholderViewController(QStringLiteral("设备连接"), kReaderSelection.name());
    }
    nav->pushViewController(vc, true);
}

void ZCalculatorController::rightButtonTouchEvent()
{
    QPointer<ZCalculatorController> self(this);
    // From the title-bar button, a successful connection only pops the selection screen; no sale
    // follows.
    pushReaderSelection([self] {
        if (self)
            if (auto* nav = self->navigationController())
                nav->popViewControllerAnimated(false);
    });
}

void ZCalculatorController::sendAmount(const QString& cents, const QString&)
{
    auto& settings = pos::Settings::shared();
    // 1. The photo library: a signature that cannot be uploaded is kept in the album.
    if (pos::PhotoAlbum::authorizationStatus() != pos::PhotoAlbum::Authorization::Authorized) {
        // Only the first refusal is recorded; the alert is shown on every refusal.
        if (!settings.contains(kMoreOnceKey)) {
            settings.setValue(kMoreOnceKey, true);
            settings.synchronize();
        }
        // Every refusal says why, on the screen the merchant sees.
        ZUIAction::shareZUIAction()->showAlerWithTitle(
            QStringLiteral("提示"), QStringLiteral("交易需要获得照片访问权限"), QStringLiteral("取消"),
            QStringLiteral("确定"), {}, [] { pos::SystemServices::openUrl(QStringLiteral("app-settings:")); },
            topScreen());
        return;
    }
    // 2. The amount.
    if (cents.toLongLong() < 1) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("金额不能为0"), QStringLiteral("确定"),
                                      QString());
        return;
    }
    // 3. The reader (the check shows its own alert).
    if (!LYTConfig::checkConnectSwiper())
        return;
    // 4. The terminal parameters.
    if (LYTCertificate::shareLYTCertificate()->totalData().isEmpty()) {
        QPointer<ZCalculatorController> self(this);
        PopupAction::popupWithTitle(
            QStringLiteral("温馨提示"), QStringLiteral("参数下载失败,请重新连接设备!"), QStringLiteral("确定"), QString(),
            [self] {
                if (!self)
                    return;
                QPointer<ZCalculatorController> inner = self;
                self->pushReaderSelection([inner] {
                    if (inner)
                        if (auto* nav = inner->navigationController())
                            nav->popViewControllerAnimated(true);
                });
            },
            {}, topScreen());
        return;
    }
    // 5. The terminal configuration, then the network, each with its own text.
    if (!LYTConfig::getInstance()) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("请首先设置费率!"), QStringLiteral("确定"),
                                      QString());
        return;
    }
    if (!NetworkUtil::isNetworkEnabled()) {
        ZUIAction::showAlertWithTitle(QStringLiteral("提示"), kNoNetworkText, QStringLiteral("确定"), QString());
        return;
    }
    // 6. The sale driver takes over.
    const auto& factory = driverFactory();
    // An unset factory tests false, and the sale stops with only a log warning, no alert.
    if (!factory) {
        qCWarning(lcSale) << "no sale driver is joined to the amount screen";
        return;
    }
    // A new driver replaces the previous one in m_purcaseProcess; the amount is set before start.
    m_purcaseProcess = factory();
    if (!m_purcaseProcess)
        return;
    m_purcaseProcess->setAmount(cents);
    m_purcaseProcess->start();
}

namespace {
void styleReaderButton(QPushButton* right, const QString& title, bool connected)
{
    right->setText(title);
    // Green for a connected reader, white otherwise.
    right->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;font-size:15px}")
                             .arg(connected ? QStringLiteral("rgb(0,161,65)") : QStringLiteral("white")));
}
} // namespace

void ZCalculatorController::setReaderButtonTitle(const QString& title)
{
    if (auto* bar = titleBarView())
        styleReaderButton(bar->rightButton(), title, false);
}

void ZCalculatorController::loadData()
{
    const auto& ui = TransactionUi::shared();
    if (auto* bar = titleBarView()) {
        const bool connected = ui.readerConnected();
        styleReaderButton(bar->rightButton(), connected ? QStringLiteral("已连接") : QStringLiteral("设备连接"), connected);
    }
    if (!m_feeLabel)
        return;
    const QString stored = pos::Settings::shared().value(kCsnKey).toString();
    const QString csn = ui.readerCsn();
    // The tariff shows only when the stored csn matches the connected reader's; an empty value on
    // either side clears the label.
    if (stored.isEmpty() || csn.isEmpty() || stored != csn) {
        m_feeLabel->setText(QString());
        return;
    }
    const QList<pos::ManagedObject> rows =
        AppDelegate::shared()->managedObjectContext()->fetch(AppDelegate::kTariffEntity);
    if (rows.isEmpty()) {
        m_feeLabel->setText(QString());
        return;
    }
    const QString line = tariffLine(rows.first().value(QStringLiteral("fee")));
    // A fee text that does not split in two leaves the label's previous text in place.
    if (!line.isNull())
        m_feeLabel->setText(line);
}

void ZCalculatorController::connectBluetooth()
{
    auto* service = JNSwiperService::sharedInstance();
    JNSwiper* reader = service->currentSwiper();
    // A reader that is present and available needs no new connection.
    if (reader && reader->deviceAvailable())
        return;
    service->reloadSwiper(1);
    QPointer<ZCalculatorController> self(this);
    service->automaticConnectSwiper([self](JNSwiperResultPtr result) {
        if (!self)
            return;
        // A null result counts as a failure and resets the button text.
        if (result && result->isSuccess()) {
            if (NetworkUtil::isNetworkEnabled()) {
                // The download hides the indicator when it ends, whichever way.
                ZUIAction::showDarkHUD();
                self->navigationItem().rightText = QStringLiteral("已连接");
                // Any earlier download process is deleted before the new one is made with this
                // screen as parent; its completion result is ignored.
                delete self->m_xiajiProcess;
                self->m_xiajiProcess = new XiajiProcess(self);
                self->m_xiajiProcess->start([](bool) {});
            } else {
                ZUIAction::shareZUIAction()->showAlerWithTitle(QStringLiteral("提示"), QStringLiteral("网路异常!!!"),
                                                               QStringLiteral("确定"), QString(), {}, {}, nullptr);
            }
        } else {
            self->navigationItem().rightText = QStringLiteral("设备连接");
        }
    });
}
