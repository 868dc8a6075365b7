// Writes the generated files of samples/: two weeks of baseline data of the
// sample location NORTH_PS, one reading every 5 minutes from 06/02/2025
// 00:00 to 06/15/2025 23:55, in both baseline layouts.
//
//   vestra_samples <folder>
//
// 11-baseline-time-series.csv: chlorine, pH, conductivity and temperature, one
//   line per time step (TIME_STEP, EVENT_STATUS, one column per parameter).
// 12-baseline-by-parameter.csv: turbidity and TOC, one line per parameter and
//   time step.
//
// Each sensor follows a daily pattern (hourly points, straight lines between
// them) plus seeded noise. Only integer arithmetic is used, so the files are
// the same byte for byte on every machine and compiler; the test of the
// samples runs this tool and compares its output with the committed files.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kDays = 14;
constexpr int kFirstDay = 2; // June 2025
constexpr int kStepMinutes = 5;
constexpr int kStepsPerDay = 24 * 60 / kStepMinutes;

// splitmix64: small, well mixed and the same everywhere.
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [-spread, spread].
    int uniform(int spread) { return int(next() % std::uint64_t(2 * spread + 1)) - spread; }
    // Bell-shaped noise: the sum of four uniform draws, halved.
    int noise(int spread)
    {
        return (uniform(spread) + uniform(spread) + uniform(spread) + uniform(spread)) / 2;
    }
};

// One sensor: readings in units of 1/scale, a base value, the offset at each
// hour of the day, a drift per day, noise, and rare short spikes (turbidity).
struct Sensor {
    const char* id;
    int decimals;
    int base;
    int hourly[24];
    int driftPerDay;
    int noiseSpread;
    std::uint64_t seed;
    int spikeOneIn = 0;
    int spikeSize = 0;
};

const std::vector<Sensor> kTimeSeries = {
    // Free chlorine, mg/L: lowest at night when the water ages in the mains.
    {"NPS_CL2", 2, 110, {-8, -9, -10, -10, -9, -6, -2, 3, 6, 6, 4, 2, 1, 0, 0, 1, 3, 6, 8, 7, 4, 0, -4, -6}, 0, 2, 101},
    {"NPS_PH", 2, 762, {0, 0, -1, -1, -1, 0, 1, 2, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0}, 0, 1, 102},
    // Conductivity, uS/cm in tenths: follows the demand peaks.
    {"NPS_COND", 1, 4250, {-60, -70, -80, -80, -70, -40, 0, 50, 90, 110, 100, 80, 60, 50, 40, 50, 70, 100, 120, 110, 80, 30, -10, -40}, 0, 15, 103},
    // Water temperature, degrees C in hundredths: warmest in the afternoon,
    // warming slowly through June.
    {"NPS_TEMP", 2, 1850, {-20, -24, -27, -30, -32, -33, -32, -28, -20, -10, 0, 10, 18, 24, 28, 30, 29, 25, 18, 10, 2, -5, -11, -16}, 4, 2, 104},
};

const std::vector<Sensor> kByParameter = {
    // Turbidity, NTU in thousandths: higher at high flow, with rare spikes.
    {"NPS_TURB", 3, 120, {0, -5, -8, -10, -8, 0, 15, 30, 35, 30, 20, 15, 10, 10, 10, 15, 25, 35, 40, 30, 20, 10, 5, 0}, 0, 8, 105, 400, 250},
    // Total organic carbon, mg/L in hundredths.
    {"NPS_TOC", 2, 185, {-3, -4, -5, -5, -4, -2, 0, 3, 5, 6, 5, 4, 3, 2, 2, 3, 4, 5, 6, 5, 3, 1, -1, -2}, 0, 3, 106},
};

struct Stream {
    const Sensor& sensor;
    Random random;
    explicit Stream(const Sensor& s) : sensor(s), random{s.seed} {}

    // The reading at a step, in units of 1/10^decimals; never below zero.
    int reading(int step)
    {
        const int day = step / kStepsPerDay;
        const int minute = (step % kStepsPerDay) * kStepMinutes;
        const int hour = minute / 60;
        const int from = sensor.hourly[hour];
        const int to = sensor.hourly[(hour + 1) % 24];
        int value = sensor.base + from + (to - from) * (minute % 60) / 60 + sensor.driftPerDay * day
            + random.noise(sensor.noiseSpread);
        if (sensor.spikeOneIn > 0 && random.next() % std::uint64_t(sensor.spikeOneIn) == 0)
            value += sensor.spikeSize;
        return value < 0 ? 0 : value;
    }
};

std::string number(int value, int decimals)
{
    int scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%0*d", value / scale, decimals, value % scale);
    return text;
}

std::string timeStep(int step)
{
    const int day = kFirstDay + step / kStepsPerDay;
    const int minute = (step % kStepsPerDay) * kStepMinutes;
    char text[32];
    std::snprintf(text, sizeof text, "06/%02d/2025 %02d:%02d", day, minute / 60, minute % 60);
    return text;
}

bool write(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

std::string timeSeriesFile()
{
    std::vector<Stream> streams(kTimeSeries.begin(), kTimeSeries.end());
    std::string text = "TIME_STEP,EVENT_STATUS";
    for (const Stream& s : streams)
        text += std::string(",") + s.sensor.id;
    text += "\n";
    for (int step = 0; step < kDays * kStepsPerDay; ++step) {
        text += timeStep(step) + ",0";
        for (Stream& s : streams)
            text += "," + number(s.reading(step), s.sensor.decimals);
        text += "\n";
    }
    return text;
}

std::string byParameterFile()
{
    std::string text = "PARAMETER_ID,EVENT_STATUS,TIME_STEP,SAMPLE_VALUE,SAMPLE_QUALITY\n";
    for (const Sensor& sensor : kByParameter) {
        Stream s(sensor);
        for (int step = 0; step < kDays * kStepsPerDay; ++step)
            text += std::string(sensor.id) + ",0," + timeStep(step) + "," + number(s.reading(step), sensor.decimals)
                + ",Normal\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vestra_samples <folder>\n");
        return 1;
    }
    const std::string folder = argv[1];
    return write(folder + "/11-baseline-time-series.csv", timeSeriesFile())
                && write(folder + "/12-baseline-by-parameter.csv", byParameterFile())
            ? 0
            : 2;
}
