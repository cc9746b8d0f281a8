// The browser's frame loop. A page cannot loop inside main(): the browser calls `frame` once
// per animation frame (requestAnimationFrame) until it returns false, and main() returns at
// once with the runtime kept alive. When the game quits, the page says so in place of the
// canvas. Only the WebAssembly build has it.
#pragma once
#include <functional>

namespace app {

#ifdef __EMSCRIPTEN__
int web_main_loop(std::function<bool()> frame);
#endif

}  // namespace app
