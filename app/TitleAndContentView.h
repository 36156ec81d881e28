#pragma once
// A title on the left and a right-aligned value on one line.
#include <QWidget>

class QLabel;

class TitleAndContentView : public QWidget {
    Q_OBJECT
public:
    explicit TitleAndContentView(const QRect& frame, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    void setTitleLabel(QLabel* label);
    void setContentLabel(QLabel* label);

private:
    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
};
