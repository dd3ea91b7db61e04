/*
 * Converts narrow text to and from the Windows code page by way of UTF-16, asking for the size
 * first and then filling a string of that size; on other systems no code page is involved.
 */
#include "system_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tamrel_validate {

std::string system_path(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& wide = path.native();
  const int length = static_cast<int>(wide.size());
  // The length is passed, so the size counts no terminating zero.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
  return text;
#else
  return path.string();
#endif
}

std::string utf8_from_system(const std::string& text) {
#ifdef _WIN32
  const int wide_size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), wide_size);
  // Windows converts only to or from UTF-16, so code page to UTF-8 takes two conversions.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, utf8.data(), size, nullptr, nullptr);
  return utf8;
#else
  return text;
#endif
}

}  // namespace tamrel_validate
