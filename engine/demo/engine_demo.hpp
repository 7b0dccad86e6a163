#pragma once
// "EngineDemo": a scene that exercises the renderer — plain, sliced and filled images, a
// rotated image, a faded group, a clipped list and text in every script the game shows.
// Its art is made in code (texture keys "engine-demo/..."), so it needs no content pack.
#include "engine/core/scene.hpp"

namespace engine {

class Engine;

inline constexpr const char* kEngineDemoScene = "EngineDemo";

// Registers the scene and the resolver for its textures.
void register_engine_demo(Engine& engine);
void build_engine_demo(Scene& scene);

}  // namespace engine
