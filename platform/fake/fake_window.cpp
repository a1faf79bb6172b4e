/*
 * Builds an in-memory window from a WindowLayout: one fake unit per layout entry, in layout order,
 * with the timer and save dialog pointed back at the FakePlatform for its clock and scripted
 * answers. Destroy and FindUnit share the destroyed flag, so no unit is found once the window is
 * closed.
 */
#include "platform/fake/fake_window.h"

#include "platform/fake/fake_platform.h"

namespace fake {
namespace {

template <typename T>
T* Make(FakePlatform& os, const platform::UnitLayout& u, std::vector<std::unique_ptr<platform::Unit>>& units) {
    auto unit = std::make_unique<T>();
    unit->state.name = u.name;
    unit->state.handle = os.NewHandle();
    unit->state.enabled = !(u.state & platform::kDisabled);
    unit->state.visible = !(u.state & platform::kHidden);
    // Points into the window layout, which must outlive the unit.
    unit->state.layout = &u;
    // Stays valid after the push, since the vector moves only the unique_ptr and not the unit.
    T* raw = unit.get();
    units.push_back(std::move(unit));
    return raw;
}

}  // namespace

void FakeTimer::SetInterval(int32_t ms) {
    interval = ms;
    // E.g. now_ms 1000 and ms 250 give next_due 1250.
    next_due = os->now_ms + ms;
}

bool FakeSaveDialog::Show() {
    const platform::SaveDialogLayout& d = *settings;
    os->save_dialogs_shown.push_back(std::string(d.title) + "|" + d.filter + "|" + d.default_extension);
    os->RunModal();
    // No queued answer, or an empty one, counts as cancel and leaves file_name unchanged; an empty
    // answer still uses up its place in the queue.
    if (os->save_dialog_answers.empty()) return false;
    std::string answer = os->save_dialog_answers.front();
    os->save_dialog_answers.pop_front();
    if (answer.empty()) return false;
    // The real dialog appends the default extension to a bare name.
    size_t slash = answer.find_last_of('\\');
    // Only a dot after the last backslash counts: with default extension "gif", "C:\a.b\clip"
    // becomes "C:\a.b\clip.gif", while "clip.bmp" stays as it is.
    if (answer.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
        answer += std::string(".") + d.default_extension;
    file_name = answer;
    return true;
}

FakeWindow::FakeWindow(FakePlatform& platform, const platform::WindowLayout& l)
    : os(platform), layout(l), handle(platform.NewHandle()), title(l.title), width(l.width), height(l.height) {
    // Centred on the platform's screen: screen width 1920 and width 400 give left 760; a window
    // wider than the screen gets a negative left.
    left = (os.screen_width - width) / 2;
    top = (os.screen_height - height) / 2;
    for (const platform::UnitLayout& u : layout.units) {
        switch (u.kind) {
            case platform::UnitKind::Button: Make<FakeButton>(os, u, units)->caption = u.text; break;
            case platform::UnitKind::CheckBox:
            case platform::UnitKind::RadioButton: {
                FakeCheckBox* box = Make<FakeCheckBox>(os, u, units);
                box->radio = u.kind == platform::UnitKind::RadioButton;
                box->checked = u.state & platform::kChecked;
                box->caption = u.text;
                break;
            }
            case platform::UnitKind::DropDownList: Make<FakeDropDownList>(os, u, units)->initial_text = u.text; break;
            case platform::UnitKind::Label: Make<FakeLabel>(os, u, units)->caption = u.text; break;
            case platform::UnitKind::GroupBox: Make<FakeGroupBox>(os, u, units)->caption = u.text; break;
            case platform::UnitKind::Timer: Make<FakeTimer>(os, u, units)->os = &os; break;
            case platform::UnitKind::SaveDialog: {
                FakeSaveDialog* d = Make<FakeSaveDialog>(os, u, units);
                d->os = &os;
                d->settings = &layout.save_dialog;
                break;
            }
            case platform::UnitKind::Canvas: {
                FakeCanvas* c = Make<FakeCanvas>(os, u, units);
                // Each resize reports through Changed, so a new FakeCanvas already counts two
                // changes.
                c->SetWidth(u.width);
                c->SetHeight(u.height);
                break;
            }
        }
    }
}

void FakeWindow::Destroy() {
    if (destroyed) return;
    // Set before the handler runs, so a Destroy called from inside onDestroying returns at once
    // and the handler runs once.
    destroyed = true;
    if (onDestroying) onDestroying();
}

platform::Unit* FakeWindow::FindUnit(const std::string& name) {
    if (destroyed) return nullptr;
    for (auto& u : units)
        if (name == u->Name()) return u.get();
    return nullptr;
}

}  // namespace fake
