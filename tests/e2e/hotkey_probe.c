/* Exits 0 when F2 is free to register as a global hot key, 1 when taken. */
#include <windows.h>

int main(void) {
    if (!RegisterHotKey(NULL, 1, 0, VK_F2)) return 1;
    UnregisterHotKey(NULL, 1);
    return 0;
}
