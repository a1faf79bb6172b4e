#pragma once
// A started program on the fake platform, driven as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "program/program.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_window.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start() {
        program::StartProgram(g);
        main = os.MainWindow();
        ASSERT_NE(main, nullptr);
    }

    ui::MainWindow& w() { return *g.mainWindow; }
    std::string Caption() { return w().按钮录象.Caption(); }
    bool IsRecording() { return Caption() != "开始录制GIF(F2)"; }
    void ClickUnit(const std::string& name) { os.Click(*main, name); }
    // A selection as the region window leaves it: the region and the target
    // canvas of its size.
    void SelectRegion(app::Region r) {
        *g.CaptureRegion = r;
        w().画板目标.SetWidth(r.width);
        w().画板目标.SetHeight(r.height);
    }
    void SelectInterval(int index) { main->Get<fake::FakeDropDownList>("组合框时钟周期").SetSelectedIndex(index); }

    // Files in a directory whose names start with `prefix`, sorted.
    // The files a user sees in a folder: hidden ones left out.
    std::vector<std::string> FilesIn(const std::string& dir) {
        std::vector<std::string> names;
        for (auto& [path, bytes] : os.files)
            if (path.rfind(dir + "\\", 0) == 0 && path.find('\\', dir.size() + 1) == std::string::npos &&
                !os.hidden_files.count(path))
                names.push_back(path.substr(dir.size() + 1));
        return names;
    }

    fake::FakePlatform os;
    app::Globals g{os};
    fake::FakeWindow* main = nullptr;
};
