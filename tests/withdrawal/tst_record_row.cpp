// Amounts read as cents, the record built from a reply item, and what the
// shared record row writes into its labels.
#include "Money.h"
#include "RecordModel.h"
#include "TableView.h"
#include "WithdrawOneTableViewCell.h"

#include <QJsonDocument>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QtTest>

namespace {
// A finger pressed on the list's first row, moved down by dy and lifted.
void dragDown(TableView& table, int dy)
{
    // A drag that begins on a row reaches the list too.
    QWidget* target = table.cellForRowAt(0);
    // An empty list has no first row, so the drag goes to the viewport.
    if (!target)
        target = table.viewport();
    // The finger's place on the screen; the row under it may move meanwhile.
    const QPointF at = target->mapToGlobal(QPointF(20, 10));
    // Each event maps the fixed global point into target coordinates at send time, so the local
    // positions stay right even when the row moves under the finger.
    auto send = [target](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        // Move events report no changed button but still carry the held left button in buttons, as
        // a real drag does.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Four even moves; for dy = 80 the finger passes 20, 40, 60 and 80 pixels below the press.
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, at + QPointF(0, dy * step / 4.0), Qt::LeftButton);
    // The release reports the left button as the one changed and no buttons held afterwards.
    send(QEvent::MouseButtonRelease, at + QPointF(0, dy), Qt::NoButton);
}

void wheelUp(TableView& table)
{
    QWidget* vp = table.viewport();
    const QPointF at(20, 10);
    // A single wheel notch of 120 in the positive y direction, which Qt treats as scrolling up;
    // the pixel delta is left empty and the direction is not inverted.
    QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
}
} // namespace

