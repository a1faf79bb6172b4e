/*
 * Switches the gray check box between enabled and disabled; the border rule only reads its box's
 * state.
 */
#include "ui/option_rules.h"

namespace ui {

void EnableGrayscaleOption(MainWindow& w) { w.选择框黑白.SetEnabled(true); }

void DisableGrayscaleOption(MainWindow& w) { w.选择框黑白.SetEnabled(false); }

void ApplyBorderOption(MainWindow& w) { (void)w.选择框边框可视.Checked(); }

}  // namespace ui
