#pragma once
// The screens' own title bar: 64 points (44 on the old system), a back button
// on the left and an optional button on the right.
#include <QWidget>

class QLabel;
class QPushButton;

// Which buttons the bar shows.
enum TitleBarButtonType : int {
    TitleBarButtonNone = 1,   // any value outside 2..4 shows none
    TitleBarButtonLeft = 2,   // the back button only (the default)
    TitleBarButtonRight = 3,  // the right button only
    TitleBarButtonBoth = 4,
};

// Receives the bar's two button events; both optional.
class TitleBarButtonDelegate {
public:
    virtual ~TitleBarButtonDelegate() = default;
    virtual void leftButtonTouchEvent() {}
    virtual void rightButtonTouchEvent() {}
};

class TitleBarView : public QWidget {
    Q_OBJECT
public:
    TitleBarView(const QString& title, int type, QWidget* parent = nullptr);

    void displayButtonWithType(int type);

    QPushButton* leftButton() const { return m_leftButton; }
    QPushButton* rightButton() const { return m_rightButton; }
    QLabel* titleLable() const { return m_titleLable; }
    TitleBarButtonDelegate* delegate() const { return m_delegate; }
    void setDelegate(TitleBarButtonDelegate* d) { m_delegate = d; }

    void leftButtonTouchUpInside();
    void rightButtonTouchUpInside();

    // Geometry, in points, for a screen of width w.
    static constexpr int kHeight = 64;
    static double rightButtonX(double screenWidth) { return screenWidth - 88 - 10 * screenWidth / 320; }
    // The bar's title and button font (a bundled family when present, else the default).
    static QFont titleFont(int pixelSize);

private:
    void addTitleLabel(const QString& title);
    void addLeftButon();
    void addRightButton();
    QPushButton* m_leftButton = nullptr;
    QPushButton* m_rightButton = nullptr;
    QLabel* m_titleLable = nullptr;
    TitleBarButtonDelegate* m_delegate = nullptr;
};
