// Seeded random sessions of user actions: at each step an action chosen among those the panel
// and the editor offer, written down as a line of the runner's session language as it is done.
// The random-sessions check and `validate fuzz` play the same sessions for the same seed and
// number.
#ifndef TAMREL_VALIDATE_RANDOM_USER_H
#define TAMREL_VALIDATE_RANDOM_USER_H

#include <cstdint>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_validate {

// Plays random session `number` of `seed` on `host` (the plug-in loaded and initialised): two
// grid objects, then up to 60 actions, ending early at the first strictness failure. The session
// file at `script_path` gets `header`, then each action's line before the action is done (a
// crash in it keeps the line); an action that is not done (an error, as a script error would
// say) is taken out again, so that the file runs in the runner as the session ran. Relative paths
// are taken from `dir`, which holds the example files. False when the file cannot be written.
bool play_random_session(tamrel_host::Host& host, uint64_t seed, uint64_t number, const std::string& dir,
                         const std::string& script_path, const std::string& header);

}  // namespace tamrel_validate

#endif
