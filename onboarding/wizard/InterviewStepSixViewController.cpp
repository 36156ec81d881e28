/*
 * Drives the bill-information step of the merchant wizard: the city, the business address and the
 * name printed on receipts. On load it fetches the province, city and bank lists and stores them
 * on the shared record, where the settlement step reads them later. Tapping the city row pushes a
 * city picker with those lists, and the picker's callback writes the label and the record's bill
 * city and province. An event filter raises the form above the keyboard and turns Return into a
 * move between fields. nextButtonAction checks the three rows, writes the address and bill name,
 * and pushes the settlement step with the same record.
 */
#include "InterviewStepSixViewController.h"
#include "CitySelectViewController.h"
#include "Gestures.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingRequests.h"
#include "OnboardingText.h"
#include "RegisterModel.h"
#include "ServeForVCOfTextfield.h"
#include "WizardLaterViews.h"
#include "WizardViews.h"
#include "ZUIAction.h"

#include <QEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kRow = 50;

// Titles fill an 80-pixel column at the left of each 50-pixel row.
QLabel* rowTitle(const QString& text, QWidget* parent, int y)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(12, y, 80, kRow);
    l->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(60,60,60);border:none;"));
    return l;
}

// Fields start at x 95, right of the title column, and stop 10 pixels before the panel's right
// edge.
QLineEdit* rowField(const QString& placeholder, QWidget* parent, int y, int width)
{
    auto* f = new QLineEdit(parent);
    f->setGeometry(95, y + 5, width - 105, kRow - 10);
    f->setPlaceholderText(placeholder);
    f->setStyleSheet(QStringLiteral("QLineEdit{border:none;font-size:16px;background:transparent}"));
    return f;
}

QWidget* separator(QWidget* parent, int y, int width)
{
    auto* line = new QWidget(parent);
    line->setGeometry(0, y, width, 1);
    line->setStyleSheet(QStringLiteral("background:rgb(210,210,210);"));
    return line;
}

// Draws a grey chevron in a 24×24 pixmap, so the city row needs no image file.
QPixmap arrow()
{
    QPixmap pm(QSize(24, 24));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 160, 160), 2));
    p.drawLine(QPointF(9, 6), QPointF(15, 12));
    p.drawLine(QPointF(15, 12), QPointF(9, 18));
    return pm;
}
} // namespace

InterviewStepSixViewController::InterviewStepSixViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("请填写票据信息"));
    wizard::blueBar(this);
}

void InterviewStepSixViewController::viewDidLoad()
{
    createUI();
}

void InterviewStepSixViewController::viewWillAppear(bool)
{
    // The text-field service is shared, so each appearance points it again at this screen's whole
    // view.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(view());
}

void InterviewStepSixViewController::createUI()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("billView"));
    v->setStyleSheet(QStringLiteral("#billView{background:rgb(232,232,232);}"));
    const int W = v->width();
    const int innerW = W - 20;
    m_backView = new QWidget(v);
    m_backView->setObjectName(QStringLiteral("billBackView"));
    m_backView->setAttribute(Qt::WA_StyledBackground);
    m_backView->setStyleSheet(QStringLiteral("#billBackView{background:white;border:1px solid gray;}"));
    // The white panel is three rows tall: city, address and bill name.
    m_backView->setGeometry(10, 64 + 20, innerW, 3 * kRow);

    rowTitle(QStringLiteral("所在城市"), m_backView, 0);
    m_oneLabel = new QLabel(kCityPrompt, m_backView);
    m_oneLabel->setObjectName(QStringLiteral("oneLabel"));
    m_oneLabel->setGeometry(95, 0, innerW - 135, kRow);
    m_oneLabel->setStyleSheet(QStringLiteral("font-size:16px;color:rgb(90,90,90);border:none;"));
    m_rightImageView = new QLabel(m_backView);
    m_rightImageView->setGeometry(innerW - 34, (kRow - 24) / 2, 24, 24);
    m_rightImageView->setPixmap(arrow());
    m_rightImageView->setStyleSheet(QStringLiteral("border:none;"));
    // The label and the arrow both open the city picker.
    pos::onTap(m_oneLabel, [this] { tapGestureAction(); });
    pos::onTap(m_rightImageView, [this] { tapGestureAction(); });
    separator(m_backView, kRow, innerW);

    rowTitle(QStringLiteral("经营地址"), m_backView, kRow);
    m_twoTextField = rowField(QStringLiteral("请输入具体地址"), m_backView, kRow, innerW);
    m_twoTextField->setObjectName(QStringLiteral("twoTextField"));
    separator(m_backView, 2 * kRow, innerW);
    rowTitle(QStringLiteral("票据名称"), m_backView, 2 * kRow);
    m_threeTextField = rowField(QStringLiteral("打印在签购单上的名称"), m_backView, 2 * kRow, innerW);
    m_threeTextField->setObjectName(QStringLiteral("threeTextField"));
    // The layout's first text field, which no operation reads.
    m_oneTextField = new QLineEdit(m_backView);
    m_oneTextField->hide();
    // The filter gives the two visible fields focus-in and Return handling; see eventFilter.
    for (QLineEdit* f : {m_twoTextField, m_threeTextField})
        f->installEventFilter(this);

    m_nextButton = wizard::primaryButton(v, QStringLiteral("下一步"), QRect(10, m_backView->geometry().bottom() + 40, innerW, 44));
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });

    // parseData appends to these lists, so they are cleared before each request to avoid duplicate
    // rows.
    m_bankListArray.clear();
    m_cityListArray.clear();
    m_provincialListArray.clear();
    networking();
}

