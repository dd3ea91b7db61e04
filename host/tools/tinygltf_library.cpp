// tinygltf's implementation, compiled once in a target of its own: no images are decoded (the
// weight tools read geometry and skins only) and the JSON is Debian's nlohmann/json.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
