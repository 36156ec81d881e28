/*
 * Lets the user pick a branch of an already chosen bank: read-only province and city fields open
 * dropdown lists, choosing a city posts city, province and bank name to the branch query and
 * stores the returned branch names, and typing keywords filters those names into a third dropdown.
 * Picking a filtered name, or pressing 确定 with a typed branch name, builds a BankChoice from the
 * bank, that name and the chosen province and city, hands it to the backValue callback and pops to
 * the configured screen. Each choice clears the lists that depended on the previous one, and every
 * list is opened only after removeDropdown, so one dropdown is open at a time.
 */
#include "SubbranchViewController.h"
#include "DropdownListView.h"
#include "FormBody.h"
#include "JsonText.h"
#include "NavigationController.h"
#include "Networking.h"
#include "OnboardingArtwork.h"
#include "OnboardingRequests.h"
#include "OnboardingText.h"
#include "PickerDropdown.h"
#include "PopupAction.h"
#include "ServeForVCOfTextfield.h"
#include "ZUIAction.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {
const QString kFieldStyle = QStringLiteral("QLineEdit{background:white;border:none;font-size:15px;color:rgb(51,51,51)}");
const QString kTitleStyle = QStringLiteral("font-size:15px;color:rgb(74,74,74);background:transparent");
} // namespace

SubbranchViewController::SubbranchViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("对应支行"));
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
}

