// Work shared out among threads that the process keeps for it: the parts of a job go to
// whichever thread is free first, this one included, so that a thread the machine runs late
// leaves its parts to the others rather than holding the job up.
#ifndef TAMREL_HOST_SIDE_BY_SIDE_H
#define TAMREL_HOST_SIDE_BY_SIDE_H

#include <functional>

namespace tamrel_host {

// Runs work(0) .. work(parts - 1), side by side on up to `threads` threads (the calling one
// among them), and returns once every part is done. One job runs at a time; a job started
// meanwhile from another thread waits for it.
void side_by_side(int parts, int threads, const std::function<void(int)>& work);

}  // namespace tamrel_host

#endif
