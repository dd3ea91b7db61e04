// The open-file dialog in which the user picks a weight file.
#ifndef TAMREL_WEIGHTS_WEIGHT_FILE_DIALOG_H
#define TAMREL_WEIGHTS_WEIGHT_FILE_DIALOG_H

#include <stddef.h>
#include <stdint.h>

#include "weights/weight_state.h"

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on
#else
// Declared as Windows documents it; the process that loads the plug-in defines the function.
extern "C" {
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
int32_t GetOpenFileNameA(struct OPENFILENAMEA* ofn);
}
#endif

// Shows the dialog with the filter that the record's `filetype` selects: 1 and the chosen path in
// `path` (FILENAME_SIZE bytes) when the user chose a file, 0 after a report otherwise. The
// record is read before the dialog opens and never after.
int choose_weight_file(const WeightState* state, char* path);

#endif
