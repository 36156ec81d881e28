// placeholder
#include <QTest>
class TestJNSwiper : public QObject { Q_OBJECT private slots: void none() {} };
QTEST_MAIN(TestJNSwiper)
#include "tst_jnswiper.moc"
