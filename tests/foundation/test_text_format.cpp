/*
 * Exercises the text and number helpers through Qt Test data-driven slots: each _data slot fills a
 * table of rows, and its paired slot fetches one row at a time and compares the helper's result
 * with the expected column. The cases cover turning messages into sentences, deciding whether a
 * text is a number, half-to-even rounding, narrowing to a 16-bit integer, printing doubles, and
 * formatting and parsing month-first dates under several masks. The date tests also check that
 * what is formatted parses back, and that parsed times act as wall-clock values when seconds or
 * days are added across daylight-saving changes. One test switches the process time zone through
 * TZ and restores it before its comparison, so later tests run in the previous zone.
 */
#include "foundation/text_format.h"
#include "platform/database.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vestra;

class TestTextFormat : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the sentence rule. A text already ending in a full stop, exclamation mark or
    // question mark is kept as is. Trailing blanks and line breaks are dropped first. Any other
    // ending gains a full stop, and an empty text stays empty rather than becoming a lone full
    // stop.
    void asSentence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("system text") << "Could not write /a/b.csv: No space left on device"
                                     << "Could not write /a/b.csv: No space left on device.";
        QTest::newRow("ends in a full stop") << "Unknown database error." << "Unknown database error.";
        QTest::newRow("ends in an exclamation mark") << "No Sample Data!" << "No Sample Data!";
        QTest::newRow("ends in a question mark") << "Continue?" << "Continue?";
        // The line break is stripped before the stop is added, so the stop lands right after the
        // last word instead of on a new line.
        QTest::newRow("line break at the end") << "server closed the connection unexpectedly\n"
                                               << "server closed the connection unexpectedly.";
        QTest::newRow("full stop before blanks") << "Done.  " << "Done.";
        QTest::newRow("empty") << "" << "";
    }
    void asSentence()
    {
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        QCOMPARE(vestra::asSentence(text), sentence);
    }

    // A number here is an optional sign, then digits with an optional point or a point followed by
    // digits, then an optional exponent that needs at least one digit, with blanks around it
    // ignored. Decimal commas, words such as nan and inf, hexadecimal and digits from other
    // scripts are refused.
    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("whole") << "12" << true;
        QTest::newRow("blanks around") << " 12 " << true;
        QTest::newRow("negative fraction") << "-1.5" << true;
        QTest::newRow("signed, no leading digit") << "+.5" << true;
        QTest::newRow("trailing point") << "1." << true;
        QTest::newRow("exponent") << "1E-3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("word") << "abc" << false;
        QTest::newRow("decimal comma") << "1,5" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("double sign") << "--1" << false;
        QTest::newRow("exponent without digits") << "1e" << false;
        QTest::newRow("point alone") << "." << false;
        QTest::newRow("not a number") << "nan" << false;
        QTest::newRow("infinity") << "inf" << false;
        QTest::newRow("hexadecimal") << "0x10" << false;
        // This text matches the syntax but overflows a double, so it is the value check, not the
        // pattern, that refuses it.
        QTest::newRow("beyond the real range") << "1e999" << false;
        QTest::newRow("sign alone") << "+" << false;
        QTest::newRow("signed exponent without digits") << "1e+" << false;
        QTest::newRow("point and exponent") << "1.e5" << true;
        QTest::newRow("signed fraction, signed exponent") << "-.5E+2" << true;
        QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << false;
    }

    // Every short text over the characters a number is made of, and numbers
    // at the ends of the range, read as the pattern and the conversion decide.
    void toNumberAgreesWithThePattern()
    {
        // The reference syntax is anchored at both ends, so nothing may precede or follow the
        // number once the text is trimmed. The point needs a digit on at least one side, and an
        // exponent needs digits after its optional sign.
        const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        // Signs, the point, both exponent letters, one digit, a blank and a foreign letter. With
        // lengths up to four this builds 8 + 64 + 512 + 4096 texts, plus the empty one, for 4681
        // in all.
        const QString alphabet = QStringLiteral("+-.eE1 x");
        QStringList texts = {QString()};
        // Each pass iterates over a copy of the list, so appending cannot disturb the loop. Only
        // texts one shorter than the target length are extended, so every string of each length is
        // built exactly once.
        for (int length = 1; length <= 4; ++length)
            for (const QString& shorter : QStringList(texts))
                if (shorter.size() == length - 1)
                    for (QChar c : alphabet)
                        texts << shorter + c;
        // Edge values: both signs of zero, the smallest normal and subnormal doubles, values below
        // the subnormal range, the largest finite double written with a shifted exponent, 1.8e308
        // just beyond it, and long mantissas whose last digit decides the rounding.
        texts << QStringList{"0.1", " 123.456 ", "-0", "+0.0", "1e-5", "9.999999999999999e22",
                             "0.30000000000000004", "2.2250738585072014e-308", "4.9e-324", "1e-310", "1e-400",
                             "17976931348623157e292", "1.8e308", "123456789012345678901234567890.5",
                             "0.000000000000000000000000000000000000000000000000000000000000000000001"};
        for (const QString& text : texts) {
            const QString t = text.trimmed();
            bool ok = false;
            const double v = t.toDouble(&ok);
            const bool expected = re.match(t).hasMatch() && ok && std::isfinite(v);
            // toNumber gets the untrimmed text, so trimming the surrounding blanks is its own job.
            const std::optional<double> number = toNumber(text);
            QVERIFY2(number.has_value() == expected, qPrintable(text));
            if (expected)
                QVERIFY2(std::memcmp(&*number, &v, sizeof v) == 0, qPrintable(text)); // the same bits, sign of zero too
        }
    }

    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(vestra::isNumeric(text), numeric);
        // isNumeric and toNumber must agree on every row, so a change to the accepted syntax has
        // to be made in both.
        QCOMPARE(toNumber(text).has_value(), numeric);
    }

    // A tie goes to the even neighbour at the given number of places, and negative places round to
    // tens, hundreds and so on. The tie is judged after scaling: 0.125 at two places is 12.5,
    // which goes to 12, while 0.375 is 37.5, which goes to 38.
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.5 to even") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5 to even") << 3.5 << 0 << 4.0;
        QTest::newRow("-2.5 to even") << -2.5 << 0 << -2.0;
        QTest::newRow("-3.5 to even") << -3.5 << 0 << -4.0;
        QTest::newRow("0.125 at two places") << 0.125 << 2 << 0.12;
        QTest::newRow("0.375 at two places") << 0.375 << 2 << 0.38;
        QTest::newRow("below half") << 2.4999999 << 0 << 2.0;
        // Only an exact tie goes to even. A value even slightly above half rounds up, so no
        // tolerance may widen the tie.
        QTest::newRow("a hair above half goes up") << 2.5000000001 << 0 << 3.0;
        QTest::newRow("large value above half goes up") << 100000000.55 << 0 << 100000001.0;
        // The stored 2.675 lies just below 2.675, but multiplied by 100 it becomes exactly 267.5,
        // a tie that goes to the even 268 and gives 2.68.
        QTest::newRow("2.675 scales to an exact half") << 2.675 << 2 << 2.68;
        // Minus two places rounds to hundreds: 1250 is 12.5 hundreds, a tie that goes to 12,
        // giving 1200.
        QTest::newRow("hundreds") << 1250.0 << -2 << 1200.0;
        // The literal rounds to a double of at least 2^53, which has no fraction part. It must
        // come back unchanged instead of losing low bits to scaling by 100.
        QTest::newRow("beyond the fraction range") << 9007199254740993.0 << 2 << 9007199254740993.0;
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, rounded);
        QCOMPARE(vestra::roundHalfEven(value, places), rounded);
    }

    // NaN is checked with isnan because NaN never compares equal, not even to itself.
    void roundHalfEvenPassesNonFiniteValues()
    {
        QVERIFY(std::isnan(vestra::roundHalfEven(std::numeric_limits<double>::quiet_NaN(), 2)));
        QCOMPARE(vestra::roundHalfEven(std::numeric_limits<double>::infinity(), 2),
                 std::numeric_limits<double>::infinity());
    }

    // The text is rounded half to even before the range check. So 32767.5 becomes 32768 and is
    // refused, while -32768.5 becomes -32768 and fits.
    void toInt16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("value");
        QTest::newRow("half to even down") << "12.5" << true << 12;
        QTest::newRow("half to even up") << "13.5" << true << 14;
        QTest::newRow("negative half") << "-2.5" << true << -2;
        QTest::newRow("top of the range") << "32767.4" << true << 32767;
        QTest::newRow("rounds beyond the top") << "32767.5" << false << 0;
        QTest::newRow("bottom, half to even") << "-32768.5" << true << -32768;
        QTest::newRow("below the bottom") << "-32769" << false << 0;
        QTest::newRow("not a number") << "abc" << false << 0;
    }

    void toInt16()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QFETCH(int, value);
        const auto r = vestra::toInt16(text);
        QCOMPARE(r.has_value(), fits);
        if (fits)
            QCOMPARE(int(*r), value);
        // NaN fails every ordered comparison, so a range check alone would not refuse it. This
        // line runs on every row although it uses none of the row's data.
        QVERIFY(!vestra::toInt16(std::numeric_limits<double>::quiet_NaN()).has_value());
    }

    // These rows expect at most fifteen significant digits, no trailing zeros and no exponent.
    // Negative zero loses its sign, and a third is cut after its fifteenth digit.
    void doubleText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("1") << 1.0 << "1";
        QTest::newRow("1000") << 1000.0 << "1000";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("fifteen digits") << 123456.789012345 << "123456.789012345";
        QTest::newRow("a third") << 1.0 / 3.0 << "0.333333333333333";
    }

    void doubleText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(vestra::doubleText(value), text);
    }

    // Output is month/day/year with two-digit parts and a four-digit year. The 12-hour masks add a
    // lower-case am or pm, so midnight shows as 12 am and noon as 12 pm.
    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("text");
        const QDate d(2010, 3, 7);
        QTest::newRow("afternoon") << QDateTime(d, QTime(14, 30)) << int(DateMask::DateTimeAmPm) << "03/07/2010 02:30 pm";
        QTest::newRow("midnight") << QDateTime(d, QTime(0, 5)) << int(DateMask::DateTimeAmPm) << "03/07/2010 12:05 am";
        QTest::newRow("noon") << QDateTime(d, QTime(12, 0)) << int(DateMask::DateTimeAmPm) << "03/07/2010 12:00 pm";
        QTest::newRow("last minute") << QDateTime(d, QTime(23, 59)) << int(DateMask::DateTimeAmPm) << "03/07/2010 11:59 pm";
        QTest::newRow("24 hours") << QDateTime(d, QTime(14, 30)) << int(DateMask::DateTime24) << "03/07/2010 14:30";
        QTest::newRow("seconds") << QDateTime(d, QTime(14, 30, 5)) << int(DateMask::DateTimeSecondsAmPm)
                                 << "03/07/2010 02:30:05 pm";
        QTest::newRow("date only") << QDateTime(d, QTime(14, 30)) << int(DateMask::DateOnly) << "03/07/2010";
    }

    void formatDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(int, mask);
        QFETCH(QString, text);
        QCOMPARE(vestra::formatDate(value, DateMask(mask)), text);
        // What is written reads back in the same mask (to its precision).
        const auto back = vestra::parseDate(text, DateMask(mask));
        QVERIFY(back.has_value());
        // Formatting the parsed value again, rather than comparing it with the original QDateTime,
        // lets masks that drop the time or the seconds still pass.
        QCOMPARE(vestra::formatDate(*back, DateMask(mask)), text);
    }

    void formatDateInDaylightSavingGap()
    {
        // 2:30 am on 14 March 2010 does not exist in New York local time, but a
        // sensor logging standard time reports it.
        const QByteArray previous = qgetenv("TZ");
        // Setting TZ and then calling tzset makes the C library's local zone New York, so the
        // skipped hour is real during the parse.
        qputenv("TZ", "America/New_York");
        tzset();
        const auto value = vestra::parseDate(QStringLiteral("03/14/2010 02:30 am"), DateMask::DateTimeAmPm);
        const QString text = value ? vestra::formatDate(*value, DateMask::DateTimeAmPm) : QString();
        // The zone is restored before QCOMPARE, which returns from the slot on failure, so a
        // failing check cannot leave later tests in the New York zone.
        qputenv("TZ", previous);
        tzset();
        QCOMPARE(text, QStringLiteral("03/14/2010 02:30 am"));
    }

    // A row holding an invalid QDateTime expects a refusal. The parser takes one-digit month, day
    // and hour, any case of am and pm, and no blank before them. It refuses one-digit minutes,
    // two-digit years, hours outside 1 to 12 with am or pm and outside 0 to 23 without, and any
    // part the mask does not name.
    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QDateTime>("value"); // invalid: refused
        const QDate d(2010, 3, 7);
        const int ampm = int(DateMask::DateTimeAmPm);
        QTest::newRow("one-digit parts") << "3/7/2010 2:30 pm" << ampm << wallClockTime(d, QTime(14, 30));
        QTest::newRow("upper case PM") << "03/07/2010 02:30 PM" << ampm << wallClockTime(d, QTime(14, 30));
        QTest::newRow("mixed case Am") << "03/07/2010 02:30 Am" << ampm << wallClockTime(d, QTime(2, 30));
        // 12 am maps to hour 0 and 12 pm to hour 12, while the other pm hours add twelve.
        QTest::newRow("12:00 am is midnight") << "03/07/2010 12:00 am" << ampm << wallClockTime(d, QTime(0, 0));
        QTest::newRow("12:00 pm is noon") << "03/07/2010 12:00 pm" << ampm << wallClockTime(d, QTime(12, 0));
        QTest::newRow("11:59 pm") << "03/07/2010 11:59 pm" << ampm << wallClockTime(d, QTime(23, 59));
        QTest::newRow("no blank before pm") << "03/07/2010 02:30pm" << ampm << wallClockTime(d, QTime(14, 30));
        QTest::newRow("24-hour") << "03/07/2010 14:30" << int(DateMask::DateTime24) << wallClockTime(d, QTime(14, 30));
        QTest::newRow("date only") << "3/7/2010" << int(DateMask::DateOnly) << wallClockTime(d, QTime(0, 0));
        QTest::newRow("leap day") << "02/29/2012" << int(DateMask::DateOnly) << wallClockTime(QDate(2012, 2, 29));

        QTest::newRow("day beyond the month") << "02/30/2010 01:00 am" << ampm << QDateTime();
        QTest::newRow("no leap day") << "02/29/2011" << int(DateMask::DateOnly) << QDateTime();
        QTest::newRow("month 13") << "13/01/2010 01:00 am" << ampm << QDateTime();
        QTest::newRow("hour 13 with pm") << "03/07/2010 13:00 pm" << ampm << QDateTime();
        QTest::newRow("hour 0 with am") << "03/07/2010 00:30 am" << ampm << QDateTime();
        QTest::newRow("minute 60") << "03/07/2010 02:60 pm" << ampm << QDateTime();
        QTest::newRow("one-digit minute") << "03/07/2010 2:3 pm" << ampm << QDateTime();
        QTest::newRow("am/pm missing") << "03/07/2010 14:30" << ampm << QDateTime();
        QTest::newRow("am/pm in 24-hour mask") << "03/07/2010 02:30 pm" << int(DateMask::DateTime24) << QDateTime();
        QTest::newRow("hour 24") << "03/07/2010 24:00" << int(DateMask::DateTime24) << QDateTime();
        QTest::newRow("two-digit year") << "03/07/10" << int(DateMask::DateOnly) << QDateTime();
        QTest::newRow("time in date-only mask") << "03/07/2010 02:30 pm" << int(DateMask::DateOnly) << QDateTime();
        QTest::newRow("placeholder") << "mm/dd/yyyy hh:mm am" << ampm << QDateTime();
        QTest::newRow("empty") << "" << ampm << QDateTime();
    }

    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(int, mask);
        QFETCH(QDateTime, value);
        const auto parsed = vestra::parseDate(text, DateMask(mask));
        // A refusal must come back as an empty optional, not as an invalid QDateTime inside one.
        QCOMPARE(parsed.has_value(), value.isValid());
        if (value.isValid())
            QCOMPARE(*parsed, value);
    }

    // parseMonthFirst is given no mask. It accepts date only, 24-hour time, and 12-hour time with
    // seconds, but refuses the year-first form.
    void parseMonthFirstTakesAnyMask()
    {
        const QDate d(2010, 3, 7);
        QCOMPARE(parseMonthFirst(QStringLiteral("03/07/2010")), std::optional(wallClockTime(d, QTime(0, 0))));
        QCOMPARE(parseMonthFirst(QStringLiteral("03/07/2010 14:30")), std::optional(wallClockTime(d, QTime(14, 30))));
        QCOMPARE(parseMonthFirst(QStringLiteral("03/07/2010 2:30:15 pm")), std::optional(wallClockTime(d, QTime(14, 30, 15))));
        QVERIFY(!parseMonthFirst(QStringLiteral("2010-03-07")).has_value());
    }

    // A time read from a text is a wall-clock time: days and hours add to it
    // plainly, also across the clock changes of New York (03/09/2008,
    // 11/02/2008) and London (03/30/2008, 10/26/2008) when the workstation
    // lies there.
    void sumsAcrossClockChanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("sum");
        const qint64 day = 86400;
        QTest::newRow("two days over New York's autumn") << "11/01/2008 11:30 pm" << 2 * day << "11/03/2008 11:30 pm";
        QTest::newRow("two days back over it") << "11/03/2008 11:30 pm" << -2 * day << "11/01/2008 11:30 pm";
        QTest::newRow("an hour into its repeated hour") << "11/02/2008 12:30 am" << qint64(3600) << "11/02/2008 01:30 am";
        QTest::newRow("a day over London's autumn") << "10/25/2008 11:45 pm" << day << "10/26/2008 11:45 pm";
        // Fifteen minutes from 1:45 am reach 2:00 am, a time New York skips, yet the wall-clock
        // value holds it.
        QTest::newRow("into New York's skipped hour") << "03/09/2008 01:45 am" << qint64(15 * 60) << "03/09/2008 02:00 am";
        QTest::newRow("from London's skipped hour") << "03/30/2008 01:30 am" << -day << "03/29/2008 01:30 am";
        QTest::newRow("a polling step to 11:59 pm") << "03/09/2008 11:44 pm" << qint64(15 * 60) << "03/09/2008 11:59 pm";
    }

    void sumsAcrossClockChanges()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QFETCH(QString, sum);
        const auto time = vestra::parseDate(text, DateMask::DateTimeAmPm);
        QVERIFY(time && time->isValid());
        QCOMPARE(vestra::formatDate(time->addSecs(seconds), DateMask::DateTimeAmPm), sum);
        // secsTo must give back exactly the added seconds. So two days over the autumn change
        // count 172800 seconds, without the extra hour that local time would add.
        QCOMPARE(time->secsTo(*vestra::parseDate(sum, DateMask::DateTimeAmPm)), seconds);
        // For whole days, addDays must land on the same wall-clock text as adding the same span in
        // seconds.
        if (seconds % 86400 == 0)
            QCOMPARE(vestra::formatDate(time->addDays(seconds / 86400), DateMask::DateTimeAmPm), sum);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in turn. The moc include
// supplies this class's slot table.
QTEST_MAIN(TestTextFormat)
#include "test_text_format.moc"
