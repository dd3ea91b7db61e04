// A plug-in with one deliberate fault, made from the interface headers alone, for the
// validator's tests: each must fail the check that names its fault. BROKEN_FAULT selects it:
//   1 an extra export          2 code run at load
//   3 a crash in a callback    4 a hang in a callback
//   5 a handle the host never made, handed to it
//   6 a none handle handed back where the host expects an object
//   7 the working folder changed in its entry (as the system's open-file dialog does)
//   8 a library the system's loader refuses (an unresolved symbol; on Windows, DllMain says no)
//   9 a fork in a callback, whose copy would go on for two minutes (POSIX systems)
//  10 standard output closed in a callback
//  11 a process started in a callback that would run for two minutes (POSIX systems)
//  12 a scene load that spends ten times its host calls' time (at least 20 ms) on itself
//  13 a map of its own saved with the scene, whose load trusts the block's count: it fills as many
//     weights as the block says into a table of 64
//  14 memory allocated without bound in a callback, until there is none
//  20 a crash when the scene is saved, once the effect was removed from an object and added again
//  21 the same steps, a none handle handed to the host instead of the crash
//  30 a host call in messiahExit         31 a host call from a static destructor, at unload
//  32 its own name 255 bytes of 0xFF     33 a third module named by 255 bytes of 0xFF
//  34 a button without a label           35 a control block without a name
//  36 an armature without a name         37 a module description that is null
//  38 a message box whose fifth argument is neither null nor "Error"
// Otherwise it starts as a plug-in should: it binds the functions it calls and registers the
// effect "Tamrel" and the action "tamreldrag".
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tamrel/host_api.h"

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#include <windows.h>
#define BROKEN_EXPORT extern "C" __declspec(dllexport)
#else
#include <spawn.h>
#include <unistd.h>
#define BROKEN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if BROKEN_FAULT == 8
#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
#else
extern "C" int tamrel_broken_nowhere_to_be_found();  // defined by no library
#endif
#endif

#if BROKEN_FAULT == 3 || BROKEN_FAULT == 20
// The crash, in a function of its own that the crash report must name (a function of external
// linkage: the linker map of a DLL lists no other).
// The pointer itself volatile too: the compiler cannot see that it is null and drop the call.
__attribute__((noinline)) void write_through_null() {
  volatile int32_t* volatile nowhere = nullptr;
  *nowhere = 1;
}
#endif

#if BROKEN_FAULT == 14
// A list that grows a block of 1 MiB at a time and never stops, as a leak in a loop does. Only
// the link at the start of each block is written, so that little of it is ever in memory; when
// none is left, the link goes through the null pointer malloc gives. A function of external
// linkage, for the crash report to name.
struct Block {
  Block* previous;
};
Block* volatile blocks = nullptr;

__attribute__((noinline)) void grow_without_bound() {
  for (;;) {
    Block* block = static_cast<Block*>(std::malloc(size_t{1} << 20));
    block->previous = blocks;
    blocks = block;
  }
}
#endif

namespace {

fxModuleDescription_fn module_description = nullptr;
fxModuleAccess_fn module_access = nullptr;
fxModuleRegister_fn module_register = nullptr;
fxObjectGetTypeData_fn object_get_type_data = nullptr;
fxMessageSend_fn message_send = nullptr;
fxCC_Block_fn cc_block = nullptr;
fxCC_Button_fn cc_button = nullptr;
fxArmatureCreate_fn armature_create = nullptr;
fxArmatureDelete_fn armature_delete = nullptr;

#if BROKEN_FAULT == 12
// Host calls a point of the loaded scene's grid, then ten times their time spent spinning.
void spin_after_calls(H object) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 100000; ++i) object_get_type_data(object, 0);
  const Clock::duration calls = Clock::now() - start;
  const Clock::time_point end = Clock::now() + std::max<Clock::duration>(10 * calls, std::chrono::milliseconds(20));
  for (volatile int spins = 0; Clock::now() < end; spins = spins + 1) {
  }
}
#endif

