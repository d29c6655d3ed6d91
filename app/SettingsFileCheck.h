#pragma once

namespace qwn {

// Whether the settings file Ziva.Ini stands beside the program. Without it the program cannot
// start: the user is told so ("系统配置文件丢失，请重新安装！"), once by the start-up and once more, with
// the error icon, as the main window would find it missing, and the caller ends the program.
bool settingsFileFound();

} // namespace qwn
