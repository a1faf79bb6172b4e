#pragma once
#include "app/globals.h"

namespace storage {

extern const char kBrowserTitle[];    // "请选择一个目录"
extern const char kNothingChosen[];   // the message's title and first line
extern const char kNotStoredTitle[];  // title of the message for a choice the settings file did not take

// Lets the user pick the directory for automatic saves and remembers it.
void ChooseDirectory(app::Globals& g);
// Shows the storage directory in the file manager.
void OpenDirectory(app::Globals& g);

}  // namespace storage
