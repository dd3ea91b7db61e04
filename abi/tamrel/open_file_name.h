// The system's open-file dialog as both sides see it. On Windows it is comdlg32's own; elsewhere
// the plug-in leaves GetOpenFileNameA undefined and the process that loads it defines and
// exports the function, with the structure declared here in the documented member order.
#ifndef TAMREL_ABI_OPEN_FILE_NAME_H
#define TAMREL_ABI_OPEN_FILE_NAME_H

#include <stdint.h>

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on
#else
#ifdef __cplusplus
extern "C" {
#endif
struct OPENFILENAMEA {
  uint32_t lStructSize;
  void* hwndOwner;
  void* hInstance;
  const char* lpstrFilter;
  char* lpstrCustomFilter;
  uint32_t nMaxCustFilter;
  uint32_t nFilterIndex;
  char* lpstrFile;
  uint32_t nMaxFile;
  char* lpstrFileTitle;
  uint32_t nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  uint32_t Flags;
  uint16_t nFileOffset;
  uint16_t nFileExtension;
  const char* lpstrDefExt;
  intptr_t lCustData;
  void* lpfnHook;
  const char* lpTemplateName;
};
typedef struct OPENFILENAMEA OPENFILENAMEA;
// Shows the dialog and returns when the user has answered it. ofn: filled by the caller, which
// owns it and every buffer it points to. The answer is nonzero when a file was chosen, its
// NUL-terminated path then in lpstrFile (at most nMaxFile bytes with the NUL); zero when the
// dialog was cancelled or failed.
int32_t GetOpenFileNameA(struct OPENFILENAMEA* ofn);
#ifdef __cplusplus
}  // extern "C"
#endif

// The Flags bits the dialog is opened with, as comdlg32 numbers them.
#define OFN_PATHMUSTEXIST UINT32_C(0x800)   // only paths of existing folders are accepted
#define OFN_FILEMUSTEXIST UINT32_C(0x1000)  // only names of existing files are accepted
#endif

// lStructSize on every build: the size of the 32-bit structure of this form, not the local sizeof.
#define OPENFILENAMEA_SIZE UINT32_C(76)

#endif
