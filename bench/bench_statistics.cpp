// Times the report statistics on arrays of the sizes the performance reports
// gather (one figure per run and threshold). Run by hand:
//   build/bench/bench_statistics [count]
#include "foundation/statistics.h"
#include "platform/recording_dialogs.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

using namespace vestra;

// Runs fn once and prints its name, the count and the elapsed milliseconds.
template <typename Fn>
static void timeIt(const char* name, int count, Fn fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    std::printf("%-24s n=%-9d %10.3f ms\n", name, count, timer.nsecsElapsed() / 1e6);
}

int main(int argc, char** argv)
{
    // The count comes from the first argument, otherwise one million.
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // A fixed seed gives the same data on every run.
    QRandomGenerator rng(42);
    QList<double> reals(count);
    QList<qint32> whole(count);
    for (int i = 0; i < count; ++i) {
        reals[i] = rng.generateDouble() * 1000.0;
        whole[i] = static_cast<qint32>(rng.bounded(100000));
    }
    RecordingDialogs dialogs;

    // Each sort gets its own copy of the generated data.
    QList<double> a = reals;
    timeIt("BubbleSortDouble", count, [&] { BubbleSortDouble(a); });
    QList<double> b = reals;
    timeIt("HeapSort", count, [&] { HeapSort(b); });
    QList<qint32> c = whole;
    timeIt("BubbleSortLong", count, [&] { BubbleSortLong(c); });
    // Quartile, Mean and StdDev work on a, the array after BubbleSortDouble has run on it.
    timeIt("Quartile x3 + Mean", count, [&] {
        for (int q = 1; q <= 3; ++q)
            Quartile(dialogs, a, count, q);
        Mean(a);
    });
    timeIt("StdDev", count, [&] { StdDev(dialogs, a, count); });
    return 0;
}
