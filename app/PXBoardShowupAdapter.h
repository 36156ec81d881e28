#pragma once
// Moves a view up while the keyboard shows, so that a given field stays
// visible, and back when it hides. The owner passes the keyboard's frame and
// calls the two operations from its keyboard notices (the electronic receipt
// keeps its phone field visible with one).
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>

class QTimer;
class QWidget;

class PXBoardShowupAdapter : public QObject {
    Q_OBJECT
public:
    explicit PXBoardShowupAdapter(QObject* parent = nullptr);
    ~PXBoardShowupAdapter() override;

    QWidget* referenceView() const { return m_referenceView; }
    void setReferenceView(QWidget* view) { m_referenceView = view; }
    QWidget* viewToAdapt() const { return m_viewToAdapt; }
    void setViewToAdapt(QWidget* view) { m_viewToAdapt = view; }
    QWidget* responder() const { return m_responder; }
    void setResponder(QWidget* view) { m_responder = view; }
    QRectF boardFrame() const { return m_boardFrame; }
    void setBoardFrame(const QRectF& frame) { m_boardFrame = frame; }
    QRect frameBeforeAdapt() const { return m_frameBeforeAdapt; }

    // From the keyboard-show and keyboard-hide notices, with the keyboard's
    // animation time in seconds.
    void viewWillShowInDuration(double seconds);
    void viewWillHideInDuration(double seconds);

    // How far (points, 0 or less) the view moves for a field whose bottom lies
    // at `responderBottom` on a screen of `screenHeight` with a keyboard of
    // `keyboardHeight`: truncated toward zero, never down.
    static int offsetFor(double screenHeight, double responderBottom, double keyboardHeight);
    static constexpr double kMoveDelaySeconds = 0.1;

    // Moves `view` to `frame` over `seconds` of app time in an animation named
    // `name`, stopping an earlier one of that name first (at once for 0).
    static void animateGeometry(QWidget* view, const QRect& frame, double seconds, const QString& name);

    // Whether the view is moved (or about to be) from its saved frame.
    bool isAdapted() const { return m_adapted; }

private:
    bool ready() const { return m_referenceView && m_viewToAdapt && m_responder; }
    void animateTo(const QRect& frame, double seconds);
    void cancelPendingMove();

    QRect m_frameBeforeAdapt;
    QPointer<QWidget> m_referenceView;
    QPointer<QWidget> m_viewToAdapt;
    QPointer<QWidget> m_responder;
    QRectF m_boardFrame;
    QPointer<QTimer> m_pendingMove;
    bool m_adapted = false;
};
