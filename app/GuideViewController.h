#pragma once
#include "ViewController.h"

#include <QStringList>

class PagingScrollView;

// The first-launch guide: four pages; the last one opens the login.
class GuideViewController : public ViewController {
    Q_OBJECT
public:
    QStringList imageArr() const { return m_imageArr; }
    PagingScrollView* scrollView() const { return m_scrollView; }

    void createUI();
    void addImageViewWith(const QStringList& names);
    void tapAction();
    void loginBtnAction();
    void scrollViewWillBeginDragging() {}
    void scrollViewWillEndDragging() {}
    void scrollViewDidEndDragging(bool) {}

    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    // The page artwork for an image name.
    static QImage pageImage(const QString& name, QSize size);

protected:
    void viewDidLoad() override { createUI(); }

private:
    QStringList m_imageArr;
    PagingScrollView* m_scrollView = nullptr;
};
