/*
 * Tests the numeric helpers FloatMod, three sorts, Mean, Quartile and StdDev, over double and
 * qint32 lists. FloatMod returns no value for a zero or NaN divisor; otherwise it gives a
 * remainder with the sign of b, compared exactly. Quartile and StdDev take a RecordingDialogs and
 * a count n of leading values to use. On the bad inputs tested they return 0 and show one
 * Information box titled after the function; on good input they show none.
 */
#include "foundation/statistics.h"
#include "platform/recording_dialogs.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace vestra;

using Reals = QList<double>;

class TestStatistics : public QObject {
    Q_OBJECT

private slots:
    void floatMod_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("remainder");
        QTest::newRow("1 by 0.1") << 1.0 << 0.1 << 0.0;
        QTest::newRow("1 by 0.2") << 1.0 << 0.2 << 0.0;
        // In binary, 0.3 lies just below three times the stored 0.1, so the remainder comes out
        // just under 0.1 rather than 0.
        QTest::newRow("0.3 by 0.1 keeps the binary error") << 0.3 << 0.1 << 0.09999999999999996;
        // Even whole numbers give a result off in the last bits, and only these exact bits pass.
        QTest::newRow("7 by 3") << 7.0 << 3.0 << 1.0000000000000004;
        // -7 by 3 gives nearly 2, not -1, because the result follows b's sign.
        QTest::newRow("-7 by 3 takes the sign of b") << -7.0 << 3.0 << 1.9999999999999996;
        QTest::newRow("7 by -3 takes the sign of b") << 7.0 << -3.0 << -1.9999999999999996;
    }

    void floatMod()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, remainder);
        const auto r = FloatMod(a, b);
        QVERIFY(r.has_value());
        // Exact: the callers test for a whole multiple with no tolerance.
        QVERIFY2(*r == remainder, qPrintable(QString::number(*r, 'g', 17)));
    }

    void floatModByZeroIsAFailure()
    {
        // A zero divisor, even 0 by 0, and a NaN divisor each give an empty optional.
        QVERIFY(!FloatMod(1, 0).has_value());
        QVERIFY(!FloatMod(0, 0).has_value());
        QVERIFY(!FloatMod(1, std::numeric_limits<double>::quiet_NaN()).has_value());
    }

    void sorts_data()
    {
        QTest::addColumn<Reals>("values");
        QTest::addColumn<Reals>("sorted");
        QTest::newRow("empty") << Reals{} << Reals{};
        QTest::newRow("one element") << Reals{5} << Reals{5};
        QTest::newRow("three") << Reals{3, 1, 2} << Reals{1, 2, 3};
        QTest::newRow("already sorted") << Reals{1, 2, 3} << Reals{1, 2, 3};
        QTest::newRow("reversed with duplicates") << Reals{5, 4, 4, -1, 0, 5} << Reals{-1, 0, 4, 4, 5, 5};
    }

    void sorts()
    {
        QFETCH(Reals, values);
        QFETCH(Reals, sorted);

        Reals bubble = values;
        // BubbleSortDouble reports success as a bool; HeapSort returns nothing.
        QVERIFY(BubbleSortDouble(bubble));
        QCOMPARE(bubble, sorted);

        Reals heap = values;
        HeapSort(heap);
        QCOMPARE(heap, sorted);

        QList<qint32> whole;
        // The same values cast to qint32 test the integer sort. Every row holds whole numbers, so
        // nothing is lost.
        for (double v : values)
            whole << qint32(v);
        QVERIFY(BubbleSortLong(whole));
        for (qsizetype i = 0; i < sorted.size(); ++i)
            QCOMPARE(double(whole[i]), sorted[i]);
    }

    void sortPutsNotANumberLast()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        Reals values{nan, 2, nan, 0, 1};
        HeapSort(values);
        // NaNs go after every number; their order among themselves cannot be seen.
        QCOMPARE(values.mid(0, 3), (Reals{0, 1, 2}));
        QVERIFY(std::isnan(values[3]) && std::isnan(values[4]));
    }

    void mean()
    {
        QCOMPARE(Mean(Reals{1, 2, 3, 4}), std::optional<double>(2.5));
        QCOMPARE(Mean(QList<qint32>{1, 2}), std::optional<double>(1.5));
        QVERIFY(!Mean(Reals{}).has_value());
        QVERIFY(!Mean(QList<qint32>{}).has_value());
    }

    void quartile_data()
    {
        QTest::addColumn<Reals>("values");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("q");
        QTest::addColumn<double>("expected");
        // The expected values fit linear interpolation at position (n-1)·q/4. For 1..4 with q=1,
        // 0.75 of the way from 1 to 2 gives 1.75.
        QTest::newRow("1..4 q0") << Reals{1, 2, 3, 4} << 4 << 0 << 1.0;
        QTest::newRow("1..4 q1") << Reals{1, 2, 3, 4} << 4 << 1 << 1.75;
        QTest::newRow("1..4 median") << Reals{1, 2, 3, 4} << 4 << 2 << 2.5;
        QTest::newRow("1..4 q3") << Reals{1, 2, 3, 4} << 4 << 3 << 3.25;
        QTest::newRow("10..50 q1") << Reals{10, 20, 30, 40, 50} << 5 << 1 << 20.0;
        QTest::newRow("10..50 median") << Reals{10, 20, 30, 40, 50} << 5 << 2 << 30.0;
        QTest::newRow("10..50 q3") << Reals{10, 20, 30, 40, 50} << 5 << 3 << 40.0;
        QTest::newRow("3,7 q1") << Reals{3, 7} << 2 << 1 << 4.0;
        QTest::newRow("3,7 median") << Reals{3, 7} << 2 << 2 << 5.0;
        QTest::newRow("3,7 q3") << Reals{3, 7} << 2 << 3 << 6.0;
        // Only the first n values count, so 100 is ignored and the median of 1, 2, 3 is 2.
        QTest::newRow("n below the array's size") << Reals{1, 2, 3, 100} << 3 << 2 << 2.0;
        // A single value is every quartile of itself, though only this variant accepts one value.
        QTest::newRow("one value q1") << Reals{8} << 1 << 1 << 8.0;
        QTest::newRow("one value q3") << Reals{8} << 1 << 3 << 8.0;
    }

    void quartile()
    {
        QFETCH(Reals, values);
        QFETCH(int, n);
        QFETCH(int, q);
        QFETCH(double, expected);
        RecordingDialogs dialogs;
        QCOMPARE(Quartile(dialogs, values, n, q), expected);
        // Below two values the export component variant fails instead, so it is compared only from
        // n = 2.
        if (n >= 2) // from two values on, the export component's rule is the same
            QCOMPARE(Quartile(dialogs, values, n, q, QuartileVariant::ExportComponent), expected);
        QList<qint32> whole;
        for (double v : values)
            whole << qint32(v);
        QCOMPARE(Quartile(dialogs, whole, n, q), expected);
        QVERIFY(dialogs.entries().isEmpty());
    }

    void quartileIndexErrors_data()
    {
        QTest::addColumn<Reals>("values");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("q");
        QTest::addColumn<int>("variant");
        // q=4 is refused because its interpolation would read one place past the end.
        QTest::newRow("q4 reads beyond the array") << Reals{1, 2, 3, 4} << 4 << 4 << int(QuartileVariant::Program);
        QTest::newRow("component with one value")
            << Reals{8} << 1 << 2 << int(QuartileVariant::ExportComponent);
        QTest::newRow("n beyond the array") << Reals{1, 2} << 5 << 2 << int(QuartileVariant::Program);
        QTest::newRow("no values") << Reals{} << 0 << 0 << int(QuartileVariant::Program);
    }

    void quartileIndexErrors()
    {
        QFETCH(Reals, values);
        QFETCH(int, n);
        QFETCH(int, q);
        QFETCH(int, variant);
        RecordingDialogs dialogs;
        // The variant is held as an int in the table and cast back here.
        QCOMPARE(Quartile(dialogs, values, n, q, QuartileVariant(variant)), 0.0);
        QCOMPARE(dialogs.entries().size(), 1);
        QCOMPARE(dialogs.entries().first().title, QStringLiteral("Quartile"));
        QCOMPARE(dialogs.entries().first().icon, Icon::Information);
        QVERIFY(!dialogs.entries().first().text.isEmpty());
    }

    void stdDev_data()
    {
        QTest::addColumn<Reals>("values");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("expected");
        // A sample standard deviation rounded to two places: mean 5, squares summing to 32, 32/7 ≈
        // 4.571, root ≈ 2.138, giving 2.14.
        QTest::newRow("eight values") << Reals{2, 4, 4, 4, 5, 5, 7, 9} << 8 << 2.14;
        QTest::newRow("two values") << Reals{1, 2} << 2 << 0.71;
        QTest::newRow("equal values") << Reals{3, 3, 3, 3, 3} << 5 << 0.0;
        // Only the first two values count, so this is {1, 2}: 0.5/1 rooted ≈ 0.707, giving 0.71.
        QTest::newRow("n below the array's size") << Reals{1, 2, 100, -50} << 2 << 0.71;
    }

    void stdDev()
    {
        QFETCH(Reals, values);
        QFETCH(int, n);
        QFETCH(double, expected);
        RecordingDialogs dialogs;
        QCOMPARE(StdDev(dialogs, values, n), expected);
        QList<qint32> whole;
        for (double v : values)
            whole << qint32(v);
        QCOMPARE(StdDev(dialogs, whole, n), expected);
        QVERIFY(dialogs.entries().isEmpty());
    }

    void stdDevFailures_data()
    {
        QTest::addColumn<Reals>("values");
        QTest::addColumn<int>("n");
        // One value, no values, and n past the list's size each give 0 with one box.
        QTest::newRow("one value") << Reals{4} << 1;
        QTest::newRow("no values") << Reals{} << 0;
        QTest::newRow("n beyond the array") << Reals{1, 2} << 3;
    }

    void stdDevFailures()
    {
        QFETCH(Reals, values);
        QFETCH(int, n);
        RecordingDialogs dialogs;
        QCOMPARE(StdDev(dialogs, values, n), 0.0);
        QCOMPARE(dialogs.entries().size(), 1);
        QCOMPARE(dialogs.entries().first().title, QStringLiteral("StdDev"));
        QCOMPARE(dialogs.entries().first().icon, Icon::Information);
    }
};

QTEST_MAIN(TestStatistics)
#include "test_statistics.moc"
