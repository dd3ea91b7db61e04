#include "system_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tamrel_validate {

std::string system_path(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& wide = path.native();
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
  return text;
#else
  return path.string();
#endif
}

}  // namespace tamrel_validate
