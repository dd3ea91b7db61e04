// Marks the plug-in's three entry points for export, undecorated, with C linkage.
#ifndef TAMREL_PLUGIN_EXPORTS_H
#define TAMREL_PLUGIN_EXPORTS_H

#if defined(_WIN32)
#define TAMREL_EXPORT extern "C" __declspec(dllexport)
#else
#define TAMREL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#endif