#if BROKEN_FAULT == 34
int32_t TAMREL_CDECL control_callback(H /*control*/, H /*object*/, H /*unused*/, int64_t /*event*/) { return 0; }
#endif

#if BROKEN_FAULT == 31
// Its destructor runs as the library unloads, after messiahExit.
struct Farewell {
  Farewell() = default;
  Farewell(const Farewell&) = delete;
  Farewell& operator=(const Farewell&) = delete;
  ~Farewell() {
    if (message_send != nullptr) message_send(nullptr, "Tamrel", MSGBOX_0x40, "unloaded", nullptr);
  }
};
Farewell farewell;
#endif

#if BROKEN_FAULT == 13
fxObjectSetTypeData_fn object_set_type_data = nullptr;
fxMeshNumPoints_fn mesh_num_points = nullptr;
fxFormatNew_fn format_new = nullptr;
fxFormatGet_fn format_get = nullptr;
fxArgSaveString_fn save_string = nullptr;
fxArgSaveInt_fn save_int = nullptr;
fxArgSaveFloat_fn save_float = nullptr;
fxArgLoadInt_fn load_int = nullptr;
fxArgLoadFloat_fn load_float = nullptr;

struct Map {
  uint32_t count;
  float weights[64];
};

const char* weight_key(uint32_t index) {
  static char key[16];
  std::snprintf(key, sizeof key, "v%u", static_cast<unsigned>(index + 1));
  return key;
}

void scene_message(H context, H object, int64_t subcode) {
  Map* map = static_cast<Map*>(object_get_type_data(object, 0));
  if (subcode == STATE_CREATE && map == nullptr) {
    map = static_cast<Map*>(std::calloc(1, sizeof(Map)));
    uint32_t points = 0;
    mesh_num_points(object, &points, 0);
    map->count = points < 64 ? points : 64;
    for (uint32_t i = 0; i < map->count; ++i) map->weights[i] = static_cast<float>(i) / 64.0F;
    object_set_type_data(object, map, 0);
  } else if (subcode == STATE_DESTROY && map != nullptr) {
    object_set_type_data(object, nullptr, 0);
    std::free(map);
  } else if (subcode == STATE_SAVE && map != nullptr) {
    H block = format_new(context, "TamrelData", 0);
    if (block == nullptr) return;
    save_string(block, "weight_name", "Broken", 0);
    save_int(block, "pcount", static_cast<int32_t>(map->count), 0);
    save_string(block, "filename", "", 0);
    save_int(block, "filetype", 3, 0);
    for (uint32_t i = 0; i < map->count; ++i) save_float(block, weight_key(i), map->weights[i], SAVE_FLOAT_FLAGS);
  } else if (subcode == STATE_LOAD && map != nullptr) {
    H block = format_get(context, "TamrelData");
    if (block == nullptr) return;
    int32_t count = 0;
    load_int(block, "pcount", &count);
    map->count = static_cast<uint32_t>(count);  // the fault: the table holds 64
    for (uint32_t i = 0; i < map->count; ++i) {
      map->weights[i] = 0;
      load_float(block, weight_key(i), &map->weights[i]);
    }
  }
}
#endif

