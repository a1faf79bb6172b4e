#include "ui/layout.h"

namespace ui {

const WindowLayout& MainWindowLayout() {
    // The four option units 选择框鼠标, 选择框黑白, 单选框压缩 and 单选框高清 lie
    // far below the group box's 83 pixels: they exist and hold the recording
    // options, but are clipped away and never seen.
    static const WindowLayout layout{
        "tovrik", true, true, true, false, true, true, 266, 159, true, 236, 236, 236,
        {
            {"按钮保存", UnitKind::Button, nullptr, 144, 96, 106, 23, "另存GIF图片(&S)", 0, "save the last recording as"},
            {"按钮录象", UnitKind::Button, nullptr, 16, 96, 106, 23, "开始录制GIF(F2)", 0, "start / stop recording"},
            {"选择框鼠标", UnitKind::CheckBox, "分组框2", 79, 296, 44, 21, "鼠标", kChecked, "draw the pointer into frames"},
            {"选择框边框可视", UnitKind::CheckBox, "分组框2", 92, 50, 14, 15, "选择框", kChecked, "border visible (no effect)"},
            {"选择框黑白", UnitKind::CheckBox, "分组框2", 175, 315, 44, 21, "黑白", kDisabled, "grayscale compressed frames"},
            {"单选框压缩", UnitKind::RadioButton, "分组框2", 248, 270, 51, 18, "压缩", 0, "frames through JPEG"},
            {"单选框高清", UnitKind::RadioButton, "分组框2", -1, 306, 51, 18, "高清", kChecked, "full-quality frames"},
            {"按钮目录", UnitKind::Button, "分组框2", 203, 13, 36, 20, "目录", 0, "choose the storage directory"},
            {"按钮打开目录", UnitKind::Button, "分组框2", 134, 46, 106, 23, "打开目录(&O)", 0, "show the storage directory"},
            {"选择框自动保存", UnitKind::CheckBox, "分组框2", 128, 13, 104, 24, "自动保存", kChecked, "save automatically on stop"},
            {"按钮选择区域", UnitKind::Button, "分组框2", 6, 46, 106, 23, "选择区域(&X)", 0, "select the capture region"},
            {"组合框时钟周期", UnitKind::DropDownList, "分组框2", 49, 15, 64, 20, "500毫秒", kWhiteBackground, "frame interval"},
            {"画板目标", UnitKind::Canvas, "分组框2", 272, 120, 16, 48, "", kHidden, "target canvas: the frame"},
            {"标签录像反馈", UnitKind::Label, "分组框2", 8, 19, 106, 13, "帧间隔: ", kNoFocus, "interval caption; F2 receiver"},
            {"通用对话框1", UnitKind::SaveDialog, nullptr, 0, 0, 0, 0, "", 0, "save dialog"},
            {"时钟1", UnitKind::Timer, nullptr, 0, 0, 0, 0, "", 0, "capture timer"},
            {"分组框2", UnitKind::GroupBox, nullptr, 8, 5, 248, 83, "设置选项", kNoFocus, "settings group"},
            {"画板1", UnitKind::Canvas, nullptr, 288, 170, 96, 48, "", kHidden, "compose canvas"},
        },
        {"保存录象图片", "GIF图片(*.gif)|*.gif", "gif"},
    };
    return layout;
}

const WindowLayout& RegionWindowLayout() {
    static const WindowLayout layout{
        "", false, false, false, true, true, true, 114, 105, false, 0, 0, 0,
        {
            {"画板1", UnitKind::Canvas, nullptr, 0, 0, 88, 88, "", kNoFocus | kCrosshair, "frozen screen and outline"},
        },
        {"", "", ""},
    };
    return layout;
}

}  // namespace ui
