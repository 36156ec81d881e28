#pragma once
// Small pieces the face-sign wizard's later steps share: the bar's look, the
// one-button alert, the wide "下一步" button, and the push of the next step
// with the record.
#include <QRect>
#include <QString>
#include <memory>

class QPushButton;
class QWidget;
class RegisterModel;
class ViewController;

namespace wizard {

// The wizard's bar: black, white title and buttons.
void styleBar(ViewController* screen);
// "提示" with the message and "确定", nothing on the button.
void alert(const QString& message);
QPushButton* nextButton(QWidget* parent, const QRect& frame, const QString& text = QStringLiteral("下一步"));
// Hands the record to `next` (when it takes one) and pushes it on `from`'s
// stack; a screen without a stack is deleted.
void pushStep(ViewController* from, ViewController* next, std::shared_ptr<RegisterModel> model);
// The step of that class name, or a stand-in titled with it while the class is
// not in the build.
ViewController* makeStep(const QString& className, const QString& title);

} // namespace wizard
