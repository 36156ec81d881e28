#include "PlaceholderViewController.h"

#include "NavigationController.h"

#include <QLabel>
#include <QPushButton>

PlaceholderViewController::PlaceholderViewController(const QString& title, const QString& standsFor, QObject* parent)
    : ViewController(parent)
    , m_standsFor(standsFor)
{
    setTitle(title);
    NavigationItem& item = navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
}

void PlaceholderViewController::back(std::function<void()> agreed)
{
    m_agreed = std::move(agreed);
    if (isViewLoaded())
        buildContinueButton();
}

void PlaceholderViewController::viewDidLoad()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("placeholder.%1").arg(m_standsFor));
    v->setStyleSheet(QStringLiteral("background: rgb(245,247,250);"));
    auto* heading = new QLabel(title(), v);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size:20px;color:rgb(0,92,162);background:transparent"));
    // Placed from the view's size at load time, one fifth of the height below the bar.
    heading->setGeometry(0, 64 + v->height() / 5, v->width(), 40);
    if (m_agreed)
        buildContinueButton();
}

void PlaceholderViewController::viewWillAppear(bool)
{
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false);
}

void PlaceholderViewController::buildContinueButton()
{
    QWidget* v = view();
    if (v->findChild<QPushButton*>(QStringLiteral("continueButton")))
        return;
    auto* next = new QPushButton(kContinueText, v);
    next->setObjectName(QStringLiteral("continueButton"));
    next->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,131,210);color:white;border:none;border-radius:3px;font-size:17px}"));
    next->setGeometry(24, v->height() - 120, v->width() - 48, 48);
    next->show();
    // m_agreed is read at click time, so a later back() swaps the callback without a new button,
    // and back(nullptr) leaves a button that does nothing.
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_agreed)
            m_agreed();
    });
}
