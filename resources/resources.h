#pragma once
// Byte blocks embedded in the program.
#include <cstddef>
#include <cstdint>

namespace resources {

struct ByteBlock {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The pointer image drawn into frames: a 32 x 32 Windows cursor file.
ByteBlock PointerImage();

// Skin file number 1 to 33; an empty block for any other number.
ByteBlock SkinFile(int number);

// The skin library SkinH_EL.dll as built for Windows. The native build has
// no Windows library to carry and returns an empty block.
ByteBlock SkinLibraryFile();

}  // namespace resources
