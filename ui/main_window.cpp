#include "ui/main_window.h"

#include <cstdio>
#include <cstdlib>

namespace ui {
namespace {

template <typename T>
T& Find(platform::Window& window, const char* name) {
    T* unit = dynamic_cast<T*>(window.FindUnit(name));
    if (!unit) {
        std::fprintf(stderr, "window has no unit %s of the expected kind\n", name);
        std::abort();
    }
    return *unit;
}

}  // namespace

MainWindow FindMainWindowUnits(platform::Window& w) {
    using namespace platform;
    return MainWindow{
        w,
        Find<Button>(w, "按钮保存"),
        Find<Button>(w, "按钮录象"),
        Find<CheckBox>(w, "选择框鼠标"),
        Find<CheckBox>(w, "选择框边框可视"),
        Find<CheckBox>(w, "选择框黑白"),
        Find<RadioButton>(w, "单选框压缩"),
        Find<RadioButton>(w, "单选框高清"),
        Find<Button>(w, "按钮目录"),
        Find<Button>(w, "按钮打开目录"),
        Find<CheckBox>(w, "选择框自动保存"),
        Find<Button>(w, "按钮选择区域"),
        Find<DropDownList>(w, "组合框时钟周期"),
        Find<Canvas>(w, "画板目标"),
        Find<Label>(w, "标签录像反馈"),
        Find<SaveDialog>(w, "通用对话框1"),
        Find<Timer>(w, "时钟1"),
        Find<GroupBox>(w, "分组框2"),
        Find<Canvas>(w, "画板1"),
    };
}

RegionWindow FindRegionWindowUnits(platform::Window& w) {
    return RegionWindow{w, Find<platform::Canvas>(w, "画板1")};
}

}  // namespace ui
