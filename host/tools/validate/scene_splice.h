// A scene file as the stand-in host saved it, written again with the block of one object
// replaced (or left out): the rest of the file, its objects and their meshes and blocks, as it was.
#ifndef TAMREL_VALIDATE_SCENE_SPLICE_H
#define TAMREL_VALIDATE_SCENE_SPLICE_H

#include <optional>
#include <string>

#include "tamrel_host/records.h"

namespace tamrel_validate {

// The block's lines as a scene file holds them: its header and one line a value.
std::string block_lines(const tamrel_host::SceneBlock& block);

// Copies the scene file `from` to `to` with the first block named `block_name` of the object
// `object` replaced by `block`, or left out when there is none. False with the reason when `from`
// cannot be read, holds no such block or `to` cannot be written.
bool write_scene_with_block(const std::string& from, const std::string& to, const std::string& object,
                            const std::string& block_name, const std::optional<tamrel_host::SceneBlock>& block,
                            std::string* error);

}  // namespace tamrel_validate

#endif
