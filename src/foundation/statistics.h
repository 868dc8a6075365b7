#pragma once

#include <QList>
#include <optional>

namespace vestra {

class Dialogs;

// The remainder of a / b with the sign of b: (q - floor(q)) * b, q = a / b, with
// no tolerance (FloatMod(0.3, 0.1) is about 0.1). Empty when b is 0 or the
// result is not a finite number.
std::optional<double> FloatMod(double a, double b);

// Ascending, in place; equal values keep their order. The two bubble sorts
// return true, always. Not-a-number values sort last.
bool BubbleSortLong(QList<qint32>& values);
bool BubbleSortDouble(QList<double>& values);
void HeapSort(QList<double>& values);

// The mean of all values; empty for no values.
std::optional<double> Mean(const QList<double>& values);
std::optional<double> Mean(const QList<qint32>& values);

enum class QuartileVariant {
    Program,         // fewer than two values: the value at the position, no interpolation
    ExportComponent, // interpolates for every count, so one value alone is an index error
};

// Quartile q (0 to 4; 2 is the median) of the first n values of an ascending
// array, by linear interpolation between neighbours. An index beyond the array
// shows the box titled "Quartile" and gives 0.
double Quartile(Dialogs& dialogs, const QList<double>& sorted, qint32 n, int q,
                QuartileVariant variant = QuartileVariant::Program);
double Quartile(Dialogs& dialogs, const QList<qint32>& sorted, qint32 n, int q,
                QuartileVariant variant = QuartileVariant::Program);

// Sample standard deviation of the first n values, rounded half to even at two
// places. Fewer than two values, or n beyond the array, show the box titled
// "StdDev" and give 0.
double StdDev(Dialogs& dialogs, const QList<double>& values, qint32 n);
double StdDev(Dialogs& dialogs, const QList<qint32>& values, qint32 n);

} // namespace vestra
