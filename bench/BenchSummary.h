#pragma once
// One row of the table `./run bench` prints at its end: a figure, ours, the
// anchor measured beside it in the same run (another implementation, the
// old path, or the same thing done another way) and the goal it is held
// to. Rows go to the file named by $ZOREL_BENCH_SUMMARY as tab-separated
// lines (figure, unit, ours, anchor, anchor's name, goal); without it
// nothing is written. Figures are never asserted.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace BenchSummary {

inline std::string Number(double value)
{
    if (!std::isfinite(value))
        return "-";
    char text[64];
    const double magnitude = std::fabs(value);
    std::snprintf(text, sizeof text, magnitude >= 100 ? "%.0f" : magnitude >= 1 ? "%.2f" : "%.3f", value);
    return text;
}

// `anchor` absent: nothing measured beside it (the goal alone applies).
inline void Row(const std::string& figure, const std::string& unit, double ours, std::optional<double> anchor,
                const std::string& anchorName, const std::string& goal)
{
    const char* path = std::getenv("ZOREL_BENCH_SUMMARY");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), unit.c_str(), Number(ours).c_str(),
                     anchor ? Number(*anchor).c_str() : "-", anchor ? anchorName.c_str() : "-", goal.c_str());
        std::fclose(file);
    }
}

} // namespace BenchSummary