int32_t TAMREL_CDECL effect_callback(H context, H object, int32_t kind, int64_t subcode) {
#if BROKEN_FAULT == 12
  if (kind == MSG_STATE && subcode == STATE_LOAD) spin_after_calls(object);
#elif BROKEN_FAULT == 20 || BROKEN_FAULT == 21
  // Only this short sequence of steps leads to the fault, for the fuzzer to find and shrink.
  static bool removed = false, added_again = false;
  if (kind == MSG_STATE && subcode == STATE_DESTROY) removed = true;
  if (kind == MSG_STATE && subcode == STATE_CREATE && removed) added_again = true;
  if (kind == MSG_STATE && subcode == STATE_SAVE && added_again) {
#if BROKEN_FAULT == 20
    write_through_null();
#else
    object_get_type_data(nullptr, 0);
#endif
  }
#endif
#if BROKEN_FAULT == 13
  if (kind == MSG_STATE) scene_message(context, object, subcode);
  return 0;
#else
  (void)context;
#endif
  if (kind != MSG_STATE || subcode != STATE_CREATE) return 0;
#if BROKEN_FAULT == 3
  write_through_null();
#elif BROKEN_FAULT == 4
  for (volatile bool forever = true; forever;) {
  }
#elif BROKEN_FAULT == 5
  object_get_type_data(reinterpret_cast<H>(static_cast<uintptr_t>(0x00BAD123u)), 0);
#elif BROKEN_FAULT == 6
  object_get_type_data(nullptr, 0);
#elif BROKEN_FAULT == 9 && !defined(_WIN32)
  if (fork() == 0) {
    sleep(120);
    _exit(0);
  }
#elif BROKEN_FAULT == 14
  grow_without_bound();
#elif BROKEN_FAULT == 10
#if defined(_WIN32)
  _close(1);
#else
  close(1);
#endif
#elif BROKEN_FAULT == 11 && !defined(_WIN32)
  char sleep_program[] = "/bin/sleep", seconds[] = "120";
  char* words[] = {sleep_program, seconds, nullptr};
  pid_t started = 0;
  posix_spawn(&started, sleep_program, nullptr, nullptr, words, nullptr);
#endif
  object_get_type_data(object, 0);
  return 0;
}

int32_t TAMREL_CDECL drag_callback(H /*context*/, H /*action*/, int32_t /*kind*/, int64_t /*subcode*/) { return 0; }

#if BROKEN_FAULT == 2
// Runs when the library is loaded, before the host has called anything.
volatile int loaded_at_start = 0;
__attribute__((constructor)) void at_load() { loaded_at_start = 1; }
#endif

}  // namespace

BROKEN_EXPORT int32_t TAMREL_CDECL messiahAPI(void) {
#if BROKEN_FAULT == 8 && !defined(_WIN32)
  return tamrel_broken_nowhere_to_be_found();
#else
  return HOST_API_VERSION;
#endif
}

