// The runner's own hand on the Windows open-file dialog: see windows_dialog_driver.h.
#include "windows_dialog_driver.h"

// clang-format off
#include <windows.h>
// clang-format on

#include <chrono>
#include <map>
#include <vector>

namespace tamrel_host {

namespace {

constexpr int kFileNameCombo = 0x47C;  // cmb13, the Explorer-style dialog's file name box
constexpr int kFileNameEdit = 0x480;   // edt1, the older dialog's file name box
constexpr auto kPoll = std::chrono::milliseconds(30);
constexpr auto kGiveUp = std::chrono::seconds(5);

BOOL CALLBACK collect_window(HWND window, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  char class_name[16] = {0};
  GetClassNameA(window, class_name, sizeof class_name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): EnumWindows hands back the list pointer it was given
  if (std::string(class_name) == "#32770") reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> dialog_windows() {
  std::vector<HWND> windows;
  EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

void press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button != nullptr) {
    // Posted, not sent: OK may open a message box of the dialog's own, which this thread has
    // to be free to answer.
    PostMessageA(button, BM_CLICK, 0, 0);
  } else {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
}

bool set_file_name(HWND dialog, const std::string& path) {
  bool done = false;
  for (int id : {kFileNameCombo, kFileNameEdit}) {
    HWND box = GetDlgItem(dialog, id);
    if (box == nullptr) continue;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 2000, &result);
    done = true;
  }
  return done;
}

bool is_file_dialog(HWND dialog) {
  return GetDlgItem(dialog, kFileNameCombo) != nullptr || GetDlgItem(dialog, kFileNameEdit) != nullptr;
}

// The canceller's state: one hook a process, for the runner's one thread of user actions.
std::atomic<bool> cancelling{false};

LRESULT CALLBACK cancel_dialogs(int code, WPARAM window, LPARAM detail) {
  if (code == HCBT_ACTIVATE && cancelling) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the hook's first argument is the window
    HWND dialog = reinterpret_cast<HWND>(window);
    char class_name[16] = {0};
    GetClassNameA(dialog, class_name, sizeof class_name);
    // Posted: the dialog's own message loop takes it once the dialog is up.
    if (std::string(class_name) == "#32770") PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  return CallNextHookEx(nullptr, code, window, detail);
}

}  // namespace

DialogCanceller::DialogCanceller()
    : hook_(reinterpret_cast<void*>(SetWindowsHookExA(WH_CBT, cancel_dialogs, nullptr, GetCurrentThreadId()))) {}

DialogCanceller::~DialogCanceller() {
  cancelling = false;
  if (hook_ != nullptr) UnhookWindowsHookEx(reinterpret_cast<HHOOK>(hook_));
}

void DialogCanceller::set_on(bool on) { cancelling = on; }

std::string windows_dialog_path(const std::string& path) {
  std::string result = path;
  if (!result.empty() && result[0] == '/') result = "Z:" + result;
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
}

DialogDriver::DialogDriver(std::optional<std::string> path) : path_(std::move(path)) {
  thread_ = std::thread([this] { run(); });
}

DialogDriver::~DialogDriver() {
  stop_ = true;
  thread_.join();
}

void DialogDriver::run() {
  using Clock = std::chrono::steady_clock;
  std::map<HWND, Clock::time_point> answered;
  while (!stop_) {
    for (HWND dialog : dialog_windows()) {
      if (!is_file_dialog(dialog)) {
        // A message box of the dialog, such as one about a file that does not exist.
        press(dialog, IDOK);
        continue;
      }
      auto seen = answered.find(dialog);
      if (seen == answered.end()) {
        if (path_ && set_file_name(dialog, *path_)) {
          press(dialog, IDOK);
        } else {
          press(dialog, IDCANCEL);
        }
        answered.emplace(dialog, Clock::now());
      } else if (Clock::now() - seen->second > kGiveUp) {
        // The dialog did not take the answer: give up rather than leave the host waiting.
        press(dialog, IDCANCEL);
        seen->second = Clock::now();
      }
    }
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace tamrel_host
