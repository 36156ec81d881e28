/*
 * Builds the registration form's widgets: the header with its warning, optional reason line and
 * ten labelled rows, the footer with the registration place and "下一步", and the photograph slot
 * cell. Header rows are placed by rowTop, which counts up from the header's bottom, so a taller
 * header (one with a reason) pushes the rows down while the photograph caption keeps its place at
 * the foot. Rows 4 and 6 hold the province and city pickers and the two merchant-type buttons
 * instead of a FilteredField, so their m_fields entries stay null. The constructor ends by
 * covering the merchant-name and licence rows, and a tap on a slot cell is passed on as its tapped
 * signal.
 */
#include "RegistrationFormViews.h"
#include "FilteredField.h"
#include "Gestures.h"
#include "OnboardingArtwork.h"
#include "ViewController.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {
const QString kFieldStyle = QStringLiteral("QLineEdit{background:white;border:none;font-size:15px;color:rgb(51,51,51)}");

// Paints through the palette's Window colour with auto-fill, so a plain QWidget shows a solid
// colour without a style sheet. It serves as separators, bands and row backgrounds, and the
// returned widget is also used as the parent of a row's content.
QWidget* line(QWidget* parent, const QRect& r, const QColor& c)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setGeometry(r);
    return w;
}

// Sized in pixels. heightOfWith measures with the same 14-pixel font the warning and reason labels
// use, so the measured height matches what they show.
QFont systemFont(int px)
{
    QFont f;
    f.setPixelSize(px);
    return f;
}

const QColor kLightGrey(211, 211, 211);
} // namespace

double CollectionReusableViewForHeader::heightOfWith(const QString& text)
{
    // Only a null text short-cuts to 20; an empty but non-null text is still measured.
    if (text.isNull())
        return 20;
    const int width = ViewController::screenSize().width() - 40;
    const QFontMetrics fm(systemFont(14));
    // Wraps within the given width. The 100000 height only keeps the box from clipping, so the
    // result is the wrapped text's height plus 20 of padding.
    return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() + 20;
}

int CollectionReusableViewForHeader::rowTop(int row) const
{
    // Rows are 50 apart, with 15 more from row 5 on for the band under row 4's separator. With a
    // 631 header, row 0 is at 50, row 4 at 250, row 5 at 315 and row 9 at 515; row 9's 50 ends at
    // 565, which is the H - 66 separator below the rows.
    return height() - 581 + 50 * row + (row >= 5 ? 15 : 0);
}