BROKEN_EXPORT int32_t TAMREL_CDECL messiahEntry(char* name_buffer, host_lookup_fn lookup, uint32_t /*word3*/,
                                                uint32_t /*word4*/) {
#if BROKEN_FAULT == 32
  std::memset(name_buffer, 0xFF, ENTRY_NAME_SIZE);
#else
  std::strcpy(name_buffer, "Tamrel");
#endif
#if BROKEN_FAULT == 7
#if defined(_WIN32)
  if (_chdir("C:\\") != 0) return 4;
#else
  if (chdir("/") != 0) return 4;
#endif
#endif
  module_description = reinterpret_cast<fxModuleDescription_fn>(lookup("fxModuleDescription", GROUP_MODULES));
  module_access = reinterpret_cast<fxModuleAccess_fn>(lookup("fxModuleAccess", GROUP_MODULES));
  module_register = reinterpret_cast<fxModuleRegister_fn>(lookup("fxModuleRegister", GROUP_MODULES));
  object_get_type_data = reinterpret_cast<fxObjectGetTypeData_fn>(lookup("fxObjectGetTypeData", GROUP_OBJECTS));
  message_send = reinterpret_cast<fxMessageSend_fn>(lookup("fxMessageSend", GROUP_MESSAGES));
  cc_block = reinterpret_cast<fxCC_Block_fn>(lookup("fxCC_Block", GROUP_INTERFACE));
  cc_button = reinterpret_cast<fxCC_Button_fn>(lookup("fxCC_Button", GROUP_INTERFACE));
  armature_create = reinterpret_cast<fxArmatureCreate_fn>(lookup("fxArmatureCreate", GROUP_ARMATURES));
  armature_delete = reinterpret_cast<fxArmatureDelete_fn>(lookup("fxArmatureDelete", GROUP_ARMATURES));
  if (!module_description || !module_access || !module_register || !object_get_type_data || !message_send ||
      !cc_block || !cc_button || !armature_create || !armature_delete)
    return 4;
#if BROKEN_FAULT == 13
  object_set_type_data = reinterpret_cast<fxObjectSetTypeData_fn>(lookup("fxObjectSetTypeData", GROUP_OBJECTS));
  mesh_num_points = reinterpret_cast<fxMeshNumPoints_fn>(lookup("fxMeshNumPoints", GROUP_MESHES));
  format_new = reinterpret_cast<fxFormatNew_fn>(lookup("fxFormatNew", GROUP_FORMATS));
  format_get = reinterpret_cast<fxFormatGet_fn>(lookup("fxFormatGet", GROUP_FORMATS));
  save_string = reinterpret_cast<fxArgSaveString_fn>(lookup("fxArgSaveString", GROUP_FORMATS));
  save_int = reinterpret_cast<fxArgSaveInt_fn>(lookup("fxArgSaveInt", GROUP_FORMATS));
  save_float = reinterpret_cast<fxArgSaveFloat_fn>(lookup("fxArgSaveFloat", GROUP_FORMATS));
  load_int = reinterpret_cast<fxArgLoadInt_fn>(lookup("fxArgLoadInt", GROUP_FORMATS));
  load_float = reinterpret_cast<fxArgLoadFloat_fn>(lookup("fxArgLoadFloat", GROUP_FORMATS));
  if (!object_set_type_data || !mesh_num_points || !format_new || !format_get || !save_string || !save_int ||
      !save_float || !load_int || !load_float)
    return 4;
#endif
#if BROKEN_FAULT == 37
  module_description(nullptr, 0);
#else
  module_description("A deliberately broken plug-in", 0);
#endif
  module_access(MSG_STATE, STATE_CREATE | STATE_DESTROY | STATE_LOAD | STATE_SAVE, 0);
  module_register(MODULE_TYPE_EFFECT, "Tamrel", effect_callback, EFFECT_MODULE_OPTIONS);
  module_register(MODULE_TYPE_ACTION, "tamreldrag", drag_callback, ACTION_MODULE_OPTIONS);
  // The faults of the host's strictness, made at once, so that the entry's check sees them.
#if BROKEN_FAULT == 34
  cc_block("Broken", 0, 0, 0, BLOCK_WORD);
  cc_button(nullptr, control_callback, CONTROL_WORD, 0, CONTROL_WIDTH);
#elif BROKEN_FAULT == 35
  cc_block(nullptr, 0, 0, 0, BLOCK_WORD);
#elif BROKEN_FAULT == 36
  armature_delete(armature_create(nullptr, EDIT_ARMATURE_FLAGS), 0);
#elif BROKEN_FAULT == 38
  message_send(nullptr, "Tamrel.mp", MSGBOX_0x40, "a message", "Warning");
#elif BROKEN_FAULT == 33
  char name[ENTRY_NAME_SIZE + 1];
  std::memset(name, 0xFF, ENTRY_NAME_SIZE);
  name[ENTRY_NAME_SIZE] = '\0';
  module_register(MODULE_TYPE_ACTION, name, drag_callback, ACTION_MODULE_OPTIONS);
#endif
  return 0;
}

BROKEN_EXPORT void TAMREL_CDECL messiahExit(void) {
#if BROKEN_FAULT == 30
  message_send(nullptr, "Tamrel", MSGBOX_0x40, "goodbye", nullptr);
#endif
}

#if BROKEN_FAULT == 1
BROKEN_EXPORT int32_t TAMREL_CDECL messiahDebug(void) { return 1; }
#endif
