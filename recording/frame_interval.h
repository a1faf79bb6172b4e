#pragma once
#include <string>

#include "ui/main_window.h"

namespace recording {

// The number at the start of a text ("500毫秒" -> 500); 0 when there is none.
double LeadingNumber(const std::string& text);

// The frame interval in milliseconds, read from the interval list each time.
double FrameIntervalMs(const ui::MainWindow& w);

// One timer period in hundredths of a second, truncated toward zero.
int32_t PeriodCs(const ui::MainWindow& w);

}  // namespace recording