CollectionReusableViewForHeader::CollectionReusableViewForHeader(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(249, 249, 249));
    setPalette(pal);
    const int W = frame.width();
    const int H = frame.height();
    // The width to the right of the 90-point title and its 1-point divider.
    const int CW = W - 91;

    const QString warning = QStringLiteral("请填写正确的相关信息，如信息错误，将无法通过审核。");
    // The warning area is capped at 50 however far the text wraps. Its separator goes at hw, and
    // the reason label starts there, hidden and zero-high, until setReason sizes it.
    const int hw = qMin(int(heightOfWith(warning)), 50);
    m_warningLabel = new QLabel(warning, this);
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setFont(systemFont(14));
    m_warningLabel->setStyleSheet(QStringLiteral("color: rgb(0,122,255); background: transparent;"));
    m_warningLabel->setGeometry(10, 5, W - 20, hw - 10);
    line(this, QRect(0, hw, W, 1), kLightGrey);
    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_reasonLabel->setWordWrap(true);
    m_reasonLabel->setFont(systemFont(14));
    m_reasonLabel->setGeometry(10, hw, W - 20, 0);
    m_reasonLabel->hide();

    struct Row {
        QString title;
        QString placeholder;
    };
    const Row rows[10] = {
        {QStringLiteral("姓      名"), QStringLiteral("请输入姓名")},
        {QStringLiteral("身份证号"), QStringLiteral("请输入身份证号")},
        {QStringLiteral("开户银行"), QStringLiteral("请选择对应开户银行>>")},
        {QStringLiteral("结算卡号"), QStringLiteral("请输入结算卡号")},
        {QStringLiteral("经营省市"), QString()},
        {QStringLiteral("经营地址"), QStringLiteral("请输入经营地址")},
        {QStringLiteral("商户类型"), QString()},
        {QStringLiteral("选择行业"), QStringLiteral("请选择行业")},
        {QStringLiteral("商户名称"), QStringLiteral("请输入申报商户全称信息")},
        {QStringLiteral("企业执照"), QStringLiteral("请输入企业执照编号")},
    };
    // Object names per row. Rows 4 and 6 have null here; they continue before their name is read.
    const char* names[10] = {"nameTextfield", "IDTextfield", "bankNameTextfield", "bankCardTextfield", nullptr,
                             "addressTextfield", nullptr, "industryTextfield", "merchantNameTextfield", "licenseNoTextfield"};
    for (int i = 0; i < 10; ++i) {
        const int sep = rowTop(i);
        // Rows 0 and 4 open a section and get a full-width light separator. The others are
        // indented by 10 and drawn in a darker grey.
        if (i == 0 || i == 4)
            line(this, QRect(0, sep, W, 1), kLightGrey);
        else
            line(this, QRect(10, sep, W - 10, 1), QColor(189, 189, 189));
        int y = sep + 1;
        // Row 4 gets a 15-point band above its content, which is why rowTop adds 15 from row 5 on.
        if (i == 4) {
            line(this, QRect(0, y, W, 15), QColor(237, 248, 254));
            y += 15;
        }
        auto* title = new QLabel(rows[i].title, this);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(systemFont(16));
        title->setStyleSheet(QStringLiteral("background: white; color: rgb(74,74,74);"));
        title->setGeometry(0, y, 90, 49);
        line(this, QRect(90, y, 1, 49), QColor(238, 238, 238));
        auto* content = line(this, QRect(91, y, CW, 49), Qt::white);
        content->setObjectName(QStringLiteral("row%1").arg(i));

        if (i == 4) {
            // Each half is followed by a 10-point arrow. With CW 284, fw is 111: province 10–121
            // with its arrow to 131, the divider at 141, city from 152 with its arrow at 263. Both
            // pickers are read-only and take no focus, so they never take the keyboard.
            const int fw = (CW - 61) / 2;
            const auto picker = [&](const QString& placeholder, int x, const char* name) {
                auto* f = new QLineEdit(content);
                f->setObjectName(QLatin1String(name));
                f->setPlaceholderText(placeholder);
                f->setAlignment(Qt::AlignCenter);
                f->setReadOnly(true);
                f->setFocusPolicy(Qt::NoFocus);
                f->setStyleSheet(kFieldStyle);
                f->setGeometry(x, 10, fw, 29);
                auto* arrow = new QLabel(content);
                arrow->setPixmap(OnboardingArtwork::image(QStringLiteral("下拉列表"), QSize(10, 10)));
                arrow->setGeometry(x + fw, 19, 10, 10);
                return f;
            };
            m_provinceTextfield = picker(QStringLiteral("省份"), 10, "provinceTextfield");
            line(content, QRect(10 + fw + 10 + 10, 0, 1, 49), QColor(238, 238, 238));
            m_cityTextfield = picker(QStringLiteral("城市"), 10 + fw + 10 + 10 + 1 + 10, "cityTextfield");
            continue;
        }
        if (i == 6) {
            const auto type = [&](const QString& text, const QString& image, const QColor& tint, int x) {
                auto* b = new QPushButton(text, content);
                b->setIcon(QIcon(OnboardingArtwork::image(image, QSize(16, 16))));
                b->setIconSize(QSize(16, 16));
                b->setFlat(true);
                b->setGeometry(x, 10, 100, 29);
                b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;font-size:15px;color:%1;"
                                                "text-align:left}")
                                     .arg(tint.name()));
                return b;
            };
            // Individual starts with the selected image in black and enterprise with the empty one
            // in grey. This matches the cover the constructor adds at its end.
            m_individualButton = type(QStringLiteral("  个人商户"), QStringLiteral("实名认证_选中"), Qt::black, 10);
            m_enterpriseButton = type(QStringLiteral("  企业商户"), QStringLiteral("实名认证_空"), QColor(155, 155, 155), 120);
            m_individualButton->setObjectName(QStringLiteral("individualButton"));
            m_enterpriseButton->setObjectName(QStringLiteral("enterpriseButton"));
            continue;
        }
        auto* f = new FilteredField(content);
        f->setObjectName(QLatin1String(names[i]));
        f->setPlaceholderText(rows[i].placeholder);
        f->setStyleSheet(kFieldStyle);
        f->setGeometry(10, 10, CW - 20, 29);
        // The bank-name row is read-only, takes no focus and shows its placeholder in blue.
        if (i == 2) {
            QPalette p = f->palette();
            p.setColor(QPalette::PlaceholderText, QColor(0, 122, 255));
            f->setPalette(p);
            f->setReadOnly(true);
            f->setFocusPolicy(Qt::NoFocus);
        }
        // The identity, card and licence rows ask the input method for digits.
        if (i == 1 || i == 3 || i == 9)
            f->setInputMethodHints(Qt::ImhPreferNumbers);
        // Industry is a read-only, centred field. It is narrowed by 10 to leave room for its
        // arrow.
        if (i == 7) {
            f->setAlignment(Qt::AlignCenter);
            f->setReadOnly(true);
            f->setFocusPolicy(Qt::NoFocus);
            f->setGeometry(10, 10, CW - 30, 29);
            auto* arrow = new QLabel(content);
            arrow->setPixmap(OnboardingArtwork::image(QStringLiteral("下拉列表"), QSize(10, 10)));
            arrow->setGeometry(CW - 20, 14, 10, 20);
            m_industryTextfield = f;
        }
        // Only FilteredField rows are stored; entries 4 and 6 stay null.
        m_fields[i] = f;
    }
    // The caption block is fixed to the bottom: a separator at H - 66, a 15-point band, the
    // caption over H - 50 to H - 1, and a closing line at H - 1.
    line(this, QRect(0, H - 66, W, 1), kLightGrey);
    line(this, QRect(0, H - 65, W, 15), QColor(237, 248, 254));
    auto* caption = new QLabel(QStringLiteral("为使审核顺利通过，请添加以下认证照片"), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(systemFont(17));
    caption->setStyleSheet(QStringLiteral("color: rgb(0,122,255); background: transparent;"));
    caption->setGeometry(0, H - 50, W, 49);
    line(this, QRect(0, H - 1, W, 1), kLightGrey);
    addCoverView();
}

