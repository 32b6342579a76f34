#include "window_watch.hpp"

#include "frontend.hpp"

// Xlib's macros (None, Bool ...) come after every header of ours.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

int (*previous_handler)(Display*, XErrorEvent*) = nullptr;
int errors_seen = 0;

// Xlib calls this for every protocol error. BadWindow and BadDrawable name a window or
// pixmap that no longer exists: after the window was destroyed, every later draw and
// the shutdown's own clean-up report one of these, and none of them is worth ending on.
int on_x_error(Display* display, XErrorEvent* error)
{
  if(error->error_code == BadWindow || error->error_code == BadDrawable)
  {
    ++errors_seen;
    frontend_request_exit(0);
    return 0;
  }
  return previous_handler ? previous_handler(display, error) : 0;
}

}  // namespace

void watch_window_destruction()
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if(SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
    return;
  // SDL's own handler (installed when its video started) stays the one for other errors.
  int (*old)(Display*, XErrorEvent*) = XSetErrorHandler(on_x_error);
  if(old != on_x_error)
    previous_handler = old;
}

int window_errors_seen()
{
  return errors_seen;
}