void SubbranchViewController::viewDidLoad()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("subbranchView"));
    v->setStyleSheet(QStringLiteral("#subbranchView{background: rgb(242,242,242);}"));
    m_content = new QWidget(v);
    m_content->setObjectName(QStringLiteral("subbranchContent"));
    m_content->setGeometry(0, NavigationController::kBarHeight, v->width(), v->height() - NavigationController::kBarHeight);
    const int W = m_content->width();

    // The framed box holding the four rows.
    auto* backView = new QWidget(m_content);
    backView->setObjectName(QStringLiteral("backView"));
    backView->setAttribute(Qt::WA_StyledBackground);
    backView->setStyleSheet(QStringLiteral("#backView{background:white;border:1px solid rgb(211,211,211);border-radius:1px}"));
    // Four 50 px rows; each row has a 90 px centred title, a vertical divider at x 90, and, from
    // the second row on, a horizontal separator along its top edge.
    backView->setGeometry(10, 15, W - 20, 4 * 50);
    const QStringList titles = {QStringLiteral("开户银行"), QStringLiteral("支行省市"), QStringLiteral("支行搜索"),
                                QStringLiteral("支行名称")};
    // CW is the width right of the title column; a 375 px wide view gives backView 355 and CW 264.
    const int CW = backView->width() - 91;
    for (int i = 0; i < titles.size(); ++i) {
        auto* title = new QLabel(titles.at(i), backView);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(kTitleStyle);
        title->setGeometry(0, i * 50, 90, 49);
        auto* vline = new QWidget(backView);
        vline->setStyleSheet(QStringLiteral("background: rgb(238,238,238);"));
        vline->setGeometry(90, i * 50 + 8, 1, 33);
        if (i > 0) {
            auto* hline = new QWidget(backView);
            hline->setStyleSheet(QStringLiteral("background: rgb(225,225,225);"));
            hline->setGeometry(10, i * 50, backView->width() - 10, 1);
        }
    }
    // The bank name is read from m_bank when the view loads, so setBank has to be called before
    // that.
    m_bankNameLabel = new QLabel(m_bank.dict, backView);
    m_bankNameLabel->setObjectName(QStringLiteral("bankNameLabel"));
    m_bankNameLabel->setStyleSheet(QStringLiteral("font-size:15px;color:rgb(0,92,162);background:transparent"));
    m_bankNameLabel->setGeometry(101, 0, CW - 20, 49);

    const auto picker = [&](const QString& placeholder, int x, int width) {
        auto* f = new QLineEdit(backView);
        f->setPlaceholderText(placeholder);
        f->setAlignment(Qt::AlignCenter);
        // Read-only and without focus: a press is caught in eventFilter and opens the list instead
        // of a keyboard.
        f->setReadOnly(true);
        f->setFocusPolicy(Qt::NoFocus);
        f->setStyleSheet(kFieldStyle);
        f->setGeometry(x, 50 + 10, width, 29);
        f->installEventFilter(this);
        auto* arrow = new QLabel(backView);
        arrow->setPixmap(OnboardingArtwork::image(QStringLiteral("下拉列表"), QSize(10, 10)));
        arrow->setGeometry(x + width, 50 + 20, 10, 10);
        return f;
    };
    // Two equal halves with 21 px between them for the first arrow: with CW 264, half is 111, the
    // province field spans 101 to 212 with its arrow at 212, and the city field starts at 233 with
    // its arrow at 344, inside the 355 px box.
    const int half = (CW - 41) / 2;
    m_provinceTextfield = picker(QStringLiteral("省份"), 101, half);
    m_cityTextfield = picker(QStringLiteral("城市"), 101 + half + 21, half);

    const auto field = [&](const QString& placeholder, int row) {
        auto* f = new QLineEdit(backView);
        f->setPlaceholderText(placeholder);
        f->setStyleSheet(kFieldStyle);
        f->setGeometry(101, row * 50 + 10, CW - 20, 29);
        f->installEventFilter(this);
        // Return only drops focus; nothing is submitted from the keyboard.
        connect(f, &QLineEdit::returnPressed, f, [f] { f->clearFocus(); });
        return f;
    };
    m_subbranchKeywordsTextfield = field(QStringLiteral("请输入支行关键字"), 2);
    m_subbranchNameTextfield = field(QStringLiteral("请输入支行名称"), 3);
    m_provinceTextfield->setObjectName(QStringLiteral("provinceTextfield"));
    m_cityTextfield->setObjectName(QStringLiteral("cityTextfield"));
    m_subbranchKeywordsTextfield->setObjectName(QStringLiteral("subbranchKeywordsTextfield"));
    m_subbranchNameTextfield->setObjectName(QStringLiteral("subbranchNameTextfield"));
    // textEdited fires on user edits only, so the setText done when a branch is picked does not
    // filter again.
    connect(m_subbranchKeywordsTextfield, &QLineEdit::textEdited, this, [this] { textfieldChangeValue(); });

    auto* hint = new QLabel(QStringLiteral("可输入关键字搜索支行，或直接填写支行名称"), m_content);
    hint->setStyleSheet(QStringLiteral("font-size:13px;color:rgb(155,155,155);background:transparent"));
    hint->setGeometry(12, backView->geometry().bottom() + 8, W - 24, 20);

    m_nextButton = new QPushButton(QStringLiteral("确定"), m_content);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;"
                                               "border-radius:2px;font-size:19px}"));
    m_nextButton->setGeometry(10, backView->geometry().bottom() + 50, W - 20, 48);
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextButtonAction(); });
}

void SubbranchViewController::viewWillAppear(bool)
{
    // The helper is fetched on each appearance; until the first one, liftFor does nothing.
    m_serve = ServeForVCOfTextfield::defaultServeForVCOfTextfield();
    m_serve->startServeFor(m_content);
}

bool SubbranchViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_provinceTextfield) {
            provinceFieldTouched();
            // Consuming the press keeps the read-only field from taking focus or showing a cursor.
            return true;
        }
        if (watched == m_cityTextfield) {
            cityFieldTouched();
            return true;
        }
    }
    // Only the two typed fields lift the content; the province and city fields have no focus
    // policy and never get FocusIn.
    if (event->type() == QEvent::FocusIn && (watched == m_subbranchKeywordsTextfield || watched == m_subbranchNameTextfield))
        liftFor(static_cast<QLineEdit*>(watched));
    return ViewController::eventFilter(watched, event);
}

void SubbranchViewController::liftFor(QLineEdit* field)
{
    if (!m_serve)
        return;
    // The height given is the field's bottom edge in m_content plus 10: the keyword field sits at
    // y 110 in a box at y 15, so its bottom is 15 + 110 + 29 = 154 and the height 164.
    m_serve->setHeight(field->mapTo(m_content, QPoint(0, field->height())).y() + 10);
    m_serve->setOriginY(NavigationController::kBarHeight);
    m_serve->changeViewFrame();
}