QList<FilteredField*> CollectionReusableViewForHeader::typedFields() const
{
    // Six rows. It leaves out the read-only bank (2) and industry (7) rows and the null entries 4
    // and 6.
    return {m_fields[0], m_fields[1], m_fields[3], m_fields[5], m_fields[8], m_fields[9]};
}

QWidget* CollectionReusableViewForHeader::addCoverView()
{
    // Deleting a null cover does nothing, so this also works on the first call.
    removeCoverView();
    // Over the merchant-name and licence rows, titles included; it takes their touches.
    m_coverView = new QWidget(this);
    m_coverView->setObjectName(QStringLiteral("coverView"));
    m_coverView->setAttribute(Qt::WA_StyledBackground);
    m_coverView->setStyleSheet(QStringLiteral("#coverView{background: rgba(216,216,216,128);}"));
    // Spans from just under row 8's separator to the end of row 9. With a 631 header that is y 466
    // to 565, 99 points high.
    const int top = rowTop(8) + 1;
    m_coverView->setGeometry(0, top, width(), rowTop(9) + 50 - top);
    m_coverView->show();
    // Raised above the fields created earlier so that it receives their touches.
    m_coverView->raise();
    return m_coverView;
}

void CollectionReusableViewForHeader::removeCoverView()
{
    // Deleting the cover also deletes its children. The pointer is nulled so that a second call
    // does nothing.
    delete m_coverView;
    m_coverView = nullptr;
}

void CollectionReusableViewForHeader::setReason(const QString& reason, const QColor& color, double height)
{
    m_reasonLabel->setText(reason);
    m_reasonLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    // QRect::bottom is top + height - 1. With the warning at y 5 and hw - 10 high, this is hw - 6,
    // so the reason starts at hw, right under the warning's separator. The label keeps 10 of the
    // given height as spacing, is floored at 0 and is hidden when the height is 0 or less.
    const int top = m_warningLabel->geometry().bottom() + 6;
    m_reasonLabel->setGeometry(10, top, width() - 20, qMax(0, int(height) - 10));
    m_reasonLabel->setVisible(height > 0);
}

CollectionReusableViewForFooter::CollectionReusableViewForFooter(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    createUI();
}

void CollectionReusableViewForFooter::createUI()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    const int W = width();
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("locationBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#locationBox{background:white;border:1px solid rgb(211,211,211);}"));
    // The box is one point wider on each side, so its 1-point side borders fall outside the footer
    // and only the top and bottom lines show.
    box->setGeometry(-1, 0, W + 2, 50);
    auto* title = new QLabel(QStringLiteral("注册当前位置"), box);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(systemFont(14));
    title->setStyleSheet(QStringLiteral("color: rgb(74,74,74); background: transparent;"));
    title->setGeometry(11, 1, 100, 48);
    line(box, QRect(121, 1, 1, 48), QColor(238, 238, 238));
    m_locationLabel = new QLabel(box);
    m_locationLabel->setObjectName(QStringLiteral("locationLabel"));
    m_locationLabel->setFont(systemFont(14));
    m_locationLabel->setStyleSheet(QStringLiteral("color: rgb(51,51,51); background: transparent;"));
    // Runs from past the title and its divider to 10 short of the box's right edge.
    m_locationLabel->setGeometry(132, 10, W + 2 - 132 - 10, 30);
    m_nextButton = new QPushButton(QStringLiteral("下一步"), this);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setStyleSheet(QStringLiteral("QPushButton{background:rgb(0,92,162);color:white;border:none;"
                                               "border-radius:2px;font-size:19px}"));
    // Sits below the 50-point location box, at y 100 of the footer's 190.
    m_nextButton->setGeometry(10, 100, W - 20, 48);
}

ImagePickerCollectionViewCell::ImagePickerCollectionViewCell(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_photoView(new QLabel(this))
    , m_titleLabel(new QLabel(this))
{
    setGeometry(frame);
    // The photo fills all but the bottom 30 points and is stretched to the label by scaled
    // contents; the title takes those 30.
    m_photoView->setGeometry(0, 0, frame.width(), frame.height() - 30);
    m_photoView->setScaledContents(true);
    m_titleLabel->setGeometry(0, frame.height() - 30, frame.width(), 30);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(systemFont(14));
    m_titleLabel->setStyleSheet(QStringLiteral("color: rgb(74,74,74); background: transparent;"));
    // A tap anywhere on the cell becomes tapped(). The cell does nothing else with it.
    pos::onTap(this, [this] { emit tapped(); });
}
