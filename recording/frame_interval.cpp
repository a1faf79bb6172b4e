/*
 * Reads the interval list's text as milliseconds at each call; PeriodCs scales that to hundredths
 * of a second.
 */
#include "recording/frame_interval.h"

#include <cstdint>

namespace recording {

double LeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    // No exponent is read; the first character that is not a digit ends the number.
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

double FrameIntervalMs(const ui::MainWindow& w) { return LeadingNumber(w.组合框时钟周期.Text()); }

// 500 ms gives 50; 105 ms gives 10.5, truncated to 10.
int32_t PeriodCs(const ui::MainWindow& w) { return static_cast<int32_t>(FrameIntervalMs(w) / 10.0); }

}  // namespace recording
