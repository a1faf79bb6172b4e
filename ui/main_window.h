#pragma once
// The two windows as structs of references to their units, in layout order.
#include "platform/platform.h"

namespace ui {

struct MainWindow {
    platform::Window& window;
    platform::Button& 按钮保存;               // save the last recording as
    platform::Button& 按钮录象;               // start / stop recording
    platform::CheckBox& 选择框鼠标;           // draw the pointer into frames
    platform::CheckBox& 选择框边框可视;       // border visible (no effect)
    platform::CheckBox& 选择框黑白;           // grayscale compressed frames
    platform::RadioButton& 单选框压缩;        // frames through JPEG
    platform::RadioButton& 单选框高清;        // full-quality frames
    platform::Button& 按钮目录;               // choose the storage directory
    platform::Button& 按钮打开目录;           // show the storage directory
    platform::CheckBox& 选择框自动保存;       // save automatically on stop
    platform::Button& 按钮选择区域;           // select the capture region
    platform::DropDownList& 组合框时钟周期;   // frame interval
    platform::Canvas& 画板目标;               // target canvas: the frame
    platform::Label& 标签录像反馈;            // interval caption; F2 receiver
    platform::SaveDialog& 通用对话框1;        // save dialog
    platform::Timer& 时钟1;                   // capture timer
    platform::GroupBox& 分组框2;              // settings group
    platform::Canvas& 画板1;                  // compose canvas
};

struct RegionWindow {
    platform::Window& window;
    platform::Canvas& 画板1;  // frozen screen and outline
};

// Looks the units up by name in a window built from the matching layout.
// A unit missing or of the wrong kind is a programming error: it aborts.
MainWindow FindMainWindowUnits(platform::Window& window);
RegionWindow FindRegionWindowUnits(platform::Window& window);

}  // namespace ui
