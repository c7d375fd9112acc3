#pragma once
// The script commands that drive the stage: "Scene" puts a scene on the game
// stage ("Scene picture [palette]", the palette id the picture's when
// missing) and "GoToBlack" blanks it.
void RegisterSceneCommands();
