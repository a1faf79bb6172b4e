#pragma once
// Every unit of the two windows, declared once, in layout order. The
// layouts, the window structs of references and the lookup by name are all
// made from these lists, so no unit can be missing from one of them, sit in
// another order, or be looked up as another kind.
//
// UNIT(name, kind, parent, left, top, width, height, text, state, gloss):
//   kind    a UnitKind, and the unit's class in platform.h;
//   parent  nullptr for the window's client area, or a group box's name;
//   left, top, width, height  in 96-dpi pixels, within the parent;
//   text    the caption ("" for none; '&' marks the access key);
//   state   UnitState flags; gloss: what the unit is for.
//
// The four option units 选择框鼠标, 选择框黑白, 单选框压缩 and 单选框高清 lie far
// below the group box's 83 pixels: they exist and hold the recording
// options, but are clipped away and never seen.
#define TOVRIK_MAIN_WINDOW_UNITS(UNIT)                                                                              \
    UNIT(按钮保存, Button, nullptr, 144, 96, 106, 23, "另存GIF图片(&S)", 0, "save the last recording as")          \
    UNIT(按钮录象, Button, nullptr, 16, 96, 106, 23, "开始录制GIF(F2)", 0, "start / stop recording")               \
    UNIT(选择框鼠标, CheckBox, "分组框2", 79, 296, 44, 21, "鼠标", kChecked, "draw the pointer into frames")       \
    UNIT(选择框边框可视, CheckBox, "分组框2", 92, 50, 14, 15, "选择框", kChecked, "border visible (no effect)")    \
    UNIT(选择框黑白, CheckBox, "分组框2", 175, 315, 44, 21, "黑白", kDisabled, "grayscale compressed frames")      \
    UNIT(单选框压缩, RadioButton, "分组框2", 248, 270, 51, 18, "压缩", 0, "frames through JPEG")                   \
    UNIT(单选框高清, RadioButton, "分组框2", -1, 306, 51, 18, "高清", kChecked, "full-quality frames")             \
    UNIT(按钮目录, Button, "分组框2", 203, 13, 36, 20, "目录", 0, "choose the storage directory")                  \
    UNIT(按钮打开目录, Button, "分组框2", 134, 46, 106, 23, "打开目录(&O)", 0, "show the storage directory")       \
    UNIT(选择框自动保存, CheckBox, "分组框2", 128, 13, 104, 24, "自动保存", kChecked, "save automatically on stop") \
    UNIT(按钮选择区域, Button, "分组框2", 6, 46, 106, 23, "选择区域(&X)", 0, "select the capture region")          \
    UNIT(组合框时钟周期, DropDownList, "分组框2", 49, 15, 64, 20, "500毫秒", kWhiteBackground, "frame interval")   \
    UNIT(画板目标, Canvas, "分组框2", 272, 120, 16, 48, "", kHidden, "target canvas: the frame")                   \
    UNIT(标签录像反馈, Label, "分组框2", 8, 19, 106, 13, "帧间隔: ", kNoFocus, "interval caption; F2 receiver")    \
    UNIT(通用对话框1, SaveDialog, nullptr, 0, 0, 0, 0, "", 0, "save dialog")                                       \
    UNIT(时钟1, Timer, nullptr, 0, 0, 0, 0, "", 0, "capture timer")                                               \
    UNIT(分组框2, GroupBox, nullptr, 8, 5, 248, 83, "设置选项", kNoFocus, "settings group")                        \
    UNIT(画板1, Canvas, nullptr, 288, 170, 96, 48, "", kHidden, "compose canvas")

#define TOVRIK_REGION_WINDOW_UNITS(UNIT) \
    UNIT(画板1, Canvas, nullptr, 0, 0, 88, 88, "", kNoFocus | kCrosshair, "frozen screen and outline")
