#pragma once
#include "ui/main_window.h"

namespace ui {

// Compressed frames may be taken in gray: the gray option becomes available.
void EnableGrayscaleOption(MainWindow& w);
// Full-quality frames have no gray option; its checked state is kept.
void DisableGrayscaleOption(MainWindow& w);
// The border box only keeps its own check mark.
void ApplyBorderOption(MainWindow& w);

}  // namespace ui
