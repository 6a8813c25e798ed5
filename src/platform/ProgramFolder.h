#pragma once
// The program folder: the folder that holds the program file, where every data file lives.

#include <QString>

namespace platform {

// The folder of the running executable, ending in a path separator. Needs a QCoreApplication.
QString ProgramFolder();

} // namespace platform
