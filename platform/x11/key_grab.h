#pragma once
// A key grabbed on the root window, so that its presses come to us whatever
// window has the focus: once for every combination of the lock keys
// (NumLock, CapsLock, ScrollLock), which X counts as modifiers. Xlib only.
#include <cstdint>
#include <vector>

// Xlib's display, declared as Xlib does: its header's macros (None, Status)
// stay out of the backend's other files.
typedef struct _XDisplay Display;

namespace platform::x11 {

class KeyGrab {
public:
    struct Key {
        unsigned key_code = 0;   // 0: no such key on this keyboard
        unsigned modifiers = 0;  // X modifier masks, without the lock keys
    };

    explicit KeyGrab(Display* display);

    // The key of a Windows virtual-key code (F1..F24, A..Z, 0..9) with the
    // MOD_ALT / MOD_CONTROL / MOD_SHIFT / MOD_WIN modifiers.
    Key FromVirtualKey(uint32_t modifiers, uint32_t virtual_key) const;
    // False when another client holds the key in any lock state (X answers
    // BadAccess); nothing of ours stays grabbed then.
    bool Grab(const Key& key);
    void Release(const Key& key);
    // Whether a key event's key code and modifier state are the key's, in
    // whatever lock state.
    bool Matches(const Key& key, unsigned key_code, unsigned state) const;
    unsigned long root() const { return root_; }

    // The modifier masks of NumLock, CapsLock and ScrollLock on this server
    // (0 for a lock key that is no modifier).
    unsigned NumLockMask() const;
    unsigned ScrollLockMask() const;

private:
    unsigned MaskOf(unsigned long keysym) const;
    // Every combination of the lock masks, the empty one first.
    std::vector<unsigned> LockCombinations() const;

    Display* display_;
    unsigned long root_;  // the root window
};

}  // namespace platform::x11
