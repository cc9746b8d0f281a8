-- The LÖVE yardstick for the game's start-up (tools/startup_bench.py): the least a LÖVE game
-- does to show a frame. LÖVE's own loop clears, calls love.draw and presents; the quit asked
-- for here is handled at the top of the next turn of the loop, after that first frame is shown.
function love.draw()
  love.graphics.clear(250 / 255, 240 / 255, 220 / 255)
  love.event.quit()
end
