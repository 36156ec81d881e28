/*
 * Builds the wizard's shared widgets and looks. WizardTextField keeps a single m_editing flag, and
 * both its explicit begin and end calls and Qt's focus events update it. This ensures the begin
 * notice and the end callback each fire once per edit, whichever path comes first. The free
 * functions in wizard:: style palettes, navigation bars, form panels, rows, buttons and labels.
 * They position children with fixed geometry measured from kRowHeight and the panel's width.
 */
#include "WizardViews.h"
#include "ViewController.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

WizardTextField::WizardTextField(QWidget* parent)
    : FilteredField(parent)
{
    // No frame, and a transparent stylesheet, so the row's panel shows through; disabled text
    // turns grey.
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;font-size:15px;color:rgb(34,34,34)}"
                                 "QLineEdit:disabled{color:rgb(150,150,150)}"));
}

bool WizardTextField::beginEditing()
{
    // The callback is asked first. When it refuses, the field stays untouched even if it is
    // enabled.
    if (m_shouldBegin && !m_shouldBegin())
        return false;
    if (!isEnabled())
        return false;
    setFocus(Qt::OtherFocusReason);
    // setFocus may already have run focusInEvent, which sets m_editing; this check keeps
    // beganEditing to one emission either way.
    if (!m_editing) {
        m_editing = true;
        beganEditing();
    }
    return true;
}

void WizardTextField::endEditing()
{
    if (!m_editing)
        return;
    // Cleared before clearFocus, because clearFocus triggers focusOutEvent. With the flag still
    // set, m_onEnd would run twice.
    m_editing = false;
    if (hasFocus())
        clearFocus();
    if (m_onEnd)
        m_onEnd();
}

void WizardTextField::mousePressEvent(QMouseEvent* event)
{
    // A refused press is accepted and not passed to QLineEdit, so the field takes no focus and no
    // cursor. The callback itself has still run.
    if (m_shouldBegin && !m_shouldBegin()) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void WizardTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Focus gained by other means, such as a keyboard focus change, starts editing here without
    // asking m_shouldBegin.
    if (!m_editing) {
        m_editing = true;
        beganEditing();
    }
}

void WizardTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_editing) {
        m_editing = false;
        if (m_onEnd)
            m_onEnd();
    }
}

namespace wizard {

void paint(QWidget* w, const QColor& c)
{
    // Without autoFillBackground the Window colour set below is not painted.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

void paintGrey(QWidget* w) { paint(w, QColor(232, 232, 232)); }

void blackBar(ViewController* vc)
{
    NavigationItem& item = vc->navigationItem();
    item.barTintColor = Qt::black;
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    // The item's colours only take effect once the bar is refreshed.
    vc->updateNavigationBar();
}

void blueBar(ViewController* vc)
{
    NavigationItem& item = vc->navigationItem();
    item.barTintColor = QColor(0, 92, 162);
    item.tintColor = Qt::white;
    item.titleColor = Qt::white;
    vc->updateNavigationBar();
}

QWidget* panel(QWidget* parent, const QRect& frame)
{
    auto* p = new QWidget(parent);
    // The object name scopes the stylesheet selector, so child rows do not inherit the white
    // background and border. WA_StyledBackground makes a plain QWidget paint it.
    p->setObjectName(QStringLiteral("formPanel"));
    p->setAttribute(Qt::WA_StyledBackground);
    p->setStyleSheet(QStringLiteral("#formPanel{background:white;border:1px solid rgb(160,160,160)}"));
    p->setGeometry(frame);
    return p;
}

WizardTextField* fieldRow(QWidget* panel, int y, const QString& title, const QString& placeholder, bool lastRow)
{
    const int w = panel->width();
    auto* t = label(panel, title, 15);
    // Title spans x 12 to 108. The field starts at 108 and stops 12 short of the right edge. For a
    // panel 320 wide, the field spans 108 to 308 and the divider spans 12 to 319, placed on the
    // row's last pixel line.
    t->setGeometry(12, y, 96, kRowHeight);
    auto* f = new WizardTextField(panel);
    f->setPlaceholderText(placeholder);
    f->setGeometry(108, y + 2, w - 120, kRowHeight - 4);
    if (!lastRow) {
        auto* line = new QWidget(panel);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background:rgb(220,220,220)"));
        line->setGeometry(12, y + kRowHeight - 1, w - 13, 1);
    }
    return f;
}

QPushButton* primaryButton(QWidget* parent, const QString& text, const QRect& frame)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;border-radius:4px;"
                                    "font-size:17px}QPushButton:pressed{background:rgb(0,70,130)}"));
    b->setGeometry(frame);
    // NoFocus keeps a click from taking focus off an editing field, so that field's end callback
    // does not fire merely because the button was pressed.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, int pointSize, const QColor& color)
{
    auto* l = new QLabel(text, parent);
    // The size goes in as pixels. color.name() gives "#rrggbb", so the default grey becomes
    // "#222222".
    l->setStyleSheet(QStringLiteral("background:transparent;font-size:%1px;color:%2").arg(pointSize).arg(color.name()));
    return l;
}

} // namespace wizard
