/*
 * Fetches the run's game state from the engine's services by type.
 */
#include "game/GameManager.h"

#include "platform/core/engine.h"

GameManager& GameManager::Instance(eng::Engine& engine) { return engine.services().get<GameManager>(); }
