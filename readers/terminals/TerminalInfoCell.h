#pragma once
// One row of the reader selection list: "ZMPOS: name" (or "(设备号)number")
// on the left, the coloured status on the right.
#include <QWidget>

class QLabel;
class QPushButton;

class TerminalInfoCell : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kReuseIdentifier = "TerminalInfoCell";

    // scale: screen width / 320.
    TerminalInfoCell(double scale, QWidget* parent = nullptr);

    void showTerminal(const QString& termNo, const QString& name, qint32 status);

    QLabel* descriptionLabel() const { return m_description; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* statusButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_scale;
    QLabel* m_description;
    QLabel* m_status;
    QPushButton* m_button;
};
