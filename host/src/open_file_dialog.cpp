// The open-file dialog of native builds: the plug-in leaves GetOpenFileNameA to the process that
// loads it, and the stand-in host answers it from its queue. Windows builds use the system's.
#if !defined(_WIN32)

#include <cstring>
#include <new>

#include "call_log.h"
#include "current_models.h"
#include "dialog_model.h"
#include "host_function_binding.h"
#include "host_text.h"
#include "plugin_link.h"
#include "tamrel/open_file_name.h"

namespace tamrel_host {
namespace {

DialogRecord record_of(const OPENFILENAMEA& ofn) {
  DialogRecord record;
  record.struct_size = ofn.lStructSize;
  record.owner_null = ofn.hwndOwner == nullptr;
  record.instance_null = ofn.hInstance == nullptr;
  if (ofn.lpstrFilter != nullptr) {
    // NUL-terminated strings up to an empty one; a filter without its end stops after 64.
    const char* p = ofn.lpstrFilter;
    for (int i = 0; i < 64 && *p != '\0'; ++i) {
      record.filter.emplace_back(p);
      p += std::strlen(p) + 1;
    }
  }
  record.custom_filter_null = ofn.lpstrCustomFilter == nullptr;
  record.max_cust_filter = ofn.nMaxCustFilter;
  record.filter_index = ofn.nFilterIndex;
  if (ofn.lpstrFile != nullptr && ofn.nMaxFile > 0) {
    record.file_initial.assign(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
  }
  record.max_file = ofn.nMaxFile;
  record.file_title_null = ofn.lpstrFileTitle == nullptr;
  record.max_file_title = ofn.nMaxFileTitle;
  record.initial_dir_null = ofn.lpstrInitialDir == nullptr;
  record.title_null = ofn.lpstrTitle == nullptr;
  record.flags = ofn.Flags;
  record.file_offset = ofn.nFileOffset;
  record.file_extension = ofn.nFileExtension;
  record.def_ext_null = ofn.lpstrDefExt == nullptr;
  record.cust_data = ofn.lCustData;
  record.hook_null = ofn.lpfnHook == nullptr;
  record.template_null = ofn.lpTemplateName == nullptr;
  return record;
}

int32_t answer_dialog(const HostModels& host, OPENFILENAMEA* ofn) {
  DialogModel& dialog = *host.dialog;
  const size_t shown = dialog.show(record_of(*ofn));
  std::optional<std::string> answer;
  std::optional<DialogModel::Answer> queued = dialog.take_queued();
  if (!queued) {
    if (!dialog.has_hook()) {
      host.log->fail(FailureKind::DialogUnanswered,
                     "the open-file dialog was shown with no answer queued; answered as a cancel");
      return 0;
    }
    answer = dialog.ask(shown);  // an interactive host: its user answers
  } else {
    if (queued->meanwhile) {
      // The plug-in's call goes on when the user is done, whatever happened meanwhile.
      struct UserIn {
        PluginLink& link;
        bool was_in_plugin;
        ~UserIn() { link.user_done(was_in_plugin); }
      } user_in{*host.link, host.link->let_user_in()};
      queued->meanwhile();
    }
    answer = std::move(queued->path);
  }
  if (!answer) return 0;
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile <= answer->size()) {
    host.log->fail(FailureKind::DialogNoRoom,
                   "the open-file dialog has no room for " + quoted(answer->c_str()) + "; answered as a cancel");
    return 0;
  }
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.InnerPointer): optional's operator-> moves no buffer
  std::memcpy(ofn->lpstrFile, answer->c_str(), answer->size() + 1);
  const size_t slash = answer->find_last_of("/\\");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = answer->find_last_of('.');
  ofn->nFileOffset = static_cast<uint16_t>(name);
  ofn->nFileExtension = static_cast<uint16_t>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
  dialog.answered(shown, *answer);
  return 1;
}

}  // namespace
}  // namespace tamrel_host

// A host function like the others: what throws in it answers as a cancel, and is noted.
extern "C" __attribute__((visibility("default"))) int32_t GetOpenFileNameA(struct OPENFILENAMEA* ofn) {
  using namespace tamrel_host;
  const HostModels& host = current_models;
  if (host.dialog == nullptr || ofn == nullptr) return 0;
  try {
    return answer_dialog(host, ofn);
  } catch (const std::bad_alloc&) {
    answered_after_exception(*host.log, "GetOpenFileNameA", true);
  } catch (...) {
    answered_after_exception(*host.log, "GetOpenFileNameA", false);
  }
  return 0;
}

#endif