bool InterviewStepSixViewController::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Focus-in raises the form above the keyboard before typing starts.
    if (field && event->type() == QEvent::FocusIn)
        textFieldDidBeginEditing(field);
    if (field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            textFieldShouldReturn(field);
            // Return is consumed here: in the address it moves focus to the bill name, and in the
            // bill name it drops focus.
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void InterviewStepSixViewController::textFieldDidBeginEditing(QLineEdit* field)
{
    if (!m_serve)
        return;
    // The height is the field's bottom edge in view coordinates plus 10.
    m_serve->setHeight(m_backView->y() + field->geometry().bottom() + 10);
    // This screen's whole view is served and rests at the top (the bar lies
    // inside it); the shared service may still hold another form's resting y.
    m_serve->setOriginY(0);
    m_serve->changeViewFrame();
}

void InterviewStepSixViewController::textFieldShouldReturn(QLineEdit* field)
{
    if (field == m_twoTextField)
        m_threeTextField->setFocus();
    else
        field->clearFocus();
}

void InterviewStepSixViewController::networking()
{
    ZUIAction::showDarkHUD();
    QPointer<InterviewStepSixViewController> self(this);
    // Unlike the settlement step, the reply is parsed before the HUD is dismissed.
    Networking::networkingWithHttpOfGetTo(onboarding::findparamUrl(), [self](const QByteArray& body) {
        if (self)
            self->parseData(body);
        ZUIAction::dismissHUD();
    });
}

void InterviewStepSixViewController::parseData(const QByteArray& body)
{
    // An empty reply shows a tip and leaves the step, so the lists stay empty.
    if (body.isEmpty()) {
        wizard::tip(QStringLiteral("服务器连接失败, 请稍后重试"));
        if (auto* nav = navigationController())
            nav->popViewControllerAnimated(true);
        return;
    }
    // A reply that is not an object leaves three empty lists.
    const json::Reply reply = json::parseReply(body);
    const QJsonObject o = reply.ok ? reply.object : QJsonObject();
    auto rows = [&o](const char* key) {
        QList<QJsonObject> out;
        for (const auto& v : o.value(QLatin1String(key)).toArray())
            out << v.toObject();
        return out;
    };
    auto t = [](const QJsonObject& row, const char* key) { return onboarding::text(row, QLatin1String(key)); };
    for (const QJsonObject& r : rows("ProvincialList"))
        m_provincialListArray.append({t(r, "provincial"), t(r, "provincialname")});
    for (const QJsonObject& r : rows("cityList"))
        m_cityListArray.append({t(r, "areaid"), t(r, "city"), t(r, "cityname"), t(r, "provincial"), t(r, "provincialname")});
    for (const QJsonObject& r : rows("bankList"))
        m_bankListArray.append({t(r, "dict"), t(r, "dictcls"), t(r, "dictclsid"), t(r, "dictid"), t(r, "b2cDictId"), t(r, "gbid")});
    // The lists are stored on the record so the settlement step can fill its dropdowns from them.
    if (m_registerModel) {
        wizard::setProvinces(*m_registerModel, m_provincialListArray);
        wizard::setCities(*m_registerModel, m_cityListArray);
        wizard::setBanks(*m_registerModel, m_bankListArray);
    }
    // The lists are marked loaded even when the reply held no object and the lists are empty.
    m_loaded = true;
}

void InterviewStepSixViewController::tapGestureAction()
{
    // The picker gets copies of the lists. Its callback shows the city name in black and writes
    // the city and province codes to the record.
    auto* picker = new CitySelectViewController;
    picker->setProvinceListArray(m_provincialListArray);
    picker->setCityListArray(m_cityListArray);
    QPointer<InterviewStepSixViewController> self(this);
    picker->sendValue([self](const CityChoice& choice) {
        if (!self)
            return;
        self->m_oneLabel->setText(choice.city.cityname);
        self->m_oneLabel->setStyleSheet(QStringLiteral("font-size:16px;color:black;border:none;"));
        if (self->m_registerModel) {
            self->m_registerModel->setBillCity(choice.city.city);
            self->m_registerModel->setBillProvince(choice.province.provincial);
        }
    });
    // With no navigation controller the picker is never shown, so it is deleted here.
    if (auto* nav = navigationController())
        nav->pushViewController(picker, true);
    else
        delete picker;
}

void InterviewStepSixViewController::nextButtonAction()
{
    const QString city = m_oneLabel->text();
    // The label starts as kCityPrompt, so unchanged text means no city has been chosen yet.
    if (city == kCityPrompt || city.isEmpty()) {
        wizard::tip(QStringLiteral("请选择所在城市"));
        return;
    }
    if (m_twoTextField->text().isEmpty()) {
        wizard::tip(QStringLiteral("请输入具体地址"));
        return;
    }
    if (m_threeTextField->text().isEmpty()) {
        wizard::tip(QStringLiteral("请填写票据名"));
        return;
    }
    // Only the address and bill name are written here; the city and province were written when the
    // picker returned.
    if (m_registerModel) {
        m_registerModel->setAddress(m_twoTextField->text());
        m_registerModel->setBillName(m_threeTextField->text());
    }
    // The settlement step gets the same record, which already holds the lists stored by parseData.
    wizard::pushStep(this, wizard::kSettlementAccount, m_registerModel);
}
