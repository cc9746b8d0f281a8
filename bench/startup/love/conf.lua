-- The same window as the game's default and the minimal SDL2 program's; every module LÖVE
-- loads by default stays on, as in a LÖVE game.
function love.conf(t)
  t.window.title = "minimal"
  t.window.width = 1280
  t.window.height = 720
  t.window.resizable = true
  t.window.vsync = 1
end
