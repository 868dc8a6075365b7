/*
 * Implements the numeric helpers for arrays of doubles and of 32-bit integers. Each public
 * overload forwards to one template in the anonymous namespace, which reads the elements as
 * doubles. Quartile and StdDev report bad input in a Dialogs message box and return 0. FloatMod
 * and Mean signal failure with an empty optional. The sorts work in place through
 * std::stable_sort.
 */
#include "foundation/statistics.h"

#include "foundation/text_format.h"
#include "platform/dialogs.h"

#include <algorithm>
#include <cmath>

namespace vestra {

namespace {

const QString kIndexError = QStringLiteral("Subscript out of range");
const QString kOverflowError = QStringLiteral("Overflow");

template <typename T>
std::optional<double> meanOf(const QList<T>& values)
{
    if (values.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const T v : values)
        sum += static_cast<double>(v);
    const double mean = sum / static_cast<double>(values.size());
    // An infinite or not-a-number mean, from an overflowing sum or a not-a-number element, gives
    // an empty result.
    return std::isfinite(mean) ? std::optional(mean) : std::nullopt;
}

template <typename T>
double quartileOf(Dialogs& dialogs, const QList<T>& v, qint32 n, int q, QuartileVariant variant)
{
    // The position is 1-based. With n = 5 and q = 1, pos = 0.25*4+1 = 2, so c = 2, f = 0 and the
    // result is v[1]. With n = 4 and q = 2, pos = 2.5, so the result lies halfway between v[1] and
    // v[2].
    const double pos = q / 4.0 * (double(n) - 1) + 1;
    const double c = std::floor(pos);
    const double f = pos - c;
    // Negative, not-a-number and past-the-end indexes are all rejected here, so an n larger than
    // the array never reads outside it.
    const auto valueAt = [&v](double index) -> std::optional<double> {
        if (!(index >= 0 && index < double(v.size())))
            return std::nullopt;
        return static_cast<double>(v[qsizetype(index)]);
    };
    const auto lower = valueAt(c - 1);
    // With n = 1, pos is 1 for every q, so lower is v[0] and upper would be v[1]. The Program
    // variant returns v[0]; ExportComponent needs the array to hold a second element.
    if (lower && n < 2 && variant == QuartileVariant::Program)
        return *lower;
    const auto upper = valueAt(c);
    if (!lower || !upper) {
        dialogs.message(kIndexError, Buttons::Ok, Icon::Information, QStringLiteral("Quartile"));
        return 0;
    }
    return *lower + (*upper - *lower) * f;
}

template <typename T>
double stdDevOf(Dialogs& dialogs, const QList<T>& v, qint32 n)
{
    const QString title = QStringLiteral("StdDev");
    // n is checked against the array before the loops below index v[i] directly.
    if (n < 0 || n > v.size()) {
        dialogs.message(kIndexError, Buttons::Ok, Icon::Information, title);
        return 0;
    }
    if (n < 2) {
        // 0 / 0: the mean of no values, or the spread of one.
        dialogs.message(kOverflowError, Buttons::Ok, Icon::Information, title);
        return 0;
    }
    double sum = 0;
    for (qint32 i = 0; i < n; ++i)
        sum += static_cast<double>(v[i]);
    const double mean = sum / n;
    double s = 0;
    for (qint32 i = 0; i < n; ++i) {
        const double d = mean - static_cast<double>(v[i]);
        s += d * d;
    }
    // Divides by n - 1. For 1, 2, 3 the mean is 2 and s = 2, giving sqrt(2/2) = 1.00.
    return roundHalfEven(std::sqrt(s / (n - 1)), 2);
}

// A strict weak order even with not-a-number values, which plain < is not.
bool ascending(double a, double b)
{
    // A not-a-number value is never before anything, and every number is before one. Not-a-number
    // values therefore count as equal among themselves and gather at the end, keeping their order
    // under the stable sort.
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

} // namespace

std::optional<double> FloatMod(double a, double b)
{
    if (b == 0)
        return std::nullopt;
    // For a = -7 and b = 3: q is about -2.333 and floor(q) is -3. The result is (0.667)*3, about
    // 2, which has the sign of b.
    const double q = a / b;
    const double r = (q - std::floor(q)) * b;
    return std::isfinite(r) ? std::optional(r) : std::nullopt;
}

bool BubbleSortLong(QList<qint32>& values)
{
    std::stable_sort(values.begin(), values.end());
    return true;
}

bool BubbleSortDouble(QList<double>& values)
{
    std::stable_sort(values.begin(), values.end(), ascending);
    return true;
}

void HeapSort(QList<double>& values)
{
    std::stable_sort(values.begin(), values.end(), ascending);
}

std::optional<double> Mean(const QList<double>& values)
{
    return meanOf(values);
}

std::optional<double> Mean(const QList<qint32>& values)
{
    return meanOf(values);
}

double Quartile(Dialogs& dialogs, const QList<double>& sorted, qint32 n, int q, QuartileVariant variant)
{
    return quartileOf(dialogs, sorted, n, q, variant);
}

double Quartile(Dialogs& dialogs, const QList<qint32>& sorted, qint32 n, int q, QuartileVariant variant)
{
    return quartileOf(dialogs, sorted, n, q, variant);
}

double StdDev(Dialogs& dialogs, const QList<double>& values, qint32 n)
{
    return stdDevOf(dialogs, values, n);
}

double StdDev(Dialogs& dialogs, const QList<qint32>& values, qint32 n)
{
    return stdDevOf(dialogs, values, n);
}

} // namespace vestra
