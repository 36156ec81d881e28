#pragma once
// A tap recognizer for plain widgets, and synthetic input for walkthroughs and tests.
#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;
class QAbstractButton;
class QLineEdit;

namespace pos {

// Calls fn when a press and release land on the widget (a tap).
void onTap(QWidget* widget, std::function<void()> fn);

// Calls fn with the widget's new size each time it is resized, so a screen
// laid out for the window can follow a shorter container (a tab bar's).
void onResize(QWidget* widget, std::function<void(QSize)> fn);

// Synthetic input: a tap at a point of the widget (default: its centre), and typed text.
void tap(QWidget* widget, QPoint at = QPoint(-1, -1));
void typeText(QWidget* widget, const QString& text);
// Empties the field, then types text into it (nothing when there is no field).
void retypeText(QLineEdit* field, const QString& text);
// The first visible button under root whose text (trimmed) equals text.
QAbstractButton* findButton(QWidget* root, const QString& text);
// The first visible widget under root with that object name.
QWidget* findByName(QWidget* root, const QString& objectName);

} // namespace pos
