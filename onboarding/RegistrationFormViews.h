#pragma once
// The registration form: the header above the photograph slots (ten rows, the
// merchant-type choice and the cover over the enterprise rows), the footer with
// the registration place and "下一步", and the slot cell.
#include "FilteredField.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class CollectionReusableViewForHeader : public QWidget {
    Q_OBJECT
public:
    // `frame`: the header's width and height (631 plus the reason's height).
    explicit CollectionReusableViewForHeader(const QRect& frame, QWidget* parent = nullptr);

    // The height of a text in the 14-point font wrapped at the screen's width
    // less 40, plus 20; 20 for a null text.
    static double heightOfWith(const QString& text);

    QLabel* warningLabel() const { return m_warningLabel; }
    QLabel* reasonLabel() const { return m_reasonLabel; }
    FilteredField* nameTextfield() const { return m_fields[0]; }
    FilteredField* IDTextfield() const { return m_fields[1]; }
    FilteredField* bankNameTextfield() const { return m_fields[2]; }
    FilteredField* bankCardTextfield() const { return m_fields[3]; }
    QLineEdit* provinceTextfield() const { return m_provinceTextfield; }
    QLineEdit* cityTextfield() const { return m_cityTextfield; }
    FilteredField* addressTextfield() const { return m_fields[5]; }
    QLineEdit* industryTextfield() const { return m_industryTextfield; }
    // The fields the merchant types into, each asking its filter before every edit.
    QList<FilteredField*> typedFields() const;
    FilteredField* merchantNameTextfield() const { return m_fields[8]; }
    FilteredField* licenseNoTextfield() const { return m_fields[9]; }
    QPushButton* individualButton() const { return m_individualButton; }
    QPushButton* enterpriseButton() const { return m_enterpriseButton; }
    QWidget* coverView() const { return m_coverView; }
    // A new cover over the merchant-name and licence rows (the old one, if any, goes).
    QWidget* addCoverView();
    void removeCoverView();
    // The reason line above the form, `height` points high (0: none).
    void setReason(const QString& reason, const QColor& color, double height);
    // The y of row `row`'s separator.
    int rowTop(int row) const;

private:
    QLabel* m_warningLabel = nullptr;
    QLabel* m_reasonLabel = nullptr;
    FilteredField* m_fields[10] = {};
    QLineEdit* m_provinceTextfield = nullptr;
    QLineEdit* m_cityTextfield = nullptr;
    QLineEdit* m_industryTextfield = nullptr;
    QPushButton* m_individualButton = nullptr;
    QPushButton* m_enterpriseButton = nullptr;
    QWidget* m_coverView = nullptr;
};

class CollectionReusableViewForFooter : public QWidget {
    Q_OBJECT
public:
    explicit CollectionReusableViewForFooter(const QRect& frame, QWidget* parent = nullptr);
    QLabel* locationLabel() const { return m_locationLabel; }
    QPushButton* nextButton() const { return m_nextButton; }
    static constexpr int kHeight = 190;

private:
    void createUI();
    QLabel* m_locationLabel = nullptr;
    QPushButton* m_nextButton = nullptr;
};

class ImagePickerCollectionViewCell : public QWidget {
    Q_OBJECT
public:
    explicit ImagePickerCollectionViewCell(const QRect& frame, QWidget* parent = nullptr);
    QLabel* photoView() const { return m_photoView; }
    QLabel* titleLabel() const { return m_titleLabel; }

signals:
    void tapped();

private:
    QLabel* m_photoView;
    QLabel* m_titleLabel;
};
