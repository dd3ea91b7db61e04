// The open-file dialog of native builds: the plug-in leaves GetOpenFileNameA to the process that
// loads it, and the stand-in host answers it from its queue. Windows builds use the system's.
#if !defined(_WIN32)

#include <cstring>

#include "host_impl.h"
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

}  // namespace
}  // namespace tamrel_host

extern "C" __attribute__((visibility("default"))) int32_t GetOpenFileNameA(struct OPENFILENAMEA* ofn) {
  using namespace tamrel_host;
  Host::Impl* impl = current_impl();
  if (impl == nullptr || ofn == nullptr) return 0;
  impl->dialogs.push_back(record_of(*ofn));
  const size_t shown = impl->dialogs.size() - 1;
  std::optional<std::string> answer;
  if (impl->dialog_queue.empty()) {
    if (!impl->dialog_hook) {
      impl->fail("the open-file dialog was shown with no answer queued; answered as a cancel");
      return 0;
    }
    // An interactive host: its user answers. The hook may not keep the record it is handed.
    const DialogRecord shown_record = impl->dialogs[shown];
    answer = impl->dialog_hook(shown_record);
  } else {
    Host::Impl::DialogAnswer queued = std::move(impl->dialog_queue.front());
    impl->dialog_queue.pop_front();
    if (queued.meanwhile) {
      // The dialog runs the host's message loop: the user's actions reach the plug-in while its
      // call is still inside the dialog.
      const bool was_in_plugin = impl->in_plugin;
      impl->in_plugin = false;
      queued.meanwhile();
      impl->in_plugin = was_in_plugin;
    }
    answer = std::move(queued.path);
  }
  DialogRecord& record = impl->dialogs[shown];
  if (!answer) return 0;
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile <= answer->size()) {
    impl->fail("the open-file dialog has no room for " + quoted(answer->c_str()) + "; answered as a cancel");
    return 0;
  }
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.InnerPointer): optional's operator-> moves no buffer
  std::memcpy(ofn->lpstrFile, answer->c_str(), answer->size() + 1);
  const size_t slash = answer->find_last_of("/\\");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = answer->find_last_of('.');
  ofn->nFileOffset = static_cast<uint16_t>(name);
  ofn->nFileExtension = static_cast<uint16_t>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
  record.answered = *answer;
  return 1;
}

#endif
