#pragma once
// Two small views of the terminal administration screens: the device header
// (the connected reader's name) and a tappable row with a title and an arrow.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

class ZDeviceManagerHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit ZDeviceManagerHeaderView(QWidget* parent = nullptr);
    void setName(const QString& name);
    const QString& name() const { return m_name; }
    QLabel* nameLabel() const { return m_nameLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_nameLabel;
    QString m_name;
};

class ZManagerCellView : public QWidget {
    Q_OBJECT
public:
    explicit ZManagerCellView(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    const QString& title() const { return m_title; }
    void setCallbackBlock(std::function<void()> callback) { m_callbackBlock = std::move(callback); }
    QLabel* titleLable() const { return m_titleLable; }
    // The tap: a short grey flash, and the callback at once.
    void click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_titleLable;
    QLabel* m_arrowImageView;
    QString m_title;
    std::function<void()> m_callbackBlock;
    bool m_highlighted = false;
};
