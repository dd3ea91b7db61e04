// Watching the system's open-file dialog of the plug-in: see dialog_watch.h.
#include "dialog_watch.h"

#if defined(_WIN32)
#include <windows.h>  // with commdlg.h

#include <cstring>
#endif

namespace tamrel_view {

#if defined(_WIN32)

namespace {

using GetOpenFileNameAFn = BOOL(WINAPI*)(LPOPENFILENAMEA);

// The replacement must keep GetOpenFileNameA's signature, which has no room for a context pointer,
// so the original function and the callback live in globals.
GetOpenFileNameAFn g_system_dialog = nullptr;
DialogAnswered g_answered;

BOOL WINAPI watched_dialog(LPOPENFILENAMEA ofn) {
  // Blocks until the user closes the dialog, so the callback runs on the plug-in's calling thread,
  // before the plug-in sees the result.
  const BOOL chosen = g_system_dialog(ofn);
  if (g_answered) {
    if (chosen != 0 && ofn != nullptr && ofn->lpstrFile != nullptr) {
      g_answered(std::string(ofn->lpstrFile));
    } else {
      // Cancel and a failed dialog both return zero and are reported alike, as no path.
      g_answered(std::nullopt);
    }
  }
  return chosen;
}

// The import table entry of `function` from `dll` in the loaded module, or null.
void** import_entry(HMODULE module, const char* dll, const char* function) {
  // A module handle is the address the image is loaded at, and the offsets in its headers count
  // from there.
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  // A descriptor with a zero Name ends the list.
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    // The loader overwrites FirstThunk with resolved addresses, so names are read from
    // OriginalFirstThunk. Both arrays run in parallel: the third name belongs to the third slot,
    // hence the joint increment.
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      // Returns the slot's own address rather than the function in it, so the caller can replace
      // the content.
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

}  // namespace

// Each failure sets error and returns before the import entry or the globals are touched.
bool watch_system_dialog(const tamrel_host::Host& host, const DialogAnswered& answered, std::string* error) {
  // The plug-in is the module that holds its effect module's callback.
  const std::vector<tamrel_host::ModuleRecord>& modules = host.modules();
  if (modules.empty() || modules.front().callback == nullptr) {
    *error = "the plug-in registered no module";
    return false;
  }
  HMODULE plugin = nullptr;
  // The flags make the call take an address inside the module instead of a name, and leave the
  // reference count alone, so no FreeLibrary is owed.
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(modules.front().callback), &plugin) == 0) {
    *error = "the plug-in's module is not found";
    return false;
  }
  void** entry = import_entry(plugin, "comdlg32.dll", "GetOpenFileNameA");
  if (entry == nullptr) {
    *error = "the plug-in does not import GetOpenFileNameA from comdlg32.dll";
    return false;
  }
  DWORD old = 0;
  // Import tables are often read-only once loaded, so the page is opened for writing and its
  // former protection kept in old.
  if (VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old) == 0) {
    *error = "the plug-in's import table cannot be written";
    return false;
  }
  // Both globals are filled before the entry is switched, since watched_dialog calls through
  // g_system_dialog as soon as the plug-in reaches it.
  g_system_dialog = reinterpret_cast<GetOpenFileNameAFn>(*entry);
  g_answered = answered;
  *entry = reinterpret_cast<void*>(&watched_dialog);
  // Puts the former protection back; VirtualProtect insists on an output pointer, so old serves
  // again.
  VirtualProtect(entry, sizeof *entry, old, &old);
  return true;
}

#else

bool watch_system_dialog(const tamrel_host::Host& /*host*/, const DialogAnswered& /*answered*/,
                         std::string* /*error*/) {
  return true;
}

#endif

}  // namespace tamrel_view