void SubbranchViewController::removeDropdown()
{
    // deleteLater defers the deletion; the pointer is dropped at once so the next list can be
    // stored straight away.
    if (m_dropdownView)
        m_dropdownView->deleteLater();
    m_dropdownView = nullptr;
}

void SubbranchViewController::provinceFieldTouched()
{
    if (QWidget* f = view()->focusWidget())
        f->clearFocus();
    removeDropdown();
    // No list opens until both the province and city lists were supplied, since a province choice
    // immediately filters the city list.
    if (m_provinceListArray.isEmpty() || m_cityListArray.isEmpty())
        return;
    QStringList names;
    for (const auto& p : m_provinceListArray)
        names << p.provincialname;
    dropdownListWithArray(names, m_provinceTextfield, QStringLiteral("province"));
}

void SubbranchViewController::cityFieldTouched()
{
    if (QWidget* f = view()->focusWidget())
        f->clearFocus();
    removeDropdown();
    QStringList names;
    // m_detailCityListArray is filled only by a province choice; before one, the list opened here
    // has no rows.
    for (const auto& c : m_detailCityListArray)
        names << c.cityname;
    dropdownListWithArray(names, m_cityTextfield, QStringLiteral("city"));
}

void SubbranchViewController::dropdownListWithArray(const QStringList& rows, QLineEdit* field, const QString& tag)
{
    // The dropdown may report after this screen is gone; the QPointer turns the callback into a
    // no-op then.
    QPointer<SubbranchViewController> self(this);
    m_dropdownView = onboarding::openDropdown(view(), field, rows, tag, [self, tag](int index) {
        if (!self)
            return;
        // The tag picks the branch; any tag other than "province" and "city", such as "subranch"
        // from textfieldChangeValue, is an index into m_searchArray. Each index is checked against
        // the list as it is now.
        if (tag == QLatin1String("province")) {
            if (index < 0 || index >= self->m_provinceListArray.size())
                return;
            self->m_province = self->m_provinceListArray.at(index);
            // Another province: the city and whatever was loaded for it no longer hold.
            self->m_cityTextfield->clear();
            self->m_city = City();
            self->m_hasCity = false;
            self->m_subbranchArray.clear();
            self->m_searchArray.clear();
            self->m_provinceTextfield->setText(self->m_province.provincialname);
            // The returned copy is unused; the call matters for refilling m_detailCityListArray.
            self->getDetailCityArray(self->m_province);
        } else if (tag == QLatin1String("city")) {
            if (index < 0 || index >= self->m_detailCityListArray.size())
                return;
            self->m_city = self->m_detailCityListArray.at(index);
            self->m_hasCity = true;
            self->m_subbranchArray.clear();
            self->m_searchArray.clear();
            self->m_cityTextfield->setText(self->m_city.cityname);
            // Branch names are fetched only once a city is chosen.
            self->networking();
        } else {
            if (index < 0 || index >= self->m_searchArray.size())
                return;
            self->m_subbranchKeywordsTextfield->setText(self->m_searchArray.at(index));
            // A picked branch is delivered at once, without 确定 and without the name field.
            self->deliver(self->m_subbranchKeywordsTextfield->text());
        }
    });
}

QList<City> SubbranchViewController::getDetailCityArray(const Provincial& province)
{
    m_detailCityListArray.clear();
    for (const auto& c : m_cityListArray)
        if (c.provincialname == province.provincialname)
            m_detailCityListArray.append(c);
    return m_detailCityListArray;
}

