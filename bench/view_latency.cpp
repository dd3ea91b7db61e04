// tamrel-view's latency as a user meets it, measured from outside the program: tamrel-view runs
// on a grid of POINTS points in edit mode with a wide brush around the middle point; each sample
// takes the screen's pixels of the edit view, sends one real input event with XTest (a move of
// the mouse with the button held on a handle), and reads the screen with XGetImage until those
// pixels change: the time from the event to the changed pixels. First the radius handle is
// dragged (the brush's reach changes the colours of the points in it), then the middle point
// (the stroke changes the shading); the moves go back and forth, so that each changes pixels.
// Prints "radius_median_ms", "radius_p95_ms", "paint_median_ms", "paint_p95_ms" and how many
// samples changed no pixel within a second ("unchanged"). With TAMREL_VIEW_CPU=N the view runs
// on that core alone (the display server and this program elsewhere, so that polling the screen
// takes nothing from the view).
//
//   tamrel_view_latency VIEW PLUGIN POINTS [SAMPLES]      (on the display of $DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kViewWidth = 800, kViewHeight = 600;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int fail(const std::string& what) {
  std::fprintf(stderr, "tamrel_view_latency: %s\n", what.c_str());
  return 1;
}

// The top-level window whose name holds `name`, or 0.
Window find_window(Display* display, const char* name) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
      if (std::strstr(title, name) != nullptr) found = children[i];
      XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The edit view's pixels as the screen shows them.
std::vector<char> grab(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, kViewWidth, kViewHeight, AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<char> pixels(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * kViewHeight);
  XDestroyImage(image);
  return pixels;
}

// Waits until two grabs a few milliseconds apart agree: the view is done drawing.
std::vector<char> settled(Display* display, int x, int y) {
  std::vector<char> last = grab(display, x, y);
  for (int tries = 0; tries < 200; ++tries) {
    pause_ms(30);
    std::vector<char> next = grab(display, x, y);
    if (next == last) return next;
    last = std::move(next);
  }
  return last;
}

struct Figures {
  double median = 0, p95 = 0;
  int unchanged = 0;
};

// SAMPLES moves of the held button, back and forth by `step` pixels across.
Figures drag(Display* display, int x, int y, int samples, int step) {
  std::vector<double> times;
  Figures figures;
  for (int i = 0; i < samples; ++i) {
    const std::vector<char> before = settled(display, x, y);
    const double sent = now();
    XTestFakeRelativeMotionEvent(display, i % 2 == 0 ? step : -step, 0, CurrentTime);
    XFlush(display);
    bool changed = false;
    while (now() - sent < 1.0) {
      if (grab(display, x, y) != before) {
        changed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (changed) {
      times.push_back((now() - sent) * 1000);
    } else {
      ++figures.unchanged;
    }
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    figures.median = times[times.size() / 2];
    figures.p95 = times[std::min(times.size() - 1, static_cast<size_t>(0.95 * static_cast<double>(times.size())))];
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return fail("usage: tamrel_view_latency VIEW PLUGIN POINTS [SAMPLES]");
  const long points = std::atol(argv[3]);
  const int samples = argc > 4 ? std::atoi(argv[4]) : 60;
  if (points < 4 || samples < 1) return fail("POINTS at least 4, SAMPLES at least 1");
  int width = 1;
  while (static_cast<long>(width) * width < points) ++width;
  const long height = (points + width - 1) / width;
  const long middle = points / 2;

  // The setup: the grid, a new map, edit mode, the middle point picked and the brush widened.
  char folder[] = "/tmp/tamrel-view-latency-XXXXXX";
  if (mkdtemp(folder) == nullptr) return fail("no scratch folder");
  const std::string setup = std::string(folder) + "/setup.session";
  std::ofstream(setup) << "object Grid grid " << width << " " << height << " " << 1.0 / width
                       << "\nadd-effect Grid\nchoose \"Obj\" Grid\npress \"Create weightmap\"\n"
                          "toggle \"Edit weightmap\" on\npick Grid "
                       << middle << "\ndrag Grid radius 2000 0\n";

  const pid_t view = fork();
  if (view == 0) {
    if (const char* cpu = std::getenv("TAMREL_VIEW_CPU"); cpu != nullptr) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(std::atoi(cpu), &one);
      sched_setaffinity(0, sizeof one, &one);
    }
    execl(argv[1], argv[1], argv[2], "--setup", setup.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail("no display");
  int event = 0, error = 0, major = 0, minor = 0;
  if (XTestQueryExtension(display, &event, &error, &major, &minor) == 0) return fail("no XTest on the display");
  Window window = 0;
  for (int tries = 0; tries < 6000 && window == 0; ++tries) {
    pause_ms(100);
    window = find_window(display, "Tamrel view");
  }
  if (window == 0) return fail("the view's window did not come up");
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  settled(display, x, y);

  // Where the front view frames the grid (as tamrel-host's picture does, 90 pixels inside).
  const double span_x = (width - 1) * (1.0 / width), span_y = static_cast<double>(height - 1) * (1.0 / width);
  const double scale = std::min((kViewWidth - 180.0) / span_x, (kViewHeight - 180.0) / span_y);
  const double px = kViewWidth / 2.0 + (static_cast<double>(middle % width) * (1.0 / width) - span_x / 2) * scale;
  const double py =
      kViewHeight / 2.0 - (static_cast<double>(middle / width) * (1.0 / width) - span_y / 2) * scale;

  const auto press_at = [&](double hx, double hy) {
    XTestFakeMotionEvent(display, -1, x + static_cast<int>(std::lround(hx)), y + static_cast<int>(std::lround(hy)),
                         CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    pause_ms(300);
  };
  const auto release = [&] {
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    pause_ms(300);
  };
  press_at(50, 50);  // the radius handle, placed in the interface
  const Figures radius = drag(display, x, y, samples, 10);
  release();
  press_at(px, py);
  const Figures paint = drag(display, x, y, samples, 1);
  release();

  kill(view, SIGTERM);
  waitpid(view, nullptr, 0);
  XCloseDisplay(display);
  std::remove(setup.c_str());
  rmdir(folder);
  std::printf("radius_median_ms %.3f\nradius_p95_ms %.3f\npaint_median_ms %.3f\npaint_p95_ms %.3f\nunchanged %d\n",
              radius.median, radius.p95, paint.median, paint.p95, radius.unchanged + paint.unchanged);
  return 0;
}