// Tests the money parsers and formatter, how RecordModel reads a reply item, and how the list's
// pull and load-more states behave.
class TstRecordRow : public QObject {
    Q_OBJECT
private slots:
    void strictAmountText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("whole") << "100" << true << qint64(10000);
        QTest::newRow("one decimal") << "100.5" << true << qint64(10050);
        QTest::newRow("two decimals") << "131072.09" << true << qint64(13107209);
        // 209715235 cents needs more than 24 bits, so a single precision float could not hold
        // every cent of this amount.
        QTest::newRow("beyond single precision") << "2097152.35" << true << qint64(209715235);
        QTest::newRow("zero") << "0.00" << true << qint64(0);
        QTest::newRow("negative") << "-1.5" << true << qint64(-150);
        QTest::newRow("three decimals") << "1.005" << false << qint64(0);
        QTest::newRow("trailing point") << "12." << false << qint64(0);
        QTest::newRow("leading point") << ".5" << false << qint64(0);
        QTest::newRow("blank") << " 1" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        // Sixteen whole digits are refused; the lenient rows below allow at most fifteen.
        QTest::newRow("too many digits") << "1234567890123456" << false << qint64(0);
    }
    void strictAmountText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, cents);
        const auto parsed = money::parseCents(text);
        QCOMPARE(parsed.has_value(), valid);
        // The cents column is read only for valid rows; the zeros in the invalid rows are never
        // compared.
        if (valid)
            QCOMPARE(*parsed, cents);
    }

    // leadingCents reads the number at the start, after any blanks, ignores what follows, rounds
    // half up to the cent, and gives 0 when no number can be read.
    void lenientAmountText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("plain") << "100" << qint64(10000);
        QTest::newRow("leading blanks and trailing text") << "  12.5元" << qint64(1250);
        QTest::newRow("not a number") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        // Rounded half up as decimal text: 1.005 gives 101 cents, whereas the double nearest to
        // 1.005 lies just below it.
        QTest::newRow("rounded half up") << "1.005" << qint64(101);
        QTest::newRow("rounded down") << "1.004" << qint64(100);
        QTest::newRow("negative") << "-3.2" << qint64(-320);
        QTest::newRow("point only") << "." << qint64(0);
        QTest::newRow("2^24 + 1") << "16777217" << qint64(1677721700);
        QTest::newRow("largest") << "999999999999999.994" << qint64(99999999999999999);
        // Rounding .995 carries into a sixteenth whole digit, so the result is 0 and not
        // 100000000000000000.
        QTest::newRow("rounded past 15 whole digits") << "999999999999999.995" << qint64(0);
        // Reading stops at the 'e', so only the 5 counts: 500 cents.
        QTest::newRow("stops before an exponent") << "5e-1" << qint64(500);
    }
    void lenientAmountText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QCOMPARE(money::leadingCents(text), cents);
    }

    // leadingNumber floors to the cent, towards minus infinity, and reports zero only when the
    // value is exactly zero or cannot be read; a value below one cent is not zero.
    void exactLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("floorCents");
        QTest::addColumn<bool>("zero");
        QTest::newRow("two decimals") << "100.00" << qint64(10000) << false;
        QTest::newRow("cut, not rounded") << "100.005" << qint64(10000) << false;
        QTest::newRow("99.999") << "99.999" << qint64(9999) << false;
        QTest::newRow("below a cent is not zero") << "0.004" << qint64(0) << false;
        QTest::newRow("0.001") << "0.001" << qint64(0) << false;
        QTest::newRow("zeros") << "0.000" << qint64(0) << true;
        QTest::newRow("point only") << "." << qint64(0) << true;
        QTest::newRow("empty") << "" << qint64(0) << true;
        // Flooring -0.001 goes down to -1 cent, not to 0.
        QTest::newRow("negative moves down") << "-0.001" << qint64(-1) << false;
        QTest::newRow("negative exact") << "-3.20" << qint64(-320) << false;
        QTest::newRow("trailing text") << " 12.509元" << qint64(1250) << false;
        // Too many whole digits reads as no value: 0 cents and zero set.
        QTest::newRow("too large") << "1234567890123456" << qint64(0) << true;
        // Unlike leadingCents, the exponent is applied: 5e-1 is 0.5, so 50 cents, and 1.5E2 is
        // 150, so 15000 cents.
        QTest::newRow("exponent down") << "5e-1" << qint64(50) << false;
        QTest::newRow("exponent up") << "1.5E2" << qint64(15000) << false;
        // -0.000000001 floors to -1 cent.
        QTest::newRow("exponent below a cent") << "-1e-9" << qint64(-1) << false;
        QTest::newRow("exponent too large") << "9e15" << qint64(0) << true;
        // 999999999999999.999 after the exponent, which floors to the largest amount allowed.
        QTest::newRow("largest with an exponent") << "9.99999999999999999e14" << qint64(99999999999999999) << false;
    }
    void exactLeadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, floorCents);
        QFETCH(bool, zero);
        const money::LeadingNumber n = money::leadingNumber(text);
        QCOMPARE(n.floorCents, floorCents);
        QCOMPARE(n.zero, zero);
    }

    void formatting_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << qint64(10000) << "100.00";
        QTest::newRow("cents") << qint64(5) << "0.05";
        QTest::newRow("negative") << qint64(-100) << "-1.00";
        // The sign comes first even when the whole part is 0.
        QTest::newRow("negative cents") << qint64(-5) << "-0.05";
        QTest::newRow("large") << qint64(209715235) << "2097152.35";
    }
    void formatting()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(money::formatCents(cents), text);
    }

    // Each field may be a JSON string or a number; a fourteen-digit timestamp becomes "yyyy-MM-dd
    // HH:mm:ss", any other form gives a null date, and a missing commission gives a null
    // procedure.
    void recordFromReplyItem_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("texts") << QByteArray(R"({"status":"2","timestamp":"20160305143000","amount":"100","commission":"2"})")
                               << "2" << "2016-03-05 14:30:00" << "100" << "2";
        // Numbers are turned back into their shortest text: 2097152.35 stays 2097152.35, and 0.5
        // stays 0.5.
        QTest::newRow("numbers") << QByteArray(R"({"status":0,"timestamp":20160305143000,"amount":2097152.35,"commission":0.5})")
                                 << "0" << "2016-03-05 14:30:00" << "2097152.35" << "0.5";
        QTest::newRow("no commission") << QByteArray(R"({"status":"1","timestamp":"20160305143000","amount":"1"})")
                                       << "1" << "2016-03-05 14:30:00" << "1" << QString();
        QTest::newRow("bad timestamp") << QByteArray(R"({"status":"1","timestamp":"2016-03-05","amount":"1"})")
                                       << "1" << QString() << "1" << QString();
    }
    void recordFromReplyItem()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, status);
        QFETCH(QString, date);
        QFETCH(QString, amount);
        QFETCH(QString, procedure);
        const RecordModel r = RecordModel::fromReplyItem(QJsonDocument::fromJson(item).object());
        QCOMPARE(r.status(), status);
        QCOMPARE(r.date(), date);
        QCOMPARE(r.amount(), amount);
        QCOMPARE(r.procedure(), procedure);
        // The description holds status, date and amount, never the procedure.
        QCOMPARE(r.description(), QStringLiteral("status = %1 \n date = %2 \n amount = %3").arg(status, date, amount));
    }

    // The actual amount is the amount minus the fee, counted in cents; a null fee counts as 0, and
    // text that is not a number reads as 0.
    void rowLabels_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<QString>("actualText");
        QTest::addColumn<QString>("feeText");
        QTest::newRow("100 with fee 2") << "100" << "2" << "￥100.00" << "实际到账: ￥98.00" << "手续费: 2.00元";
        QTest::newRow("no commission") << "100" << QString() << "￥100.00" << "实际到账: ￥100.00" << "手续费: 0.00元";
        QTest::newRow("fee above amount") << "1" << "2" << "￥1.00" << "实际到账: ￥-1.00" << "手续费: 2.00元";
        QTest::newRow("non-numeric amount") << "abc" << "0" << "￥0.00" << "实际到账: ￥0.00" << "手续费: 0.00元";
        // 209715235 − 35 = 209715200 cents exactly, which a float could not keep.
        QTest::newRow("2097152.35 exactly") << "2097152.35" << "0.35" << "￥2097152.35" << "实际到账: ￥2097152.00"
                                            << "手续费: 0.35元";
        // 2^24 + 1 is the first whole number a float cannot hold, so the label shows that no float
        // conversion takes place.
        QTest::newRow("2^24 + 1 exactly") << "16777217" << "0" << "￥16777217.00" << "实际到账: ￥16777217.00"
                                          << "手续费: 0.00元";
    }
    void rowLabels()
    {
        QFETCH(QString, amount);
        QFETCH(QString, fee);
        RecordModel r;
        r.setDate(QStringLiteral("2016-03-05 14:30:00"));
        r.setAmount(amount);
        r.setProcedure(fee);
        WithdrawOneTableViewCell cell;
        // Set beforehand to show that setRecord never writes the status label.
        cell.statusLabel()->setText(QStringLiteral("成功"));
        cell.setRecord(r);
        QCOMPARE(cell.dateLable()->text(), QStringLiteral("2016-03-05 14:30:00"));
        QTEST(cell.amountLabel()->text(), "amountText");
        QTEST(cell.actualMoneyLabel()->text(), "actualText");
        QTEST(cell.procedureLabel()->text(), "feeText");
        QCOMPARE(cell.statusLabel()->text(), QStringLiteral("成功")); // the owner's, untouched
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("status");
        // A null text in a row means statusText returns no value at all.
        QTest::addColumn<QString>("text"); // null: none
        const int d0 = int(RecordModel::Kind::D0Withdrawal), trade = int(RecordModel::Kind::Trade),
                  settle = int(RecordModel::Kind::Settlement);
        QTest::newRow("d0 0") << d0 << "0" << "待审核";
        QTest::newRow("d0 1") << d0 << "1" << "失败";
        QTest::newRow("d0 2") << d0 << "2" << "成功";
        QTest::newRow("d0 3") << d0 << "3" << "审核不通过";
        QTest::newRow("d0 5") << d0 << "5" << QString();
        // The status is read by its leading digits: an empty status counts as 0, and "2x" counts
        // as 2.
        QTest::newRow("d0 empty counts as 0") << d0 << "" << "待审核";
        QTest::newRow("d0 leading digits") << d0 << "2x" << "成功";
        QTest::newRow("trade 0") << trade << "0" << "冻结";
        QTest::newRow("trade 2") << trade << "2" << "交易成功";
        QTest::newRow("trade 3") << trade << "3" << "充值取消";
        QTest::newRow("settlement 1") << settle << "1" << "结算打款失败";
        QTest::newRow("settlement 3") << settle << "3" << QString();
    }
    void statusTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, status);
        QFETCH(QString, text);
        const auto t = RecordModel::statusText(RecordModel::Kind(kind), status);
        QCOMPARE(t.has_value(), !text.isNull());
        if (t)
            QCOMPARE(*t, text);
    }

    void reusedRowWithoutStatusTextIsCleared()
    {
        WithdrawOneTableViewCell cell;
        cell.setStatusText(RecordModel::statusText(RecordModel::Kind::D0Withdrawal, QStringLiteral("2")));
        QCOMPARE(cell.statusLabel()->text(), QStringLiteral("成功"));
        // A status with no text clears the label, so a reused row never keeps the text of an
        // earlier record.
        cell.setStatusText(RecordModel::statusText(RecordModel::Kind::D0Withdrawal, QStringLiteral("5")));
        QCOMPARE(cell.statusLabel()->text(), QString());
    }

    void tableReusesCellsOutOfSight()
    {
        TableView table;
        // 400 / 70 leaves about six rows in view at once, hence the bound of 8 on cells created
        // for the first screen.
        table.resize(320, 400);
        int made = 0;
        table.registerCell(QStringLiteral("cell"), [&made] {
            ++made;
            return new WithdrawOneTableViewCell;
        });
        QList<RecordModel> rows;
        for (int i = 0; i < 200; ++i) {
            RecordModel r;
            r.setAmount(QString::number(i));
            rows << r;
        }
        table.rowHeight = 70;
        table.numberOfRows = [&rows] { return int(rows.size()); };
        table.cellForRow = [&](int row) {
            auto* cell = static_cast<WithdrawOneTableViewCell*>(table.dequeueReusableCell(QStringLiteral("cell")));
            cell->setRecord(rows[row]);
            return cell;
        };
        table.show();
        table.reloadData();
        const int firstScreen = made;
        QVERIFY(firstScreen > 0 && firstScreen <= 8);
        // Half-row steps let every row pass through partial view, which a reusing table has to
        // absorb with few extra cells.
        for (int y = 0; y <= table.verticalScrollBar()->maximum(); y += 35)
            table.setContentOffset(y);
        table.scrollToBottom();
        QVERIFY2(made <= firstScreen + 2, qPrintable(QString::number(made)));
        auto* last = static_cast<WithdrawOneTableViewCell*>(table.cellForRowAt(199));
        QVERIFY(last);
        // Row 199 shows its own amount, so dequeued cells are filled again with the record of
        // their new row.
        QCOMPARE(last->amountLabel()->text(), QStringLiteral("￥199.00"));
    }

    void loadMoreFiresOnceWhenScrolledIntoView()
    {
        TableView table;
        // 20 rows × 70 = 1400 is far more than 300, so the footer starts out of sight and nothing
        // fires.
        table.resize(320, 300);
        table.registerCell(QStringLiteral("cell"), [] { return new WithdrawOneTableViewCell; });
        int rows = 20, fired = 0;
        table.rowHeight = 70;
        table.numberOfRows = [&rows] { return rows; };
        table.cellForRow = [&](int) { return table.dequeueReusableCell(QStringLiteral("cell")); };
        table.setLoadMoreHandler([&fired] { ++fired; });
        table.show();
        table.reloadData();
        QCOMPARE(fired, 0);
        table.scrollToBottom();
        QCOMPARE(fired, 1);
        // While the footer refreshes, further scrolls to the bottom fire nothing.
        QCOMPARE(table.footerState(), TableView::FooterState::Refreshing);
        table.setContentOffset(0);
        table.scrollToBottom();
        QCOMPARE(fired, 1); // still refreshing
        // The no-more-data state blocks loading as well, until resetNoMoreData is called and a
        // reload brings the list to 27 rows.
        table.endRefreshingWithNoMoreData();
        table.setContentOffset(0);
        table.scrollToBottom();
        QCOMPARE(fired, 1);
        QCOMPARE(table.footerLabel()->text(), TableView::kFooterNoMoreText);
        table.resetNoMoreData();
        rows = 27;
        table.reloadData();
        table.setContentOffset(0);
        table.scrollToBottom();
        QCOMPARE(fired, 2);
    }

    // The gesture is "drag N" for a drag of N pixels, "wheel" for a single notch up, or "code" for
    // beginHeaderRefreshing.
    void pullDownHeader_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("scrolledTo");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("drag past the header") << "drag 80" << 0 << true;
        QTest::newRow("drag short of the header") << "drag 30" << 0 << false;
        QTest::newRow("drag up") << "drag -80" << 0 << false;
        // A drag or wheel refreshes only when the list is at the top; a refresh begun by code
        // works anywhere and scrolls back to the top.
        QTest::newRow("drag while scrolled down") << "drag 80" << 300 << false;
        QTest::newRow("wheel up at the top") << "wheel" << 0 << true;
        QTest::newRow("begun by code while scrolled down") << "code" << 300 << true;
    }
    void pullDownHeader()
    {
        QFETCH(QString, gesture);
        QFETCH(int, scrolledTo);
        QFETCH(bool, refreshes);
        TableView table;
        table.resize(320, 300);
        table.registerCell(QStringLiteral("cell"), [] { return new WithdrawOneTableViewCell; });
        table.rowHeight = 70;
        table.numberOfRows = [] { return 20; };
        table.cellForRow = [&](int) { return table.dequeueReusableCell(QStringLiteral("cell")); };
        int pulled = 0, loaded = 0;
        table.setHeaderRefreshHandler([&pulled] { ++pulled; });
        table.setLoadMoreHandler([&loaded] { ++loaded; });
        table.show();
        table.reloadData();
        table.setContentOffset(scrolledTo);
        QCOMPARE(table.headerState(), TableView::HeaderState::Idle);
        QVERIFY(!table.headerLabel()->isVisible());
        if (gesture == QLatin1String("wheel"))
            wheelUp(table);
        else if (gesture == QLatin1String("code"))
            table.beginHeaderRefreshing();
        else
            dragDown(table, gesture.section(QLatin1Char(' '), 1).toInt());
        QCOMPARE(pulled, refreshes ? 1 : 0);
        // A header pull must never trigger the load-more handler.
        QCOMPARE(loaded, 0);
        if (!refreshes) {
            // Nothing stays pulled: the rows are where they were.
            QCOMPARE(table.headerState(), TableView::HeaderState::Idle);
            QVERIFY(!table.headerLabel()->isVisible());
            QCOMPARE(table.rowTop(0), 0.0);
            return;
        }
        // Refreshing: the header shows above the rows, at the top of the list.
        QVERIFY(table.isHeaderRefreshing());
        QCOMPARE(table.contentOffset(), 0.0);
        QVERIFY(table.headerLabel()->isVisible());
        QCOMPARE(table.headerLabel()->text(), TableView::kHeaderRefreshingText);
        // While refreshing, the rows sit below the header by exactly its height.
        QCOMPARE(table.rowTop(0), double(TableView::kRefreshHeaderHeight));
        // Another pull while it refreshes starts nothing more.
        dragDown(table, 80);
        wheelUp(table);
        // Starting by drag, wheel or code while already refreshing leaves the count at 1.
        table.beginHeaderRefreshing();
        QCOMPARE(pulled, 1);
        table.endHeaderRefreshing();
        QCOMPARE(table.headerState(), TableView::HeaderState::Idle);
        QVERIFY(!table.headerLabel()->isVisible());
        QCOMPARE(table.rowTop(0), 0.0);
        dragDown(table, 80);
        // Once the refresh has ended, a new pull starts the next one.
        QCOMPARE(pulled, 2);
    }
};

// Creates the application that the widgets need and runs the private slots.
QTEST_MAIN(TstRecordRow)
#include "tst_record_row.moc"
