#pragma once
// The hotline footer: a question line and the hotline number below it. The
// caller sets both texts and attaches its own tap handling to the view.
#include <QWidget>

class QLabel;

class TelephoneView : public QWidget {
    Q_OBJECT
public:
    explicit TelephoneView(const QRect& frame, QWidget* parent = nullptr);

    QLabel* questionLabel() const { return m_questionLabel; }
    QLabel* telephoneLabel() const { return m_telephoneLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_questionLabel;
    QLabel* m_telephoneLabel;
};