void SubbranchViewController::networking()
{
    ZUIAction::showDarkHUD();
    // The form is built from the field texts, not from m_province and m_city.
    const FormBody body{{QStringLiteral("city"), m_cityTextfield->text()},
                        {QStringLiteral("province"), m_provinceTextfield->text()},
                        {QStringLiteral("bankname"), m_bankNameLabel->text()}};
    QPointer<SubbranchViewController> self(this);
    // The chosen city is remembered as city|cityname, so a city "c1" named "x" gives "c1|x"; a
    // reply is used only if that same city is still chosen.
    const QString askedFor = m_city.city + QLatin1Char('|') + m_city.cityname;
    Networking::networkingWithHTTPOfPostTo(onboarding::querybankbranchUrl(), body.encoded(), [self, askedFor](const QByteArray& reply) {
        // The HUD is dismissed for every reply, even one that is then ignored or arrives after the
        // screen is gone.
        ZUIAction::dismissHUD();
        if (!self)
            return;
        // An answer for a city that is no longer the chosen one is of no use.
        if (!self->m_hasCity || askedFor != self->m_city.city + QLatin1Char('|') + self->m_city.cityname)
            return;
        self->parseData(reply);
    });
}

void SubbranchViewController::parseData(const QByteArray& body)
{
    // An empty body is treated as a failed request.
    if (body.isEmpty()) {
        PopupAction::popupWithTitle(QStringLiteral("温馨提示"), QStringLiteral("网络异常, 请稍后重试"), QStringLiteral("确定"),
                                    QString(), {}, {}, this);
        return;
    }
    const json::Reply reply = json::parseReply(body);
    if (reply.ok && reply.succeeded()) {
        // A good reply replaces the list wholesale; nothing opens here, and the names show only
        // once keywords are typed.
        m_subbranchArray.clear();
        for (const auto& v : reply.object.value(QStringLiteral("bankbranch")).toArray())
            m_subbranchArray.append(onboarding::text(v.toObject(), QStringLiteral("bankBranchName")));
        return;
    }
    // A failed reply shows the server's rspMsg; an unparseable body or an empty message falls back
    // to the network error text.
    const QString msg = reply.ok ? onboarding::text(reply.object, QStringLiteral("rspMsg")) : QString();
    PopupAction::popupWithTitle(QStringLiteral("温馨提示"), msg.isEmpty() ? QStringLiteral("网络异常, 请稍后重试") : msg,
                                QStringLiteral("确定"), QString(), {}, {}, this);
}

void SubbranchViewController::textfieldChangeValue()
{
    m_searchArray.clear();
    const QString keywords = m_subbranchKeywordsTextfield->text();
    // Matching is a case-sensitive substring test; empty keywords match every name, since
    // QString::contains is true for an empty string.
    for (const auto& name : m_subbranchArray)
        if (name.contains(keywords, Qt::CaseSensitive))
            m_searchArray.append(name);
    removeDropdown();
    // With no matches the previous list stays closed and none opens.
    if (!m_searchArray.isEmpty())
        dropdownListWithArray(m_searchArray, m_subbranchKeywordsTextfield, QStringLiteral("subranch"));
}

void SubbranchViewController::nextButtonAction()
{
    QString message;
    // Checks run in order and only the first missing item is reported; the keyword field is not
    // required.
    if (m_provinceTextfield->text().isEmpty())
        message = QStringLiteral("请选择支行省份");
    else if (m_cityTextfield->text().isEmpty())
        message = QStringLiteral("请选择支行城市");
    else if (m_subbranchNameTextfield->text().isEmpty())
        message = QStringLiteral("请输入支行信息");
    if (!message.isEmpty()) {
        PopupAction::popupWithTitle(QStringLiteral("提示"), message, QStringLiteral("确定"), QString(), {}, {}, this);
        return;
    }
    deliver(m_subbranchNameTextfield->text());
}

void SubbranchViewController::deliver(const QString& subranch)
{
    removeDropdown();
    // Province and city come from the last dropdown choices, the branch name from the argument.
    const BankChoice choice{m_bank, subranch, m_province, m_city};
    // Callback, target and navigation controller are taken before the callback runs, so the pop
    // uses them as they were at delivery.
    const BackValue back = m_backValue;
    QPointer<ViewController> popTo = m_popVC;
    NavigationController* nav = navigationController();
    if (back)
        back(choice);
    // Without a navigation controller or a live target screen, the choice is still delivered but
    // this screen stays.
    if (nav && popTo)
        nav->popToViewController(popTo, true);
}
