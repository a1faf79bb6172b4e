/*
 * Turns Windows hot-key codes into an X key code and modifier mask, then grabs that key on the
 * root window once for each lock-key combination, so its presses arrive whatever window has the
 * focus and whatever the lock state. Grab sends all its requests inside an ErrorTrap. If any of
 * them fails, it ungrabs every combination it tried. Release sends the same ungrabs without
 * reporting. Matches compares an event's key code and state with the lock bits masked off.
 */
#include "platform/x11/key_grab.h"

#include <X11/Xlib.h>

#include <X11/keysym.h>

#include <algorithm>

#include "platform/x11/error_trap.h"

namespace platform::x11 {
namespace {

// Windows' RegisterHotKey modifiers.
constexpr uint32_t kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8;
// The modifiers a key is told apart by; the lock keys are not among them.
constexpr unsigned kKeyModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

}  // namespace

KeyGrab::KeyGrab(Display* display) : display_(display), root_(DefaultRootWindow(display)) {}

KeyGrab::Key KeyGrab::FromVirtualKey(uint32_t modifiers, uint32_t virtual_key) const {
    KeySym sym = NoSymbol;
    // Virtual keys 0x70..0x87 are F1..F24: for example, 0x72 gives XK_F1 + 2, which is F3. Letters
    // use the lowercase keysyms.
    if (virtual_key >= 0x70 && virtual_key <= 0x87) sym = XK_F1 + (virtual_key - 0x70);
    else if (virtual_key >= 'A' && virtual_key <= 'Z') sym = XK_a + (virtual_key - 'A');
    else if (virtual_key >= '0' && virtual_key <= '9') sym = XK_0 + (virtual_key - '0');
    Key key;
    // XKeysymToKeycode gives 0 for a keysym not on this keyboard. The key_code then stays 0, which
    // Grab, Release and Matches all treat as no key.
    if (sym != NoSymbol) key.key_code = XKeysymToKeycode(display_, sym);
    if (modifiers & kModAlt) key.modifiers |= Mod1Mask;
    if (modifiers & kModControl) key.modifiers |= ControlMask;
    if (modifiers & kModShift) key.modifiers |= ShiftMask;
    if (modifiers & kModWin) key.modifiers |= Mod4Mask;
    return key;
}

unsigned KeyGrab::MaskOf(unsigned long keysym) const {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return 0;
    unsigned mask = 0;
    // The outer loop stops at the first modifier holding the key's code: NumLock on Mod2 gives 1
    // << 4 = 0x10.
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == code) {
                mask = 1u << modifier;
                break;
            }
    XFreeModifiermap(map);
    return mask;
}

unsigned KeyGrab::NumLockMask() const { return MaskOf(XK_Num_Lock); }
unsigned KeyGrab::ScrollLockMask() const { return MaskOf(XK_Scroll_Lock); }

std::vector<unsigned> KeyGrab::LockCombinations() const {
    std::vector<unsigned> combinations{0};
    for (unsigned lock : {unsigned(LockMask), NumLockMask(), ScrollLockMask()}) {
        // A lock key that is no modifier, or shares a modifier with another,
        // adds nothing new.
        if (lock == 0 || lock & kKeyModifiers) continue;
        // n is fixed before the inner loop, so a pass only extends the combinations of earlier
        // locks. With Lock (0x2) and a NumLock of 0x10, the list grows 0, 0x2, 0x10, 0x12.
        const size_t n = combinations.size();
        for (size_t i = 0; i < n; ++i)
            if (!(combinations[i] & lock)) combinations.push_back(combinations[i] | lock);
    }
    // If two lock keys share one mask, the second pass adds combinations already present, and
    // unique removes them.
    std::sort(combinations.begin(), combinations.end());
    combinations.erase(std::unique(combinations.begin(), combinations.end()), combinations.end());
    return combinations;
}

bool KeyGrab::Grab(const Key& key) {
    if (key.key_code == 0) return false;
    const std::vector<unsigned> locks = LockCombinations();
    // The trap keeps the BadAccess from another client's grab away from GDK's handler, which would
    // end the program.
    ErrorTrap trap(display_);
    for (unsigned lock : locks)
        XGrabKey(display_, static_cast<int>(key.key_code), key.modifiers | lock, root_, False, GrabModeAsync,
                 GrabModeAsync);
    if (trap.Check() == Success) return true;
    // Release only what is ours: a grab of another client is not touched by
    // our ungrab, which only ever removes this client's own grabs.
    for (unsigned lock : locks) XUngrabKey(display_, static_cast<int>(key.key_code), key.modifiers | lock, root_);
    // This sync collects the ungrabs' errors here instead of in the trap's destructor.
    trap.Check();
    return false;
}

void KeyGrab::Release(const Key& key) {
    if (key.key_code == 0) return;
    // The trap's destructor syncs, so any error of these ungrabs is swallowed.
    ErrorTrap trap(display_);
    for (unsigned lock : LockCombinations())
        XUngrabKey(display_, static_cast<int>(key.key_code), key.modifiers | lock, root_);
}

bool KeyGrab::Matches(const Key& key, unsigned key_code, unsigned state) const {
    // Masking with kKeyModifiers drops the lock bits, so Ctrl+F3 still matches with NumLock on.
    // Ctrl+Shift+F3 does not.
    return key.key_code != 0 && key_code == key.key_code && (state & kKeyModifiers) == key.modifiers;
}

}  // namespace platform::x11
