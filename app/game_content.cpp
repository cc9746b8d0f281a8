// The game's content version, kept with the game code so every build of the game library
// carries it (shown by --help and written into session recordings).
namespace game {
const char* content_version() { return "tidyhome 0.1"; }
}  // namespace game
