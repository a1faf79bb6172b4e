#pragma once
#include "app/globals.h"
#include "resources/resources.h"

namespace skin {

// Writes the skin library beside the program when it is missing, then hands
// it skin number `n` (1 to 33; any other number hands no skin).
void ApplySkin(app::Globals& g, int32_t n);
// Writes the skin library beside the program, hidden, unless a file is there.
void DeploySkinLibrary(app::Globals& g);
// The same with the library's bytes given.
void DeploySkinLibrary(app::Globals& g, const resources::ByteBlock& library);
// Where the library lives: loaded by this full path only, so that no other
// library of the same name elsewhere on the search path can be picked up.
std::string SkinLibraryPath(const app::Globals& g);

}  // namespace skin
