#include "weights/weight_file_dialog.h"

#include <string.h>

#include "plugin/host_slots.h"

namespace {
// Each filter is a list of NUL-terminated strings ended by one more NUL.
const char kWeightTableFilter[] = "Weighttable\0*.wt\0All\0*.*\0";
const char kLightWaveFilter[] = "LightWave Object\0*.lwo\0All\0*.*\0";
const char kAllFilter[] = "All\0*.*\0";

const char* filter_for(int32_t filetype) {
  switch (filetype) {
    case FILETYPE_ASCII:
      return kWeightTableFilter;
    case FILETYPE_LWO:
      return kLightWaveFilter;
    default:
      return kAllFilter;
  }
}
}  // namespace

int choose_weight_file(const WeightState* state, char* path) {
  char szFile[FILENAME_SIZE];
  OPENFILENAMEA ofn;
  memset(&ofn, 0, sizeof ofn);
  szFile[0] = '\0';
  ofn.lStructSize = OPENFILENAMEA_SIZE;
  ofn.lpstrFilter = filter_for(state->filetype);
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = FILENAME_SIZE;
  ofn.lpstrFileTitle = nullptr;
  ofn.nMaxFileTitle = 0;
  ofn.lpstrInitialDir = nullptr;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // The record is not touched once the dialog is up: it may be gone when the dialog returns.
  if (GetOpenFileNameA(&ofn) != 0) {
    memcpy(path, szFile, sizeof szFile);
    path[FILENAME_SIZE - 1] = '\0';
    return 1;
  }
  fxMessageSend(nullptr, "Tamrel.mp", MSGBOX_0x100, "File not found!!!", "Error");
  return 0;
}
