// The names the host knows the plug-in by: its own, which its effect module carries as name and
// description, and its action module's, which the actions on the edit handles name.
#ifndef TAMREL_PLUGIN_MODULE_NAMES_H
#define TAMREL_PLUGIN_MODULE_NAMES_H

inline constexpr char PLUGIN_NAME[] = "Tamrel";
inline constexpr char ACTION_MODULE_NAME[] = "tamreldrag";

#endif
