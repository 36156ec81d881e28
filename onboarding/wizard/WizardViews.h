#pragma once
// What the wizard's screens share on screen: a text field that asks before
// every edit (as the phone's field delegate does), the bordered form panel
// with titled rows, the primary button and the bar looks.
#include "FilteredField.h"

#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class ViewController;

// The filtered field with the wizard's look, which tells of the beginning
// and the end of editing once each and may refuse to begin.
class WizardTextField : public FilteredField {
    Q_OBJECT
public:
    explicit WizardTextField(QWidget* parent = nullptr);

    void setOnEndEditing(std::function<void()> f) { m_onEnd = std::move(f); }
    // Asked before the field takes the keyboard; false: the field is tapped
    // (the callback's own work runs) but does not edit.
    void setShouldBeginEditing(std::function<bool()> f) { m_shouldBegin = std::move(f); }
    // Asks the delegate as a tap on the field does; true when the field took focus.
    bool beginEditing();
    // Ends editing (the end callback runs once when the field was editing).
    void endEditing();
    void pressReturn() { returnKey(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onEnd;
    std::function<bool()> m_shouldBegin;
    bool m_editing = false;
};

namespace wizard {

// Grey 232/255 behind the wizard's tables.
void paintGrey(QWidget* w);
void paint(QWidget* w, const QColor& c);
// The bar of the start screen: black with white title and items.
void blackBar(ViewController* vc);
// The blue bar of the other steps.
void blueBar(ViewController* vc);
// The panel of a form: white with a 1-point grey border.
QWidget* panel(QWidget* parent, const QRect& frame);
// One titled row of a panel, 44 points high at y: the title on the left, the
// field filling the rest; a thin line under every row but the last.
WizardTextField* fieldRow(QWidget* panel, int y, const QString& title, const QString& placeholder, bool lastRow = false);
// The primary button: blue with white text.
QPushButton* primaryButton(QWidget* parent, const QString& text, const QRect& frame);
// A label with the given text, size (points) and colour.
QLabel* label(QWidget* parent, const QString& text, int pointSize, const QColor& color = QColor(34, 34, 34));
// Row height of the form panels.
constexpr int kRowHeight = 44;

} // namespace wizard
